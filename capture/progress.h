// progress.h - one line on a terminal's standard error saying how far a long capture has got.
#ifndef CAPTURE_PROGRESS_H
#define CAPTURE_PROGRESS_H

#include <chrono>

namespace capture {

class Progress {
public:
    // `total` frames are to come. Nothing is shown unless standard error is a terminal.
    explicit Progress(long total);
    // `done` frames are written: shown once the run has taken a second, a few times a second.
    void update(long done);
    // Ends the line, if one was shown, with the final count.
    void finish();

private:
    void show(long done, double seconds);

    long total_, done_ = 0;
    bool terminal_, shown_ = false;
    std::chrono::steady_clock::time_point start_, next_;
};

}  // namespace capture

#endif
