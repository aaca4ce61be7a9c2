// redraw.cpp - draws the picture area from the frame: all of it, or only where the frame changed.
#include "redraw.h"

#include <algorithm>

namespace redraw {

// Rectangles are merged only where their bounding box sends no more pixels than the two do.
// Measured on Xvfb, a larger box costs the server
// more than the requests it saves: each row sent touches cache lines the other process wrote.
static const long MERGE_WASTE = 0;
// How many of the latest rectangles a new one may merge into: the changes come row by row, so
// only recent ones are near it.
static const size_t MERGE_LOOKBACK = 4;

void Picture::resize(geometry::Size size)
{
    size_ = size;
    geometry::Size factor = geometry::prescale(geometry::Rect{0, 0, size.w, size.h});
    xtaps_ = geometry::taps(geometry::FRAME_W, factor.w, size.w);
    ytaps_ = geometry::taps(geometry::FRAME_H, factor.h, size.h);
    xreach_ = geometry::reach(xtaps_, geometry::FRAME_W);
    yreach_ = geometry::reach(ytaps_, geometry::FRAME_H);
}

// weight / 256 of b, the rest of a; the three colour bytes two at a time, the top byte as a has it.
static inline uint32_t blend(uint32_t a, uint32_t b, uint32_t weight)
{
    uint32_t keep = 256 - weight;
    uint32_t rb = ((a & 0xFF00FFu) * keep + (b & 0xFF00FFu) * weight + 0x800080u) >> 8 & 0xFF00FFu;
    uint32_t g = ((a & 0x00FF00u) * keep + (b & 0x00FF00u) * weight + 0x008000u) >> 8 & 0x00FF00u;
    return (a & 0xFF000000u) | rb | g;
}

// Redraws the area's pixels [x0, x1) x [y0, y1) from `frame`.
void Picture::render(const uint8_t *frame, Target target, int x0, int y0, int x1, int y1) const
{
    const uint32_t *colour = colour_.data();
    for (int y = y0; y < y1; y++) {
        const geometry::Tap &ty = ytaps_[(size_t)y];
        const uint8_t *upper = frame + ty.near * geometry::FRAME_W;
        const uint8_t *lower = frame + ty.far * geometry::FRAME_W;
        uint32_t *out = target.pixels + (size_t)y * target.pitch;
        // Whole copies repeat a frame pixel's sampling over neighbouring columns: each such
        // output pixel is the one before it again.
        uint32_t c = 0;
        int last_near = -1;
        for (int x = x0; x < x1; x++) {
            const geometry::Tap &tx = xtaps_[(size_t)x];
            if (!tx.weight && tx.near == last_near) {
                out[x] = c;
                continue;
            }
            last_near = tx.weight ? -1 : tx.near;
            c = colour[upper[tx.near]];
            if (tx.weight)
                c = blend(c, colour[upper[tx.far]], tx.weight);
            if (ty.weight) {
                uint32_t d = colour[lower[tx.near]];
                if (tx.weight)
                    d = blend(d, colour[lower[tx.far]], tx.weight);
                c = blend(c, d, ty.weight);
            }
            out[x] = c;
        }
    }
}

void Picture::draw_all(const uint8_t *frame, Target target) const
{
    render(frame, target, 0, 0, size_.w, size_.h);
}

void Picture::draw_runs(const uint8_t *frame, const std::vector<display::Run> &runs, Target target,
                        std::vector<geometry::Rect> &sent) const
{
    const size_t first = sent.size();
    for (const display::Run &run : runs) {
        const geometry::Span &ys = yreach_[run.y];
        const geometry::Span &xa = xreach_[run.x], &xb = xreach_[run.x + run.w - 1];
        if (ys.first > ys.last || xa.first > xb.last)
            continue;  // no output pixel samples these
        render(frame, target, xa.first, ys.first, xb.last + 1, ys.last + 1);
        add_merged(
            sent, first,
            geometry::Rect{xa.first, ys.first, xb.last + 1 - xa.first, ys.last + 1 - ys.first});
    }
}

void add_merged(std::vector<geometry::Rect> &rects, size_t first, geometry::Rect r)
{
    size_t latest = rects.size() > MERGE_LOOKBACK ? rects.size() - MERGE_LOOKBACK : 0;
    size_t from = std::max(first, latest);
    for (size_t i = rects.size(); i-- > from;) {
        geometry::Rect &m = rects[i];
        int x0 = std::min(m.x, r.x), y0 = std::min(m.y, r.y);
        int x1 = std::max(m.x + m.w, r.x + r.w), y1 = std::max(m.y + m.h, r.y + r.h);
        long box = (long)(x1 - x0) * (y1 - y0);
        if (box - (long)m.w * m.h - (long)r.w * r.h <= MERGE_WASTE) {
            m = geometry::Rect{x0, y0, x1 - x0, y1 - y0};
            return;
        }
    }
    rects.push_back(r);
}

}  // namespace redraw
