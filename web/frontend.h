// frontend.h - the PC's display, clock and keyboard as a web page: the frontend the page runs the
// intro on.
#ifndef WEB_FRONTEND_H
#define WEB_FRONTEND_H

#include <stdint.h>

#include <array>

#include "../host/machine.h"
#include "../sdl/ticks.h"

namespace web {

class Page : public host::Frontend {
public:
    uint8_t status_port(const host::Display &display) override;
    bool key_waiting() override;
    void video_changed(const host::Display &display) override;

private:
    enum class Shown { Nothing, Black, Picture };

    void show(const host::Display &display, int64_t tick);

    ticks::RetracePolls polls_;
    ticks::Pacer pacer_;
    // What the page shows now, so that a frame is sent only when it differs.
    Shown shown_ = Shown::Nothing;
    std::array<uint8_t, 64000> shown_frame_{};
    std::array<host::Rgb, 256> shown_dac_{};
    std::array<uint32_t, 256> colour_{};  // shown_dac_ as the canvas's RGBA words
    std::array<uint32_t, 64000> pixels_{};
};

}  // namespace web

#endif
