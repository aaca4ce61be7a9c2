// driver_test.cpp - a run from start to end: the order of its events, the screen it leaves, the key.
#include <gtest/gtest.h>

#include "machine/loader.h"
#include "support/fixture.h"

using testing_support::IntroRun;
using testing_support::patterned_resource;
using Log = std::vector<std::string>;

namespace {

// The display after the intro has ended: 80 x 25 colour text, nothing on it, cursor top left,
// the default colours back.
void expect_text_screen(const machine::Machine &m)
{
    EXPECT_EQ(m.video().mode, 3);
    EXPECT_TRUE(m.video().refresh);
    EXPECT_EQ(m.video().cursor_row, 0);
    EXPECT_EQ(m.video().cursor_col, 0);
    EXPECT_EQ(m.video().dac, machine::default_palette());
    // Each text cell is two bytes from TEXT_BUFFER, the character and then its attribute; 0x07 is
    // the default grey on black.
    for (uint32_t i = 0; i < 80 * 25; i++) {
        ASSERT_EQ(m.byte(machine::Machine::TEXT_BUFFER + 2 * i), ' ') << "cell " << i;
        ASSERT_EQ(m.byte(machine::Machine::TEXT_BUFFER + 2 * i + 1), 0x07) << "cell " << i;
    }
    EXPECT_EQ(m.open_files(), 0u) << "every handle is closed when the process ends";
}

// A whole run logs the same events whether or not a key was waiting, since neither frames nor key
// polls add entries: the open, the two blocks asked for before graphics mode, the palette scratch,
// the picture buffer with the refresh off, then mode 02h and 03h before the exit.
const Log FULL_RUN = {"open VALDORIN.EXE", "farmalloc 64000", "farmalloc 600",   "mode 13h",
                      "farmalloc 10",      "refresh off",     "farmalloc 10570", "refresh on",
                      "mode 02h",          "mode 03h",        "exit 0"};

}  // namespace

TEST(Driver, NoResourceFileEndsInTextModeWithTheMessageAndStatus1)
{
    // nullptr gives the run no resource file, so it stops at the open.
    IntroRun run(nullptr);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.machine.output(), "VALDORIN.EXE corrupted!\n");
    EXPECT_EQ(run.machine.log(), (Log{"open VALDORIN.EXE", "mode 02h", "mode 03h", "exit 1"}))
        << "graphics mode is never entered and no memory is asked for";
    expect_text_screen(run.machine);
}

TEST(Driver, JustEnoughMemoryRunsToTheEnd)
{
    const std::vector<uint8_t> resource = patterned_resource();
    // 4699 paragraphs (75,184 bytes) is the least free memory that runs to the end; faults_test
    // shows 4698 failing at the picture buffer.
    IntroRun run(&resource, 3, 4699 * 16);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.machine.log(), FULL_RUN);
}

TEST(Driver, AKeyWaitingAtStartShowsTheTitleOnceAndDrawsNoFrame)
{
    const std::vector<uint8_t> resource = patterned_resource();
    IntroRun run(&resource, 0, machine::Machine::DEFAULT_FREE, true);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.machine.output(), "");
    EXPECT_EQ(run.machine.log(), FULL_RUN);
    EXPECT_EQ(run.display.retraces(), 0) << "no star frame is drawn";
    ASSERT_EQ(run.frames.size(), 1u) << "one key poll, right after the title copy";
    // The frame is compared with an all-zero one, so an intro that never copied the title would
    // fail here.
    EXPECT_NE(run.frames[0], std::vector<uint8_t>(64000, 0)) << "the title is on the display";
    expect_text_screen(run.machine);
}

TEST(Driver, AKeyAfterNFramesEndsTheLoopAfterExactlyNFrames)
{
    const std::vector<uint8_t> resource = patterned_resource();
    IntroRun run(&resource, 25, machine::Machine::DEFAULT_FREE, true);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.display.retraces(), 25);
    // Twenty-six key polls: one right after the title copy, then one after each of the 25 drawn
    // frames.
    EXPECT_EQ(run.frames.size(), 26u);
    EXPECT_EQ(run.machine.log(), FULL_RUN);
    expect_text_screen(run.machine);
}
