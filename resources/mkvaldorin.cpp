// mkvaldorin.cpp - assembles VALDORIN.EXE: the program image, then the title artwork behind it.
//
// Usage: mkvaldorin PROGRAM LOGO.png PANEL.png OUT
//
// PROGRAM is the program image (padded to its slot), or "-" for a stand-in. Both pictures must be
// 8-bit palette PNGs of the exact sizes the intro draws, sharing one 256-colour palette of 6-bit
// VGA levels. Any problem: one line on stderr, status 1, and OUT is left as it was.
#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

typedef std::vector<uint8_t> Bytes;

const size_t PROGRAM_SLOT = 15753; // the artwork starts at this fixed offset
const size_t FILE_SIZE = 31753;
const int LOGO_W = 108, LOGO_H = 43, PANEL_W = 179, PANEL_H = 59;

struct Failure : std::runtime_error {
    Failure(const std::string &file, const std::string &problem)
        : std::runtime_error(file + ": " + problem)
    {
    }
};

// Run under DOS, a file without an "MZ" header loads as a .COM image at 0100h; this stand-in then
// says what it is and exits with status 1 instead of running into picture data.
Bytes placeholder()
{
    const char text[] = "VALDORIN.EXE holds the title artwork only; the intro program is not "
                        "built in.\r\n$";
    const uint8_t code[] = {
        0xB4, 0x09,       // mov ah, 09h       ; DOS: print string at DS:DX up to '$'
        0xBA, 0x0C, 0x01, // mov dx, 010Ch     ; the text right after this code
        0xCD, 0x21,       // int 21h
        0xB8, 0x01, 0x4C, // mov ax, 4C01h     ; DOS: exit with status 1
        0xCD, 0x21,       // int 21h
    };
    static_assert(sizeof code == 0x0C, "the text's offset is written into the code");
    Bytes b(code, code + sizeof code);
    b.insert(b.end(), text, text + sizeof text - 1);
    return b;
}

Bytes read_program(const std::string &path)
{
    if (path == "-")
        return placeholder();
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f)
        throw Failure(path, std::strerror(errno));
    Bytes b;
    uint8_t buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        b.insert(b.end(), buf, buf + n);
    bool bad = std::ferror(f);
    std::fclose(f);
    if (bad)
        throw Failure(path, "read error");
    if (b.size() > PROGRAM_SLOT)
        throw Failure(path, "program image is " + std::to_string(b.size()) +
                                " bytes, more than the " + std::to_string(PROGRAM_SLOT) +
                                " before the artwork");
    return b;
}

struct Picture {
    int width = 0, height = 0;
    Bytes pixels;  // one palette index a pixel, rows top to bottom
    Bytes palette; // 256 entries of red, green, blue as 6-bit levels
};

// libpng reports errors by longjmp; the message is kept for our one line.
void png_failed(png_structp png, png_const_charp message)
{
    *static_cast<std::string *>(png_get_error_ptr(png)) = message;
    png_longjmp(png, 1);
}

void png_warned(png_structp, png_const_charp) {}

// What is wrong with the 8-bit palette picture in `png`, or "" when it will do.
std::string check_header(png_structp png, png_infop info, int width, int height)
{
    if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE ||
        png_get_bit_depth(png, info) != 8)
        return "not an 8-bit palette PNG";
    int w = (int)png_get_image_width(png, info), h = (int)png_get_image_height(png, info);
    if (w != width || h != height)
        return "picture is " + std::to_string(w) + "x" + std::to_string(h) + ", must be " +
               std::to_string(width) + "x" + std::to_string(height);
    png_colorp plte = nullptr;
    int entries = 0;
    if (!png_get_PLTE(png, info, &plte, &entries) || entries != 256)
        return "palette has " + std::to_string(entries) + " entries, must have 256";
    for (int i = 0; i < 256; i++)
        for (uint8_t v : {plte[i].red, plte[i].green, plte[i].blue}) {
            // VGA levels are 6-bit; the PNG holds each widened as (v << 2) | (v >> 4).
            uint8_t level = v >> 2;
            if ((uint8_t)(level << 2 | level >> 4) != v)
                return "palette entry " + std::to_string(i) + " (" + std::to_string(plte[i].red) +
                       "," + std::to_string(plte[i].green) + "," + std::to_string(plte[i].blue) +
                       ") is not a 6-bit VGA colour";
        }
    return "";
}

// Reads the PNG in `f`, which must be `width` x `height`, into `pic`. libpng leaves by longjmp on
// damaged data, so this frame keeps no objects of its own that such a jump could skip or spoil.
bool read_png(FILE *f, int width, int height, Picture &pic, png_bytep *rows, std::string &problem)
{
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, &problem, png_failed, png_warned);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        problem = "out of memory";
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        problem = "damaged PNG: " + problem;
        return false;
    }
    png_init_io(png, f);
    png_set_sig_bytes(png, 8);
    png_read_info(png, info);
    problem = check_header(png, info, width, height);
    if (problem.empty()) {
        png_colorp plte;
        int entries;
        png_get_PLTE(png, info, &plte, &entries);
        for (int i = 0; i < 256; i++)
            for (uint8_t v : {plte[i].red, plte[i].green, plte[i].blue})
                pic.palette.push_back(v >> 2);
        png_set_interlace_handling(png);
        png_read_update_info(png, info);
        png_read_image(png, rows);
        png_read_end(png, nullptr);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return problem.empty();
}

Picture read_picture(const std::string &path, int width, int height)
{
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f)
        throw Failure(path, std::strerror(errno));
    Picture pic;
    pic.width = width;
    pic.height = height;
    pic.pixels.resize((size_t)width * height);
    std::vector<png_bytep> rows;
    for (int y = 0; y < height; y++)
        rows.push_back(pic.pixels.data() + (size_t)y * width);
    std::string problem;
    uint8_t sig[8];
    bool ok = std::fread(sig, 1, 8, f) == 8 && png_sig_cmp(sig, 0, 8) == 0;
    if (!ok)
        problem = "not a PNG file";
    else
        ok = read_png(f, width, height, pic, rows.data(), problem);
    std::fclose(f);
    if (!ok)
        throw Failure(path, problem);
    return pic;
}

void put_word(Bytes &out, unsigned w)
{
    out.push_back((uint8_t)(w & 0xFF));
    out.push_back((uint8_t)(w >> 8));
}

// A picture as the intro reads it: "BCK", width, height, a word 1, then the pixels.
void put_picture(Bytes &out, const Picture &pic)
{
    out.insert(out.end(), {'B', 'C', 'K'});
    put_word(out, (unsigned)pic.width);
    put_word(out, (unsigned)pic.height);
    put_word(out, 1);
    out.insert(out.end(), pic.pixels.begin(), pic.pixels.end());
}

Bytes assemble(const Bytes &program, const Picture &logo, const Picture &panel)
{
    Bytes out = program;
    out.resize(PROGRAM_SLOT, 0);
    put_picture(out, logo);
    put_picture(out, panel);
    // The palette in BASIC's BSAVE form: FDh, segment, offset, length, then the bytes.
    out.push_back(0xFD);
    put_word(out, 0);
    put_word(out, 0);
    put_word(out, 768);
    out.insert(out.end(), logo.palette.begin(), logo.palette.end());
    out.insert(out.end(), {0x1A, 0x74});
    return out;
}

// Writes `bytes` beside `path` and renames the result into place, so OUT is whole or untouched.
void write_atomically(const std::string &path, const Bytes &bytes)
{
    std::string tmp = path + ".tmp";
    FILE *f = std::fopen(tmp.c_str(), "wb");
    if (!f)
        throw Failure(tmp, std::strerror(errno));
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fclose(f) == 0 && ok;
    int err = errno;
    if (ok && std::rename(tmp.c_str(), path.c_str()) != 0) {
        err = errno;
        std::remove(tmp.c_str());
        throw Failure(path, std::strerror(err));
    }
    if (!ok) {
        std::remove(tmp.c_str());
        throw Failure(tmp, std::string("write failed: ") + std::strerror(err));
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: mkvaldorin PROGRAM|- LOGO.png PANEL.png OUT\n");
        return 1;
    }
    try {
        Bytes program = read_program(argv[1]);
        Picture logo = read_picture(argv[2], LOGO_W, LOGO_H);
        Picture panel = read_picture(argv[3], PANEL_W, PANEL_H);
        for (size_t i = 0; i < logo.palette.size(); i++)
            if (logo.palette[i] != panel.palette[i])
                throw Failure(argv[3], "palette entry " + std::to_string(i / 3) +
                                           " differs from the one in " + argv[2]);
        Bytes out = assemble(program, logo, panel);
        if (out.size() != FILE_SIZE)
            throw Failure(argv[4], "came out " + std::to_string(out.size()) + " bytes, not " +
                                       std::to_string(FILE_SIZE));
        write_atomically(argv[4], out);
    } catch (const Failure &e) {
        std::fprintf(stderr, "mkvaldorin: %s\n", e.what());
        return 1;
    }
    return 0;
}
