// indexed_png.h - 8-bit palette PNG files, the form the artwork and the captures take; and the
// icon's RGBA ones.
#ifndef TOOLS_PNG_INDEXED_PNG_H
#define TOOLS_PNG_INDEXED_PNG_H

#include <stdint.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace png {

typedef std::array<uint8_t, 3> Rgb8;

struct IndexedImage {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // rows top to bottom, one palette index a pixel
    std::vector<Rgb8> palette;    // up to 256 entries
};

// The largest PNG file read. The intro's pictures take about 11 KB even stored uncompressed, and a
// 640 x 400 screenshot 260 KB; a megabyte leaves room for whatever a paint program adds (colour
// profile, text, thumbnail) while nothing endless or absurd is ever read into memory.
const size_t MAX_FILE_BYTES = 1 << 20;

// Writes `image` to `path`, whole or not at all (a regular file only); on failure returns false
// and sets `error` to one line.
bool write_indexed(const std::string &path, const IndexedImage &image, std::string &error);
// Writes `image` to `out`, an open stream that messages call `name`; the caller flushes and closes
// it. On failure returns false and sets `error` to one line.
bool write_indexed(std::FILE *out, const std::string &name, const IndexedImage &image,
                   std::string &error);
// Writes a picture of `width` x `height` pixels, four bytes a pixel (red, green, blue, alpha), rows
// top to bottom, to `out` as write_indexed does: an icon, which needs its edges see-through.
bool write_rgba(std::FILE *out, const std::string &name, int width, int height,
                const std::vector<uint8_t> &rgba, std::string &error);
// Reads an 8-bit palette PNG, interlaced or not, from a regular file of at most MAX_FILE_BYTES;
// on failure returns false and sets `error` to one line naming the file.
bool read_indexed(const std::string &path, IndexedImage &image, std::string &error);

}  // namespace png

#endif
