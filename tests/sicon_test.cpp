// sicon_test.cpp - the clipped picture copy against a per-pixel reference, with a guard band
// around the frame buffer that must never change.
#include <gtest/gtest.h>

#include <algorithm>

#include "lowlevel/sicon.h"
#include "support/fixture.h"

namespace {

// The 0x20000-byte picture starting at this segment ends at segment 0x3000, below FRAME_SEG less
// the guard's 0x100 paragraphs, so filling the picture never touches the guard.
const uint16_t SOURCE_SEG = 0x1000;  // the picture, up to 128 KiB
const uint16_t FRAME_SEG = 0x4000;   // the frame buffer, with a guard band of GUARD bytes each side
const uint32_t GUARD = 4096;
// The two fill values differ from each other, so a write into the guard, or to any frame pixel
// outside the picture, shows.
const uint8_t GUARD_BYTE = 0xEE, UNTOUCHED = 0x55;

struct Case {
    const char *name;
    // Position and size of the picture on the 320 by 200 screen; int16_t lets the cases reach
    // -32768 and 32767.
    int16_t x, y, w, h;
    friend void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }
};

class Sicon : public testing::TestWithParam<Case> {
protected:
    headless::Headless display{headless::Headless::NEVER};
    machine::Machine machine{display};

    uint32_t frame_at() const { return machine::Machine::linear(FRAME_SEG, 0); }
    // Neighbouring bytes differ by 7 or 8, never by a multiple of 256, so a pixel copied from the
    // next or previous column shows.
    uint8_t source(int i) const { return (uint8_t)(i * 7 + i / 251 + 1); }
};

TEST_P(Sicon, WritesExactlyTheVisiblePartOfThePicture)
{
    const Case c = GetParam();
    machine.attach();
    for (int i = 0; i < 0x20000; i++)
        machine.byte(machine::Machine::linear(SOURCE_SEG, 0) + i) = source(i);
    for (uint32_t i = frame_at() - GUARD; i < frame_at() + 64000 + GUARD; i++)
        machine.byte(i) = GUARD_BYTE;
    for (uint32_t i = 0; i < 64000; i++)
        machine.byte(frame_at() + i) = UNTOUCHED;

    sicon(SOURCE_SEG, 0, FRAME_SEG, 0, c.x, c.y, c.w, c.h);

    // Picture pixel (i, j) lands on (x + i, y + j) when that is on the screen. Only the rows and
    // columns that can reach the screen are visited, so huge pictures stay quick.
    std::vector<uint8_t> expected(64000, UNTOUCHED);
    // Bounds are taken in int, so 200 - c.y and 320 - c.x cannot overflow, and the picture is read
    // row by row, c.w bytes to a row. For CrossesLeftEdge, with x = -10 and w = 40, i runs from 10
    // to 39 and fills columns 0 to 29; for ExtremeCorner, i would start at 32768 while the end is
    // 32767, so nothing is expected.
    for (int j = std::max(0, -c.y); j < std::min<int>(c.h, 200 - c.y); j++)
        for (int i = std::max(0, -c.x); i < std::min<int>(c.w, 320 - c.x); i++)
            expected[(c.y + j) * 320 + c.x + i] = source(j * c.w + i);
    // Both guard bands are checked first; ASSERT stops at the first changed byte and names its
    // side and position.
    for (uint32_t i = 0; i < GUARD; i++) {
        ASSERT_EQ(machine.byte(frame_at() - GUARD + i), GUARD_BYTE) << "guard before, byte " << i;
        ASSERT_EQ(machine.byte(frame_at() + 64000 + i), GUARD_BYTE) << "guard after, byte " << i;
    }
    for (int i = 0; i < 64000; i++)
        ASSERT_EQ(machine.byte(frame_at() + i), expected[i])
            << "column " << i % 320 << ", row " << i / 320;
}

// Cases sit one pixel to each side of each edge. For example, a 20-wide picture at x = 300 ends on
// column 319, while one at x = 301 loses its last column. Zero and negative sizes must write
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Clipping, Sicon,
    testing::Values(
        Case{"Logo", 106, 20, 108, 43}, Case{"WholeScreen", 0, 0, 320, 200},
        Case{"TouchesRightEdge", 300, 10, 20, 5}, Case{"CrossesRightEdge", 301, 10, 20, 5},
        Case{"OnlyLastColumn", 319, 10, 40, 5}, Case{"RightOfScreen", 320, 10, 40, 5},
        Case{"CrossesLeftEdge", -10, 10, 40, 5}, Case{"OnlyFirstColumn", -39, 10, 40, 5},
        Case{"LeftOfScreen", -40, 10, 40, 5}, Case{"TouchesBottom", 10, 190, 20, 10},
        Case{"CrossesBottom", 10, 191, 20, 10}, Case{"OnlyLastRow", 10, 199, 20, 10},
        Case{"BelowScreen", 10, 200, 20, 10}, Case{"FarBelow", 10, 201, 20, 10},
        Case{"CrossesTop", 10, -5, 20, 10}, Case{"OnlyFirstRow", 10, -9, 20, 10},
        Case{"AboveScreen", 10, -10, 20, 10}, Case{"TopLeftCorner", -5, -3, 20, 10},
        Case{"BottomRightCorner", 310, 195, 20, 10}, Case{"LargerThanScreen", -10, -5, 340, 210},
        Case{"TallerThanScreen", 10, -5, 20, 210}, Case{"WiderThanScreen", -10, 10, 340, 5},
        Case{"Width1", 5, 5, 1, 4}, Case{"Width2", 5, 5, 2, 4}, Case{"Width3", 5, 5, 3, 4},
        Case{"Width0", 5, 5, 0, 4}, Case{"Height0", 5, 5, 4, 0}, Case{"NegativeSize", 5, 5, -4, -4},
        Case{"ExtremeCorner", -32768, -32768, 32767, 32767},
        Case{"ExtremeFar", 32767, 32767, 32767, 32767}),
    [](const testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

// A zero picture byte is copied like any other rather than skipped, replacing the 99 placed at (5,
// 5).
TEST(SiconZero, APictureByte0OverwritesTheFrameBuffer)
{
    headless::Headless display{headless::Headless::NEVER};
    machine::Machine machine{display};
    machine.attach();
    machine.byte(machine::Machine::linear(SOURCE_SEG, 0)) = 0;
    machine.byte(machine::Machine::linear(FRAME_SEG, 0) + 5 * 320 + 5) = 99;
    sicon(SOURCE_SEG, 0, FRAME_SEG, 0, 5, 5, 1, 1);
    EXPECT_EQ(machine.byte(machine::Machine::linear(FRAME_SEG, 0) + 5 * 320 + 5), 0);
}

}  // namespace
