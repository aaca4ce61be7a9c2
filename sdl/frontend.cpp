// frontend.cpp - the PC's display, clock and keyboard as a desktop window.
//
// The display runs on its own 70.086 Hz clock (display/ticks.h), not on the monitor's: a retrace wait
// presents the frame the frame buffer holds, then sleeps until the clock's next tick, so the
// animation keeps the VGA's pace on any monitor and costs next to nothing between frames.
#include "frontend.h"

#include <SDL.h>

#include "../host/vga.h"
#include "../os/os.h"
#include "display_loss.h"
#include "keys.h"

namespace frontend {

uint8_t Window::status_port(const host::Display &display)
{
    if (!polls_.begins_retrace())
        return 0;
    retrace_begins(display);
    return vga::IN_RETRACE;
}

void Window::retrace_begins(const host::Display &display)
{
    int64_t now = os::now_ns();
    ticks::Pacer::Edge edge = pacer_.edge(now);
    if (edge.present) {
        if (show(display) && pacing_log_)
            fprintf(pacing_log_, "%lld %lld\n", (long long)edge.tick, (long long)os::now_ns());
    }
    os::sleep_until(edge.deadline);
    pump_events();
}

bool Window::key_waiting()
{
    // The intro polls once a frame, right after a retrace wait has pumped; a program that polled
    // without waiting would otherwise never see a key.
    if (!pumped_since_key_poll_)
        pump_events();
    pumped_since_key_poll_ = false;
    return key_ || closed_ || os::break_requested() || display_loss::reason();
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

bool Window::show(const host::Display &display)
{
    if (display.mode != 0x13)
        return false;
    if (display.refresh)
        return screen_.present(display.frame, *display.dac);
    return screen_.present_black();
}

void Window::video_changed(const host::Display &display)
{
    if (display.mode != 0x13) {
        screen_.close();
        pacer_.restart();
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
    show(display);
}

}  // namespace frontend
