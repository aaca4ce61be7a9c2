// ticks.h - the display clock of the window and the web page: 70.086 ticks a second from a
// start time.
//
// Pure arithmetic on nanosecond times, no clock reads and no sleeping, so the pacing can be
// checked without waiting. Tick n falls at start + n * period exactly (rounded down to the
// nanosecond): tick times never come from adding sleeps, so nothing drifts.
#ifndef DISPLAY_TICKS_H
#define DISPLAY_TICKS_H

#include <stdint.h>

#include "vga.h"

namespace ticks {

constexpr int64_t REFRESH_MILLIHERTZ = vga::REFRESH_MILLIHERTZ;
constexpr int64_t NS_PER_SECOND = 1000000000;

// Nanoseconds from the start to tick n (n >= 0), rounded down: 14,268,184 for tick 1.
int64_t offset_of(int64_t n);

// The schedule of retrace edges. The first edge starts the clock; each edge after that ends at
// the next tick. An edge that comes when its tick has already passed is late: its frame is not
// worth presenting, and no sleep follows, so the animation catches up instead of slowing down.
// After a stall longer than MAX_LAG (a suspended process, a debugger) the clock starts afresh
// rather than racing through every missed tick.
class Pacer {
public:
    static constexpr int64_t MAX_LAG = 250000000;  // ns

    struct Edge {
        int64_t tick;      // the tick this retrace wait ends at, counted from the clock's start
        int64_t deadline;  // its time: sleep until then
        bool present;      // false when the tick has already passed
    };

    // A retrace edge reached at time `now`.
    Edge edge(int64_t now);
    // The next edge starts the clock again.
    void restart() { started_ = false; }
    bool started() const { return started_; }
    int64_t start() const { return start_; }

private:
    bool started_ = false;
    int64_t start_ = 0;
    int64_t tick_ = 0;
};

}  // namespace ticks

#endif
