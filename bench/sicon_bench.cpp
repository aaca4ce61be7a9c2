// sicon_bench.cpp - the clipped picture copy against the least any strided copy can do: the same
// visible rows, one memcpy each, with nothing of the stand-in PC in between.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "headless/headless.h"
#include "lowlevel/sicon.h"
#include "machine/machine.h"
#include "pc/pc.h"

namespace {

using Clock = std::chrono::steady_clock;

const uint16_t SOURCE_SEG = 0x1000;  // room for a picture of up to 576 KiB below the frame buffer

struct Shape {
    const char *name;
    int16_t x, y, w, h;
};

const Shape SHAPES[] = {
    {"1x1", 10, 10, 1, 1},
    {"8x8", 10, 10, 8, 8},
    {"32x16", 10, 10, 32, 16},
    {"100x40", 110, 80, 100, 40},
    {"108x43_logo", 106, 20, 108, 43},
    {"179x59_panel", 75, 120, 179, 59},
    {"320x200", 0, 0, 320, 200},
    {"100x40_left_half_off", -50, 80, 100, 40},
    {"179x59_bottom_right_off", 250, 170, 179, 59},
    {"320x200_top_left_off", -50, -20, 320, 200},
    {"640x400_centre_visible", -160, -100, 640, 400},
};

// The visible part of a shape: picture rows [row0, row1) and columns [col0, col1).
struct Visible {
    int row0, row1, col0, col1;
    long bytes() const { return std::max(0, row1 - row0) * (long)std::max(0, col1 - col0); }
};

Visible visible(const Shape &s)
{
    return {std::max(0, -s.y), std::min<int>(s.h, 200 - s.y), std::max(0, -s.x),
            std::min<int>(s.w, 320 - s.x)};
}

void memcpy_rows(const Shape &s, const Visible &v, const uint8_t *src, uint8_t *dst)
{
    size_t n = (size_t)(v.col1 - v.col0);
    for (int j = v.row0; j < v.row1; j++)
        std::memcpy(dst + (s.y + j) * 320 + s.x + v.col0, src + (size_t)j * s.w + v.col0, n);
}

double seconds_since(Clock::time_point t)
{
    return std::chrono::duration<double>(Clock::now() - t).count();
}

void BM_Sicon(benchmark::State &state, Shape s)
{
    headless::Headless display(headless::Headless::NEVER);
    machine::Machine machine(display);
    machine.attach();
    size_t size = (size_t)s.w * s.h;
    uint8_t *src = &machine.byte(machine::Machine::linear(SOURCE_SEG, 0));
    uint8_t *frame = &machine.byte(machine::Machine::FRAME_BUFFER);
    for (size_t i = 0; i < size; i++)
        src[i] = (uint8_t)(i * 7 + 1);
    const Visible v = visible(s);

    Clock::time_point start = Clock::now();
    for (auto _ : state) {
        sicon(SOURCE_SEG, 0, vga::SEGMENT, 0, s.x, s.y, s.w, s.h);
        benchmark::ClobberMemory();
    }
    double per_call = seconds_since(start) / (double)state.iterations();

    std::vector<uint8_t> drawn(frame, frame + 64000);
    std::fill(frame, frame + 64000, 0);
    memcpy_rows(s, v, src, frame);
    if (!std::equal(drawn.begin(), drawn.end(), frame)) {
        state.SkipWithError("sicon and the row copies drew different frames");
        return;
    }

    // The baseline copies between the very same bytes, so that where the buffers lie in memory
    // (which moves from run to run) cannot favour either side. The ratio is the median over many
    // short rounds of one batch of each copy, in alternating order: whatever else runs on the
    // machine, the two halves of one round see nearly the same of it.
    const int batch = (int)std::clamp(5e-6 / per_call, 1.0, 1e6);
    auto time_sicon = [&] {
        Clock::time_point t = Clock::now();
        for (int i = 0; i < batch; i++) {
            sicon(SOURCE_SEG, 0, vga::SEGMENT, 0, s.x, s.y, s.w, s.h);
            benchmark::ClobberMemory();
        }
        return seconds_since(t);
    };
    auto time_memcpy = [&] {
        Clock::time_point t = Clock::now();
        for (int i = 0; i < batch; i++) {
            memcpy_rows(s, v, src, frame);
            benchmark::ClobberMemory();
        }
        return seconds_since(t);
    };
    std::vector<double> ratios;
    for (int round = 0; round < 401; round++) {
        double sicon_s, memcpy_s;
        if (round % 2) {
            sicon_s = time_sicon();
            memcpy_s = time_memcpy();
        } else {
            memcpy_s = time_memcpy();
            sicon_s = time_sicon();
        }
        ratios.push_back(memcpy_s / sicon_s);
    }
    std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());

    state.SetBytesProcessed(state.iterations() * v.bytes());
    state.counters["memcpy/sicon"] = ratios[ratios.size() / 2];
}

const bool registered = [] {
    for (const Shape &s : SHAPES)
        benchmark::RegisterBenchmark((std::string("sicon/") + s.name).c_str(), BM_Sicon, s);
    return true;
}();

}  // namespace
