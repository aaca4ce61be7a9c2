// redraw.h - draws the picture area from the frame: all of it, or only where the frame changed.
//
// Pure work on a buffer of 32-bit pixels, free of any display, so that the redraw of changes can
// be checked against a whole redraw frame after frame.
#ifndef SDL_REDRAW_H
#define SDL_REDRAW_H

#include <stddef.h>
#include <stdint.h>

#include <array>
#include <vector>

#include "../display/layout.h"

namespace redraw {

// Where the picture area's pixels go: 32 bits each, red, green and blue a byte each in the low
// three bytes (in any order), so that blending two channels at a time works on them.
struct Target {
    uint32_t *pixels;  // the area's top left pixel
    int pitch;         // pixels from one row to the next
};

class Picture {
public:
    // The picture area becomes `size`, sampling the frame as layout::taps says.
    void resize(layout::Size size);
    // colour[i] is how frame index i looks as a target pixel.
    void set_colours(const std::array<uint32_t, 256> &colour) { colour_ = colour; }

    // Draws the whole area from `frame`, which is shown from then on.
    void draw_all(const uint8_t *frame, Target target);
    // Redraws the pixels that sample a frame pixel that differs from the one shown, and shows
    // `frame` from then on. Appends rectangles (in the area's coordinates) that cover every pixel
    // redrawn to `sent`, overlapping ones merged. Only these have to go to the display.
    void draw_changes(const uint8_t *frame, Target target, std::vector<layout::Rect> &sent);

private:
    void render(const uint8_t *frame, Target target, int x0, int y0, int x1, int y1) const;

    layout::Size size_{0, 0};
    std::vector<layout::Tap> xtaps_, ytaps_;
    std::vector<layout::Span> xreach_, yreach_;
    std::array<uint32_t, 256> colour_{};
    std::array<uint8_t, layout::FRAME_W * layout::FRAME_H> shown_{};
};

// Adds `r` to the rectangles in `rects` from `first` on, merged into one of the latest of them
// when their bounding box wastes at most `waste` pixels more than the two cover.
void add_merged(std::vector<layout::Rect> &rects, size_t first, layout::Rect r, long waste);

}  // namespace redraw

#endif
