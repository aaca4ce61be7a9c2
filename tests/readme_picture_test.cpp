// readme_picture_test.cpp - the picture README.md opens with, docs/title.png, is exactly the
// title the capture tool renders now: the same pixels and colours.
#include <gtest/gtest.h>

#include <string>

#include "support/fixture.h"
#include "tools/png/indexed_png.h"

TEST(ReadmePicture, IsTheTitleTheCaptureToolRendersNow)
{
    testing_support::ScratchDir dir;
    dir.write("VALDORIN.EXE", testing_support::shipped_resource());
    // The README's own command for it.
    testing_support::RunResult r = testing_support::run_script(
        "\"$CAP\" --frames 640 --png title.png", {{"CAP", CAPTURE_PATH}});
    ASSERT_EQ(r.status, 0) << r.err;
    png::IndexedImage now, kept;
    std::string error;
    ASSERT_TRUE(png::read_indexed("title.png", now, error)) << error;
    ASSERT_TRUE(png::read_indexed(README_PICTURE, kept, error)) << error;
    EXPECT_EQ(kept.width, now.width);
    EXPECT_EQ(kept.height, now.height);
    EXPECT_EQ(kept.palette, now.palette);
    EXPECT_TRUE(kept.pixels == now.pixels)
        << "docs/title.png is out of date: valdorin-capture --frames 640 --png docs/title.png";
}
