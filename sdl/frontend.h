// frontend.h - the PC's display, clock and keyboard as a desktop window: the frontend that
// valdorin runs the intro on.
#ifndef SDL_FRONTEND_H
#define SDL_FRONTEND_H

#include <stdint.h>
#include <stdio.h>

#include "../display/present.h"
#include "../host/machine.h"
#include "video.h"

namespace frontend {

class Window : public host::Frontend {
public:
    // `screen` is open already; `pacing_log`, when not null, gets one line per frame presented
    // on the clock (none while the window is hidden): the tick and the monotonic time in
    // nanoseconds.
    Window(video::Screen &screen, FILE *pacing_log) : screen_(screen), pacing_log_(pacing_log) {}

    uint8_t status_port(const host::Display &display) override;
    bool key_waiting() override;
    void video_changed(const host::Display &display) override;

private:
    void pump_events();

    video::Screen &screen_;
    FILE *pacing_log_;
    present::Retrace retrace_;
    bool pumped_since_key_poll_ = false;
    bool key_ = false;
    bool closed_ = false;
};

}  // namespace frontend

#endif
