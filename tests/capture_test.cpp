// capture_test.cpp - valdorin-capture as a user runs it: options, outputs, messages, statuses.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>

#include "host/vga.h"
#include "support/fixture.h"
#include "support/model.h"
#include "tools/png/indexed_png.h"

using testing_support::read_file;
using testing_support::ScratchDir;

namespace {

struct Result {
    int status;
    std::string out, err;
};

// Runs the capture tool with `args` in the current directory.
Result capture(const std::string &args)
{
    std::string command = std::string("'") + CAPTURE_PATH + "' " + args + " >out.txt 2>err.txt";
    int raw = std::system(command.c_str());
    std::vector<uint8_t> out = read_file("out.txt"), err = read_file("err.txt");
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, std::string(out.begin(), out.end()),
            std::string(err.begin(), err.end())};
}

class BadOption : public testing::TestWithParam<const char *> {};

TEST_P(BadOption, GetsAOneLineUsageErrorAndStatus2)
{
    ScratchDir dir;
    dir.write("VALDORIN.EXE", testing_support::shipped_resource());
    Result r = capture(GetParam());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("valdorin-capture: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("usage: "), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
}

INSTANTIATE_TEST_SUITE_P(Options, BadOption,
                         testing::Values("--bogus", "--frames", "--frames -1", "--frames 12x",
                                         "--free-memory 99999999", "extra"));

TEST(Capture, TheLastFrameAsAPngWithTheColourRegistersAsItsPalette)
{
    ScratchDir dir;
    const std::vector<uint8_t> &file = testing_support::shipped_resource();
    dir.write("VALDORIN.EXE", file);
    Result r = capture("--frames 5 --png last.png --raw frames.raw");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");

    testing_support::IntroModel model(file);
    for (int i = 0; i < 5; i++)
        model.step();
    png::IndexedImage image;
    std::string error;
    ASSERT_TRUE(png::read_indexed("last.png", image, error)) << error;
    EXPECT_EQ(image.width, 320);
    EXPECT_EQ(image.height, 200);
    EXPECT_EQ(image.pixels, model.screen);
    ASSERT_EQ(image.palette.size(), 256u);
    for (int i = 0; i < 256; i++)
        for (int c = 0; c < 3; c++)
            ASSERT_EQ(image.palette[i][c], vga::widen(model.palette[i][c])) << i << "/" << c;

    EXPECT_EQ(read_file("frames.raw").size(), 6u * 64000);
}

TEST(Capture, PassesTheIntrosMessageAndStatusThrough)
{
    ScratchDir dir;
    Result r = capture("--frames 0 --raw frames.raw --png last.png");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "VALDORIN.EXE corrupted!\n");
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(read_file("frames.raw").empty()) << "no frame was ever shown";
}

TEST(Capture, FreeMemoryIsTheProgramsToFind)
{
    ScratchDir dir;
    dir.write("VALDORIN.EXE", testing_support::shipped_resource());
    Result r = capture("--frames 0 --free-memory 70000");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Not enough memory error!\n");
}

}  // namespace
