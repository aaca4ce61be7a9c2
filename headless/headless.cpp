// headless.cpp - the null frontend: a virtual display clock and a scripted key.
#include "headless.h"

#include "../display/vga.h"

namespace headless {

uint8_t Headless::status_port(const host::Display &)
{
    // Answer with the display's state, then let the virtual clock run to its next edge: the
    // retrace ends, or the next one begins. A poll loop therefore never spins.
    uint8_t status = in_retrace_ ? vga::IN_RETRACE : 0;
    in_retrace_ = !in_retrace_;
    if (in_retrace_)
        retraces_++;
    return status;
}

bool Headless::key_waiting()
{
    if (on_key_poll)
        on_key_poll();
    return key_after_ != NEVER && retraces_ >= key_after_;
}

}  // namespace headless
