// present.cpp - the status port's answers, and what a frontend draws to show the display.
#include "present.h"

#include <string.h>

#include <algorithm>

namespace display {

Poll Retrace::poll(int64_t now)
{
    // in_retrace_ starts true, so the first poll flips it to false and answers 0; every second
    // poll after that consults the pacer.
    in_retrace_ = !in_retrace_;
    if (!in_retrace_)
        return Poll{0, false, false, 0, 0};
    ticks::Pacer::Edge edge = pacer_.edge(now);
    return Poll{vga::IN_RETRACE, true, edge.present, edge.tick, edge.deadline};
}

// The first pixel in [from, end) where rows a and b differ, or end; most of a frame is unchanged,
// so it compares eight at a time.
static int next_change(const uint8_t *a, const uint8_t *b, int from, int end)
{
    // Bytes are checked one at a time until from is a multiple of 8, so the word loop compares
    // whole aligned words.
    for (; from < end && (from & 7); from++)
        if (a[from] != b[from])
            return from;
    for (; from + 8 <= end; from += 8) {
        uint64_t u, v;
        memcpy(&u, a + from, 8);
        memcpy(&v, b + from, 8);
        // A differing word stops the loop with from at its start, and the byte loop after it finds
        // the exact pixel.
        if (u != v)
            break;
    }
    for (; from < end; from++)
        if (a[from] != b[from])
            return from;
    return end;
}

Draw Shown::update(const vga::Display &display, std::vector<Run> &runs)
{
    runs.clear();
    // Read before update_whole, which sets state_ to Picture.
    bool had_picture = state_ == State::Picture;
    Draw draw = update_whole(display);
    if (draw != Draw::Whole)
        return draw;
    // A first picture or new colours copies the whole frame and returns Whole with runs left
    // empty.
    if (!had_picture || *display.dac != dac_) {
        dac_ = *display.dac;
        memcpy(frame_.data(), display.frame, frame_.size());
        return Draw::Whole;
    }
    for (int y = 0; y < vga::FRAME_H; y++) {
        const uint8_t *now = display.frame + y * vga::FRAME_W;
        uint8_t *was = frame_.data() + y * vga::FRAME_W;
        if (memcmp(now, was, vga::FRAME_W) == 0)
            continue;
        int x = next_change(now, was, 0, vga::FRAME_W);
        while (x < vga::FRAME_W) {
            int last = x;
            for (;;) {
                // A run grows while another change lies within RUN_GAP pixels past its last one.
                // For changes at 10 and 17: limit is 19, 17 is found, then 18 to 26 has none,
                // giving x 10, w 8.
                int limit = std::min(vga::FRAME_W, last + 1 + RUN_GAP);
                int k = next_change(now, was, last + 1, limit);
                if (k == limit)
                    break;
                last = k;
            }
            runs.push_back(Run{(uint16_t)x, (uint16_t)y, (uint16_t)(last + 1 - x)});
            // Copying the run into frame_ keeps the kept frame equal to what the sink draws.
            memcpy(was + x, now + x, (size_t)(last + 1 - x));
            x = next_change(now, was, last + 1, vga::FRAME_W);
        }
    }
    return runs.empty() ? Draw::Nothing : Draw::Changes;
}

Draw Shown::update_whole(const vga::Display &display)
{
    if (display.mode != vga::MODE_13H)
        return Draw::Nothing;
    // Refresh off gives Black only on the transition into it; further calls give Nothing until
    // refresh returns.
    if (!display.refresh) {
        if (state_ == State::Black)
            return Draw::Nothing;
        state_ = State::Black;
        return Draw::Black;
    }
    state_ = State::Picture;
    return Draw::Whole;
}

}  // namespace display
