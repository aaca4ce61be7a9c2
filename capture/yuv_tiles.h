// yuv_tiles.h - keeps a YUV 4:2:0 copy of a 32-bit RGB picture, converting only the parts that
// changed, through swscale.
//
// From one frame of the intro to the next only the stars move, a few hundred small spots of a
// large picture; converting the whole picture each time would cost more than encoding it. The
// picture is cut into small tiles, and each changed tile is converted on its own.
#ifndef CAPTURE_YUV_TILES_H
#define CAPTURE_YUV_TILES_H

#include <stdint.h>

#include <map>
#include <utility>
#include <vector>

#include "../display/geometry.h"

struct AVFrame;
struct SwsContext;

namespace video {

class YuvTiles {
public:
    YuvTiles() = default;
    ~YuvTiles();
    YuvTiles(const YuvTiles &) = delete;
    YuvTiles &operator=(const YuvTiles &) = delete;

    // For a picture of `size` (both even), BT.709 studio range; everything starts out changed.
    void resize(geometry::Size size);
    // The pixels in `r` have changed.
    void mark(geometry::Rect r);
    // Converts every tile changed since the last call from `rgb` (0xRRGGBB words, `size.w` to a
    // row) into `frame`'s planes, which keep what they held elsewhere. False when swscale fails.
    bool convert(const uint32_t *rgb, AVFrame *frame);

private:
    SwsContext *context(int w, int h);

    geometry::Size size_{0, 0};
    int cols_ = 0, rows_ = 0;
    std::vector<uint8_t> changed_;
    std::map<std::pair<int, int>, SwsContext *> contexts_;  // by tile size: the edges differ
};

}  // namespace video

#endif
