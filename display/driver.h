// driver.h - the presentation every build of the stand-in PC runs, and the sink a platform
// implements for it.
//
// The stand-in PC hands the driver the three things the intro asks of its display and keyboard:
// polls of the status port, polls of the keyboard status and mode sets. The driver answers them
// on the sink's clock and tells the sink what to show and when:
//
//   status port polled -> Retrace::poll(sink.now())
//                         a retrace begins, on time? -> Shown::update -> sink.draw / sink.black
//                         then sink.wait_until(the tick's deadline)
//   keyboard polled    -> sink.poll_key() until it has no more -> keys::classify
//                         a key: standard input has one; Alt+Enter: sink.toggle_full_screen()
//   mode set           -> sink.mode_changed(graphics); in mode 13h the picture is drawn whole
//
// A platform is a Sink and nothing else; how a frame reaches its screen, how it sleeps and where
// its keys come from are its own. The headless sink (headless/) is the smallest one.
#ifndef DISPLAY_DRIVER_H
#define DISPLAY_DRIVER_H

#include <stdint.h>

#include <string>
#include <vector>

#include "keys.h"
#include "present.h"
#include "vga.h"

namespace present {

class Sink {
public:
    virtual ~Sink() = default;

    // The sink's clock, in nanoseconds from any start.
    virtual int64_t now() = 0;
    // Returns once now() has reached `deadline` (at once when it has passed); a sink handles its
    // events meanwhile.
    virtual void wait_until(int64_t deadline) = 0;

    // The screen shows `display` (mode 13h, refresh on) from the clock's tick `tick` on (0: from
    // a mode set, at no tick). `whole`: everything is new (first picture, new colours); otherwise
    // only `runs` changed since the last draw, and often none did. Valid during the call only.
    virtual void draw(const vga::Display &display, const std::vector<Run> &runs, bool whole,
                      int64_t tick) = 0;
    // Refresh is off: the screen is black until the next whole draw.
    virtual void black() = 0;
    // A mode was set: mode 13h (`graphics`; a whole draw follows) or a text mode, which shows
    // nothing the driver draws.
    virtual void mode_changed(bool graphics) { (void)graphics; }
    // False for a sink that takes every frame whole, whatever changed: the driver then spares
    // itself finding the changes, and every draw is `whole`.
    virtual bool wants_changes() const { return true; }

    // The next key press since the last call, false when none is waiting.
    virtual bool poll_key(keys::Key &key) = 0;
    virtual void toggle_full_screen() {}

    // A message for the person running the intro, one or more whole lines: where a person sees it.
    virtual void say(const std::string &text) = 0;
};

// Runs one stand-in PC's display and keyboard on a sink.
class Driver {
public:
    explicit Driver(Sink &sink) : sink_(sink) {}

    // The status port, polled by the retrace wait: vga::IN_RETRACE while a retrace is on.
    uint8_t status_port(const vga::Display &display);
    // Standard input's status: true once a key that reaches the intro has been pressed.
    bool key_waiting();
    // The video BIOS set a mode, or switched refresh on or off.
    void video_changed(const vga::Display &display);

private:
    void show(const vga::Display &display, int64_t tick);

    Sink &sink_;
    Retrace retrace_;
    Shown shown_;
    std::vector<Run> runs_;
    uint8_t mode_ = 0xFF;  // the last mode the sink was told of; none yet
    bool key_ = false;
};

}  // namespace present

#endif
