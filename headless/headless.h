// headless.h - the null platform: a sink on a virtual display clock with a scripted key.
//
// Nothing is shown and nothing sleeps. The clock is virtual: waiting for a tick moves it there at
// once, so every retrace is on time, every frame is drawn and a run is the same on every machine.
// This is the smallest sink there is, the first thing a new platform is checked against and the
// template for one.
#ifndef HEADLESS_HEADLESS_H
#define HEADLESS_HEADLESS_H

#include "../display/driver.h"

namespace headless {

class Headless : public present::Sink {
public:
    static const long NEVER = -1;

    // A key arrives once `key_after` vertical retraces have begun: 0 means a key is waiting
    // before the program starts, NEVER that none ever comes. Every frame is taken whole.
    explicit Headless(long key_after) : Sink(false), key_after_(key_after) {}

    int64_t now() override { return now_; }
    void wait_until(int64_t deadline) override;
    void draw(const vga::Display &, const std::vector<present::Run> &, bool, int64_t) override {}
    void black() override {}
    present::Polled poll_key(keys::Press &press) override;

    long retraces() const { return retraces_; }  // vertical retraces begun

private:
    long key_after_;
    int64_t now_ = 0;
    long retraces_ = 0;
    bool key_sent_ = false;
};

}  // namespace headless

#endif
