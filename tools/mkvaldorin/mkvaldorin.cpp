// mkvaldorin.cpp - assembles VALDORIN.EXE: the program image, then the title artwork behind it.
//
// Usage: mkvaldorin PROGRAM LOGO.png PANEL.png OUT
//
// PROGRAM is the program image (padded to its slot). Both pictures must be
// 8-bit palette PNGs of the exact sizes the intro draws, sharing one 256-colour palette of 6-bit
// VGA levels. Inputs must be regular files; PROGRAM holds at most the 15,753 bytes before the
// artwork. OUT, when it exists, must be a regular file. Any problem: one line on stderr, status 1,
// and OUT is left as it was.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "../../display/vga.h"
#include "../../os/streams.h"
#include "../../resources/layout.h"
#include "../output_file.h"
#include "../png/indexed_png.h"
#include "../whole_file.h"
#include "version.h"

namespace {

typedef std::vector<uint8_t> Bytes;

using layout::FILE_SIZE;
using layout::LOGO_H;
using layout::LOGO_W;
using layout::PANEL_H;
using layout::PANEL_W;
using layout::PROGRAM_SLOT;

struct Failure : std::runtime_error {
    Failure(const std::string &file, const std::string &problem)
        : std::runtime_error(file + ": " + problem)
    {
    }
    // For a line that names its file already, as the PNG reader's do.
    explicit Failure(const std::string &line) : std::runtime_error(line) {}
};

Bytes read_program(const std::string &path)
{
    Bytes b;
    std::string why;
    if (!read_whole_file(path, PROGRAM_SLOT, b, why))
        throw Failure(path, why);
    return b;
}

struct Picture {
    int width = 0, height = 0;
    Bytes pixels;   // one palette index a pixel, rows top to bottom
    Bytes palette;  // 256 entries of red, green, blue as 6-bit levels
};

// What is wrong with `image` as a `width` x `height` picture for the intro, or "" when it will do.
std::string check_picture(const png::IndexedImage &image, int width, int height)
{
    if (image.width != width || image.height != height)
        return "picture is " + std::to_string(image.width) + "x" + std::to_string(image.height) +
               ", must be " + std::to_string(width) + "x" + std::to_string(height);
    if (image.palette.size() != 256)
        return "palette has " + std::to_string(image.palette.size()) + " entries, must have 256";
    for (size_t i = 0; i < 256; i++) {
        const png::Rgb8 &c = image.palette[i];
        for (uint8_t v : c)
            if (vga::widen(v >> 2) != v)  // the level the intro gets would not show as painted
                return "palette entry " + std::to_string(i) + " (" + std::to_string(c[0]) + "," +
                       std::to_string(c[1]) + "," + std::to_string(c[2]) +
                       ") is not a 6-bit VGA colour";
    }
    return "";
}

Picture read_picture(const std::string &path, int width, int height)
{
    png::IndexedImage image;
    std::string error;
    if (!png::read_indexed(path, image, error))
        throw Failure(error);
    std::string problem = check_picture(image, width, height);
    if (!problem.empty())
        throw Failure(path, problem);
    Picture pic;
    pic.width = width;
    pic.height = height;
    pic.pixels = std::move(image.pixels);
    for (const png::Rgb8 &c : image.palette)
        for (uint8_t v : c)
            pic.palette.push_back(v >> 2);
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

void write_whole(const std::string &path, const Bytes &bytes)
{
    tools::OutputFile out;
    std::string error;
    if (!out.open(path, tools::OutputFile::REFUSE, error))
        throw Failure(error);
    if (std::fwrite(bytes.data(), 1, bytes.size(), out.stream()) != bytes.size())
        throw Failure(path, std::string("write failed: ") + std::strerror(errno));
    if (!out.commit(error))
        throw Failure(error);
}

}  // namespace

int main(int argc, char **argv)
{
    os::keep_std_streams_open();
    static const char USAGE[] = "usage: mkvaldorin PROGRAM LOGO.png PANEL.png OUT";
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0))
        return os::answer("mkvaldorin", std::string(USAGE) +
                                            "\nWrites OUT, the resource file VALDORIN.EXE: the DOS "
                                            "program image PROGRAM with\nthe title pictures "
                                            "LOGO.png and PANEL.png behind it.\n")
                   ? 0
                   : 1;
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0)
        return os::answer("mkvaldorin", "mkvaldorin" VALDORIN_VERSION_TEXT) ? 0 : 1;
    if (argc != 5) {
        std::fprintf(stderr, "mkvaldorin: takes four arguments; %s\n", USAGE);
        return 2;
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
        write_whole(argv[4], out);
    } catch (const Failure &e) {
        std::fprintf(stderr, "mkvaldorin: %s\n", e.what());
        return 1;
    }
    return 0;
}
