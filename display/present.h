// present.h - what a frontend does when the intro polls the status port, and what it draws then:
// the decisions the window and the web page share, free of any display library.
//
// The intro's retrace wait polls the status port until a retrace is over, then until the next one
// begins. A frontend answers those polls from its own 70.086 Hz clock (ticks.h): the poll that
// finds a retrace beginning is where a frame is presented and where the frontend waits for the
// clock's next tick. What it presents is the frame buffer through the colour registers; most
// frames of the intro move a few hundred pixels, so only the runs that changed since the last
// frame shown are drawn again.
#ifndef DISPLAY_PRESENT_H
#define DISPLAY_PRESENT_H

#include <stdint.h>

#include <array>
#include <vector>

#include "ticks.h"
#include "vga.h"

namespace display {

// The answer to one poll of the status port at a time `now`, and what the frontend does first.
struct Poll {
    uint8_t status;    // what the port reads: vga::IN_RETRACE when a retrace begins, else 0
    bool retrace;      // a retrace begins: present the frame if `present`, then wait until
                       // `deadline` before the port answers
    bool present;      // the frame is on time (its tick has not passed yet)
    int64_t tick;      // the clock's tick this retrace ends at
    int64_t deadline;  // ns, on the clock `now` was read from
};

class Retrace {
public:
    Poll poll(int64_t now);
    // The display left mode 13h: the next retrace starts the clock afresh.
    void restart() { pacer_.restart(); }

private:
    // A poll right after a retrace began finds it over; the poll after that is where the next one
    // begins. So the answers alternate, and each wait takes exactly one tick whatever the phase
    // it starts in. At start the first poll finds no retrace, as after any wait.
    bool in_retrace_ = true;
    ticks::Pacer pacer_;
};

// Changed pixels of one frame row: [x, x + w) of row y.
struct Run {
    uint16_t x, y, w;
};

enum class Draw {
    Nothing,  // the screen shows the display already, or the display is not in mode 13h
    Black,    // refresh is off
    Whole,    // a first picture, or new colours: the whole frame
    Changes,  // only the runs listed
};

// What the screen shows, kept to tell what it takes to show a new state of the display.
class Shown {
public:
    // What to draw so that the screen shows `display`; for Changes, `runs` is filled with the
    // runs of pixels that differ (changed pixels at most RUN_GAP apart in a row make one run).
    // From then on the display counts as shown.
    Draw update(const vga::Display &display, std::vector<Run> &runs);
    // As update, for a screen that takes every picture whole: nothing is compared or kept.
    Draw update_whole(const vga::Display &display);
    // The screen lost what it showed (hidden, or a new surface): the next update draws it whole.
    void forget() { state_ = State::Nothing; }

    // A moving star changes two pixels a few apart: one run covers both.
    static constexpr int RUN_GAP = 8;

private:
    enum class State { Nothing, Black, Picture };
    State state_ = State::Nothing;
    vga::Palette dac_{};
    std::array<uint8_t, vga::FRAME_BYTES> frame_{};
};

}  // namespace display

#endif
