// capture_test.cpp - valdorin-capture as a user runs it: options, outputs, messages, statuses.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "display/vga.h"
#include "headless/headless.h"
#include "support/fixture.h"
#include "support/model.h"
#include "support/video_decode.h"
#include "tools/png/indexed_png.h"

using testing_support::folder_names;
using testing_support::read_file;
using testing_support::ScratchDir;
namespace fs = std::filesystem;

namespace {

using Result = testing_support::RunResult;

#define USAGE                                                                                      \
    "usage: valdorin-capture [--frames N | --seconds S] [--raw FILE|-] [--png FILE|-] [--video "   \
    "FILE [--fps R] [--size WxH]] [--free-memory BYTES]\n"

// What the tool says when VALDORIN.EXE in the current folder is `why`, and the places it looks in
// after that hold nothing.
#define NOT_FOUND(why)                                                                             \
    "valdorin-capture: no VALDORIN.EXE found: VALDORIN.EXE: " why "; " CAPTURE_ALONE_DIR           \
    "/VALDORIN.EXE: No such file or directory; " CAPTURE_ALONE_DIR                                 \
    "/../share/games/valdorin/VALDORIN.EXE: No such file or directory" NOT_FOUND_END

// Runs `script` in the current directory, "$CAP" being the capture tool.
Result run(const std::string &script)
{
    return testing_support::run_script(script, {{"CAP", CAPTURE_PATH}});
}

// Runs the capture tool with `args` in the current directory.
Result capture(const std::string &args)
{
    return run("\"$CAP\" " + args);
}

class BadOption : public testing::TestWithParam<const char *> {};

TEST_P(BadOption, GetsAOneLineUsageErrorAndStatus2BeforeWritingAnything)
{
    ScratchDir dir;
    dir.write("VALDORIN.EXE", testing_support::shipped_resource());
    Result r = capture(GetParam());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("valdorin-capture: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("usage: "), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    EXPECT_EQ(read_file("VALDORIN.EXE"), testing_support::shipped_resource());
    EXPECT_EQ(folder_names(),
              (std::vector<std::string>{"VALDORIN.EXE", "err.txt", "out.txt", "run.sh"}));
}

INSTANTIATE_TEST_SUITE_P(
    Options, BadOption,
    testing::Values("--bogus", "--frames", "--frames -1", "--frames 12x", "--free-memory 99999999",
                    "extra", "--raw ''", "--png ''", "--raw - --png -",
                    // Numbers are plain decimal digits: no sign, no space, within bounds.
                    "--frames ' 5'", "--frames '5 '", "--frames +5", "--frames ''", "--frames 0x10",
                    "--frames 100000001", "--frames 99999999999999999999", "--free-memory +70000",
                    "--seconds 0", "--seconds 1400001", "--seconds 1.5", "--fps 0", "--fps 71",
                    "--fps ' 30' --video a.mkv", "--frames 5 --seconds 1",
                    // The video's name gives its format; --fps and --size need a video to apply
                    // to, and a size fits 4:2:0 chroma.
                    "--video ''", "--video -", "--video a.avi", "--video mkv", "--video a.mkv/",
                    "--fps 30", "--size 640x480", "--size 640x480 --video a.mkv",
                    "--size 641x480 --video a.mp4", "--size 640x8 --video a.mp4",
                    "--size 3842x480 --video a.webm", "--size 640X480 --video a.mp4",
                    "--size 640x --video a.mp4", "--size x480 --video a.mp4",
                    "--size '640x480 ' --video a.mp4", "--video VALDORIN.EXE",
                    // The resource file would be emptied before the intro reads it.
                    "--raw VALDORIN.EXE", "--png VALDORIN.EXE", "--png ./VALDORIN.EXE",
                    // One file cannot take both outputs.
                    "--raw x --png x", "--raw ./x --png x", "--raw /dev/null --png /dev/null",
                    "--raw x.mkv --video x.mkv", "--png x.png --video ./x.png",
                    // Nor can one option take two values: the first would be dropped unsaid.
                    "--video a.mkv --video b.mkv", "--raw a --raw -", "--png a --png a",
                    "--frames 1 --frames 2", "--fps 30 --video a.mkv --fps 35"));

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

// Leading zeros are still decimal.
// The null platform is shown, frame for frame, what the capture writes: it says how many frames
// and their hash, and both come from the same run of the same intro.
TEST(Capture, TheNullPlatformIsShownTheFramesTheCaptureWrites)
{
    ScratchDir dir;
    dir.write("VALDORIN.EXE", testing_support::shipped_resource());
    Result shown = testing_support::run_script("\"$RUN\"", {{"RUN", HEADLESS_PATH}});
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(shown.err, "");
    ASSERT_EQ(capture("--frames 639 --raw frames.raw").status, 0);
    std::vector<uint8_t> raw = read_file("frames.raw");
    ASSERT_EQ(raw.size() % vga::FRAME_BYTES, 0u);
    uint64_t hash = headless::HASH_START;
    for (size_t at = 0; at < raw.size(); at += vga::FRAME_BYTES)
        hash = headless::fold(hash, &raw[at]);
    char want[64];
    snprintf(want, sizeof want, "%zu frames, hash %016llx\n", raw.size() / vga::FRAME_BYTES,
             (unsigned long long)hash);
    EXPECT_EQ(shown.out, want);
}

TEST(Capture, FramesWithLeadingZerosAreDecimal)
{
    ScratchDir dir;
    dir.write("VALDORIN.EXE", testing_support::shipped_resource());
    Result r = capture("--frames 010 --raw frames.raw");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file("frames.raw").size(), 11u * 64000);
}

// How far a long run has got, on one line, only where someone watches: standard error a terminal.
// Each long run is ended after two seconds, whatever the build's speed.
TEST(Capture, ShowsProgressOnATerminalOnly)
{
    ScratchDir dir;
    dir.write("VALDORIN.EXE", testing_support::shipped_resource());
    // script(1) gives the tool a terminal; its transcript holds what the tool wrote there.
    Result r = run("script -qec 'timeout 2 \"$CAP\" --frames 100000000 --raw /dev/null' /dev/null "
                   ">long.txt; script -qec '\"$CAP\" --frames 10 --raw /dev/null' /dev/null "
                   ">short.txt");
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<uint8_t> bytes = read_file("long.txt");
    std::string seen(bytes.begin(), bytes.end());
    EXPECT_EQ(seen.rfind("\rvaldorin-capture: frame ", 0), 0u) << seen;
    EXPECT_NE(seen.find(" of 100000001, "), std::string::npos) << seen;
    EXPECT_NE(seen.find("x real time)"), std::string::npos) << seen;
    EXPECT_EQ(seen.find('\n'), std::string::npos) << "one line, redrawn: " << seen;
    EXPECT_EQ(read_file("short.txt").size(), 0u) << "a run under a second shows nothing";

    r = run("timeout 2 \"$CAP\" --frames 100000000 --raw /dev/null");
    EXPECT_EQ(r.status, 124);
    EXPECT_EQ(r.err, "") << "no terminal, no progress";
}

TEST(Capture, PassesTheIntrosMessageAndStatusThrough)
{
    ScratchDir dir;
    Result r = capture("--frames 0 --raw frames.raw --png last.png");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "VALDORIN.EXE corrupted!\n");
    EXPECT_EQ(r.err, NOT_FOUND("No such file or directory"));
    EXPECT_EQ(fs::file_size("frames.raw"), 0u) << "no frame was ever shown";
    EXPECT_FALSE(fs::exists("last.png")) << "nor a last one";
}

TEST(Capture, FreeMemoryIsTheProgramsToFind)
{
    ScratchDir dir;
    dir.write("VALDORIN.EXE", testing_support::shipped_resource());
    Result r = capture("--frames 0 --free-memory 70000");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Not enough memory error!\n");
}

// ---- Hard edges: what the shell, the file system or a careless user hands the tool ------------

struct Edge {
    const char *name;
    // A shell script run in a folder holding the shipped VALDORIN.EXE, "$CAP" being the tool; its
    // standard output and error go to out.txt and err.txt unless it redirects them.
    const char *script;
    int status;
    const char *out, *err;          // what standard output and standard error hold, exactly
    void (*check)(const Result &);  // what the run must have left behind
    // Who runs it: file permissions do not stop root; only root may give a file to another user.
    enum Who { ANYONE, NOT_ROOT, ROOT } who = ANYONE;
    bool limits_memory = false;  // skipped under AddressSanitizer, which needs terabytes of it
};

void PrintTo(const Edge &e, std::ostream *os)
{
    *os << e.script;
}

uintmax_t size_of(const char *path)
{
    std::error_code e;
    uintmax_t size = fs::file_size(path, e);
    return e ? (uintmax_t)-1 : size;
}

void resource_untouched()
{
    EXPECT_EQ(read_file("VALDORIN.EXE"), testing_support::shipped_resource());
}

#if defined(__SANITIZE_ADDRESS__)
const bool address_sanitizer = true;
#elif defined(__has_feature)
const bool address_sanitizer = __has_feature(address_sanitizer);
#else
const bool address_sanitizer = false;
#endif

class HardEdge : public testing::TestWithParam<Edge> {};

TEST_P(HardEdge, EndsAtOnceLeavingNoPartOrTemporaryFile)
{
    if (GetParam().who == Edge::NOT_ROOT && geteuid() == 0)
        GTEST_SKIP() << "root reads and writes every file";
    if (GetParam().who == Edge::ROOT && geteuid() != 0)
        GTEST_SKIP() << "only root gives a file to another user";
    if (GetParam().limits_memory && address_sanitizer)
        GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
    ScratchDir dir;
    dir.write("VALDORIN.EXE", testing_support::shipped_resource());
    Result r = run(GetParam().script);
    EXPECT_EQ(r.status, GetParam().status) << r.err;
    EXPECT_EQ(r.out, GetParam().out);
    EXPECT_EQ(r.err, GetParam().err);
    GetParam().check(r);
    for (const std::string &name : folder_names())
        EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name << " left behind";
}

const Edge EDGES[] = {
    // Descriptor 1 closed: whatever the tool opens first must not become standard output.
    {"StdoutClosed", "\"$CAP\" --free-memory 10 --raw x.raw >&-", 1, "", "",
     [](const Result &) { EXPECT_EQ(size_of("x.raw"), 0u); }},
    {"RawIsTheResourceThroughALink", "ln -s VALDORIN.EXE link && \"$CAP\" --raw link", 2, "",
     "valdorin-capture: --raw link is VALDORIN.EXE, the file the intro reads; " USAGE,
     [](const Result &) { resource_untouched(); }},
    {"PngIsTheResourceThroughAHardLink", "ln VALDORIN.EXE hard && \"$CAP\" --png hard", 2, "",
     "valdorin-capture: --png hard is VALDORIN.EXE, the file the intro reads; " USAGE,
     [](const Result &) { resource_untouched(); }},
    {"VideoIsTheResourceThroughALink", "ln -s VALDORIN.EXE v.mkv && \"$CAP\" --video v.mkv", 2, "",
     "valdorin-capture: --video v.mkv is VALDORIN.EXE, the file the intro reads; " USAGE,
     [](const Result &) { resource_untouched(); }},
    // Two outputs that are one file through a link to a name not taken yet.
    {"PngIsTheVideoThroughALinkNotMadeYet",
     "ln -s vid.apng still.png && \"$CAP\" --frames 3 --video vid.apng --png still.png", 2, "",
     "valdorin-capture: --png and --video name the same file; " USAGE,
     [](const Result &) { EXPECT_FALSE(fs::exists("vid.apng")); }},
    {"VideoIsTheRawThroughALinkNotMadeYet",
     "ln -s out.raw rl.mkv && \"$CAP\" --frames 3 --video rl.mkv --raw out.raw", 2, "",
     "valdorin-capture: --raw and --video name the same file; " USAGE,
     [](const Result &) { EXPECT_FALSE(fs::exists("out.raw")); }},
    {"VideoToStdout", "\"$CAP\" --video -", 2, "",
     "valdorin-capture: --video -: a video cannot go to standard output; name a file or a "
     "FIFO; " USAGE,
     [](const Result &) { EXPECT_FALSE(fs::exists("-")); }},
    // Nobody would get the frames or the picture.
    {"PngToAClosedStdout", "\"$CAP\" --frames 1 --png - >&-", 2, "",
     "valdorin-capture: --png -: standard output is closed\n", [](const Result &) {}},
    {"RawToAClosedStdout", "\"$CAP\" --frames 1 --raw - >&-", 2, "",
     "valdorin-capture: --raw -: standard output is closed\n", [](const Result &) {}},
    {"StdoutIsTheResource", "\"$CAP\" --raw - >>VALDORIN.EXE", 2, "",
     "valdorin-capture: --raw - is VALDORIN.EXE, the file the intro reads; " USAGE,
     [](const Result &) { resource_untouched(); }},
    {"PngToStdout", "\"$CAP\" --frames 5 --png - >shot.png", 0, "", "",
     [](const Result &) {
         testing_support::IntroModel model(testing_support::shipped_resource());
         for (int i = 0; i < 5; i++)
             model.step();
         png::IndexedImage image;
         std::string error;
         ASSERT_TRUE(png::read_indexed("shot.png", image, error)) << error;
         EXPECT_EQ(image.pixels, model.screen);
         EXPECT_FALSE(fs::exists("-"));
     }},
    // The largest run asked for takes minutes; each of these must end at its first write.
    {"RawToAFullDevice", "\"$CAP\" --frames 100000000 --raw /dev/full --png x.png", 2, "",
     "valdorin-capture: /dev/full: write failed: No space left on device\n",
     [](const Result &) { EXPECT_FALSE(fs::exists("x.png")); }},
    {"VideoToAFullDevice",
     "ln -s /dev/full full.mkv && \"$CAP\" --frames 100000000 --video full.mkv --png x.png", 2, "",
     "valdorin-capture: full.mkv: write failed: No space left on device\n",
     [](const Result &) { EXPECT_FALSE(fs::exists("x.png")); }},
    {"RawToAClosedPipeWithSigpipeIgnored",
     "trap '' PIPE\n"
     "{ \"$CAP\" --frames 100000000 --raw -; echo $? >status; } | head -c 1 >/dev/null\n"
     "exit $(cat status)",
     2, "", "valdorin-capture: standard output: write failed: Broken pipe\n",
     [](const Result &) {}},
    {"PngFolderMissing", "\"$CAP\" --frames 100000000 --png nowhere/x.png --raw x.raw", 2, "",
     "valdorin-capture: nowhere/x.png: No such file or directory\n",
     [](const Result &) { EXPECT_FALSE(fs::exists("x.raw")); }},
    {"VideoFolderMissing", "\"$CAP\" --frames 100000000 --video 'nowhere/a b.mp4' --raw x.raw", 2,
     "", "valdorin-capture: nowhere/a b.mp4: No such file or directory\n",
     [](const Result &) { EXPECT_FALSE(fs::exists("x.raw")); }},
    // The folder is what cannot be written, so the folder is named.
    {"PngFolderReadOnly", "mkdir ro && chmod 555 ro && \"$CAP\" --frames 1 --png ro/x.png", 2, "",
     "valdorin-capture: ro/: Permission denied\n",
     [](const Result &) { EXPECT_FALSE(fs::exists("ro/x.png")); }, Edge::NOT_ROOT},
    // A name's control characters are shown escaped, the message on one line.
    {"ControlCharactersInAName", "\"$CAP\" --png \"$(printf 'a\\nb\\tc\\033')/x.png\"", 2, "",
     "valdorin-capture: a\\nb\\tc\\x1b/x.png: No such file or directory\n", [](const Result &) {}},
    // An encoder that runs out of memory says so in its own words; it is said in ours.
    {"OutOfMemory", "ulimit -v 600000; \"$CAP\" --frames 20 --video a.webm --size 3840x2160", 2, "",
     "valdorin-capture: a.webm: out of memory\n",
     [](const Result &) { EXPECT_FALSE(fs::exists("a.webm")); }, Edge::ANYONE, true},
    // Names as long as names may be (255 bytes), new and replaced: no suffix makes them too long.
    {"LongestNames",
     "new=$(printf '%0251d' 0).png old=$(printf '%0251d' 1).raw && echo old >$old && "
     "\"$CAP\" --frames 1 --png $new --raw $old",
     0, "", "",
     [](const Result &) {
         EXPECT_GT(size_of((std::string(251, '0') + ".png").c_str()), 0u);
         EXPECT_EQ(size_of((std::string(250, '0') + "1.raw").c_str()), 2u * 64000);
     }},
    // A write that fails half way (the file size limit here) leaves the old file as it was.
    {"RawCutShort", "echo old >x.raw; trap '' XFSZ; ulimit -f 100; \"$CAP\" --frames 5 --raw x.raw",
     2, "", "valdorin-capture: x.raw: write failed: File too large\n",
     [](const Result &) {
         EXPECT_EQ(read_file("x.raw"), (std::vector<uint8_t>{'o', 'l', 'd', '\n'}));
     }},
    {"PngCutShort", "echo old >x.png; trap '' XFSZ; ulimit -f 1; \"$CAP\" --frames 5 --png x.png",
     2, "", "valdorin-capture: x.png: write failed: File too large\n",
     [](const Result &) {
         EXPECT_EQ(read_file("x.png"), (std::vector<uint8_t>{'o', 'l', 'd', '\n'}));
     }},
    {"VideoCutShort",
     "echo old >x.webm; trap '' XFSZ; ulimit -f 100; \"$CAP\" --frames 500 --video x.webm", 2, "",
     "valdorin-capture: x.webm: write failed: File too large\n",
     [](const Result &) {
         EXPECT_EQ(read_file("x.webm"), (std::vector<uint8_t>{'o', 'l', 'd', '\n'}));
     }},
// A signal that ends the tool takes its temporary files with it, SIGKILL too. (The shell's own
// word on the signal goes to /dev/null, the tool's standard error to err.txt.) Laid out by hand:
// clang-format 14 and 19 lay out a braced list in a macro each its own way.
// clang-format off
#define ENDED_BY(SIGNAL)                                                                           \
    {                                                                                              \
        "EndedBy" #SIGNAL,                                                                         \
            "exec 3>&2 2>/dev/null; \"$CAP\" --frames 100000000 --raw x.raw --png x.png --video "  \
            "x.mkv "                                                                               \
            "2>&3 & sleep 1; kill -s " #SIGNAL " $!; wait $!",                                     \
            128 + SIG##SIGNAL, "", "",                                                             \
            [](const Result &) { EXPECT_EQ(folder_names().size(), 4u); }                           \
    }
    // clang-format on
    ENDED_BY(TERM),
    ENDED_BY(HUP),
    ENDED_BY(KILL),
    ENDED_BY(ALRM),
    ENDED_BY(XCPU),
    ENDED_BY(USR1),
    ENDED_BY(USR2),
    ENDED_BY(VTALRM),
    ENDED_BY(PROF),
#undef ENDED_BY
    {"CpuTimeLimit",
     "exec 3>&2 2>/dev/null; (ulimit -t 1; exec \"$CAP\" --seconds 600 --video cpu.mkv 2>&3)",
     128 + SIGKILL, "", "", [](const Result &) { EXPECT_FALSE(fs::exists("cpu.mkv")); }},
    // A file size limit reached is a failed write like any other, not a silent death.
    {"FileSizeLimit", "echo old >x.mkv; ulimit -f 200; \"$CAP\" --seconds 60 --video x.mkv", 2, "",
     "valdorin-capture: x.mkv: write failed: File too large\n",
     [](const Result &) {
         EXPECT_EQ(read_file("x.mkv"), (std::vector<uint8_t>{'o', 'l', 'd', '\n'}));
     }},
// Not regular files: written directly, and left what they were. A FIFO nobody reads yet is
// waited for, and the wait said (the reader starts once it is, or after 10 s).
#define THEN_READ(FIFO, INTO)                                                                      \
    " & for i in $(seq 100); do [ -s err.txt ] && break; sleep 0.1; done; cat " FIFO " >" INTO     \
    "; wait"
    {"RawToAFifo", "mkfifo ff && \"$CAP\" --frames 2 --raw ff" THEN_READ("ff", "got.raw"), 0, "",
     "valdorin-capture: ff: waiting for a program to read from this FIFO\n",
     [](const Result &) {
         EXPECT_EQ(size_of("got.raw"), 3u * 64000);
         EXPECT_TRUE(fs::is_fifo("ff"));
     }},
    // An MP4 that cannot be gone back over is written in fragments, each with its own index; it
    // starts at 0 as the file does.
    {"VideoToAFifo",
     "mkfifo ff.mp4 && \"$CAP\" --frames 2 --video ff.mp4 --size 320x240" THEN_READ("ff.mp4",
                                                                                    "got.mp4"),
     0, "", "valdorin-capture: ff.mp4: waiting for a program to read from this FIFO\n",
     [](const Result &) {
         testing_support::DecodedVideo v;
         std::string error;
         EXPECT_TRUE(testing_support::decode_video("got.mp4", v, error)) << error;
         EXPECT_EQ(v.rgb.size(), 3u);
         ASSERT_FALSE(v.pts.empty());
         EXPECT_EQ(v.pts[0], 0);
         EXPECT_TRUE(fs::is_fifo("ff.mp4"));
     }},
#undef THEN_READ
    {"RawAndPngToDevNull",
     "\"$CAP\" --frames 2 --raw /dev/null && \"$CAP\" --frames 2 --png /dev/null", 0, "", "",
     [](const Result &) { EXPECT_TRUE(fs::is_character_file("/dev/null")); }},
    // Written through a link to the file it leads to.
    {"RawThroughALink", "ln -s real.raw link.raw && \"$CAP\" --frames 1 --raw link.raw", 0, "", "",
     [](const Result &) {
         EXPECT_TRUE(fs::is_symlink("link.raw"));
         EXPECT_EQ(size_of("real.raw"), 2u * 64000);
     }},
    // The program's messages stay out of a frame stream on standard output.
    {"MessageWithFramesOnStdout", "\"$CAP\" --free-memory 10 --raw - >frames.raw", 1, "",
     "Not enough memory error!\n", [](const Result &) { EXPECT_EQ(size_of("frames.raw"), 0u); }},
    {"MessageWithPngOnStdout", "\"$CAP\" --free-memory 10 --png - >shot.png", 1, "",
     "Not enough memory error!\n", [](const Result &) { EXPECT_EQ(size_of("shot.png"), 0u); }},
    {"VideoWithoutAFrame", "rm VALDORIN.EXE && \"$CAP\" --video x.apng", 1,
     "VALDORIN.EXE corrupted!\n", NOT_FOUND("No such file or directory"),
     [](const Result &) { EXPECT_FALSE(fs::exists("x.apng")); }},
    // The program's own message on standard output; the cause the system gave on standard error.
    {"ResourceMissing", "rm VALDORIN.EXE && \"$CAP\"", 1, "VALDORIN.EXE corrupted!\n",
     NOT_FOUND("No such file or directory"), [](const Result &) {}},
    {"ResourceIsAFolder", "rm VALDORIN.EXE && mkdir VALDORIN.EXE && \"$CAP\"", 1,
     "VALDORIN.EXE corrupted!\n", NOT_FOUND("Is a directory"), [](const Result &) {}},
    {"ResourceIsAFifo", "rm VALDORIN.EXE && mkfifo VALDORIN.EXE && \"$CAP\"", 1,
     "VALDORIN.EXE corrupted!\n", NOT_FOUND("not a regular file"), [](const Result &) {}},
    {"ResourceUnreadable", "chmod 000 VALDORIN.EXE && \"$CAP\"", 1, "VALDORIN.EXE corrupted!\n",
     NOT_FOUND("Permission denied"), [](const Result &) {}, Edge::NOT_ROOT},
    {"PngReadOnly", "echo old >x.png && chmod 444 x.png && \"$CAP\" --frames 1 --png x.png", 2, "",
     "valdorin-capture: x.png: Permission denied\n",
     [](const Result &) {
         EXPECT_EQ(read_file("x.png"), (std::vector<uint8_t>{'o', 'l', 'd', '\n'}));
     },
     Edge::NOT_ROOT},
    // Root replacing another user's file leaves it that user's, with its permissions.
    {"AnotherUsersFileReplacedByRoot",
     "echo old >x.png && chown 65534:65534 x.png && chmod 640 x.png && "
     "\"$CAP\" --frames 1 --png x.png",
     0, "", "",
     [](const Result &) {
         struct stat st;
         ASSERT_EQ(stat("x.png", &st), 0);
         EXPECT_EQ(st.st_uid, 65534u);
         EXPECT_EQ(st.st_gid, 65534u);
         EXPECT_EQ(st.st_mode & 07777, 0640u);
         EXPECT_GT(st.st_size, 4);
     },
     Edge::ROOT},
};

INSTANTIATE_TEST_SUITE_P(Capture, HardEdge, testing::ValuesIn(EDGES),
                         [](const testing::TestParamInfo<Edge> &p) { return p.param.name; });

}  // namespace
