// present_test.cpp - what the window and the page do on a poll of the status port, and what they
// draw to show the display: nothing twice, everything after new colours, and only changed runs.
#include <gtest/gtest.h>

#include <vector>

#include "display/present.h"
#include "lowlevel/vertretr.h"
#include "machine/machine.h"

using display::Draw;

namespace {

TEST(Retrace, PollsAlternateAndTheBeginningOneCarriesTheEdge)
{
    display::Retrace r;
    display::Poll over = r.poll(1000);
    EXPECT_EQ(over.status, 0);
    EXPECT_FALSE(over.retrace);
    display::Poll begins = r.poll(2000);
    EXPECT_EQ(begins.status, vga::IN_RETRACE);
    EXPECT_TRUE(begins.retrace);
    EXPECT_TRUE(begins.present);
    EXPECT_EQ(begins.tick, 1);
    EXPECT_EQ(begins.deadline, 2000 + ticks::offset_of(1));

    // The next wait comes late, past its tick: the retrace begins all the same, unpresented.
    r.poll(begins.deadline);
    display::Poll late = r.poll(begins.deadline + ticks::offset_of(1) + 5);
    EXPECT_TRUE(late.retrace);
    EXPECT_FALSE(late.present);
    EXPECT_EQ(late.tick, 2);

    // Back from text mode the clock starts afresh at the next retrace.
    r.restart();
    r.poll(9000000000);
    display::Poll again = r.poll(9000000000);
    EXPECT_EQ(again.tick, 1);
    EXPECT_EQ(again.deadline, 9000000000 + ticks::offset_of(1));
}

// The core's own retrace wait on a stand-in PC whose sink's clock stands still: the driver reads
// it once a poll.
class StillClock : public display::Sink {
public:
    int64_t now() override
    {
        polls++;
        return 0;
    }
    void wait_until(int64_t) override { ticks++; }
    void draw(const vga::Display &, const std::vector<display::Run> &, bool, int64_t) override {}
    void black() override {}
    display::Polled poll_key(keys::Press &) override { return display::Polled::Nothing; }

    int polls = 0, ticks = 0;
};

TEST(Retrace, EachRetraceWaitOfTheCoreTakesExactlyOneTick)
{
    StillClock clock;
    machine::Machine machine(clock);
    machine.attach();
    for (int wait = 1; wait <= 5; wait++) {
        vertretr();
        EXPECT_EQ(clock.ticks, wait);
        EXPECT_EQ(clock.polls, 2 * wait);  // never a poll loop that spins
    }
}

// A display in mode 13h over a frame and colour registers the test changes.
struct Screen {
    std::vector<uint8_t> frame = std::vector<uint8_t>(vga::FRAME_BYTES, 7);
    vga::Palette dac{};
    vga::Display display(bool refresh = true, uint8_t mode = 0x13) const
    {
        return vga::Display{mode, refresh, frame.data(), &dac};
    }
    void set(int x, int y, uint8_t v) { frame[(size_t)y * vga::FRAME_W + x] = v; }
};

TEST(Shown, DrawsEachStateOnceAndEverythingAfterNewColours)
{
    Screen s;
    display::Shown shown;
    std::vector<display::Run> runs;
    display::Shown whole_only;
    struct Step {
        const char *what;
        vga::Display display;
        Draw want;
        Draw want_whole_only;  // for a screen that takes every picture whole
    };
    vga::Palette other{};
    other[5] = {63, 0, 0};
    const vga::Display text{3, true, s.frame.data(), &s.dac};
    const vga::Display newer{0x13, true, s.frame.data(), &other};
    const Step steps[] = {
        {"text mode", text, Draw::Nothing, Draw::Nothing},
        {"refresh off", s.display(false), Draw::Black, Draw::Black},
        {"still off", s.display(false), Draw::Nothing, Draw::Nothing},
        {"the first picture", s.display(), Draw::Whole, Draw::Whole},
        {"the same picture", s.display(), Draw::Nothing, Draw::Whole},
        {"new colours", newer, Draw::Whole, Draw::Whole},
        {"the same again", newer, Draw::Nothing, Draw::Whole},
        {"black again", s.display(false), Draw::Black, Draw::Black},
        {"the picture after black", s.display(), Draw::Whole, Draw::Whole},
    };
    for (const Step &step : steps) {
        EXPECT_EQ(shown.update(step.display, runs), step.want) << step.what;
        EXPECT_TRUE(runs.empty()) << step.what;
        EXPECT_EQ(whole_only.update_whole(step.display), step.want_whole_only) << step.what;
    }
    shown.forget();
    EXPECT_EQ(shown.update(s.display(), runs), Draw::Whole) << "after the screen lost it";
}

TEST(Shown, ChangedPixelsAtMostTheGapApartMakeOneRun)
{
    const int G = display::Shown::RUN_GAP;
    struct Case {
        const char *what;
        std::vector<std::pair<int, int>> changed;  // x, y
        std::vector<display::Run> runs;
    } cases[] = {
        {"one pixel", {{10, 3}}, {{10, 3, 1}}},
        {"a moving star: two pixels a gap apart", {{10, 3}, {10 + G, 3}}, {{10, 3, G + 1}}},
        {"one more apart: two runs", {{10, 3}, {10 + G + 1, 3}}, {{10, 3, 1}, {10 + G + 1, 3, 1}}},
        {"the row's ends", {{0, 0}, {319, 0}}, {{0, 0, 1}, {319, 0, 1}}},
        {"rows apart", {{5, 1}, {5, 199}}, {{5, 1, 1}, {5, 199, 1}}},
        {"eight at a time and the rest", {{7, 9}, {8, 9}, {16, 9}}, {{7, 9, 10}}},
    };
    for (const Case &c : cases) {
        Screen s;
        display::Shown shown;
        std::vector<display::Run> runs;
        ASSERT_EQ(shown.update(s.display(), runs), Draw::Whole);
        for (auto [x, y] : c.changed)
            s.set(x, y, 9);
        ASSERT_EQ(shown.update(s.display(), runs), Draw::Changes) << c.what;
        ASSERT_EQ(runs.size(), c.runs.size()) << c.what;
        for (size_t i = 0; i < runs.size(); i++)
            EXPECT_TRUE(runs[i].x == c.runs[i].x && runs[i].y == c.runs[i].y &&
                        runs[i].w == c.runs[i].w)
                << c.what << ": run " << i << " is " << runs[i].x << "," << runs[i].y << " +"
                << runs[i].w;
        EXPECT_EQ(shown.update(s.display(), runs), Draw::Nothing) << c.what << ", once shown";
    }
}

TEST(Packed, SixBitLevelsSpanZeroToFullWhiteWhereTheFormatPutsEachChannel)
{
    vga::Palette dac{};
    dac[1] = {63, 32, 1};
    std::array<uint32_t, 256> argb = vga::packed(dac, 16, 8, 0, 0xFF000000u);
    EXPECT_EQ(argb[0], 0xFF000000u);
    EXPECT_EQ(argb[1], 0xFFFF8204u);
    std::array<uint32_t, 256> rgba_bytes = vga::packed(dac, 0, 8, 16, 0);  // a canvas's order
    EXPECT_EQ(rgba_bytes[1], 0x000482FFu);
}

}  // namespace
