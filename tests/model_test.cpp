// model_test.cpp - the intro's frames and colours, byte for byte against an independent model,
// for the shipped resource file and for files that are damaged, short or rearranged.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "machine/loader.h"
#include "support/fixture.h"
#include "support/model.h"
#include "support/model_check.h"

using testing_support::IntroModel;
using testing_support::patterned_resource;

namespace {

// PrintTo makes gtest print the variant's name in its messages instead of the struct's raw bytes.
struct Variant {
    const char *name;
    std::vector<uint8_t> (*make)();
    friend void PrintTo(const Variant &v, std::ostream *os) { *os << v.name; }
};

std::vector<uint8_t> as_is()
{
    return patterned_resource();
}

// Complements each byte before offset 15753, the length the EndsBeforeTheArtwork cut keeps, and
// leaves every later byte as it is.
std::vector<uint8_t> other_program()
{
    std::vector<uint8_t> f = patterned_resource();
    for (size_t i = 0; i < 15753; i++)
        f[i] = (uint8_t)~f[i];
    return f;
}

std::vector<uint8_t> without_trailer()
{
    std::vector<uint8_t> f = patterned_resource();
    // Drops everything from offset 31751 on.
    f.resize(31751);
    return f;
}

std::vector<uint8_t> other_headers()
{
    std::vector<uint8_t> f = patterned_resource();
    // The nine bytes go forwards at 15753 and backwards at 20406, so the two spots differ; then
    // offsets 30976 to 30982 get 0x11 times their index, 0x00 up to 0x66.
    const uint8_t picture[9] = {'X', 'Y', 'Z', 1, 2, 3, 4, 5, 6};
    for (int i = 0; i < 9; i++) {
        f[15753 + i] = picture[i];
        f[20406 + i] = picture[8 - i];
    }
    for (int i = 0; i < 7; i++)
        f[30976 + i] = (uint8_t)(0x11 * i);
    return f;
}

// Keeps the first N bytes, so cut<0> gives an empty file.
template <size_t N> std::vector<uint8_t> cut()
{
    std::vector<uint8_t> f = patterned_resource();
    f.resize(N);
    return f;
}

std::vector<uint8_t> one_mebibyte()
{
    std::vector<uint8_t> f = patterned_resource();
    // Growing with resize keeps the existing bytes and appends 0xA5 up to 1 << 20 = 1048576 bytes.
    f.resize(1 << 20, 0xA5);
    return f;
}

class AgainstModel : public testing::TestWithParam<Variant> {};

TEST_P(AgainstModel, FramesAndColoursMatch)
{
    const std::vector<uint8_t> file = GetParam().make();
    const int frames = 700;  // past the first wrap of every star

    testing_support::ScratchDir dir;
    dir.write("VALDORIN.EXE", file);
    testing_support::Watched display(frames);
    machine::Machine machine(display);
    testing_support::ModelCheck check(file);
    // Runs at each keyboard poll of the intro. Once anything has failed, the check is skipped, so
    // a bad frame is reported only once; ASSERT_EQ here leaves only the lambda, not the test.
    display.on_key_poll = [&] {
        if (!testing::Test::HasFailure()) {
            ASSERT_EQ(check.poll(machine), "");
        }
    };
    EXPECT_EQ(machine::run_intro(machine), 0);
    // One poll follows the title copy and one follows each frame, so 700 frames give 701 polls.
    EXPECT_EQ(check.polls, frames + 1);
    EXPECT_EQ(machine.output(), "");
}

INSTANTIATE_TEST_SUITE_P(
    ResourceFiles, AgainstModel,
    testing::Values(Variant{"Complete", as_is}, Variant{"AnyProgramInFront", other_program},
                    Variant{"EndsBehindThePalette", without_trailer},
                    Variant{"OtherHeaderContents", other_headers},
                    Variant{"EndsInsideThePalette", cut<31000>},
                    Variant{"EndsAtThePalette", cut<30976>},
                    Variant{"EndsInsideThePanel", cut<20000>},
                    Variant{"EndsBeforeTheArtwork", cut<15753>}, Variant{"Empty", cut<0>},
                    Variant{"OneMebibyte", one_mebibyte}),
    [](const testing::TestParamInfo<Variant> &info) { return std::string(info.param.name); });

// The capture tool on the shipped file, as a user runs it in the build folder.
TEST(CaptureTool, RawFramesOfTheShippedFileMatchTheModel)
{
    const std::vector<uint8_t> &file = testing_support::shipped_resource();
    ASSERT_EQ(file.size(), 31753u);
    IntroModel model(file);

    const int frames = 2000;
    // Runs the tool from the folder that holds the shipped VALDORIN.EXE, with raw frames on
    // standard output.
    testing_support::ProgramOutput capture(
        {CAPTURE_PATH, "--frames", std::to_string(frames), "--raw", "-"},
        std::filesystem::path(VALDORIN_EXE_PATH).parent_path());
    ASSERT_TRUE(capture.stream());
    std::vector<uint8_t> frame(64000);
    // Frame 0 is compared before the model steps, so 2001 frames are read; the model steps once
    // before each later comparison.
    for (int n = 0; n <= frames; n++) {
        ASSERT_EQ(std::fread(frame.data(), 1, frame.size(), capture.stream()), frame.size())
            << "frame " << n;
        if (n > 0)
            model.step();
        ASSERT_EQ(frame, model.screen) << "frame " << n;
    }
    // Any further byte means the tool wrote more frames than were asked for.
    EXPECT_EQ(std::fgetc(capture.stream()), EOF) << "exactly frames + 1 frames";
    EXPECT_EQ(capture.close(), 0) << "exit status 0";
}

}  // namespace
