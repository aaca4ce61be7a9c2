// frontend.cpp - the PC's display, clock and keyboard as a web page.
//
// A page cannot block, and the intro's retrace wait is a busy loop. So the poll of the status port
// that finds a retrace beginning suspends the whole program (Asyncify puts its wasm stack aside)
// until the display clock's next tick, and the page runs its events meanwhile. The clock and what
// is drawn are decided as in the window (display/present.h), on performance.now().
#include "frontend.h"

#include <cmath>

#include "page.h"

namespace web {

static const double NS_PER_MS = 1e6;

uint8_t Page::status_port(const host::Display &display)
{
    present::Poll poll = retrace_.poll(std::llround(page::now() * NS_PER_MS));
    if (poll.retrace) {
        if (poll.present)
            show(display, poll.tick);
        page::wait_until((double)poll.deadline / NS_PER_MS);
    }
    return poll.status;
}

bool Page::key_waiting()
{
    return page::key_pressed();
}

void Page::video_changed(const host::Display &display)
{
    if (display.mode != 0x13) {
        retrace_.restart();  // the page shows the text screen once the program ends
        return;
    }
    show(display, 0);
}

void Page::show(const host::Display &display, int64_t tick)
{
    rects_.clear();
    switch (shown_.update(display, runs_)) {
    case present::Draw::Nothing:
        return;
    case present::Draw::Black:
        page::present_black();
        return;
    case present::Draw::Whole: {
        // The canvas's pixel is red, green, blue and opaque alpha, bytes in that order in memory.
        std::array<std::array<uint8_t, 3>, 256> rgb = present::widened(*display.dac);
        for (size_t i = 0; i < colour_.size(); i++)
            colour_[i] =
                0xFF000000u | (uint32_t)rgb[i][2] << 16 | (uint32_t)rgb[i][1] << 8 | rgb[i][0];
        for (size_t i = 0; i < pixels_.size(); i++)
            pixels_[i] = colour_[display.frame[i]];
        rects_ = {0, 0, vga::FRAME_W, vga::FRAME_H};
        break;
    }
    case present::Draw::Changes:
        for (const present::Run &r : runs_) {
            size_t at = (size_t)r.y * vga::FRAME_W + r.x;
            for (size_t i = at; i < at + r.w; i++)
                pixels_[i] = colour_[display.frame[i]];
            rects_.insert(rects_.end(), {r.x, r.y, r.w, 1});
        }
        break;
    }
    page::present(pixels_.data(), rects_.data(), rects_.size() / 4, (double)tick, page::now());
}

}  // namespace web
