// redraw.h - draws the picture area from the frame: all of it, or only where the frame changed.
//
// Pure work on a buffer of 32-bit pixels, free of any display, so that the redraw of changes can
// be checked against a whole redraw frame after frame.
#ifndef DISPLAY_REDRAW_H
#define DISPLAY_REDRAW_H

#include <stddef.h>
#include <stdint.h>

#include <array>
#include <vector>

#include "geometry.h"
#include "present.h"

namespace redraw {

// Where the picture area's pixels go: 32 bits each, red, green and blue a byte each in the low
// three bytes (in any order), so that blending two channels at a time works on them.
struct Target {
    uint32_t *pixels;  // the area's top left pixel
    int pitch;         // pixels from one row to the next
};

class Picture {
public:
    // The picture area becomes `size`, sampling the frame as geometry::taps says.
    void resize(geometry::Size size);
    // colour[i] is how frame index i looks as a target pixel.
    void set_colours(const std::array<uint32_t, 256> &colour) { colour_ = colour; }

    // Draws the whole area from `frame`.
    void draw_all(const uint8_t *frame, Target target) const;
    // Redraws the pixels that sample the frame pixels in `runs` (display::Shown lists those that
    // changed). Appends rectangles (in the area's coordinates) that cover every pixel redrawn to
    // `sent`, overlapping ones merged: only these have to go to the display.
    void draw_runs(const uint8_t *frame, const std::vector<display::Run> &runs, Target target,
                   std::vector<geometry::Rect> &sent) const;

private:
    void render(const uint8_t *frame, Target target, int x0, int y0, int x1, int y1) const;

    geometry::Size size_{0, 0};
    std::vector<geometry::Tap> xtaps_, ytaps_;
    std::vector<geometry::Span> xreach_, yreach_;
    std::array<uint32_t, 256> colour_{};
};

// Adds `r` to the rectangles in `rects` from `first` on, merged into one of the latest of them
// where their bounding box is no larger than the two together (they overlap, as the rows one
// frame row reaches do).
void add_merged(std::vector<geometry::Rect> &rects, size_t first, geometry::Rect r);

}  // namespace redraw

#endif
