// sink_test.cpp - what the presentation driver tells a platform's sink, and the key table it asks:
// one mode set, refresh off and on, frames on time and late, keys of every kind, back to text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/display.h"

namespace {

// A sink that writes down every call, on a clock the test sets.
struct Recorder : display::Sink {
    int64_t clock = 0;
    std::vector<std::string> calls;
    std::vector<keys::Press> presses;
    bool ended = false;  // once the presses are taken, the person ends the run

    int64_t now() override { return clock; }
    void wait_until(int64_t deadline) override
    {
        calls.push_back("wait");
        if (deadline > clock)
            clock = deadline;
    }
    void draw(const vga::Display &, const std::vector<display::Run> &runs, bool whole,
              int64_t tick) override
    {
        calls.push_back(std::string(whole ? "whole" : "runs ") +
                        (whole ? "" : std::to_string(runs.size())) + " @" + std::to_string(tick));
    }
    void black() override { calls.push_back("black"); }
    void mode_changed(bool graphics) override { calls.push_back(graphics ? "graphics" : "text"); }
    display::Polled poll_key(keys::Press &press) override
    {
        if (presses.empty())
            return ended ? display::Polled::EndRun : display::Polled::Nothing;
        press = presses.front();
        presses.erase(presses.begin());
        return display::Polled::Press;
    }
    void toggle_full_screen() override { calls.push_back("full screen"); }
};

struct Screen {
    std::vector<uint8_t> frame = std::vector<uint8_t>(vga::FRAME_BYTES, 0);
    vga::Palette dac{};
    uint8_t mode = vga::MODE_13H;
    bool refresh = true;
    vga::Display display() const { return vga::Display{mode, refresh, frame.data(), &dac}; }
};

// One retrace wait of the intro: the poll that finds the last retrace over, then the one that
// finds the next beginning.
void retrace(display::Driver &driver, const Screen &s)
{
    driver.status_port(s.display());
    driver.status_port(s.display());
}

TEST(PresentDriver, TellsTheSinkWhatAModeSetRefreshAndEachRetraceShow)
{
    Recorder sink;
    display::Driver driver(sink);
    Screen s;
    driver.video_changed(s.display());  // mode 13h: the sink is told, and the picture drawn
    s.refresh = false;
    driver.video_changed(s.display());
    s.refresh = true;
    driver.video_changed(s.display());
    retrace(driver, s);  // nothing changed: a frame all the same, at the clock's first tick
    s.frame[100] = 9;
    s.frame[60000] = 9;
    retrace(driver, s);  // two runs in two rows
    s.dac[9] = {63, 0, 0};
    retrace(driver, s);  // new colours: everything

    // A wait that comes after its tick has passed draws nothing, and the clock keeps its pace.
    sink.clock += 2 * ticks::offset_of(1);
    s.frame[5] = 1;
    retrace(driver, s);
    retrace(driver, s);  // the change still goes out, at the next tick that is on time

    s.mode = vga::TEXT_MODE;
    driver.video_changed(s.display());
    s.mode = vga::MODE_13H;
    sink.clock += 1000;
    driver.video_changed(s.display());
    retrace(driver, s);  // the clock starts afresh

    const std::vector<std::string> want = {
        "graphics",  "whole @0", "black",    "whole @0", "runs 0 @1", "wait",
        "runs 2 @2", "wait",     "whole @3", "wait",     "wait",      "runs 1 @5",
        "wait",      "text",     "graphics", "whole @0", "runs 0 @1", "wait"};
    EXPECT_EQ(sink.calls, want);
}

struct KeyCase {
    const char *name;
    std::vector<keys::Press> presses;
    bool waiting;        // a key reached the intro
    int toggles;         // full screen toggled
    bool ended = false;  // after the presses, the person ended the run another way
};

class DriverKeys : public testing::TestWithParam<KeyCase> {};

TEST_P(DriverKeys, ReachTheIntroAsThePcKeyboardDelivers)
{
    const KeyCase &c = GetParam();
    Recorder sink;
    sink.presses = c.presses;
    sink.ended = c.ended;
    display::Driver driver(sink);
    EXPECT_EQ(driver.key_waiting(), c.waiting);
    EXPECT_EQ(driver.key_waiting(), c.waiting) << "a key stays waiting: nothing reads it";
    int toggles = 0;
    for (const std::string &call : sink.calls)
        toggles += call == "full screen";
    EXPECT_EQ(toggles, c.toggles);
}

const uint16_t A = 0x04, ENTER = 0x28, KEYPAD_ENTER = 0x58, LEFT_SHIFT = 0xE1, CAPS_LOCK = 0x39;

INSTANTIATE_TEST_SUITE_P(
    Presses, DriverKeys,
    testing::Values(
        KeyCase{"none", {}, false, 0}, KeyCase{"letter", {{A, false, false, false}}, true, 0},
        KeyCase{"shift alone", {{LEFT_SHIFT, false, false, false}}, false, 0},
        KeyCase{"caps lock", {{CAPS_LOCK, false, false, false}}, false, 0},
        KeyCase{"held from before the run", {{ENTER, false, true, false}}, false, 0},
        KeyCase{"text from an input method", {{0, false, false, true}}, true, 0},
        KeyCase{"text repeating", {{0, false, true, true}}, false, 0},
        KeyCase{"alt+enter", {{ENTER, true, false, false}}, false, 1},
        KeyCase{"alt+keypad enter, held",
                {{KEYPAD_ENTER, true, false, false}, {KEYPAD_ENTER, true, true, false}},
                false,
                1},
        KeyCase{"shift, then alt+enter, then a letter",
                {{LEFT_SHIFT, false, false, false},
                 {ENTER, true, false, false},
                 {A, false, false, false}},
                true,
                1},
        KeyCase{"window closed", {}, true, 0, true},
        KeyCase{"held key, then the window closed", {{ENTER, false, true, false}}, true, 0, true}),
    [](const testing::TestParamInfo<KeyCase> &info) {
        std::string s;
        for (const char *p = info.param.name; *p; p++)
            s += isalnum((unsigned char)*p) ? *p : '_';
        return s;
    });

// The browser's KeyboardEvent.code names the same keys by name.
TEST(KeyTable, BrowserCodesNameTheUsagesOfTheKeysThatReachTheIntro)
{
    const struct {
        const char *code;
        uint16_t usage;
    } rows[] = {
        {"KeyA", 0x04},         {"KeyZ", 0x1D},    {"Digit0", 0x27},      {"Enter", 0x28},
        {"Escape", 0x29},       {"Space", 0x2C},   {"Slash", 0x38},       {"F1", 0x3A},
        {"F11", 0x44},          {"F24", 0x73},     {"Insert", 0x49},      {"ArrowUp", 0x52},
        {"NumpadDivide", 0x54}, {"Numpad5", 0x5D}, {"NumpadEnter", 0x58}, {"IntlBackslash", 0x64},
        {"ShiftLeft", 0},       {"CapsLock", 0},   {"MetaLeft", 0},       {"ContextMenu", 0},
        {"AudioVolumeUp", 0},   {"", 0},
    };
    for (const auto &r : rows) {
        EXPECT_EQ(keys::usage_of(r.code), r.usage) << r.code;
        if (r.usage) {
            EXPECT_EQ(keys::judge({r.usage, false, false, false}), keys::Verdict::ToIntro)
                << r.code;
        }
    }
}

}  // namespace
