// icon_test.cpp - drawart's icon: every hicolor size as an RGBA PNG of that size, the Windows
// icon holding the sizes Windows shows, the window's pixels the 48-pixel picture's.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/fixture.h"

namespace {

using testing_support::read_file;

uint32_t big_endian(const std::vector<uint8_t> &b, size_t at)
{
    return (uint32_t)b[at] << 24 | (uint32_t)b[at + 1] << 16 | (uint32_t)b[at + 2] << 8 | b[at + 3];
}

uint32_t little_endian(const std::vector<uint8_t> &b, size_t at, int bytes)
{
    uint32_t v = 0;
    for (int i = bytes; i-- > 0;)
        v = v << 8 | b[at + i];
    return v;
}

const uint8_t PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// Width, height and colour type of the PNG at `at` in `b`; {0, 0, 0} when there is none.
std::vector<uint32_t> png_header(const std::vector<uint8_t> &b, size_t at = 0)
{
    if (b.size() < at + 33 || !std::equal(PNG_SIGNATURE, PNG_SIGNATURE + 8, b.begin() + at))
        return {0, 0, 0};
    return {big_endian(b, at + 16), big_endian(b, at + 20), b[at + 25]};
}

TEST(Icon, EveryFileIsThePictureItsNameSays)
{
    testing_support::ScratchDir dir;
    testing_support::RunResult r =
        testing_support::run_script("\"$DRAWART\" --icons .", {{"DRAWART", DRAWART_PATH}});
    ASSERT_EQ(r.status, 0) << r.err;
    const uint32_t RGBA = 6;
    for (uint32_t size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        std::vector<uint8_t> png = read_file("valdorin-" + std::to_string(size) + ".png");
        EXPECT_EQ(png_header(png), (std::vector<uint32_t>{size, size, RGBA})) << size;
    }
    // The Windows icon: each entry a PNG of the size its directory entry gives (0 for 256).
    std::vector<uint8_t> ico = read_file("valdorin.ico");
    ASSERT_GE(ico.size(), 6u);
    EXPECT_EQ(little_endian(ico, 0, 4), 0x10000u) << "an icon file";
    uint32_t count = little_endian(ico, 4, 2);
    std::vector<uint32_t> sizes;
    for (uint32_t i = 0; i < count && ico.size() >= 6 + 16 * (i + 1); i++) {
        size_t entry = 6 + 16 * i;
        uint32_t side = ico[entry] ? ico[entry] : 256;
        sizes.push_back(side);
        EXPECT_EQ(png_header(ico, little_endian(ico, entry + 12, 4)),
                  (std::vector<uint32_t>{side, side, RGBA}));
    }
    EXPECT_EQ(sizes, (std::vector<uint32_t>{16, 24, 32, 48, 64, 256}));
    // The window's icon: 48 x 48 pixels, see-through in the corners, solid in the middle.
    std::vector<uint8_t> pixels = read_file("valdorin-48.rgba");
    ASSERT_EQ(pixels.size(), 48u * 48 * 4);
    EXPECT_EQ(pixels[3], 0) << "the top-left corner is see-through";
    EXPECT_EQ(pixels[(24 * 48 + 24) * 4 + 3], 255) << "the middle is solid";
}

}  // namespace
