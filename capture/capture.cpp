// capture.cpp - valdorin-capture: runs the intro on the headless PC and writes its frames as raw
// bytes, the last one as a PNG, or all of them as a video. A native tool for POSIX systems.
//
// A named output is written whole or not at all (see output_file.h); a FIFO or a device is written
// directly, and "-" is standard output. The intro's messages go to standard output as it prints
// them, or to standard error when standard output carries the frames or the picture.
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "../display/vga.h"
#include "../headless/headless.h"
#include "../machine/loader.h"
#include "../machine/resource_search.h"
#include "../os/streams.h"
#include "../tools/output_file.h"
#include "../tools/png/indexed_png.h"
#include "progress.h"
#include "version.h"
#include "video.h"

#define PROGRAM "valdorin-capture"
static const char USAGE[] =
    "usage: valdorin-capture [--frames N | --seconds S] [--raw FILE|-] [--png FILE|-] "
    "[--video FILE [--fps R] [--size WxH]] [--free-memory BYTES]";
static const char HELP[] =
    "Runs the VALDORIN title intro on a headless stand-in PC, on a virtual 70.086 Hz clock, and\n"
    "writes its frames.\n"
    "\n"
    "  --frames N           a key arrives after N frames (default 640; 0: at once)\n"
    "  --seconds S          instead of --frames: the fewest frames that last S seconds\n"
    "  --raw FILE|-         every frame's 64,000 bytes, from the title on\n"
    "  --png FILE|-         the last frame as a 320 x 200 indexed PNG\n"
    "  --video FILE         every screen as a video, in the format the extension names;\n"
    "                       --fps R frames a second, --size WxH for .webm and .mp4\n"
    "  --free-memory BYTES  the free conventional memory the intro finds (default 614,400)\n"
    "  --help, --version    show this help or the version and exit\n"
    "\n"
    "VALDORIN.EXE is looked for in the current folder, then beside the program, then in\n"
    "../share/games/valdorin/ from the program's folder. Exit status: the intro's own (0 after\n"
    "a key, 1 when VALDORIN.EXE cannot be read), 2 for a bad option or an output that fails\n"
    "(this help too).\n";
static const int TOOL_ERROR = 2;

static const long MAX_FRAMES = 100000000L;
// The longest --seconds whose frames stay within MAX_FRAMES.
static const long MAX_SECONDS = 1400000L;

struct Options {
    long frames = 640;
    std::string raw, png, video;
    uint32_t free_memory = machine::Machine::DEFAULT_FREE;
    video::Settings settings;
};

// A line of the tool's own on standard error. File names may hold any byte but '/' and NUL: a
// control character is shown escaped, so the message stays one line and says what the name holds.
static void tell(const std::string &line)
{
    std::string shown;
    for (unsigned char c : line) {
        static const char HEX[] = "0123456789abcdef";
        const char *named = c == '\n' ? "\\n" : c == '\t' ? "\\t" : c == '\r' ? "\\r" : nullptr;
        if (named)
            shown += named;
        else if (c < 0x20 || c == 0x7f)
            shown += std::string("\\x") + HEX[c >> 4] + HEX[c & 15];
        else
            shown += (char)c;
    }
    std::fprintf(stderr, "%s: %s\n", PROGRAM, shown.c_str());
}

[[noreturn]] static void usage_error(const std::string &why)
{
    tell(why + "; " + USAGE);
    std::exit(TOOL_ERROR);
}

// Plain decimal digits only: no sign, no spaces, no other base.
static bool read_digits(const std::string &text, long max, long &value)
{
    const char *end = text.data() + text.size();
    if (text.empty() || text[0] < '0' || text[0] > '9')  // from_chars alone takes a minus sign
        return false;
    std::from_chars_result r = std::from_chars(text.data(), end, value);
    return r.ec == std::errc() && r.ptr == end && value <= max;
}

static long parse_number(const char *option, const char *text, long min, long max)
{
    long v;
    if (!read_digits(text, max, v) || v < min)
        usage_error(std::string(option) + " takes a whole number from " + std::to_string(min) +
                    " to " + std::to_string(max));
    return v;
}

// WxH, each side even (4:2:0 chroma covers two by two pixels) and within bounds.
static geometry::Size parse_size(const std::string &text)
{
    size_t x = text.find('x');
    long w, h;
    if (x == std::string::npos || !read_digits(text.substr(0, x), video::MAX_SIDE, w) ||
        !read_digits(text.substr(x + 1), video::MAX_SIDE, h) || w < video::MIN_SIDE ||
        h < video::MIN_SIDE || w % 2 || h % 2)
        usage_error("--size takes WIDTHxHEIGHT, each even and from " +
                    std::to_string(video::MIN_SIDE) + " to " + std::to_string(video::MAX_SIDE));
    return geometry::Size{(int)w, (int)h};
}

static Options parse(int argc, char **argv)
{
    Options o;
    long seconds = -1;
    bool frames_given = false, size_given = false;
    std::vector<std::string> given;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h")
            std::exit(os::answer(PROGRAM, std::string(USAGE) + "\n" + HELP) ? 0 : TOOL_ERROR);
        if (a == "--version")
            std::exit(os::answer(PROGRAM, PROGRAM VALDORIN_VERSION_TEXT) ? 0 : TOOL_ERROR);
        if (a != "--frames" && a != "--seconds" && a != "--raw" && a != "--png" && a != "--video" &&
            a != "--fps" && a != "--size" && a != "--free-memory")
            usage_error("unknown option '" + a + "'");
        if (i + 1 >= argc)
            usage_error(a + " needs a value");
        // A second value would silently replace the first: a second output would never be written.
        if (std::find(given.begin(), given.end(), a) != given.end())
            usage_error(a + " is given twice");
        given.push_back(a);
        const char *v = argv[++i];
        if ((a == "--raw" || a == "--png") && *v == '\0')
            usage_error(a + " needs a file name, or - for standard output");
        if (a == "--frames") {
            o.frames = parse_number("--frames", v, 0, MAX_FRAMES);
            frames_given = true;
        } else if (a == "--seconds") {
            seconds = parse_number("--seconds", v, 1, MAX_SECONDS);
        } else if (a == "--raw") {
            o.raw = v;
        } else if (a == "--png") {
            o.png = v;
        } else if (a == "--video") {
            o.video = v;
            if (o.video == "-")
                usage_error(
                    "--video -: a video cannot go to standard output; name a file or a FIFO");
            if (!video::format_of(o.video, o.settings.format))
                usage_error("--video " + o.video +
                            ": the name must end in .mkv, .png, .apng, .webm or .mp4");
        } else if (a == "--fps") {
            o.settings.fps = (int)parse_number("--fps", v, 1, video::MAX_FPS);
        } else if (a == "--size") {
            o.settings.size = parse_size(v);
            size_given = true;
        } else {
            o.free_memory =
                (uint32_t)parse_number("--free-memory", v, 0, machine::Machine::MAX_FREE);
        }
    }
    if (frames_given && seconds >= 0)
        usage_error("--frames and --seconds both give the length; give one");
    if (seconds >= 0)
        o.frames = video::screens_for_seconds(seconds) - 1;  // the title copy is a frame too
    if (o.video.empty() && (o.settings.fps || size_given))
        usage_error("--fps and --size go with --video");
    if (size_given && !video::is_scaled(o.settings.format))
        usage_error("--size goes with a .webm or .mp4 video; the others keep 320 x 200");
    return o;
}

// What a path names, to tell whether two names are one file: its device and inode when it
// exists, otherwise its folder's real path and its own name.
struct Identity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::string name;

    bool operator==(const Identity &o) const
    {
        return exists == o.exists &&
               (exists ? device == o.device && inode == o.inode : name == o.name);
    }
};

static Identity identify(const std::string &name)
{
    Identity id;
    // A link to a file not made yet names that file: two outputs can meet there too.
    std::string path, error;
    if (name == "-" || !tools::final_target(name, path, error))
        path = name;
    struct stat st;
    if (path == "-" ? fstat(1, &st) == 0 : stat(path.c_str(), &st) == 0) {
        id.exists = true;
        id.device = st.st_dev;
        id.inode = st.st_ino;
        return id;
    }
    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    char real[PATH_MAX];
    id.name = (realpath(folder.c_str(), real) ? std::string(real) : folder) + "/" +
              path.substr(slash == std::string::npos ? 0 : slash + 1);
    return id;
}

// Outputs that cannot work are refused before anything is opened for writing: an output over the
// resource file would replace the very file the intro reads (a device or FIFO by that name would
// be written while it reads it), and one file cannot take two outputs.
static void check_outputs(const Options &o, const machine::ResourceSearch &found)
{
    if (o.raw == "-" && o.png == "-")
        usage_error("--raw - and --png - cannot both go to standard output");
    Identity resource = identify(found.path.empty() ? layout::RESOURCE_NAME : found.path);
    const std::pair<const char *, const std::string *> outputs[] = {
        {"--raw", &o.raw}, {"--png", &o.png}, {"--video", &o.video}};
    const size_t count = sizeof outputs / sizeof outputs[0];
    for (size_t i = 0; i < count; i++) {
        const std::string &path = *outputs[i].second;
        if (path.empty())
            continue;
        Identity id = identify(path);
        // A resource file that is missing cannot be clobbered; the intro just says it is.
        if (resource.exists && id == resource)
            usage_error(std::string(outputs[i].first) + " " + path + " is " +
                        layout::RESOURCE_NAME + ", the file the intro reads");
        for (size_t j = 0; j < i; j++)
            if (!outputs[j].second->empty() && identify(*outputs[j].second) == id)
                usage_error(std::string(outputs[j].first) + " and " + outputs[i].first +
                            " name the same file");
    }
}

static bool open_output(tools::OutputFile &out, const std::string &path)
{
    if (path.empty())
        return true;
    if (path == "-") {
        out.open_standard_output();
        return true;
    }
    std::string error;
    if (!out.open(path, tools::OutputFile::WRITE_DIRECTLY, error, tell)) {
        tell(error);
        return false;
    }
    return true;
}

// The headless platform writing every frame shown at a tick of the clock: each retrace shows the
// frame the intro completed before it, the title first. (A mode set draws between ticks, for a
// window to show at once; the next tick shows the same.) A key pressed as soon as a frame cannot
// be written ends the run at that very poll, however many frames were asked for.
class CaptureSink : public headless::Headless {
public:
    // `frames` frames after the title; the key comes at the retrace after the last of them.
    explicit CaptureSink(long frames) : Headless(frames + 1), progress_(frames + 1) {}

    void draw(const vga::Display &display, const std::vector<display::Run> &, bool,
              int64_t tick) override
    {
        if (stop_ || tick == 0)
            return;
        if (raw && !write_raw(display.frame))
            return;
        if (png) {
            last.width = vga::FRAME_W;
            last.height = vga::FRAME_H;
            last.pixels.assign(display.frame, display.frame + vga::FRAME_BYTES);
            last.palette.clear();
            for (const vga::Rgb &c : *display.dac)
                last.palette.push_back({vga::widen(c[0]), vga::widen(c[1]), vga::widen(c[2])});
        }
        if (video && !video->add(display.frame, *display.dac, error)) {
            stop_ = true;
            return;
        }
        progress_.update(++shown);
    }

    display::Polled poll_key(keys::Press &press) override
    {
        return stop_ ? display::Polled::EndRun : Headless::poll_key(press);
    }

    void finish() { progress_.finish(); }

    tools::OutputFile *raw = nullptr;  // outputs not given stay null
    bool png = false;
    video::Writer *video = nullptr;
    png::IndexedImage last;  // the last frame shown, for --png
    long shown = 0;
    std::string error;  // why a frame could not be written

private:
    bool write_raw(const uint8_t *frame)
    {
        errno = 0;
        if (std::fwrite(frame, 1, vga::FRAME_BYTES, raw->stream()) != (size_t)vga::FRAME_BYTES ||
            std::fflush(raw->stream()) != 0) {
            error = raw->name() + ": write failed: " + std::strerror(errno ? errno : EIO);
            stop_ = true;
            return false;
        }
        return true;
    }

    capture::Progress progress_;
    bool stop_ = false;
};

static int run(int argc, char **argv)
{
    os::keep_std_streams_open();
    // A file size limit reached is a failed write, reported as any other, not a silent end.
    signal(SIGXFSZ, SIG_IGN);
    Options o = parse(argc, argv);
    // Frames or a picture sent to a closed standard output would reach nobody.
    if (os::output_was_closed() && (o.raw == "-" || o.png == "-")) {
        tell(std::string(o.raw == "-" ? "--raw" : "--png") + " -: standard output is closed");
        return TOOL_ERROR;
    }
    machine::ResourceSearch resource = machine::find_resource();
    check_outputs(o, resource);

    // All are opened before the run, so that an output that cannot be written is known at once.
    tools::OutputFile raw, png, video_file;
    if (!open_output(raw, o.raw) || !open_output(png, o.png) || !open_output(video_file, o.video))
        return TOOL_ERROR;
    std::string write_error;
    video::Writer video;
    if (video_file.stream() &&
        !video.open(video_file.stream(), video_file.name(), o.settings, write_error)) {
        tell(write_error);
        return TOOL_ERROR;
    }

    CaptureSink sink(o.frames);
    sink.raw = raw.stream() ? &raw : nullptr;
    sink.png = png.stream() != nullptr;
    sink.video = video_file.stream() ? &video : nullptr;
    machine::Machine machine(sink, o.free_memory);
    machine::use_resource(machine, resource);
    machine.echo_output(o.raw == "-" || o.png == "-" ? stderr : stdout);

    int status = machine::run_intro(machine);
    sink.finish();
    write_error = sink.error;

    std::string failure = machine::resource_failure(machine, resource);
    if (!failure.empty())
        tell(failure);

    if (write_error.empty() && raw.stream())
        raw.commit(write_error);
    if (write_error.empty() && png.stream()) {
        // No frame, no picture: the intro ended before it showed one.
        if (sink.last.pixels.empty())
            png.discard();
        else if (png::write_indexed(png.stream(), png.name(), sink.last, write_error))
            png.commit(write_error);
    }
    if (write_error.empty() && video_file.stream()) {
        // Nor a video.
        if (sink.shown == 0)
            video_file.discard();
        else if (video.finish(write_error))
            video_file.commit(write_error);
    }
    if (!write_error.empty()) {
        tell(write_error);
        return TOOL_ERROR;
    }
    return status;
}

int main(int argc, char **argv)
{
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc &) {
        // The outputs were given up on the way here, their temporary files with them.
        tell("out of memory");
        return TOOL_ERROR;
    }
}
