// capture.cpp - valdorin-capture: runs the intro on the headless PC, in the current directory, and
// writes its frames as raw bytes or the last one as a PNG. A native tool for POSIX systems.
//
// A named output is written whole or not at all (see output_file.h); a FIFO or a device is written
// directly, and "-" is standard output. The intro's messages go to standard output as it prints
// them, or to standard error when standard output carries the frames or the picture.
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "../../display/vga.h"
#include "../../headless/headless.h"
#include "../../host/loader.h"
#include "../../os/streams.h"
#include "../output_file.h"
#include "../png/indexed_png.h"

static const char USAGE[] =
    "usage: valdorin-capture [--frames N] [--raw FILE|-] [--png FILE|-] [--free-memory BYTES]";
static const int TOOL_ERROR = 2;
static const size_t FRAME_BYTES = 64000;
static const char RESOURCE[] = "VALDORIN.EXE";  // what the intro opens, in the current directory

struct Options {
    long frames = 640;
    std::string raw, png;
    uint32_t free_memory = host::Machine::DEFAULT_FREE;
};

[[noreturn]] static void usage_error(const std::string &why)
{
    std::fprintf(stderr, "valdorin-capture: %s; %s\n", why.c_str(), USAGE);
    std::exit(TOOL_ERROR);
}

static long parse_number(const char *option, const char *text, long max)
{
    char *end = nullptr;
    errno = 0;
    long v = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || v < 0 || v > max)
        usage_error(std::string(option) + " takes a whole number from 0 to " + std::to_string(max));
    return v;
}

static Options parse(int argc, char **argv)
{
    Options o;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::puts(USAGE);
            std::exit(0);
        }
        if (a != "--frames" && a != "--raw" && a != "--png" && a != "--free-memory")
            usage_error("unknown option '" + a + "'");
        if (i + 1 >= argc)
            usage_error(a + " needs a value");
        const char *v = argv[++i];
        if ((a == "--raw" || a == "--png") && *v == '\0')
            usage_error(a + " needs a file name, or - for standard output");
        if (a == "--frames")
            o.frames = parse_number("--frames", v, 100000000L);
        else if (a == "--raw")
            o.raw = v;
        else if (a == "--png")
            o.png = v;
        else
            o.free_memory = (uint32_t)parse_number("--free-memory", v, host::Machine::MAX_FREE);
    }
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

static Identity identify(const std::string &path)
{
    Identity id;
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

// Outputs that cannot work are refused before anything is opened for writing: the resource file
// would be emptied before the intro reads it, and one file cannot take two outputs.
static void check_outputs(const Options &o)
{
    if (o.raw == "-" && o.png == "-")
        usage_error("--raw - and --png - cannot both go to standard output");
    Identity resource = identify(RESOURCE);
    const std::pair<const char *, const std::string *> outputs[] = {{"--raw", &o.raw},
                                                                    {"--png", &o.png}};
    for (const auto &out : outputs) {
        // A resource file that is missing cannot be clobbered; the intro just says it is.
        if (!out.second->empty() && resource.exists && identify(*out.second) == resource)
            usage_error(std::string(out.first) + " " + *out.second + " is " + RESOURCE +
                        ", the file the intro reads");
    }
    if (!o.raw.empty() && !o.png.empty() && identify(o.raw) == identify(o.png))
        usage_error("--raw and --png name the same file");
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
    if (!out.open(path, tools::OutputFile::WRITE_DIRECTLY, error)) {
        std::fprintf(stderr, "valdorin-capture: %s\n", error.c_str());
        return false;
    }
    return true;
}

// The headless display, with a key pressed as soon as a frame cannot be written: the run ends at
// that very poll, however many frames were asked for.
class CaptureDisplay : public headless::Headless {
public:
    using Headless::Headless;
    bool key_waiting() override { return Headless::key_waiting() || stop; }
    bool stop = false;
};

int main(int argc, char **argv)
{
    os::keep_std_streams_open();
    Options o = parse(argc, argv);
    check_outputs(o);

    // Both are opened before the run, so that a picture that cannot be written is known at once.
    tools::OutputFile raw, png;
    if (!open_output(raw, o.raw) || !open_output(png, o.png))
        return TOOL_ERROR;

    CaptureDisplay display(o.frames);
    host::Machine machine(display, o.free_memory);
    machine.echo_output(o.raw == "-" || o.png == "-" ? stderr : stdout);

    // Every key poll comes right after the title copy or a frame: that is when a frame is whole.
    png::IndexedImage last;
    std::string write_error;
    display.on_key_poll = [&] {
        if (raw.stream() && !display.stop) {
            errno = 0;
            if (std::fwrite(machine.frame(), 1, FRAME_BYTES, raw.stream()) != FRAME_BYTES ||
                std::fflush(raw.stream()) != 0) {
                write_error = raw.name() + ": write failed: " + std::strerror(errno ? errno : EIO);
                display.stop = true;
            }
        }
        if (png.stream()) {
            last.width = 320;
            last.height = 200;
            last.pixels.assign(machine.frame(), machine.frame() + FRAME_BYTES);
            last.palette.clear();
            for (const host::Rgb &c : machine.video().dac)
                last.palette.push_back({vga::widen(c[0]), vga::widen(c[1]), vga::widen(c[2])});
        }
    };

    int status = host::run_intro(machine);

    if (!machine.open_failure().empty())
        std::fprintf(stderr, "valdorin-capture: %s\n", machine.open_failure().c_str());

    if (write_error.empty() && raw.stream())
        raw.commit(write_error);
    if (write_error.empty() && png.stream()) {
        // No frame, no picture: the intro ended before it showed one.
        if (last.pixels.empty())
            png.discard();
        else if (png::write_indexed(png.stream(), png.name(), last, write_error))
            png.commit(write_error);
    }
    if (!write_error.empty()) {
        std::fprintf(stderr, "valdorin-capture: %s\n", write_error.c_str());
        return TOOL_ERROR;
    }
    return status;
}
