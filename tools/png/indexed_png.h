// indexed_png.h - 8-bit palette PNG files, the form the artwork and the captures take.
#ifndef TOOLS_PNG_INDEXED_PNG_H
#define TOOLS_PNG_INDEXED_PNG_H

#include <stdint.h>

#include <array>
#include <string>
#include <vector>

namespace png {

typedef std::array<uint8_t, 3> Rgb8;

struct IndexedImage {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // rows top to bottom, one palette index a pixel
    std::vector<Rgb8> palette;    // up to 256 entries
};

// Writes `image` to `path`; on failure returns false and sets `error` to one line.
bool write_indexed(const std::string &path, const IndexedImage &image, std::string &error);
// Reads an 8-bit palette PNG, interlaced or not; on failure returns false and sets `error` to one
// line naming the file.
bool read_indexed(const std::string &path, IndexedImage &image, std::string &error);

}  // namespace png

#endif
