// headless.cpp - the null platform: a virtual display clock, a scripted key, frames counted.
#include "headless.h"

#include <string.h>

namespace headless {

static const uint16_t SPACE = 0x2C;  // the key the script presses: any that reaches the intro

uint64_t fold(uint64_t hash, const uint8_t *frame)
{
    for (int i = 0; i < vga::FRAME_BYTES; i += 8) {
        uint64_t word;
        memcpy(&word, frame + i, sizeof word);
        hash = (hash ^ word) * 0x100000001B3u;
    }
    return hash;
}

void Headless::wait_until(int64_t deadline)
{
    // The driver waits once for each retrace that begins.
    retraces_++;
    if (deadline > now_)
        now_ = deadline;
}

void Headless::draw(const vga::Display &display, const std::vector<display::Run> &, bool,
                    int64_t tick)
{
    if (tick == 0)
        return;
    frames_++;
    hash_ = fold(hash_, display.frame);
}

display::Polled Headless::poll_key(keys::Press &press)
{
    if (key_sent_ || key_after_ == NEVER || retraces_ < key_after_)
        return display::Polled::Nothing;
    key_sent_ = true;
    press = keys::Press{SPACE, false, false, false};
    return display::Polled::Press;
}

}  // namespace headless
