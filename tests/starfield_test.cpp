// starfield_test.cpp - the generator, the start positions and the rules of a star's move.
#include <gtest/gtest.h>

#include <map>

#include "C/VDLDR.h"
#include "support/fixture.h"

namespace {

TEST(Generator, StartsFromTheSameSequenceOnEveryRun)
{
    const int expected[12] = {346,   130,  10982, 1090,  11656, 7117,
                              17595, 6415, 22948, 31126, 9004,  14558};
    for (int run = 0; run < 2; run++) {
        vdldr::srand(1);
        for (int v : expected)
            EXPECT_EQ(vdldr::rand(), v);
    }
}

TEST(Generator, RandomScalesIntoTheBound)
{
    vdldr::srand(1);
    EXPECT_EQ(vdldr::random(640), 346 * 640 / 32768);
    // The largest value the generator can give still falls below the bound.
    for (uint32_t s = 0; s < 400000; s++) {
        vdldr::srand(s * 9973u);
        int r = vdldr::random(200);
        ASSERT_GE(r, 0);
        ASSERT_LT(r, 200);
    }
}

// A stand-in PC with the star table, the back buffer and a screen the test controls.
class Stars : public testing::Test {
protected:
    headless::Headless display{headless::Headless::NEVER};
    machine::Machine machine{display};

    void SetUp() override
    {
        machine.attach();
        vdldr::back = pc::farmalloc(64000);
        vdldr::stars = pc::farmalloc(600);
        // Every record starts deep in the hidden half, where a move touches nothing.
        for (int lp = 0; lp < 100; lp++)
            set_record(lp, 400, 0, 400);
    }

    void set_record(int lp, uint16_t slow, uint16_t row, uint16_t fast)
    {
        uint16_t seg = pc::FP_SEG(vdldr::stars);
        pc::poke(seg, (uint16_t)(6 * lp), slow);
        pc::poke(seg, (uint16_t)(6 * lp + 2), row);
        pc::poke(seg, (uint16_t)(6 * lp + 4), fast);
    }
    uint16_t word(int index) { return pc::peek(pc::FP_SEG(vdldr::stars), (uint16_t)(2 * index)); }
    uint8_t &screen(int x, int y)
    {
        return machine.byte(machine::Machine::FRAME_BUFFER + y * 320 + x);
    }
    uint8_t &back(int x, int y)
    {
        return machine.byte(machine::Machine::linear(pc::FP_SEG(vdldr::back), 0) + y * 320 + x);
    }

    // One frame; returns every screen pixel it changed, offset -> new value.
    std::map<int, int> frame()
    {
        std::vector<uint8_t> before(machine.frame(), machine.frame() + 64000);
        vdldr::show_stars();
        std::map<int, int> changed;
        for (int i = 0; i < 64000; i++)
            if (machine.frame()[i] != before[i])
                changed[i] = machine.frame()[i];
        return changed;
    }
};

TEST_F(Stars, CreateStarsFillsTheTableFromTheGenerator)
{
    vdldr::srand(1);
    vdldr::create_stars();
    const uint16_t expected[][3] = {{6, 0, 214}, {21, 71, 139}, {343, 39, 448}, {607, 54, 284}};
    for (int lp = 0; lp < 4; lp++)
        for (int w = 0; w < 3; w++)
            EXPECT_EQ(word(3 * lp + w), expected[lp][w]) << "record " << lp << " word " << w;
    EXPECT_EQ(word(297), 74);
    EXPECT_EQ(word(298), 76);
    EXPECT_EQ(word(299), 120);
}

// One record moved for one frame on a black screen whose back buffer holds 7 everywhere, so a
// restore shows as a 7.
struct MoveCase {
    const char *name;
    uint16_t slow, row, fast;
    std::map<int, int> changed;  // screen offset -> value after the frame
    uint16_t slow_after, fast_after;
    friend void PrintTo(const MoveCase &c, std::ostream *os) { *os << c.name; }
};

class StarMove : public Stars, public testing::WithParamInterface<MoveCase> {};

TEST_P(StarMove, ChangesExactlyTheExpectedPixels)
{
    const MoveCase &c = GetParam();
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 320; x++)
            back(x, y) = 7;
    set_record(0, c.slow, c.row, c.fast);
    EXPECT_EQ(frame(), c.changed);
    EXPECT_EQ(word(0), c.slow_after);
    EXPECT_EQ(word(1), c.row) << "rows never change";
    EXPECT_EQ(word(2), c.fast_after);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, StarMove,
    testing::Values(
        MoveCase{
            "FirstFrameOfRecord0", 6, 0, 214, {{7, 132}, {6, 7}, {216, 136}, {214, 7}}, 7, 216},
        MoveCase{"SlowLeavesTheScreen", 319, 10, 400, {{3519, 7}}, 320, 402},
        MoveCase{"FastLeavesFrom318", 400, 10, 318, {{3518, 7}}, 401, 320},
        MoveCase{"FastLeavesFrom319", 400, 10, 319, {{3519, 7}}, 401, 321},
        MoveCase{"SlowWrapsToColumn0", 639, 10, 400, {{3200, 132}}, 0, 402},
        MoveCase{"FastWrapsFrom638", 400, 10, 638, {{3200, 136}}, 401, 0},
        MoveCase{"FastWrapsFrom639", 400, 0, 639, {{0, 136}}, 401, 0},
        MoveCase{"HiddenHalfTouchesNothing", 320, 10, 500, {}, 321, 502},
        MoveCase{"LastPixelIsRestored", 319, 199, 400, {{63999, 7}}, 320, 402}),
    [](const testing::TestParamInfo<MoveCase> &info) { return std::string(info.param.name); });

TEST_F(Stars, AStarIsDrawnOnlyOnZeroAndThePictureStays)
{
    set_record(0, 49, 30, 400);
    back(50, 30) = screen(50, 30) = 90;  // a picture pixel
    EXPECT_EQ(frame(), (std::map<int, int>{})) << "not drawn over the picture";
    EXPECT_EQ(frame(), (std::map<int, int>{{30 * 320 + 51, 132}}));
    EXPECT_EQ(screen(50, 30), 90) << "moving on restores the picture's own value";
}

TEST_F(Stars, TheLowerRecordTakesAFreePixelFirst)
{
    set_record(0, 10, 5, 400);
    set_record(1, 10, 5, 400);
    EXPECT_EQ(frame(), (std::map<int, int>{{5 * 320 + 11, 132}}));
    EXPECT_EQ(frame(), (std::map<int, int>{{5 * 320 + 11, 0}, {5 * 320 + 12, 132}}));
}

TEST_F(Stars, ARestoreWritesOverAStarDrawnEarlierInTheFrame)
{
    set_record(0, 10, 5, 400);
    set_record(1, 11, 5, 400);
    // Record 0 is drawn on 11, then record 1 leaves 11 and restores it from the back buffer.
    EXPECT_EQ(frame(), (std::map<int, int>{{5 * 320 + 12, 132}}));
}

TEST_F(Stars, AFastStarOvertakesItsSlowStar)
{
    set_record(0, 10, 5, 9);
    // The slow star takes pixel 11 first; the fast star lands on it and is not drawn.
    EXPECT_EQ(frame(), (std::map<int, int>{{5 * 320 + 11, 132}}));
    // Next frame the fast star stands one pixel ahead of the slow one.
    EXPECT_EQ(frame(),
              (std::map<int, int>{{5 * 320 + 11, 0}, {5 * 320 + 12, 132}, {5 * 320 + 13, 136}}));
}

TEST_F(Stars, EachFrameWaitsForOneRetrace)
{
    long before = display.retraces();
    frame();
    frame();
    EXPECT_EQ(display.retraces() - before, 2);
}

}  // namespace
