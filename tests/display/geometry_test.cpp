// geometry_test.cpp - the window's default size, the 4:3 picture area and the sharp prescale.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "display/geometry.h"

using geometry::Rect;
using geometry::Size;

// Each expected size is a whole multiple of 320 x 240 that fits three quarters of the desktop; for
// 1920 x 1080 that space is 1440 x 810, so 4 x 240 = 960 rows is too tall and 3 gives 960 x 720.
TEST(Layout, DefaultWindowIsTheLargestWholeMultipleInThreeQuartersOfTheDesktop)
{
    struct Case {
        Size desktop, want;
    } cases
        [] =
            {
                {{1280, 1024}, {960, 720}},
                {{1920, 1080}, {960, 720}},  // 810 rows leave room for 3 x 240 only
                {{2560, 1440}, {1280, 960}},
                {{3840, 2160}, {1920, 1440}},
                {{1366, 768}, {640, 480}},
                {{640, 480}, {320, 240}},
                {{300, 200}, {320, 240}},  // never below one multiple
            };
    for (const Case &c : cases) {
        Size s = geometry::default_window(c.desktop);
        EXPECT_EQ(s.w, c.want.w) << c.desktop.w << "x" << c.desktop.h;
        EXPECT_EQ(s.h, c.want.h) << c.desktop.w << "x" << c.desktop.h;
    }
}

// The expected rectangle is the largest 4:3 area centred in the output; for 1920 x 1080 it is 1440
// wide, so x = (1920 - 1440) / 2 = 240, and for 27000 x 20300 the capped 8192 x 6144 sits at
// (27000 - 8192) / 2 = 9404.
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
        // Past an 8192 x 8192 square, the picture stays the largest that square holds, centred.
        {{8192, 8192}, {0, 1024, 8192, 6144}},
        {{27000, 20300}, {9404, 7078, 8192, 6144}},
        {{32767, 32767}, {12287, 13311, 8192, 6144}},
        {{32767, 300}, {16183, 0, 400, 300}},
        {{1, 1}, {0, 0, 1, 1}},
        {{0, 0}, {0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        Rect r = geometry::picture_area(c.out);
        EXPECT_EQ(r.x, c.want.x) << c.out.w << "x" << c.out.h;
        EXPECT_EQ(r.y, c.want.y) << c.out.w << "x" << c.out.h;
        EXPECT_EQ(r.w, c.want.w) << c.out.w << "x" << c.out.h;
        EXPECT_EQ(r.h, c.want.h) << c.out.w << "x" << c.out.h;
    }
}

// Each axis takes its own factor over a 320 x 200 frame: for 960 x 720, 960 / 320 = 3 exactly,
// while 720 / 200 = 3.6 rounds up to 4.
TEST(Layout, PrescaleIsTheSmallestWholeMultipleCoveringTheArea)
{
    struct Case {
        Rect area;
        Size want;
    } cases[] = {
        {{0, 0, 960, 720}, {3, 4}},  // columns exact, rows shrink from 800 to 720
        {{0, 0, 320, 240}, {1, 2}}, {{0, 0, 1440, 1080}, {5, 6}},
        {{0, 0, 961, 721}, {4, 4}}, {{0, 0, 100, 75}, {1, 1}},  // never below the frame itself
    };
    for (const Case &c : cases) {
        Size s = geometry::prescale(c.area);
        EXPECT_EQ(s.w, c.want.w) << c.area.w << "x" << c.area.h;
        EXPECT_EQ(s.h, c.want.h) << c.area.w << "x" << c.area.h;
    }
}

// Linear sampling of the frame scaled up `factor` times, done the slow way in floating point.
static double sampled(const std::vector<double> &line, int factor, int out_len, int i)
{
    // Output i's centre maps into the scaled-up line; for 320 pixels times 3 to 960 outputs,
    // scaled is 960 and u comes out as i itself.
    int scaled = (int)line.size() * factor;
    double u = (i + 0.5) * scaled / out_len - 0.5;
    // Clamping keeps the first and last outputs from sampling outside the scaled line, so t and t
    // + 1 stay valid indices.
    u = std::max(0.0, std::min(u, scaled - 1.0));
    int t = (int)u;
    double f = u - t;
    double a = line[(size_t)(t / factor)];
    // The right neighbour is clamped too, so the last scaled pixel blends with itself rather than
    // reading past the end.
    double b = line[(size_t)(std::min(t + 1, scaled - 1) / factor)];
    return a * (1 - f) + b * f;
}

// Each tap blends frame pixels near and far with weight out of 256, and must match the
// floating-point reference within one level.
TEST(Layout, TapsSampleLikeLinearFilteringOfTheScaledUpLine)
{
    struct Case {
        int frame_len, factor, out_len;
    } cases[] = {
        {320, 3, 960}, {200, 4, 720}, {320, 5, 1440}, {200, 6, 1080},
        {320, 4, 933}, {200, 4, 700}, {320, 1, 100},  {200, 1, 200},
    };
    for (const Case &c : cases) {
        std::vector<double> line((size_t)c.frame_len);
        for (size_t k = 0; k < line.size(); k++)
            line[k] = (double)((k * 7919) % 256);
        std::vector<geometry::Tap> taps = geometry::taps(c.frame_len, c.factor, c.out_len);
        ASSERT_EQ((int)taps.size(), c.out_len);
        int blends = 0;
        for (int i = 0; i < c.out_len; i++) {
            const geometry::Tap &t = taps[(size_t)i];
            ASSERT_LT(t.near, c.frame_len);
            ASSERT_LT(t.far, c.frame_len);
            // A zero weight means a plain copy, and that is allowed only when both taps name the
            // same pixel.
            ASSERT_EQ(t.weight == 0, t.far == t.near) << "output " << i;
            ASSERT_TRUE(t.far == t.near || t.far == t.near + 1) << "output " << i;
            double got = (line[t.near] * (256 - t.weight) + line[t.far] * t.weight) / 256;
            ASSERT_NEAR(got, sampled(line, c.factor, c.out_len, i), 1.0)
                << c.frame_len << "x" << c.factor << " to " << c.out_len << ", output " << i;
            blends += t.weight != 0;
        }
        // Sharp: only outputs that straddle two frame pixels blend, at most one per boundary.
        EXPECT_LT(blends, c.frame_len) << c.frame_len << "x" << c.factor << " to " << c.out_len;
    }
}

TEST(Layout, ExactMultiplesCopyWithoutBlending)
{
    // Scaling 320 by 3 to exactly 960 gives outputs 3, 4 and 5 all copying pixel 1, with no
    // blending.
    std::vector<geometry::Tap> taps = geometry::taps(320, 3, 960);
    for (int i = 0; i < 960; i++) {
        EXPECT_EQ(taps[(size_t)i].near, i / 3);
        EXPECT_EQ(taps[(size_t)i].weight, 0);
    }
}

TEST(Layout, ReachCoversEveryOutputThatSamplesAPixel)
{
    struct Case {
        int frame_len, factor, out_len;
    } cases[] = {{320, 3, 960}, {200, 4, 720}, {320, 4, 933}, {200, 1, 150}};
    for (const Case &c : cases) {
        std::vector<geometry::Tap> taps = geometry::taps(c.frame_len, c.factor, c.out_len);
        // The span for each frame pixel must cover every output that reads it, and hold no output
        // that does not, so redrawing a changed pixel's span is both complete and minimal.
        std::vector<geometry::Span> reach = geometry::reach(taps, c.frame_len);
        ASSERT_EQ((int)reach.size(), c.frame_len);
        for (int i = 0; i < c.out_len; i++) {
            const geometry::Tap &t = taps[(size_t)i];
            for (int src : {(int)t.near, (int)t.far}) {
                const geometry::Span &s = reach[(size_t)src];
                ASSERT_LE(s.first, i) << "output " << i << " reads " << src;
                ASSERT_GE(s.last, i) << "output " << i << " reads " << src;
            }
        }
        for (int src = 0; src < c.frame_len; src++) {
            const geometry::Span &s = reach[(size_t)src];
            for (int i = s.first; i <= s.last; i++) {  // and nothing beyond what reads it
                const geometry::Tap &t = taps[(size_t)i];
                ASSERT_TRUE(t.near == src || t.far == src) << "pixel " << src << ", output " << i;
            }
        }
    }
    // Shrunk to a quarter, half the pixels are read by no output at all.
    std::vector<geometry::Span> thin = geometry::reach(geometry::taps(200, 1, 50), 200);
    EXPECT_TRUE(std::any_of(thin.begin(), thin.end(),
                            [](const geometry::Span &s) { return s.first > s.last; }));
}
