// geometry.h - where the 320 x 200 frame goes in a window or page, and how each window pixel samples it.
//
// The VGA sent 200 lines to a 4:3 monitor, so a pixel was 1.2 times as tall as it was wide: the
// picture fills 320 x 240 square pixels. Pure arithmetic, so every window size can be checked.
#ifndef DISPLAY_GEOMETRY_H
#define DISPLAY_GEOMETRY_H

#include <stdint.h>

#include <vector>

#include "vga.h"

namespace geometry {

constexpr int FRAME_W = vga::FRAME_W, FRAME_H = vga::FRAME_H;  // the mode's pixels
// The same picture in square pixels: as wide, and 4:3.
constexpr int SHOWN_W = FRAME_W, SHOWN_H = FRAME_W * 3 / 4;

struct Size {
    int w, h;
};
struct Rect {
    int x, y, w, h;
};

// The window a run opens with: the largest whole multiple of 320 x 240 that fits in three
// quarters of the desktop each way, and never smaller than 320 x 240.
Size default_window(Size desktop);

// The largest area the picture is drawn in, each way: a window of any size costs at most a
// picture this size to draw and to keep.
constexpr int MAX_AREA = 8192;

// The 4:3 picture centred in a drawable of `out` pixels, at most as large as a MAX_AREA square
// holds; what is left over becomes black bars.
Rect picture_area(Size out);

// The whole factors the frame is first scaled up by, nearest: each the smallest that covers
// `area` that way, so the linear step after it only ever shrinks a little and every frame pixel
// keeps the same size on the screen.
Size prescale(Rect area);

// How one output pixel along one axis samples the frame: `weight` / 256 of frame pixel `far` and
// the rest of pixel `near`. This is linear filtering, as a GPU samples a texture (at pixel
// centres, clamped at the edges), of the frame scaled up `factor` times by whole copies: a blend
// happens only where an output pixel straddles two frame pixels.
struct Tap {
    uint16_t near, far;
    uint16_t weight;  // 0 to 255; 0 exactly when far == near
};
std::vector<Tap> taps(int frame_len, int factor, int out_len);

// The output pixels [first, last] that sample frame pixel i, for each i: what to redraw when it
// changes. A frame pixel no output pixel samples gets first > last.
struct Span {
    int first, last;
};
std::vector<Span> reach(const std::vector<Tap> &taps, int frame_len);

}  // namespace geometry

#endif
