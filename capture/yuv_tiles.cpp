// yuv_tiles.cpp - keeps a YUV 4:2:0 copy of a 32-bit RGB picture, converting only what changed.
#include "yuv_tiles.h"

#include <algorithm>

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace video {

// Measured on 1440 x 1080: tiles this size convert a whole picture as fast as one call does,
// and a star's change touches only one to four of them. Both even, for the 2 x 2 chroma.
static const int TILE_W = 32, TILE_H = 8;

YuvTiles::~YuvTiles()
{
    for (auto &c : contexts_)
        sws_freeContext(c.second);
}

void YuvTiles::resize(geometry::Size size)
{
    size_ = size;
    cols_ = (size.w + TILE_W - 1) / TILE_W;
    rows_ = (size.h + TILE_H - 1) / TILE_H;
    changed_.assign((size_t)cols_ * rows_, 1);
}

void YuvTiles::mark(geometry::Rect r)
{
    int x0 = std::max(r.x, 0) / TILE_W, y0 = std::max(r.y, 0) / TILE_H;
    int x1 = std::min((r.x + r.w - 1) / TILE_W, cols_ - 1);
    int y1 = std::min((r.y + r.h - 1) / TILE_H, rows_ - 1);
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++)
            changed_[(size_t)y * cols_ + x] = 1;
}

SwsContext *YuvTiles::context(int w, int h)
{
    SwsContext *&c = contexts_[{w, h}];
    if (!c) {
        // Same size, colours only: the chroma of each 2 x 2 block is their average.
        c = sws_getContext(w, h, AV_PIX_FMT_0RGB32, w, h, AV_PIX_FMT_YUV420P,
                           SWS_BILINEAR | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INP, nullptr, nullptr,
                           nullptr);
        if (c)
            sws_setColorspaceDetails(c, sws_getCoefficients(SWS_CS_ITU709), 1,
                                     sws_getCoefficients(SWS_CS_ITU709), 0, 0, 1 << 16, 1 << 16);
    }
    return c;
}

bool YuvTiles::convert(const uint32_t *rgb, AVFrame *frame)
{
    const int stride[1] = {size_.w * 4};
    for (int ty = 0; ty < rows_; ty++) {
        for (int tx = 0; tx < cols_; tx++) {
            uint8_t &changed = changed_[(size_t)ty * cols_ + tx];
            if (!changed)
                continue;
            changed = 0;
            int x = tx * TILE_W, y = ty * TILE_H;
            int w = std::min(TILE_W, size_.w - x), h = std::min(TILE_H, size_.h - y);
            SwsContext *c = context(w, h);
            if (!c)
                return false;
            const uint8_t *src[1] = {
                reinterpret_cast<const uint8_t *>(rgb + (size_t)y * size_.w + x)};
            uint8_t *dst[3] = {frame->data[0] + (size_t)y * frame->linesize[0] + x,
                               frame->data[1] + (size_t)(y / 2) * frame->linesize[1] + x / 2,
                               frame->data[2] + (size_t)(y / 2) * frame->linesize[2] + x / 2};
            if (sws_scale(c, src, stride, 0, h, dst, frame->linesize) < 0)
                return false;
        }
    }
    return true;
}

}  // namespace video
