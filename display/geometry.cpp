// geometry.cpp - where the 320 x 200 frame goes in a window or page, and how each window pixel samples it.
#include "geometry.h"

#include <algorithm>

namespace geometry {

Size default_window(Size desktop)
{
    int k = std::min(desktop.w * 3 / 4 / SHOWN_W, desktop.h * 3 / 4 / SHOWN_H);
    k = std::max(k, 1);
    return Size{SHOWN_W * k, SHOWN_H * k};
}

Rect picture_area(Size out)
{
    if (out.w <= 0 || out.h <= 0)
        return Rect{0, 0, 0, 0};
    Size room{std::min(out.w, MAX_AREA), std::min(out.h, MAX_AREA)};
    Rect r;
    if ((long)room.w * SHOWN_H >= (long)room.h * SHOWN_W) {
        r.h = room.h;
        r.w = (int)(((long)room.h * SHOWN_W * 2 + SHOWN_H) / (SHOWN_H * 2));
    } else {
        r.w = room.w;
        r.h = (int)(((long)room.w * SHOWN_H * 2 + SHOWN_W) / (SHOWN_W * 2));
    }
    r.w = std::max(r.w, 1);
    r.h = std::max(r.h, 1);
    r.x = (out.w - r.w) / 2;
    r.y = (out.h - r.h) / 2;
    return r;
}

Size prescale(Rect area)
{
    return Size{std::max(1, (area.w + FRAME_W - 1) / FRAME_W),
                std::max(1, (area.h + FRAME_H - 1) / FRAME_H)};
}

std::vector<Tap> taps(int frame_len, int factor, int out_len)
{
    // Output pixel i samples the scaled-up line at u = (i + 1/2) * scaled / out - 1/2, between
    // texels floor(u) and floor(u) + 1; texel t is a copy of frame pixel t / factor. Exactly, in
    // whole numbers: u = num / den.
    const long scaled = (long)frame_len * factor, den = 2L * out_len;
    std::vector<Tap> out((size_t)std::max(out_len, 0));
    for (int i = 0; i < out_len; i++) {
        long num = (2L * i + 1) * scaled - out_len;
        long t = 0, weight = 0;
        if (num > 0) {
            t = num / den;
            weight = (num % den * 256 + den / 2) / den;
        }
        if (weight == 256) {
            t++;
            weight = 0;
        }
        if (t >= scaled - 1) {
            t = scaled - 1;
            weight = 0;
        }
        uint16_t near = (uint16_t)(t / factor), far = (uint16_t)((t + 1) / factor);
        if (weight == 0 || far == near)
            out[(size_t)i] = Tap{near, near, 0};
        else
            out[(size_t)i] = Tap{near, far, (uint16_t)weight};
    }
    return out;
}

std::vector<Span> reach(const std::vector<Tap> &taps, int frame_len)
{
    std::vector<Span> spans((size_t)frame_len, Span{1, 0});
    auto touch = [&](int src, int i) {
        Span &s = spans[(size_t)src];
        if (s.first > s.last) {
            s.first = s.last = i;
        } else {
            s.first = std::min(s.first, i);
            s.last = std::max(s.last, i);
        }
    };
    for (int i = 0; i < (int)taps.size(); i++) {
        touch(taps[(size_t)i].near, i);
        if (taps[(size_t)i].weight)
            touch(taps[(size_t)i].far, i);
    }
    return spans;
}

}  // namespace geometry
