// video_test.cpp - valdorin-capture --video: each format decoded and checked against the intro.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "display/geometry.h"
#include "display/redraw.h"
#include "display/vga.h"
#include "support/fixture.h"
#include "support/model.h"
#include "support/video_decode.h"

using testing_support::DecodedVideo;
using testing_support::IntroModel;
using testing_support::ScratchDir;
namespace fs = std::filesystem;

namespace {

// The tick of the 70.086 Hz clock, in seconds.
const double TICK = 500.0 / 35043;

testing_support::RunResult capture(const std::string &args)
{
    return testing_support::run_script("\"$CAP\" " + args, {{"CAP", CAPTURE_PATH}});
}

// What the intro shows, frame by frame: screens[k] is the screen after k passes of the frame loop.
struct Screens {
    std::vector<std::vector<uint8_t>> pixels;
    std::vector<std::array<uint32_t, 256>> colours;  // 0xRRGGBB, widened
};

Screens intro_screens(long count)
{
    IntroModel model(testing_support::shipped_resource());
    Screens s;
    for (long k = 0; k < count; k++) {
        if (k > 0)
            model.step();
        s.pixels.push_back(model.screen);
        std::array<uint32_t, 256> c;
        for (size_t i = 0; i < 256; i++)
            c[i] = (uint32_t)vga::widen(model.palette[i][0]) << 16 |
                   (uint32_t)vga::widen(model.palette[i][1]) << 8 | vga::widen(model.palette[i][2]);
        s.colours.push_back(c);
    }
    return s;
}

std::vector<uint8_t> to_rgb(const std::vector<uint32_t> &pixels)
{
    std::vector<uint8_t> rgb;
    rgb.reserve(pixels.size() * 3);
    for (uint32_t p : pixels) {
        rgb.push_back((uint8_t)(p >> 16));
        rgb.push_back((uint8_t)(p >> 8));
        rgb.push_back((uint8_t)p);
    }
    return rgb;
}

// A screen with its palette applied, as 320 x 200 x 3 bytes.
std::vector<uint8_t> exact_rgb(const Screens &s, size_t k)
{
    std::vector<uint32_t> pixels;
    for (uint8_t i : s.pixels[k])
        pixels.push_back(s.colours[k][i]);
    return to_rgb(pixels);
}

// A screen as the window draws it in a drawable of `size`: the 4:3 picture, sharp, black bars.
std::vector<uint8_t> scaled_rgb(const Screens &s, size_t k, geometry::Size size)
{
    std::vector<uint32_t> canvas((size_t)size.w * size.h, 0);
    geometry::Rect area = geometry::picture_area(size);
    redraw::Picture picture;
    picture.resize(geometry::Size{area.w, area.h});
    picture.set_colours(s.colours[k]);
    picture.draw_all(s.pixels[k].data(),
                     redraw::Target{canvas.data() + (size_t)area.y * size.w + area.x, size.w});
    return to_rgb(canvas);
}

double seconds(const DecodedVideo &v, int64_t pts)
{
    return (double)pts * v.time_base.num / v.time_base.den;
}

DecodedVideo captured(const std::string &args, const std::string &file)
{
    testing_support::RunResult r = capture(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    DecodedVideo v;
    std::string error;
    EXPECT_TRUE(testing_support::decode_video(file, v, error)) << error;
    for (const std::string &name : testing_support::folder_names())
        EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name << " left behind";
    return v;
}

// ---- The lossless formats: every frame exactly the intro's --------------------------------------

struct Lossless {
    const char *file, *codec;
};

void PrintTo(const Lossless &l, std::ostream *os)
{
    *os << l.file;
}

class LosslessVideo : public testing::TestWithParam<Lossless> {};

TEST_P(LosslessVideo, HoldsEveryFrameExactlyOnTheIntrosClock)
{
    ScratchDir dir;
    dir.write("VALDORIN.EXE", testing_support::shipped_resource());
    const long N = 40;
    DecodedVideo v =
        captured("--frames 40 --video \"" + std::string(GetParam().file) + "\"", GetParam().file);
    EXPECT_EQ(v.codec, GetParam().codec);
    EXPECT_EQ(v.width, 320);
    EXPECT_EQ(v.height, 200);
    Screens want = intro_screens(N + 1);
    ASSERT_EQ(v.rgb.size(), (size_t)N + 1);
    for (size_t k = 0; k < v.rgb.size(); k++) {
        ASSERT_EQ(v.rgb[k], exact_rgb(want, k)) << "frame " << k;
        // Matroska keeps whole milliseconds; the rest keep the tick exactly.
        EXPECT_NEAR(seconds(v, v.pts[k]), k * TICK, 0.0005) << "frame " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Capture, LosslessVideo,
                         testing::Values(Lossless{"intro.mkv", "ffv1"},
                                         Lossless{"intro.apng", "apng"},
                                         Lossless{"Intro, l'été.PNG", "apng"}));

TEST(Video, MkvIsRgbShownAt4To3)
{
    ScratchDir dir;
    dir.write("VALDORIN.EXE", testing_support::shipped_resource());
    DecodedVideo v = captured("--frames 2 --video a.mkv", "a.mkv");
    EXPECT_EQ(v.container, "matroska,webm");
    EXPECT_EQ(v.pixel_format, "bgr0");
    // 320 pixels as wide as 240 lines: each pixel 5/6 as wide as it is tall.
    EXPECT_EQ(v.sample_aspect.num * 6, v.sample_aspect.den * 5);
    EXPECT_NEAR((double)v.frame_rate.num / v.frame_rate.den, 70.086, 0.0005);
}

// The animated PNG's own chunks: one palette, a frame count, endless loops, and each frame's delay
// exactly one tick as the fraction 500/35043.
TEST(Video, AnimatedPngLoopsWithExactDelays)
{
    ScratchDir dir;
    dir.write("VALDORIN.EXE", testing_support::shipped_resource());
    DecodedVideo v = captured("--frames 30 --video a.png", "a.png");
    std::vector<uint8_t> png = testing_support::read_file("a.png");
    ASSERT_GT(png.size(), 8u);
    auto be32 = [&](size_t at) {
        return (uint32_t)png[at] << 24 | (uint32_t)png[at + 1] << 16 | (uint32_t)png[at + 2] << 8 |
               png[at + 3];
    };
    int palettes = 0, controls = 0, frames = -1, plays = -1, colour_type = -1;
    for (size_t at = 8; at + 12 <= png.size();) {
        uint32_t length = be32(at);
        std::string type(png.begin() + at + 4, png.begin() + at + 8);
        size_t data = at + 8;
        ASSERT_LE(data + length + 4, png.size());
        if (type == "IHDR")
            colour_type = png[data + 9];
        if (type == "PLTE")
            palettes++;
        if (type == "acTL") {
            frames = (int)be32(data);
            plays = (int)be32(data + 4);
        }
        if (type == "fcTL") {
            controls++;
            EXPECT_EQ(png[data + 20] << 8 | png[data + 21], 500) << "frame " << controls;
            EXPECT_EQ(png[data + 22] << 8 | png[data + 23], 35043) << "frame " << controls;
        }
        at = data + length + 4;
    }
    EXPECT_EQ(colour_type, 3) << "indexed colour";
    EXPECT_EQ(palettes, 1);
    EXPECT_EQ(frames, 31);
    EXPECT_EQ(controls, 31);
    EXPECT_EQ(plays, 0) << "loops for ever";
}

// ---- Length and rate ----------------------------------------------------------------------------

TEST(Video, SecondsGiveTheFewestFramesThatLastThatLong)
{
    ScratchDir dir;
    dir.write("VALDORIN.EXE", testing_support::shipped_resource());
    DecodedVideo v = captured("--seconds 2 --video a.mkv", "a.mkv");
    // 2 s of a 70.086 Hz clock: 140.17 ticks, so 141 frames.
    EXPECT_EQ(v.rgb.size(), 141u);
    ASSERT_FALSE(v.pts.empty());
    EXPECT_NEAR(seconds(v, v.pts.back()) + TICK, 141 * TICK, 0.0005);
}

// Each frame at --fps R is the one the intro's clock shows at its time, never a blend. Long enough
// for the pattern of skipped frames to repeat.
TEST(Video, FpsPicksTheFrameTheClockShows)
{
    ScratchDir dir;
    dir.write("VALDORIN.EXE", testing_support::shipped_resource());
    const long N = 280;
    DecodedVideo v = captured("--frames 280 --fps 30 --video a.mkv", "a.mkv");
    // 281 ticks last 4.0094 s: 30 frames a second make 121 frames, the last at 4 s.
    ASSERT_EQ(v.rgb.size(), 121u);
    EXPECT_EQ(v.frame_rate.num, 30 * v.frame_rate.den);
    Screens want = intro_screens(N + 1);
    for (size_t j = 0; j < v.rgb.size(); j++) {
        EXPECT_NEAR(seconds(v, v.pts[j]), j / 30.0, 0.0005) << "frame " << j;
        size_t shows = (size_t)std::floor(j / 30.0 / TICK + 1e-9);
        ASSERT_EQ(v.rgb[j], exact_rgb(want, shows)) << "frame " << j;
    }
}

// ---- The scaled formats: close to the frame as the window draws it ------------------------------

struct Scaled {
    const char *args, *file, *codec;
    geometry::Size size;
    double psnr;  // the least, in dB, of any frame against the window's drawing at that size
};

void PrintTo(const Scaled &s, std::ostream *os)
{
    *os << s.args;
}

class ScaledVideo : public testing::TestWithParam<Scaled> {};

TEST_P(ScaledVideo, IsTheWindowsPictureWithinItsPsnr)
{
    ScratchDir dir;
    dir.write("VALDORIN.EXE", testing_support::shipped_resource());
    const Scaled &p = GetParam();
    const long N = 12;
    DecodedVideo v = captured("--frames 12 " + std::string(p.args), p.file);
    EXPECT_EQ(v.codec, p.codec);
    EXPECT_EQ(v.pixel_format, "yuv420p");
    EXPECT_EQ(v.width, p.size.w);
    EXPECT_EQ(v.height, p.size.h);
    ASSERT_EQ(v.rgb.size(), (size_t)N + 1);
    Screens want = intro_screens(N + 1);
    double least = INFINITY;
    for (size_t k = 0; k < v.rgb.size(); k++) {
        least = std::min(least, testing_support::psnr(v.rgb[k], scaled_rgb(want, k, p.size)));
        EXPECT_NEAR(seconds(v, v.pts[k]), k * TICK, 0.0005) << "frame " << k;
    }
    EXPECT_GE(least, p.psnr);
    RecordProperty("least_psnr", std::to_string(least));
}

INSTANTIATE_TEST_SUITE_P(
    Capture, ScaledVideo,
    testing::Values(Scaled{"--video a.webm", "a.webm", "vp9", {1440, 1080}, 46},
                    Scaled{"--video a.mp4", "a.mp4", "h264", {1440, 1080}, 44},
                    // Wider than 4:3: black bars either side.
                    Scaled{"--video a.mp4 --size 854x480", "a.mp4", "h264", {854, 480}, 36}));

// H.264 in MP4 keeps each frame's time exactly: the track counts in 35043ths of a second.
TEST(Video, Mp4KeepsTheTickExactly)
{
    ScratchDir dir;
    dir.write("VALDORIN.EXE", testing_support::shipped_resource());
    DecodedVideo v = captured("--frames 20 --size 320x240 --video a.mp4", "a.mp4");
    ASSERT_EQ(v.pts.size(), 21u);
    ASSERT_EQ(v.time_base.num, 1);
    ASSERT_EQ(v.time_base.den % 35043, 0);
    int64_t tick = v.time_base.den / 35043 * 500;
    for (size_t k = 0; k < v.pts.size(); k++)
        EXPECT_EQ(v.pts[k], (int64_t)k * tick) << "frame " << k;
    EXPECT_EQ(v.duration, 21 * tick);
}

}  // namespace
