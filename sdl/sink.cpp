// sink.cpp - the window as the presentation driver's sink.
//
// The display runs on the driver's 70.086 Hz clock, not on the monitor's: a retrace draws the
// frame, then sleeps here until the clock's next tick, so the animation keeps the VGA's pace on
// any monitor and costs next to nothing between frames.
#include "sink.h"

#include <SDL.h>

#include "../os/breaks.h"
#include "../os/clock.h"
#include "../os/display_loss.h"
#include "unseen.h"

namespace window {

int64_t Sink::now()
{
    return os::now_ns();
}

void Sink::wait_until(int64_t deadline)
{
    os::sleep_until(deadline);
    pump_events();
}

void Sink::draw(const vga::Display &display, const std::vector<display::Run> &runs, bool whole,
                int64_t tick)
{
    if (window_.draw(display, runs, whole) && tick && pacing_log_)
        fprintf(pacing_log_, "%lld %lld\n", (long long)tick, (long long)os::now_ns());
}

void Sink::mode_changed(bool graphics)
{
    if (!graphics) {
        window_.close();
        return;
    }
    if (!window_.is_open()) {
        std::string error;
        if (!window_.open(error)) {
            // Nobody could see the run, so it ends as if the window had been closed.
            unseen::tell(stderr, "valdorin: cannot open the window again (SDL: " + error + ")\n",
                         true);
            ended_ = true;
            return;
        }
    }
    window_.show();
}

display::Polled Sink::poll_key(keys::Press &press)
{
    // The intro polls once a frame, right after a retrace wait has pumped; a program that polled
    // without waiting would otherwise never see a key. The driver takes presses until there are
    // none: the events are pumped at most once for all of them.
    if (!pumped_since_key_poll_ && presses_.empty())
        pump_events();
    if (ended_ || os::break_requested() || os::display_lost())
        return display::Polled::EndRun;
    if (presses_.empty()) {
        pumped_since_key_poll_ = false;
        return display::Polled::Nothing;
    }
    press = presses_.front();
    presses_.pop_front();
    return display::Polled::Press;
}

void Sink::pump_events()
{
    pumped_since_key_poll_ = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            ended_ = true;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE)
                ended_ = true;
            else if (e.window.event == SDL_WINDOWEVENT_EXPOSED)
                window_.repaint();
            break;
        case SDL_KEYDOWN:
            // SDL's scancodes are the keys' HID usages.
            last_press_repeats_ = e.key.repeat != 0;
            presses_.push_back(keys::Press{(uint16_t)e.key.keysym.scancode,
                                           (e.key.keysym.mod & KMOD_ALT) != 0, last_press_repeats_,
                                           false});
            break;
        case SDL_TEXTINPUT:
            // Text from a key the PC's keyboard lacks, or from an input method; it repeats with
            // the key that typed it.
            presses_.push_back(keys::Press{0, false, last_press_repeats_, true});
            break;
        }
    }
}

}  // namespace window
