// faults_test.cpp - the intro on resource files that are missing, refused, short or huge, and with
// too little memory, on a PC whose free memory holds garbage rather than zeros.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "machine/loader.h"
#include "support/fixture.h"
#include "support/model_check.h"

using testing_support::patterned_resource;

namespace {

const char CORRUPTED[] = "VALDORIN.EXE corrupted!\n";
const char NO_MEMORY[] = "Not enough memory error!\n";
const uint8_t GARBAGE = 0xCC;  // what free memory holds before the run

using Display = testing_support::Watched;

// The resource file's bytes, or what stands in its place.
enum class Kind { Missing, Bytes, Directory, Unreadable, Fifo, Device };

struct Case {
    const char *name;
    Kind kind;
    long size;  // for Bytes: the patterned file cut or padded to this size
    uint32_t free_bytes;
    const char *message;  // nullptr: the intro runs to the key and prints nothing
    // What the program asked of the machine, when the row pins it down: where the run stopped.
    std::vector<std::string> log;
    friend void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }
};

std::vector<uint8_t> file_of(long size)
{
    std::vector<uint8_t> f = patterned_resource();
    f.resize((size_t)size, 0x5A);  // any padding: nothing past the palette is ever read
    return f;
}

class Faults : public testing::TestWithParam<Case> {};

TEST_P(Faults, EndInTextModeWithTheRightMessageAndShowNothingUninitialised)
{
    const Case &c = GetParam();
    if (c.kind == Kind::Unreadable && geteuid() == 0)
        GTEST_SKIP() << "root reads a file whatever its permissions; the FIFO and device cases "
                        "cover a file the platform refuses";

    testing_support::ScratchDir dir;
    std::vector<uint8_t> file;
    switch (c.kind) {
    case Kind::Missing:
        break;
    case Kind::Bytes:
        file = file_of(c.size);
        dir.write("VALDORIN.EXE", file);
        break;
    case Kind::Directory:
        std::filesystem::create_directory("VALDORIN.EXE");
        break;
    case Kind::Unreadable:
        dir.write("VALDORIN.EXE", patterned_resource());
        ASSERT_EQ(chmod("VALDORIN.EXE", 0), 0);
        break;
    case Kind::Fifo:
        ASSERT_EQ(mkfifo("VALDORIN.EXE", 0600), 0);
        break;
    case Kind::Device:
        std::filesystem::create_symlink("/dev/zero", "VALDORIN.EXE");
        break;
    }

    const long frames = 3;
    Display display(frames);
    machine::Machine machine(display, c.free_bytes);
    std::fill(&machine.byte(machine.free_memory_start()),
              &machine.byte(machine::Machine::FRAME_BUFFER), GARBAGE);

    // Whatever ends the run, the message comes after the return to text mode.
    size_t output_at_text_mode = std::string::npos;
    display.on_mode_changed = [&](bool) {
        if (machine.video().mode == 3)
            output_at_text_mode = machine.output().size();
    };
    testing_support::ModelCheck check(file);
    display.on_key_poll = [&] {
        if (!testing::Test::HasFailure()) {
            ASSERT_EQ(check.poll(machine), "");
        }
    };

    int status = machine::run_intro(machine);

    EXPECT_EQ(machine.output(), c.message ? c.message : "");
    if (!c.log.empty()) {
        EXPECT_EQ(machine.log(), c.log);
    }
    EXPECT_EQ(status, c.message ? 1 : 0);
    EXPECT_EQ(check.polls, c.message ? 0 : frames + 1) << "the title, then one poll per frame";
    EXPECT_EQ(output_at_text_mode, 0u) << "nothing is printed before text mode is back";
    EXPECT_EQ(machine.video().mode, 3);
    EXPECT_TRUE(machine.video().refresh);
    EXPECT_EQ(machine.video().dac, machine::default_palette());
    EXPECT_EQ(machine.open_files(), 0u);
    EXPECT_EQ(machine.memory_blocks(), 0u);
}

const uint32_t PLENTY = machine::Machine::DEFAULT_FREE;
const uint32_t FULL = 31753;

// The events of a run that stops at its n-th allocation: the first two are asked for before the
// display is touched, the palette's scratch block in graphics mode, the picture buffer with the
// refresh off.
const std::vector<std::string> ALLOCATIONS = {
    "open VALDORIN.EXE", "farmalloc 64000", "farmalloc 600",  "mode 13h",
    "farmalloc 10",      "refresh off",     "farmalloc 10570"};
std::vector<std::string> stops_after(size_t events)
{
    std::vector<std::string> log(ALLOCATIONS.begin(), ALLOCATIONS.begin() + events);
    log.insert(log.end(), {"mode 02h", "mode 03h", "exit 1"});
    return log;
}

// Each allocation in turn gets too little: back buffer 4,000 paragraphs, star table 38, palette
// scratch 1, picture buffer 661 (the scratch block is given back before it is taken).
INSTANTIATE_TEST_SUITE_P(
    ResourceAndMemory, Faults,
    testing::Values(
        Case{"NoFile", Kind::Missing, 0, PLENTY, CORRUPTED, stops_after(1)},
        Case{"Directory", Kind::Directory, 0, PLENTY, CORRUPTED, stops_after(1)},
        Case{"Unreadable", Kind::Unreadable, 0, PLENTY, CORRUPTED, stops_after(1)},
        Case{"Fifo", Kind::Fifo, 0, PLENTY, CORRUPTED, stops_after(1)},
        Case{"Device", Kind::Device, 0, PLENTY, CORRUPTED, stops_after(1)},
        Case{"Empty", Kind::Bytes, 0, PLENTY, nullptr, {}},
        Case{"OneByte", Kind::Bytes, 1, PLENTY, nullptr, {}},
        Case{"EndsBeforeTheArtwork", Kind::Bytes, 15753, PLENTY, nullptr, {}},
        Case{"EndsInsideThePanel", Kind::Bytes, 20000, PLENTY, nullptr, {}},
        Case{"EndsAtThePalette", Kind::Bytes, 30976, PLENTY, nullptr, {}},
        Case{"EndsBeforeTheTrailer", Kind::Bytes, 31751, PLENTY, nullptr, {}},
        Case{"Complete", Kind::Bytes, FULL, PLENTY, nullptr, {}},
        Case{"OneMebibyte", Kind::Bytes, 1 << 20, PLENTY, nullptr, {}},
        Case{"NoFreeMemory", Kind::Bytes, FULL, 0, NO_MEMORY, stops_after(3)},
        Case{"NoRoomForTheBackBuffer", Kind::Bytes, FULL, 3999 * 16, NO_MEMORY, stops_after(3)},
        Case{"OneByteShortOfTheBackBuffer", Kind::Bytes, FULL, 63999, NO_MEMORY, stops_after(3)},
        Case{"NoRoomForTheStars", Kind::Bytes, FULL, 4037 * 16, NO_MEMORY, stops_after(3)},
        Case{"NoRoomForThePaletteScratch", Kind::Bytes, FULL, 4038 * 16, NO_MEMORY, stops_after(5)},
        Case{"NoRoomForThePicture", Kind::Bytes, FULL, 4698 * 16, NO_MEMORY, stops_after(7)},
        Case{"JustEnough", Kind::Bytes, FULL, 4699 * 16, nullptr, {}},
        Case{"JustEnoughForAShortFile", Kind::Bytes, 20000, 4699 * 16, nullptr, {}}),
    [](const testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

}  // namespace
