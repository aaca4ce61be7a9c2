// title_test.cpp - the palette loader and the title composition on the shipped resource file.
#include <gtest/gtest.h>

#include "C/VDLDR.h"
#include "support/fixture.h"

namespace {

// A stand-in PC in graphics mode with the shipped resource file open and the back buffer taken,
// as the driver leaves it before the palette is loaded.
class Title : public testing::Test {
protected:
    // The scratch folder is built first, so the machine and its files live inside it.
    testing_support::ScratchDir dir;
    headless::Headless display{headless::Headless::NEVER};
    machine::Machine machine{display};
    const std::vector<uint8_t> &file = testing_support::shipped_resource();

    void SetUp() override
    {
        // A failed ASSERT in SetUp stops the test before the body runs.
        ASSERT_EQ(file.size(), 31753u);
        dir.write("VALDORIN.EXE", file);
        machine.attach();
        vdldr::dataStream = pc::open("VALDORIN.EXE", pc::OPEN_READ_ONLY | pc::OPEN_BINARY);
        ASSERT_NE(vdldr::dataStream, -1);
        // 64,000 bytes is one 320 x 200 screen at a byte per pixel.
        vdldr::back = pc::farmalloc(64000);
        vdldr::mcga_mode();
    }

    uint8_t back(int x, int y) const
    {
        // The back buffer starts at offset 0 of its segment, so pixel (x, y) is at y * 320 + x
        // from that linear address.
        return machine.byte(machine::Machine::linear(pc::FP_SEG(vdldr::back), 0) + y * 320 + x);
    }
};

TEST_F(Title, ThePaletteGoesToTheColourRegistersAndNothingBehindItIsRead)
{
    vdldr::set_colour_palette();
    for (int i = 0; i < 256; i++)
        for (int c = 0; c < 3; c++)
            ASSERT_EQ(machine.video().dac[i][c], file[30983 + 3 * i + c] & 63) << i << "/" << c;
    // Whence 1 is the current position: the palette ends at 30983 + 768 = 31751, two bytes short
    // of the 31,753-byte file.
    EXPECT_EQ(pc::lseek(vdldr::dataStream, 0, 1), 31751) << "the two trailing bytes stay unread";
    EXPECT_EQ(machine.memory_blocks(), 1u) << "the scratch block is given back";
}

TEST_F(Title, IntensityWritesTheLowBytesOfItsArgumentsToOneRegister)
{
    // Low bytes: 261 gives register 5; 70 & 63 = 6; -56 is 0xC8, so 200 & 63 = 8; 300 is 0x12C, so
    // 44 & 63 = 44.
    vdldr::intensity(5 + 256, 70, -56, 300);
    EXPECT_EQ(machine.video().dac[5], (machine::Rgb{70 & 63, 0xC8 & 63, 300 & 63}));
    // Port 0x3C9 is the colour data port; after three components, the next write goes to register
    // 6.
    pc::outportb(0x3C9, 1);  // the index has moved on to the next register by itself
    EXPECT_EQ(machine.video().dac[6][0], 1);
}

TEST_F(Title, TheTitleIsComposedInTheBackBufferOutOfSight)
{
    vdldr::set_colour_palette();
    vdldr::initVD();

    EXPECT_EQ(std::vector<uint8_t>(machine.frame(), machine.frame() + 64000),
              std::vector<uint8_t>(64000, 0))
        << "the display shows colour 0 everywhere";
    EXPECT_TRUE(machine.video().refresh);
    EXPECT_EQ(std::vector<std::string>(machine.log().end() - 3, machine.log().end()),
              (std::vector<std::string>{"refresh off", "farmalloc 10570", "refresh on"}));
    EXPECT_EQ(machine.memory_blocks(), 1u) << "the picture buffer is given back";

    EXPECT_EQ(back(106, 20), file[15762]);
    // The last logo pixel is 15762 + 42 x 108 + 107 = 20405.
    EXPECT_EQ(back(213, 62), file[20405]);
    EXPECT_EQ(back(75, 120), file[20415]);
    // The last panel pixel is 20415 + 58 x 179 + 178 = 30975.
    EXPECT_EQ(back(253, 178), file[30975]);
    int zeros_outside = 0;
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 320; x++) {
            bool logo = x >= 106 && x < 214 && y >= 20 && y < 63;
            bool panel = x >= 75 && x < 254 && y >= 120 && y < 179;
            if (logo)
                ASSERT_EQ(back(x, y), file[15762 + (y - 20) * 108 + x - 106]) << x << "," << y;
            else if (panel)
                ASSERT_EQ(back(x, y), file[20415 + (y - 120) * 179 + x - 75]) << x << "," << y;
            else
                zeros_outside += back(x, y) == 0;
        }
    // 64000 - 108 x 43 - 179 x 59 = 48795, so every pixel outside the two pictures is 0.
    EXPECT_EQ(zeros_outside, 48795);
}

}  // namespace
