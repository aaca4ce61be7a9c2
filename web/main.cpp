// main.cpp - what the page's script calls in the wasm: a run of the intro on a fresh stand-in PC,
// the text screen after it, and where the picture goes in the viewport.
#include <emscripten.h>

#include <string>
#include <vector>

#include "../display/geometry.h"
#include "../display/vga.h"
#include "../machine/loader.h"
#include "../resources/fit.h"
#include "page_file.h"
#include "sink.h"
#include "textscreen.h"

// Everything the last run wrote to standard output.
static std::string last_output;

// Makes the page's VALDORIN.EXE `size` bytes long, and returns where the page puts them before
// the next run.
extern "C" EMSCRIPTEN_KEEPALIVE uint8_t *valdorin_resource(size_t size)
{
    std::vector<uint8_t> &file = page_file::bytes();
    file.assign(size, 0);
    file.shrink_to_fit();
    return file.data();
}

// What keeps the page's VALDORIN.EXE from being the intro's file, as the end of a sentence, or ""
// (resources/fit.h). Valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char *valdorin_resource_unfit()
{
    static std::string why;
    const std::vector<uint8_t> &file = page_file::bytes();
    why = layout::unfit(file.data(), file.size());
    return why.c_str();
}

// Runs the intro from a fresh program load, reading the page's VALDORIN.EXE (page_file.h),
// until it exits; returns its exit status. The page calls it through Asyncify: the call returns
// a promise, settled when the run ends.
extern "C" EMSCRIPTEN_KEEPALIVE int valdorin_run()
{
    web::Sink sink;
    machine::Machine machine(sink);
    int status = machine::run_intro(machine);
    last_output = machine.output();  // the text screen shows what the program printed
    return status;
}

// The text screen after the last run, with the lines of `footer` (separated by '\n') below what
// the program printed: 25 rows separated by '\n'. Valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char *valdorin_text_screen(const char *footer)
{
    std::vector<std::string> lines;
    std::string f = footer;
    for (size_t at = 0;;) {
        size_t end = f.find('\n', at);
        lines.push_back(f.substr(at, end - at));
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    static std::string screen;
    screen.clear();
    for (const std::string &row : textscreen::compose(last_output, lines))
        screen += row + "\n";
    screen.pop_back();
    return screen.c_str();
}

// The mode's frame, in pixels: what page::present hands over.
extern "C" EMSCRIPTEN_KEEPALIVE int valdorin_frame_width()
{
    return vga::FRAME_W;
}

extern "C" EMSCRIPTEN_KEEPALIVE int valdorin_frame_height()
{
    return vga::FRAME_H;
}

// Where the picture goes in a viewport of w x h device pixels, as six whole numbers: the 4:3
// area's x, y, width and height, then the whole factors the frame is first scaled up by, nearest.
extern "C" EMSCRIPTEN_KEEPALIVE const int *valdorin_layout(int w, int h)
{
    static int out[6];
    geometry::Rect area = geometry::picture_area(geometry::Size{w, h});
    geometry::Size k = geometry::prescale(area);
    int values[6] = {area.x, area.y, area.w, area.h, k.w, k.h};
    for (int i = 0; i < 6; i++)
        out[i] = values[i];
    return out;
}
