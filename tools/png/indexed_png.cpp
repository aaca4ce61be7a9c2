// indexed_png.cpp - reads and writes 8-bit palette PNG files with libpng.
#include "indexed_png.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "../output_file.h"
#include "../whole_file.h"

namespace png {

static const png_uint_32 MAX_SIDE = 8192;

namespace {

// A whole PNG file in memory, read from the front.
struct Source {
    std::vector<uint8_t> bytes;
    size_t at = 0;
};

void read_source(png_structp p, png_bytep out, size_t length)
{
    Source *s = static_cast<Source *>(png_get_io_ptr(p));
    if (length > s->bytes.size() - s->at)
        png_error(p, "file ends early");
    std::memcpy(out, s->bytes.data() + s->at, length);
    s->at += length;
}

// Where a PNG being written goes, and why the first write that failed did.
struct Sink {
    std::FILE *out;
    int error = 0;
};

void write_sink(png_structp p, png_bytep data, size_t length)
{
    Sink *s = static_cast<Sink *>(png_get_io_ptr(p));
    errno = 0;
    if (std::fwrite(data, 1, length, s->out) != length) {
        s->error = errno ? errno : EIO;
        png_error(p, "write failed");
    }
}

void flush_sink(png_structp p)
{
    std::fflush(static_cast<Sink *>(png_get_io_ptr(p))->out);
}

// libpng reports errors through longjmp; its message is kept for the caller's one line.
void on_error(png_structp p, png_const_charp message)
{
    std::string *error = static_cast<std::string *>(png_get_error_ptr(p));
    *error = message;
    png_longjmp(p, 1);
}

void on_warning(png_structp, png_const_charp) {}

}  // namespace

// Writes a PNG of 8-bit samples, `bytes_per_pixel` a pixel, with palette `plte` when it has one.
static bool write_png(std::FILE *out, const std::string &name, int width, int height,
                      int colour_type, const std::vector<png_color> &plte,
                      const std::vector<uint8_t> &pixels, size_t bytes_per_pixel,
                      std::string &error)
{
    std::string why;
    Sink sink{out};
    png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, &why, on_error, on_warning);
    png_infop info = p ? png_create_info_struct(p) : nullptr;
    if (!info) {
        png_destroy_write_struct(&p, nullptr);
        error = name + ": out of memory";
        return false;
    }
    if (setjmp(png_jmpbuf(p))) {
        png_destroy_write_struct(&p, &info);
        error = name + ": " +
                (sink.error ? "write failed: " + std::string(std::strerror(sink.error)) : why);
        return false;
    }
    png_set_write_fn(p, &sink, write_sink, flush_sink);
    png_set_IHDR(p, info, (png_uint_32)width, (png_uint_32)height, 8, colour_type,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!plte.empty())
        png_set_PLTE(p, info, plte.data(), (int)plte.size());
    png_write_info(p, info);
    for (int y = 0; y < height; y++)
        png_write_row(p, &pixels[(size_t)y * width * bytes_per_pixel]);
    png_write_end(p, nullptr);
    png_destroy_write_struct(&p, &info);
    if (std::ferror(out)) {
        error = name + ": write failed: " + std::strerror(errno);
        return false;
    }
    return true;
}

bool write_indexed(std::FILE *out, const std::string &name, const IndexedImage &image,
                   std::string &error)
{
    std::vector<png_color> plte;
    for (const Rgb8 &c : image.palette)
        plte.push_back({c[0], c[1], c[2]});
    return write_png(out, name, image.width, image.height, PNG_COLOR_TYPE_PALETTE, plte,
                     image.pixels, 1, error);
}

bool write_rgba(std::FILE *out, const std::string &name, int width, int height,
                const std::vector<uint8_t> &rgba, std::string &error)
{
    return write_png(out, name, width, height, PNG_COLOR_TYPE_RGB_ALPHA, {}, rgba, 4, error);
}

bool write_indexed(const std::string &path, const IndexedImage &image, std::string &error)
{
    tools::OutputFile out;
    return out.open(path, tools::OutputFile::REFUSE, error) &&
           write_indexed(out.stream(), path, image, error) && out.commit(error);
}

bool read_indexed(const std::string &path, IndexedImage &image, std::string &error)
{
    Source file;
    if (!read_whole_file(path, MAX_FILE_BYTES, file.bytes, error)) {
        error = path + ": " + error;
        return false;
    }
    // Checked before libpng sees the file, so that something else entirely, however short, is
    // called what it is rather than a damaged PNG.
    const size_t SIGNATURE = 8;
    if (file.bytes.size() < SIGNATURE || png_sig_cmp(file.bytes.data(), 0, SIGNATURE) != 0) {
        error = path + ": not a PNG file";
        return false;
    }
    std::string why;
    png_structp p = png_create_read_struct(PNG_LIBPNG_VER_STRING, &why, on_error, on_warning);
    png_infop info = p ? png_create_info_struct(p) : nullptr;
    if (!info) {
        png_destroy_read_struct(&p, nullptr, nullptr);
        error = path + ": out of memory";
        return false;
    }
    if (setjmp(png_jmpbuf(p))) {
        png_destroy_read_struct(&p, &info, nullptr);
        error = path + ": damaged PNG: " + why;
        return false;
    }
    file.at = SIGNATURE;
    png_set_read_fn(p, &file, read_source);
    png_set_sig_bytes(p, SIGNATURE);
    // The header alone decides how much is allocated; no picture of ours comes near this.
    png_set_user_limits(p, MAX_SIDE, MAX_SIDE);
    png_read_info(p, info);
    if (png_get_color_type(p, info) != PNG_COLOR_TYPE_PALETTE || png_get_bit_depth(p, info) != 8) {
        png_destroy_read_struct(&p, &info, nullptr);
        error = path + ": not an 8-bit palette PNG";
        return false;
    }
    image.width = (int)png_get_image_width(p, info);
    image.height = (int)png_get_image_height(p, info);
    png_colorp plte = nullptr;
    int n = 0;
    png_get_PLTE(p, info, &plte, &n);
    image.palette.clear();
    for (int i = 0; i < n; i++)
        image.palette.push_back({plte[i].red, plte[i].green, plte[i].blue});
    image.pixels.assign((size_t)image.width * image.height, 0);
    // Paint programs offer interlacing as a save option; such a picture is just as good.
    int passes = png_set_interlace_handling(p);
    png_read_update_info(p, info);
    for (int pass = 0; pass < passes; pass++)
        for (int y = 0; y < image.height; y++)
            png_read_row(p, &image.pixels[(size_t)y * image.width], nullptr);
    png_read_end(p, nullptr);
    png_destroy_read_struct(&p, &info, nullptr);
    return true;
}

}  // namespace png
