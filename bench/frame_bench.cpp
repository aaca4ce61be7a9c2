// frame_bench.cpp - one star frame, the window's redraw of a frame, and whole headless runs.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "C/VDLDR.h"
#include "display/redraw.h"
#include "display/vga.h"
#include "headless/headless.h"
#include "machine/loader.h"
#include "machine/machine.h"

namespace {

// A stand-in PC on which the intro has done everything up to its frame loop with the shipped
// resource file: colours loaded, title composed and shown, stars created.
struct TitleShown {
    headless::Headless display{headless::Headless::NEVER};
    machine::Machine machine{display};
    bool ok = false;

    TitleShown()
    {
        machine.attach();
        vdldr::srand(1);
        vdldr::dataStream = pc::open(VALDORIN_EXE_PATH, pc::OPEN_READ_ONLY | pc::OPEN_BINARY);
        vdldr::back = pc::farmalloc(64000);
        vdldr::stars = pc::farmalloc(600);
        if (vdldr::dataStream == -1 || !vdldr::back || !vdldr::stars)
            return;
        vdldr::mcga_mode();
        vdldr::set_colour_palette();
        vdldr::initVD();
        vdldr::create_stars();
        pc::movedata(pc::FP_SEG(vdldr::back), 0, vga::SEGMENT, 0, 64000);
        ok = true;
    }
};

// The retrace wait costs four status-port polls of the headless clock, which answers at once.
void BM_ShowStarsFrame(benchmark::State &state)
{
    TitleShown intro;
    if (!intro.ok) {
        state.SkipWithError("cannot open " VALDORIN_EXE_PATH);
        return;
    }
    for (auto _ : state) {
        vdldr::show_stars();
        benchmark::ClobberMemory();
    }
    state.counters["frames/s"] =
        benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ShowStarsFrame)->Name("show_stars/one_frame");

// The window's redraw at 960 x 720 (3 x 3 prescale, then the linear step to the area): the whole
// picture, as after a new palette or size, and what one star frame changed, as every frame.
struct Redrawn : TitleShown {
    static constexpr geometry::Size AREA{960, 720};
    redraw::Picture picture;
    std::vector<uint32_t> pixels = std::vector<uint32_t>((size_t)AREA.w * AREA.h);
    redraw::Target target{pixels.data(), AREA.w};

    Redrawn()
    {
        picture.resize(AREA);
        picture.set_colours(vga::packed(machine.video().dac, 16, 8, 0, 0));
        picture.draw_all(machine.frame(), target);
    }
};

void BM_RedrawWhole(benchmark::State &state)
{
    Redrawn r;
    if (!r.ok) {
        state.SkipWithError("cannot open " VALDORIN_EXE_PATH);
        return;
    }
    for (auto _ : state) {
        r.picture.draw_all(r.machine.frame(), r.target);
        benchmark::ClobberMemory();
    }
    state.counters["frames/s"] =
        benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RedrawWhole)->Name("redraw/whole_960x720");

// Each iteration moves the stars one frame (show_stars/one_frame alone) and redraws the changes.
void BM_RedrawStarFrame(benchmark::State &state)
{
    Redrawn r;
    if (!r.ok) {
        state.SkipWithError("cannot open " VALDORIN_EXE_PATH);
        return;
    }
    std::vector<geometry::Rect> sent;
    std::vector<display::Run> runs;
    display::Shown shown;
    shown.update(r.machine.display(), runs);
    for (auto _ : state) {
        vdldr::show_stars();
        sent.clear();
        shown.update(r.machine.display(), runs);
        r.picture.draw_runs(r.machine.frame(), runs, r.target, sent);
        benchmark::ClobberMemory();
    }
    state.counters["frames/s"] =
        benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RedrawStarFrame)->Name("redraw/star_frame_960x720");

// From power-on of the stand-in PC to the exit after a key at frame 640: the resource file read,
// the title composed, 640 star frames.
void BM_HeadlessRun(benchmark::State &state)
{
    const long frames = state.range(0);
    std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(std::filesystem::path(VALDORIN_EXE_PATH).parent_path());
    for (auto _ : state) {
        headless::Headless display(frames);
        machine::Machine machine(display);
        if (machine::run_intro(machine) != 0 || display.retraces() != frames) {
            state.SkipWithError("the run did not end after its frames with status 0");
            break;
        }
    }
    std::filesystem::current_path(previous);
    state.counters["frames/s"] =
        benchmark::Counter((double)(state.iterations() * frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessRun)->Name("headless_run/frames")->Arg(640)->Unit(benchmark::kMillisecond);

}  // namespace
