// ticks.cpp - the display clock of the window and the web page: exact tick times and the schedule of retrace edges.
#include "ticks.h"

namespace ticks {

// Exactly REFRESH_MILLIHERTZ ticks fit in a thousand seconds; splitting n into whole spans of that
// many ticks and a remainder keeps the products far from overflow.
static constexpr int64_t SPAN_NS = 1000 * NS_PER_SECOND;

int64_t offset_of(int64_t n)
{
    return n / REFRESH_MILLIHERTZ * SPAN_NS + n % REFRESH_MILLIHERTZ * SPAN_NS / REFRESH_MILLIHERTZ;
}

Pacer::Edge Pacer::edge(int64_t now)
{
    if (!started_ || now - (start_ + offset_of(tick_ + 1)) > MAX_LAG) {
        started_ = true;
        start_ = now;
        tick_ = 0;
    }
    tick_++;
    int64_t deadline = start_ + offset_of(tick_);
    return Edge{tick_, deadline, now < deadline};
}

}  // namespace ticks
