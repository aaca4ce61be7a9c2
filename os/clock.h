// clock.h - the monotonic clock the window paces the intro by, and a sleep to a deadline on it.
#ifndef OS_CLOCK_H
#define OS_CLOCK_H

#include <stdint.h>

namespace os {

// A monotonic clock in nanoseconds, from an arbitrary origin.
int64_t now_ns();

// Sleeps until now_ns() reaches `deadline`, returning at once if it has already passed. The
// deadline is absolute, so a wake-up never drifts by the time spent computing it.
void sleep_until(int64_t deadline);

}  // namespace os

#endif
