// frame_bench.cpp - one star frame, presenting a frame as 32-bit pixels, and whole headless runs.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "C/VDLDR.h"
#include "headless/headless.h"
#include "host/loader.h"
#include "host/machine.h"
#include "palette_rgba.h"

namespace {

// A stand-in PC on which the intro has done everything up to its frame loop with the shipped
// resource file: colours loaded, title composed and shown, stars created.
struct TitleShown {
    headless::Headless display{headless::Headless::NEVER};
    host::Machine machine{display};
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
        pc::movedata(pc::FP_SEG(vdldr::back), 0, pc::VGA_SEGMENT, 0, 64000);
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
    state.counters["frames/s"] = benchmark::Counter((double)state.iterations(),
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ShowStarsFrame)->Name("show_stars/one_frame");

void BM_PaletteToRgba(benchmark::State &state)
{
    TitleShown intro;
    if (!intro.ok) {
        state.SkipWithError("cannot open " VALDORIN_EXE_PATH);
        return;
    }
    std::vector<uint32_t> rgba(64000);
    for (auto _ : state) {
        bench::palette_to_rgba(intro.machine.video().dac, intro.machine.frame(), rgba.data(), 64000);
        benchmark::DoNotOptimize(rgba.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 64000);
    state.counters["frames/s"] = benchmark::Counter((double)state.iterations(),
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PaletteToRgba)->Name("palette_to_rgba/320x200");

// From power-on of the stand-in PC to the exit after a key at frame 640: the resource file read,
// the title composed, 640 star frames.
void BM_HeadlessRun(benchmark::State &state)
{
    const long frames = state.range(0);
    std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(std::filesystem::path(VALDORIN_EXE_PATH).parent_path());
    for (auto _ : state) {
        headless::Headless display(frames);
        host::Machine machine(display);
        if (host::run_intro(machine) != 0 || display.retraces() != frames) {
            state.SkipWithError("the run did not end after its frames with status 0");
            break;
        }
    }
    std::filesystem::current_path(previous);
    state.counters["frames/s"] = benchmark::Counter((double)(state.iterations() * frames),
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessRun)->Name("headless_run/frames")->Arg(640)->Unit(benchmark::kMillisecond);

}  // namespace
