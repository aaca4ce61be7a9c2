// capture.cpp - valdorin-capture: runs the intro on the headless PC, in the current directory, and
// writes its frames as raw bytes or the last one as a PNG.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../../headless/headless.h"
#include "../../host/loader.h"
#include "../../host/vga.h"
#include "../png/indexed_png.h"

static const char USAGE[] =
    "usage: valdorin-capture [--frames N] [--raw FILE|-] [--png FILE] [--free-memory BYTES]";
static const int TOOL_ERROR = 2;
static const size_t FRAME_BYTES = 64000;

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

int main(int argc, char **argv)
{
    Options o = parse(argc, argv);

    FILE *raw = nullptr;
    if (!o.raw.empty()) {
        raw = o.raw == "-" ? stdout : std::fopen(o.raw.c_str(), "wb");
        if (!raw) {
            std::fprintf(stderr, "valdorin-capture: %s: %s\n", o.raw.c_str(), std::strerror(errno));
            return TOOL_ERROR;
        }
    }

    headless::Headless display(o.frames);
    host::Machine machine(display, o.free_memory);
    machine.echo_output(stdout);

    // Every key poll comes right after the title copy or a frame: that is when a frame is whole.
    png::IndexedImage last;
    bool raw_failed = false;
    display.on_key_poll = [&] {
        if (raw && std::fwrite(machine.frame(), 1, FRAME_BYTES, raw) != FRAME_BYTES)
            raw_failed = true;
        if (!o.png.empty()) {
            last.width = 320;
            last.height = 200;
            last.pixels.assign(machine.frame(), machine.frame() + FRAME_BYTES);
            last.palette.clear();
            for (const host::Rgb &c : machine.video().dac)
                last.palette.push_back({vga::widen(c[0]), vga::widen(c[1]), vga::widen(c[2])});
        }
    };

    int status = host::run_intro(machine);

    if (raw && (std::fflush(raw) != 0 || raw_failed || (raw != stdout && std::fclose(raw) != 0))) {
        std::fprintf(stderr, "valdorin-capture: %s: write failed\n", o.raw.c_str());
        return TOOL_ERROR;
    }
    if (!o.png.empty() && !last.pixels.empty()) {
        std::string error;
        if (!png::write_indexed(o.png, last, error)) {
            std::fprintf(stderr, "valdorin-capture: %s\n", error.c_str());
            return TOOL_ERROR;
        }
    }
    return status;
}
