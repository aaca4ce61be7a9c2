// frontend.cpp - the PC's display, clock and keyboard as a web page.
//
// A page cannot block, and the intro's retrace wait is a busy loop. So the poll of the status port
// that finds a retrace beginning suspends the whole program (Asyncify puts its wasm stack aside)
// until the display clock's next tick, and the page runs its events meanwhile. The clock is the
// window's (display/ticks.h), on performance.now(): 70.086 ticks a second from the first retrace,
// late ticks skipped, never slowed down.
#include "frontend.h"

#include <string.h>

#include <cmath>

#include "page.h"

namespace web {

static const uint8_t IN_RETRACE = 0x08;
static const double NS_PER_MS = 1e6;

// The canvas's pixel for a colour register: red, green, blue and opaque alpha, bytes in that order
// in memory. A 6-bit level v shows as (v << 2) | (v >> 4), so 63 is full white.
static uint32_t rgba(const host::Rgb &c)
{
    auto level = [](uint8_t v) { return (uint32_t)(v << 2 | v >> 4); };
    return 0xFF000000u | level(c[2]) << 16 | level(c[1]) << 8 | level(c[0]);
}

uint8_t Page::status_port(const host::Display &display)
{
    if (!polls_.begins_retrace())
        return 0;
    ticks::Pacer::Edge edge = pacer_.edge(std::llround(page::now() * NS_PER_MS));
    if (edge.present)
        show(display, edge.tick);
    page::wait_until((double)edge.deadline / NS_PER_MS);
    return IN_RETRACE;
}

bool Page::key_waiting()
{
    return page::key_pressed();
}

void Page::video_changed(const host::Display &display)
{
    if (display.mode != 0x13) {
        pacer_.restart();  // the page shows the text screen once the program ends
        return;
    }
    show(display, 0);
}

void Page::show(const host::Display &display, int64_t tick)
{
    if (display.mode != 0x13)
        return;
    if (!display.refresh) {
        if (shown_ != Shown::Black)
            page::present_black();
        shown_ = Shown::Black;
        return;
    }
    bool new_colours = shown_ != Shown::Picture || *display.dac != shown_dac_;
    if (!new_colours && memcmp(display.frame, shown_frame_.data(), shown_frame_.size()) == 0)
        return;
    run_count_ = 0;
    if (new_colours) {
        shown_dac_ = *display.dac;
        for (size_t i = 0; i < colour_.size(); i++)
            colour_[i] = rgba(shown_dac_[i]);
        memcpy(shown_frame_.data(), display.frame, shown_frame_.size());
        for (size_t i = 0; i < pixels_.size(); i++)
            pixels_[i] = colour_[shown_frame_[i]];
        add_run(0, 0, FRAME_W, FRAME_H);
    } else {
        find_changes(display.frame);
    }
    shown_ = Shown::Picture;
    page::present(pixels_.data(), runs_.data(), run_count_, (double)tick, page::now());
}

void Page::add_run(uint16_t x, uint16_t y, uint16_t w, uint16_t h)
{
    uint16_t *r = &runs_[4 * run_count_++];
    r[0] = x;
    r[1] = y;
    r[2] = w;
    r[3] = h;
}

void Page::find_changes(const uint8_t *frame)
{
    for (uint16_t y = 0; y < FRAME_H; y++) {
        const uint8_t *now = frame + y * FRAME_W;
        uint8_t *was = shown_frame_.data() + y * FRAME_W;
        if (memcmp(now, was, FRAME_W) == 0)
            continue;
        uint32_t *row = pixels_.data() + y * FRAME_W;
        for (uint16_t x = 0; x < FRAME_W;) {
            if (now[x] == was[x]) {
                x++;
                continue;
            }
            uint16_t first = x, last = x;
            for (; x < FRAME_W && x - last <= RUN_GAP; x++) {
                if (now[x] != was[x]) {
                    was[x] = now[x];
                    row[x] = colour_[now[x]];
                    last = x;
                }
            }
            add_run(first, y, (uint16_t)(last - first + 1), 1);
        }
    }
}

}  // namespace web
