// layout_test.cpp - the window's default size, the 4:3 picture area and the sharp prescale.
#include <gtest/gtest.h>

#include "sdl/layout.h"

using layout::Rect;
using layout::Size;

TEST(Layout, DefaultWindowIsTheLargestWholeMultipleInThreeQuartersOfTheDesktop)
{
    struct Case {
        Size desktop, want;
    } cases[] = {
        {{1280, 1024}, {960, 720}},
        {{1920, 1080}, {960, 720}},   // 810 rows leave room for 3 x 240 only
        {{2560, 1440}, {1280, 960}},
        {{3840, 2160}, {1920, 1440}},
        {{1366, 768}, {640, 480}},
        {{640, 480}, {320, 240}},
        {{300, 200}, {320, 240}},     // never below one multiple
    };
    for (const Case &c : cases) {
        Size s = layout::default_window(c.desktop);
        EXPECT_EQ(s.w, c.want.w) << c.desktop.w << "x" << c.desktop.h;
        EXPECT_EQ(s.h, c.want.h) << c.desktop.w << "x" << c.desktop.h;
    }
}

TEST(Layout, PictureAreaIsFourByThreeAndCentred)
{
    struct Case {
        Size out;
        Rect want;
    } cases[] = {
        {{960, 720}, {0, 0, 960, 720}},
        {{1920, 1080}, {240, 0, 1440, 1080}},  // bars left and right
        {{1280, 1024}, {0, 32, 1280, 960}},    // bars above and below
        {{1000, 700}, {33, 0, 933, 700}},      // 933.33 rounds to 933
        {{1, 1}, {0, 0, 1, 1}},
        {{0, 0}, {0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        Rect r = layout::picture_area(c.out);
        EXPECT_EQ(r.x, c.want.x) << c.out.w << "x" << c.out.h;
        EXPECT_EQ(r.y, c.want.y) << c.out.w << "x" << c.out.h;
        EXPECT_EQ(r.w, c.want.w) << c.out.w << "x" << c.out.h;
        EXPECT_EQ(r.h, c.want.h) << c.out.w << "x" << c.out.h;
    }
}

TEST(Layout, PrescaleIsTheSmallestWholeMultipleCoveringTheArea)
{
    struct Case {
        Rect area;
        Size max, want;
    } cases[] = {
        {{0, 0, 960, 720}, {0, 0}, {960, 800}},         // columns exact, rows shrink 800 to 720
        {{0, 0, 320, 240}, {0, 0}, {320, 400}},
        {{0, 0, 1440, 1080}, {16384, 16384}, {1600, 1200}},
        {{0, 0, 961, 721}, {16384, 16384}, {1280, 800}},
        {{0, 0, 100, 75}, {16384, 16384}, {320, 200}},  // never below the frame itself
        {{0, 0, 1440, 1080}, {1024, 1024}, {960, 1000}}, // capped by the renderer's textures
        {{0, 0, 7680, 5760}, {0, 0}, {4160, 4000}},     // kept within MAX_PIXELS
    };
    for (const Case &c : cases) {
        Size s = layout::prescaled(c.area, c.max);
        EXPECT_EQ(s.w, c.want.w) << c.area.w << "x" << c.area.h;
        EXPECT_EQ(s.h, c.want.h) << c.area.w << "x" << c.area.h;
        EXPECT_LE((long)s.w * s.h, layout::MAX_PIXELS);
    }
}
