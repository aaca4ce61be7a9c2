// frontend.h - the PC's display, clock and keyboard as a web page: the frontend the page runs the
// intro on.
#ifndef WEB_FRONTEND_H
#define WEB_FRONTEND_H

#include <stdint.h>

#include <stddef.h>

#include <array>

#include "../host/machine.h"
#include "../display/ticks.h"

namespace web {

class Page : public host::Frontend {
public:
    uint8_t status_port(const host::Display &display) override;
    bool key_waiting() override;
    void video_changed(const host::Display &display) override;

private:
    enum class Shown { Nothing, Black, Picture };

    void show(const host::Display &display, int64_t tick);
    // Brings shown_frame_ and pixels_ up to `frame`, and lists what changed in runs_.
    void find_changes(const uint8_t *frame);
    void add_run(uint16_t x, uint16_t y, uint16_t w, uint16_t h);

    static const uint16_t FRAME_W = 320, FRAME_H = 200;
    // Changed pixels closer than this in a row are sent as one run: a moving star is two.
    static const int RUN_GAP = 8;

    ticks::RetracePolls polls_;
    ticks::Pacer pacer_;
    // What the page shows now, so that a frame is sent only when it differs.
    Shown shown_ = Shown::Nothing;
    std::array<uint8_t, 64000> shown_frame_{};
    std::array<host::Rgb, 256> shown_dac_{};
    std::array<uint32_t, 256> colour_{};  // shown_dac_ as the canvas's RGBA words
    std::array<uint32_t, 64000> pixels_{};
    // The rectangles of the frame that changed since the page last drew it, four numbers each:
    // x, y, width, height. A run ends RUN_GAP unchanged pixels after its last change, so the
    // next starts RUN_GAP + 1 pixels after the last one's start at the nearest.
    std::array<uint16_t, 4 * FRAME_H *(FRAME_W / (RUN_GAP + 1) + 1)> runs_{};
    size_t run_count_ = 0;
};

}  // namespace web

#endif
