// frontend.h - the PC's display, clock and keyboard as a web page: the frontend the page runs the
// intro on.
#ifndef WEB_FRONTEND_H
#define WEB_FRONTEND_H

#include <stdint.h>

#include <array>
#include <vector>

#include "../display/present.h"
#include "../host/machine.h"

namespace web {

class Page : public host::Frontend {
public:
    uint8_t status_port(const host::Display &display) override;
    bool key_waiting() override;
    void video_changed(const host::Display &display) override;

private:
    void show(const host::Display &display, int64_t tick);

    present::Retrace retrace_;
    present::Shown shown_;
    std::vector<present::Run> runs_;
    std::array<uint32_t, 256> colour_{};               // the colour registers as canvas pixels
    std::array<uint32_t, vga::FRAME_BYTES> pixels_{};  // the frame as the canvas shows it
    // The rectangles of the frame drawn since the page last showed it, four numbers each: x, y,
    // width and height.
    std::vector<uint16_t> rects_;
};

}  // namespace web

#endif
