// sink.h - the window as the presentation driver's sink: the monotonic clock and sleep, SDL's
// events and keys, and the window's picture.
#ifndef SDL_SINK_H
#define SDL_SINK_H

#include <stdint.h>
#include <stdio.h>

#include <deque>

#include "../display/display.h"
#include "window.h"

namespace window {

class Sink : public display::Sink {
public:
    // `window` is open already; `pacing_log`, when not null, gets one line per frame drawn at a
    // tick of the clock (none while the window is hidden): the tick and the monotonic time in
    // nanoseconds.
    Sink(Window &window, FILE *pacing_log) : window_(window), pacing_log_(pacing_log) {}

    int64_t now() override;
    void wait_until(int64_t deadline) override;
    void draw(const vga::Display &display, const std::vector<display::Run> &runs, bool whole,
              int64_t tick) override;
    void black() override { window_.black(); }
    void mode_changed(bool graphics) override;
    display::Polled poll_key(keys::Press &press) override;
    void toggle_full_screen() override { window_.toggle_full_screen(); }

private:
    void pump_events();

    Window &window_;
    FILE *pacing_log_;
    std::deque<keys::Press> presses_;
    bool pumped_since_key_poll_ = false;
    bool last_press_repeats_ = false;
    bool ended_ = false;
};

}  // namespace window

#endif
