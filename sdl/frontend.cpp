// frontend.cpp - the PC's display, clock and keyboard as a desktop window.
//
// The display runs on its own 70.086 Hz clock (display/present.h), not on the monitor's: a retrace
// wait presents the frame the frame buffer holds, then sleeps until the clock's next tick, so the
// animation keeps the VGA's pace on any monitor and costs next to nothing between frames.
#include "frontend.h"

#include <SDL.h>

#include "../os/breaks.h"
#include "../os/clock.h"
#include "../os/display_loss.h"
#include "keys.h"

namespace frontend {

uint8_t Window::status_port(const host::Display &display)
{
    present::Poll poll = retrace_.poll(os::now_ns());
    if (poll.retrace) {
        if (poll.present && screen_.present(display) && pacing_log_)
            fprintf(pacing_log_, "%lld %lld\n", (long long)poll.tick, (long long)os::now_ns());
        os::sleep_until(poll.deadline);
        pump_events();
    }
    return poll.status;
}

bool Window::key_waiting()
{
    // The intro polls once a frame, right after a retrace wait has pumped; a program that polled
    // without waiting would otherwise never see a key.
    if (!pumped_since_key_poll_)
        pump_events();
    pumped_since_key_poll_ = false;
    return key_ || closed_ || os::break_requested() || os::display_lost();
}

void Window::pump_events()
{
    pumped_since_key_poll_ = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            closed_ = true;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE)
                closed_ = true;
            else if (e.window.event == SDL_WINDOWEVENT_EXPOSED)
                screen_.repaint();
            break;
        case SDL_KEYDOWN:
            switch (keys::classify(e.key.keysym.scancode, e.key.keysym.mod, e.key.repeat != 0)) {
            case keys::Press::Key:
                key_ = true;
                break;
            case keys::Press::ToggleFullScreen:
                screen_.toggle_full_screen();
                break;
            case keys::Press::Ignored:
                break;
            }
            break;
        case SDL_TEXTINPUT:
            key_ = true;  // typed text from a key the PC's keyboard lacks, or from an input method
            break;
        }
    }
}

void Window::video_changed(const host::Display &display)
{
    if (display.mode != 0x13) {
        screen_.close();
        retrace_.restart();
        return;
    }
    if (!screen_.is_open()) {
        std::string error;
        if (!screen_.open(error)) {
            // Nobody could see the run, so it ends as if the window had been closed.
            fprintf(stderr, "valdorin: cannot open the window again (SDL: %s)\n", error.c_str());
            closed_ = true;
            return;
        }
    }
    screen_.show();
    screen_.present(display);
}

}  // namespace frontend
