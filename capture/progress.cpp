// progress.cpp - one line on a terminal's standard error saying how far a long capture has got.
#include "progress.h"

#include <unistd.h>

#include <cstdio>

#include "../display/vga.h"

namespace capture {

using Clock = std::chrono::steady_clock;

// A short capture shows nothing; a long one is redrawn at most this often.
static const auto QUIET = std::chrono::seconds(1);
static const auto EVERY = std::chrono::milliseconds(250);

Progress::Progress(long total)
    : total_(total), terminal_(isatty(2) == 1), start_(Clock::now()), next_(start_ + QUIET)
{
}

void Progress::show(long done, double seconds)
{
    double rate = seconds > 0 ? done / seconds : 0;
    // The intro's clock runs at 70.086 frames a second: how much faster than watching it.
    double speed = rate * 1000 / vga::REFRESH_MILLIHERTZ;
    std::fprintf(stderr, "\rvaldorin-capture: frame %ld of %ld, %.0f frames/s (%.1fx real time)  ",
                 done, total_, rate, speed);
    std::fflush(stderr);
    shown_ = true;
}

void Progress::update(long done)
{
    done_ = done;
    if (!terminal_)
        return;
    Clock::time_point now = Clock::now();
    if (now < next_)
        return;
    next_ = now + EVERY;
    show(done, std::chrono::duration<double>(now - start_).count());
}

void Progress::finish()
{
    if (!shown_)
        return;
    show(done_, std::chrono::duration<double>(Clock::now() - start_).count());
    std::fputc('\n', stderr);
    shown_ = false;
}

}  // namespace capture
