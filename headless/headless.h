// headless.h - the null frontend of the stand-in PC: a virtual display clock and a scripted key.
//
// Nothing is shown and nothing sleeps. The display runs on a virtual 70.086 Hz clock that jumps to
// its next edge whenever the status port is polled, so every retrace wait returns at once and a
// run is the same on every machine. This is the first thing a new port is checked against.
#ifndef HEADLESS_HEADLESS_H
#define HEADLESS_HEADLESS_H

#include <functional>

#include "../host/machine.h"

namespace headless {

class Headless : public host::Frontend {
public:
    static const long NEVER = -1;

    // A key arrives once `key_after` vertical retraces have begun: 0 means a key is waiting
    // before the program starts, NEVER that none ever comes.
    explicit Headless(long key_after) : key_after_(key_after) {}

    uint8_t status_port(const host::Display &) override;
    bool key_waiting() override;

    // Called at every standard-input status poll, before it is answered: once after the title
    // copy and once after every frame of the intro's frame loop.
    std::function<void()> on_key_poll;

    long retraces() const { return retraces_; }  // vertical retraces begun

private:
    long key_after_;
    long retraces_ = 0;
    bool in_retrace_ = false;
};

}  // namespace headless

#endif
