// sink.cpp - the web page as the presentation driver's sink.
//
// A page cannot block, and the intro's retrace wait is a busy loop. So the driver's wait for the
// clock's next tick suspends the whole program (Asyncify puts its wasm stack aside) until then,
// and the page runs its events meanwhile.
#include "sink.h"

#include <cmath>

#include "page.h"

namespace web {

static const double NS_PER_MS = 1e6;

int64_t Sink::now()
{
    return std::llround(page::now() * NS_PER_MS);
}

void Sink::wait_until(int64_t deadline)
{
    page::wait_until((double)deadline / NS_PER_MS);
}

display::Polled Sink::poll_key(keys::Press &press)
{
    char code[32];
    uint8_t flags[3];
    switch (page::next_input(code, sizeof code, flags)) {
    case page::A_PRESS:
        press = keys::Press{keys::usage_of(code), flags[0] != 0, flags[1] != 0, flags[2] != 0};
        return display::Polled::Press;
    case page::RUN_ENDED:
        return display::Polled::EndRun;
    case page::NO_INPUT:
        break;
    }
    return display::Polled::Nothing;
}

void Sink::toggle_full_screen()
{
    page::toggle_full_screen();
}

void Sink::black()
{
    page::present_black();
}

void Sink::draw(const vga::Display &display, const std::vector<display::Run> &runs, bool whole,
                int64_t tick)
{
    rects_.clear();
    if (whole) {
        // The canvas's pixel is red, green, blue and opaque alpha, bytes in that order in memory.
        colour_ = vga::packed(*display.dac, 0, 8, 16, 0xFF000000u);
        for (size_t i = 0; i < pixels_.size(); i++)
            pixels_[i] = colour_[display.frame[i]];
        rects_ = {0, 0, vga::FRAME_W, vga::FRAME_H};
    } else {
        for (const display::Run &r : runs) {
            size_t at = (size_t)r.y * vga::FRAME_W + r.x;
            for (size_t i = at; i < at + r.w; i++)
                pixels_[i] = colour_[display.frame[i]];
            rects_.insert(rects_.end(), {r.x, r.y, r.w, 1});
        }
        if (rects_.empty())
            return;
    }
    page::present(pixels_.data(), rects_.data(), rects_.size() / 4, (double)tick, page::now());
}

}  // namespace web
