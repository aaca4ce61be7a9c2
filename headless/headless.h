// headless.h - the null platform: a sink on a virtual display clock with a scripted key, which
// counts and hashes the frames it is shown.
//
// Nothing is shown and nothing sleeps. The clock is virtual: waiting for a tick moves it there at
// once, so every retrace is on time, every frame is drawn and a run is the same on every machine.
// This is the smallest sink there is, and with main.cpp the smallest whole program over the
// driver: the first thing a new platform is checked against, and the template for one.
#ifndef HEADLESS_HEADLESS_H
#define HEADLESS_HEADLESS_H

#include <stdint.h>

#include "../display/display.h"

namespace headless {

// `hash` with a frame's FRAME_BYTES folded in: a 64-bit FNV-1a over its 8-byte words.
uint64_t fold(uint64_t hash, const uint8_t *frame);
constexpr uint64_t HASH_START = 0xCBF29CE484222325u;  // FNV-1a's offset basis: no frame yet

class Headless : public display::Sink {
public:
    static const long NEVER = -1;

    // A key arrives once `key_after` vertical retraces have begun: 0 means a key is waiting
    // before the program starts, NEVER that none ever comes. Every frame is taken whole.
    explicit Headless(long key_after) : Sink(false), key_after_(key_after) {}

    int64_t now() override { return now_; }
    void wait_until(int64_t deadline) override;
    // Only the frames shown at the clock's ticks count: a mode set draws between ticks, for a
    // window to show at once, and the next tick shows the same.
    void draw(const vga::Display &display, const std::vector<display::Run> &, bool,
              int64_t tick) override;
    void black() override {}
    display::Polled poll_key(keys::Press &press) override;

    long retraces() const { return retraces_; }  // vertical retraces begun
    long frames() const { return frames_; }      // frames shown at a tick
    uint64_t hash() const { return hash_; }      // of those frames, in order

private:
    long key_after_;
    int64_t now_ = 0;
    long retraces_ = 0;
    bool key_sent_ = false;
    long frames_ = 0;
    uint64_t hash_ = HASH_START;
};

}  // namespace headless

#endif
