// sink.h - the web page as the presentation driver's sink: performance.now(), the page's timer,
// its canvas, and the keys and taps its script hands on.
#ifndef WEB_SINK_H
#define WEB_SINK_H

#include <stdint.h>

#include <array>
#include <vector>

#include "../display/display.h"

namespace web {

class Sink : public display::Sink {
public:
    int64_t now() override;
    void wait_until(int64_t deadline) override;
    void draw(const vga::Display &display, const std::vector<display::Run> &runs, bool whole,
              int64_t tick) override;
    void black() override;
    display::Polled poll_key(keys::Press &press) override;
    void toggle_full_screen() override;

private:
    std::array<uint32_t, 256> colour_{};               // the colour registers as canvas pixels
    std::array<uint32_t, vga::FRAME_BYTES> pixels_{};  // the frame as the canvas shows it
    // The rectangles of the frame drawn since the page last showed it, four numbers each: x, y,
    // width and height.
    std::vector<uint16_t> rects_;
};

}  // namespace web

#endif
