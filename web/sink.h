// sink.h - the web page as the presentation driver's sink: performance.now(), the page's timer,
// its canvas and the keys its script says reach the intro.
#ifndef WEB_SINK_H
#define WEB_SINK_H

#include <stdint.h>

#include <array>
#include <string>
#include <vector>

#include "../display/driver.h"

namespace web {

class Sink : public present::Sink {
public:
    int64_t now() override;
    void wait_until(int64_t deadline) override;
    void draw(const vga::Display &display, const std::vector<present::Run> &runs, bool whole,
              int64_t tick) override;
    void black() override;
    bool poll_key(keys::Key &key) override;
    void say(const std::string &text) override { said += text; }

    std::string said;  // the run's messages, for the text screen after it

private:
    std::array<uint32_t, 256> colour_{};               // the colour registers as canvas pixels
    std::array<uint32_t, vga::FRAME_BYTES> pixels_{};  // the frame as the canvas shows it
    // The rectangles of the frame drawn since the page last showed it, four numbers each: x, y,
    // width and height.
    std::vector<uint16_t> rects_;
};

}  // namespace web

#endif
