// display.cpp - the presentation every build of the stand-in PC runs.
#include "display.h"

namespace display {

// Only a poll where a retrace begins draws, and only when the frame is on time; it then blocks
// until the tick's deadline, so the intro's wait loop runs at the sink's clock. Every other poll
// returns at once with status 0.
uint8_t Driver::status_port(const vga::Display &display)
{
    Poll poll = retrace_.poll(sink_.now());
    if (poll.retrace) {
        if (poll.present)
            show(display, poll.tick);
        // The wait happens even when the frame was late and not drawn, so the next retrace still
        // lands on a tick.
        sink_.wait_until(poll.deadline);
    }
    return poll.status;
}

// Once key_ is set it stays true, and later calls return at once without polling the sink.
bool Driver::key_waiting()
{
    keys::Press press;
    while (!key_) {
        // Presses are drained until none is waiting or one reaches the intro; Alt+Enter and
        // ignored presses keep the loop going.
        switch (sink_.poll_key(press)) {
        case Polled::Nothing:
            return false;
        case Polled::EndRun:
            key_ = true;
            break;
        case Polled::Press:
            switch (keys::judge(press)) {
            case keys::Verdict::ToIntro:
                key_ = true;
                break;
            case keys::Verdict::ToggleFullScreen:
                sink_.toggle_full_screen();
                break;
            case keys::Verdict::Ignored:
                break;
            }
            break;
        }
    }
    return key_;
}

// Only a real mode change tells the sink and forgets the shown picture. A refresh switch alone
// goes straight to show, which yields Black or Whole.
void Driver::video_changed(const vga::Display &display)
{
    if (display.mode != mode_) {
        mode_ = display.mode;
        bool graphics = display.mode == vga::MODE_13H;
        if (!graphics)
            retrace_.restart();  // back in mode 13h, the clock starts afresh
        shown_.forget();
        sink_.mode_changed(graphics);
    }
    // Tick 0 marks a draw caused by a mode set rather than a clock tick.
    show(display, 0);
}

void Driver::show(const vga::Display &display, int64_t tick)
{
    // With wants_changes false, update_whole returns Whole for every refreshed mode 13h frame, and
    // runs_ is left untouched.
    Draw draw = sink_.wants_changes ? shown_.update(display, runs_) : shown_.update_whole(display);
    switch (draw) {
    case Draw::Black:
        sink_.black();
        break;
    case Draw::Whole:
        sink_.draw(display, runs_, true, tick);
        break;
    case Draw::Changes:
        sink_.draw(display, runs_, false, tick);
        break;
    case Draw::Nothing:
        // The picture is unchanged, but a new frame is on the screen all the same.
        if (display.mode == vga::MODE_13H && display.refresh)
            sink_.draw(display, runs_, false, tick);
        break;
    }
}

}  // namespace display
