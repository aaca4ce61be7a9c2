// headless.cpp - the null platform: a virtual display clock and a scripted key.
#include "headless.h"

namespace headless {

static const uint16_t SPACE = 0x2C;  // the key the script presses: any that reaches the intro

void Headless::wait_until(int64_t deadline)
{
    // The driver waits once for each retrace that begins.
    retraces_++;
    if (deadline > now_)
        now_ = deadline;
}

present::Polled Headless::poll_key(keys::Press &press)
{
    if (key_sent_ || key_after_ == NEVER || retraces_ < key_after_)
        return present::Polled::Nothing;
    key_sent_ = true;
    press = keys::Press{SPACE, false, false, false};
    return present::Polled::Press;
}

}  // namespace headless
