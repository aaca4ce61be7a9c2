// redraw.cpp - draws the picture area from the frame: all of it, or only where the frame changed.
#include "redraw.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace redraw {

// Changed pixels closer than this in a row are redrawn as one run.
static const int RUN_GAP = 8;
// Rectangles are merged only where their bounding box sends no pixel more than the two do (they
// overlap, as the rows a frame row reaches do). Measured on Xvfb, a larger box costs the server
// more than the requests it saves: each row sent touches cache lines the other process wrote.
static const long MERGE_WASTE = 0;
// How many of the latest rectangles a new one may merge into: the changes come row by row, so
// only recent ones are near it.
static const size_t MERGE_LOOKBACK = 4;

void Picture::resize(layout::Size size)
{
    size_ = size;
    layout::Size factor = layout::prescale(layout::Rect{0, 0, size.w, size.h});
    xtaps_ = layout::taps(layout::FRAME_W, factor.w, size.w);
    ytaps_ = layout::taps(layout::FRAME_H, factor.h, size.h);
    xreach_ = layout::reach(xtaps_, layout::FRAME_W);
    yreach_ = layout::reach(ytaps_, layout::FRAME_H);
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
        const layout::Tap &ty = ytaps_[(size_t)y];
        const uint8_t *upper = frame + ty.near * layout::FRAME_W;
        const uint8_t *lower = frame + ty.far * layout::FRAME_W;
        uint32_t *out = target.pixels + (size_t)y * target.pitch;
        // Whole copies repeat a frame pixel's sampling over neighbouring columns: each such
        // output pixel is the one before it again.
        uint32_t c = 0;
        int last_near = -1;
        for (int x = x0; x < x1; x++) {
            const layout::Tap &tx = xtaps_[(size_t)x];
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

void Picture::draw_all(const uint8_t *frame, Target target)
{
    std::memcpy(shown_.data(), frame, shown_.size());
    render(frame, target, 0, 0, size_.w, size_.h);
}

// The first pixel in [from, end) where rows a and b differ, or end; most of a frame is unchanged,
// so it compares eight at a time.
static int next_change(const uint8_t *a, const uint8_t *b, int from, int end)
{
    for (; from < end && (from & 7); from++)
        if (a[from] != b[from])
            return from;
    for (; from + 8 <= end; from += 8) {
        uint64_t u, v;
        std::memcpy(&u, a + from, 8);
        std::memcpy(&v, b + from, 8);
        if (u != v)
            break;
    }
    for (; from < end; from++)
        if (a[from] != b[from])
            return from;
    return end;
}

void Picture::draw_changes(const uint8_t *frame, Target target, std::vector<layout::Rect> &sent)
{
    const size_t first = sent.size();
    for (int y = 0; y < layout::FRAME_H; y++) {
        const uint8_t *row = frame + y * layout::FRAME_W;
        uint8_t *was = &shown_[(size_t)y * layout::FRAME_W];
        if (std::memcmp(row, was, layout::FRAME_W) == 0)
            continue;
        const layout::Span &ys = yreach_[(size_t)y];
        int x = next_change(row, was, 0, layout::FRAME_W);
        while (x < layout::FRAME_W) {
            int last = x;  // the run: changed pixels with gaps under RUN_GAP between them
            for (;;) {
                int limit = std::min(layout::FRAME_W, last + 1 + RUN_GAP);
                int k = next_change(row, was, last + 1, limit);
                if (k == limit)
                    break;
                last = k;
            }
            const layout::Span &xa = xreach_[(size_t)x], &xb = xreach_[(size_t)last];
            if (ys.first <= ys.last && xa.first <= xb.last) {
                render(frame, target, xa.first, ys.first, xb.last + 1, ys.last + 1);
                add_merged(sent, first,
                           layout::Rect{xa.first, ys.first, xb.last + 1 - xa.first,
                                        ys.last + 1 - ys.first},
                           MERGE_WASTE);
            }
            std::memcpy(was + x, row + x, (size_t)(last + 1 - x));
            x = next_change(row, was, last + 1, layout::FRAME_W);
        }
    }
}

void add_merged(std::vector<layout::Rect> &rects, size_t first, layout::Rect r, long waste)
{
    size_t latest = rects.size() > MERGE_LOOKBACK ? rects.size() - MERGE_LOOKBACK : 0;
    size_t from = std::max(first, latest);
    for (size_t i = rects.size(); i-- > from;) {
        layout::Rect &m = rects[i];
        int x0 = std::min(m.x, r.x), y0 = std::min(m.y, r.y);
        int x1 = std::max(m.x + m.w, r.x + r.w), y1 = std::max(m.y + m.h, r.y + r.h);
        long box = (long)(x1 - x0) * (y1 - y0);
        if (box - (long)m.w * m.h - (long)r.w * r.h <= waste) {
            m = layout::Rect{x0, y0, x1 - x0, y1 - y0};
            return;
        }
    }
    rects.push_back(r);
}

}  // namespace redraw
