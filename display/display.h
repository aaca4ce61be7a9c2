// display.h - the presentation every build of the stand-in PC runs, and the sink a platform
// implements for it.
//
// The stand-in PC hands the driver the three things the intro asks of its display and keyboard:
// polls of the status port, polls of the keyboard status and mode sets. The driver answers them
// on the sink's clock and tells the sink what to show and when:
//
//   status port polled -> Retrace::poll(sink.now())
//                         a retrace begins, on time? -> Shown::update -> sink.draw / sink.black
//                         then sink.wait_until(the tick's deadline)
//   keyboard polled    -> sink.poll_key() until it has no more -> keys::judge each press
//                         a key: standard input has one; Alt+Enter: sink.toggle_full_screen();
//                         the run ended another way: standard input has a key too
//   mode set           -> sink.mode_changed(graphics); in mode 13h the picture is drawn whole
//
// A Sink is what the driver calls and nothing more; how a frame reaches its screen, how it sleeps,
// where its keys come from and how it tells its person anything are the platform's own. The
// headless platform (headless/) is the smallest whole one.
#ifndef DISPLAY_DISPLAY_H
#define DISPLAY_DISPLAY_H

#include <stdint.h>

#include <vector>

#include "keys.h"
#include "present.h"
#include "vga.h"

namespace display {

// What a sink's keyboard has next.
enum class Polled {
    Nothing,  // no press since the last poll
    Press,    // a key press, to be judged
    EndRun,   // the person ended the run another way (closed the window, Ctrl+C in the terminal,
              // the display went, a tap or a dropped file in the page): as a key does
};

class Sink {
public:
    // `wants_changes`: false for a sink that takes every frame whole, whatever changed: the driver
    // then spares itself finding the changes, and every draw is `whole`.
    explicit Sink(bool wants_changes = true) : wants_changes(wants_changes) {}
    virtual ~Sink() = default;
    const bool wants_changes;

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

    // What came since the last call, in order: a press (into `press`), the run's end, or nothing.
    virtual Polled poll_key(keys::Press &press) = 0;
    // Alt+Enter: between a window and full screen.
    virtual void toggle_full_screen() {}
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

}  // namespace display

#endif
