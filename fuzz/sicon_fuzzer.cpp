// sicon_fuzzer.cpp - the clipped picture copy with any 16-bit position and size, from any source
// address, into the frame buffer: the result must be the per-pixel reference, nothing else in the
// megabyte may change, and no byte outside the visible part of the picture may be read.
//
// Reads are watched by AddressSanitizer: before the copy the whole modelled megabyte is poisoned
// but for the visible source rows and the visible frame buffer rows, so touching anything else is
// a report. Poison works on 8-byte granules; a granule that holds the start of a visible run is
// wholly readable, so a stray read of up to 7 bytes right before a row is only seen when that
// row starts on a granule boundary, which the source address the input chooses makes happen.
#include <sanitizer/asan_interface.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "headless/headless.h"
#include "lowlevel/sicon.h"
#include "machine/machine.h"
#include "pc/pc.h"

namespace {

const uint32_t MEMORY = machine::Machine::MEMORY;
const uint32_t FRAME = machine::Machine::FRAME_BUFFER;

struct Input {
    int16_t x = 0, y = 0, w = 0, h = 0;
    uint16_t srcseg = 0x1000, srcoff = 0;
};

Input parse(const uint8_t *data, size_t size)
{
    uint8_t raw[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0x10, 0, 0};
    std::memcpy(raw, data, size < sizeof raw ? size : sizeof raw);
    auto word = [&](int i) { return (uint16_t)(raw[2 * i] | raw[2 * i + 1] << 8); };
    Input in;
    in.x = (int16_t)word(0);
    in.y = (int16_t)word(1);
    in.w = (int16_t)word(2);
    in.h = (int16_t)word(3);
    in.srcseg = word(4);
    in.srcoff = word(5);
    return in;
}

// One byte range of the megabyte, wrapping at its end.
struct Run {
    uint32_t at, n;
};

void for_each_part(const Run &r, void (*f)(uint8_t *, size_t), uint8_t *mem)
{
    uint32_t first = r.n < MEMORY - r.at ? r.n : MEMORY - r.at;
    f(mem + r.at, first);
    if (first < r.n)
        f(mem, r.n - first);
}

void unpoison(uint8_t *p, size_t n)
{
    ASAN_UNPOISON_MEMORY_REGION(p, n);
}

[[noreturn]] void fail(const Input &in, const char *what, uint32_t at)
{
    std::fprintf(stderr, "sicon_fuzzer: x %d y %d width %d height %d from %04X:%04X: %s at %05X\n",
                 in.x, in.y, in.w, in.h, in.srcseg, in.srcoff, what, at);
    std::abort();
}

struct World {
    headless::Headless display{headless::Headless::NEVER};
    machine::Machine machine{display};
    std::vector<uint8_t> pristine, expected;

    World() : pristine(MEMORY), expected(MEMORY)
    {
        // Every byte differs from its neighbours and from the frame buffer's, so a byte copied
        // from or to the wrong place shows.
        for (uint32_t i = 0; i < MEMORY; i++)
            pristine[i] = (uint8_t)(i * 131 + (i >> 8) * 7 + (i >> 16) + 1);
        machine.attach();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static World world;
    const Input in = parse(data, size);
    uint8_t *mem = world.machine.memory();
    std::memcpy(mem, world.pristine.data(), MEMORY);

    // The visible part, the straightforward way: picture pixel (i, j) lands on (x + i, y + j)
    // when that is on the screen.
    const uint32_t src = ((uint32_t)in.srcseg * 16 + in.srcoff) & (MEMORY - 1);
    int row0 = in.y < 0 ? -in.y : 0, row1 = 200 - in.y < in.h ? 200 - in.y : in.h;
    int col0 = in.x < 0 ? -in.x : 0, col1 = 320 - in.x < in.w ? 320 - in.x : in.w;
    std::vector<Run> src_rows, dst_rows;
    if (in.w > 0 && in.h > 0)
        for (int j = row0; j < row1 && col0 < col1; j++) {
            src_rows.push_back({(uint32_t)((src + (uint64_t)j * in.w + col0) & (MEMORY - 1)),
                                (uint32_t)(col1 - col0)});
            dst_rows.push_back(
                {FRAME + (uint32_t)((in.y + j) * 320 + in.x + col0), (uint32_t)(col1 - col0)});
        }

    // The reference copies row after row, each front to back, as the block moves do, so that a
    // source overlapping the frame buffer gives the same bytes.
    std::vector<uint8_t> &expected = world.expected;
    std::memcpy(expected.data(), mem, MEMORY);
    for (size_t r = 0; r < src_rows.size(); r++)
        for (uint32_t i = 0; i < src_rows[r].n; i++)
            expected[dst_rows[r].at + i] = expected[(src_rows[r].at + i) & (MEMORY - 1)];

    ASAN_POISON_MEMORY_REGION(mem, MEMORY);
    for (const Run &r : src_rows)
        for_each_part(r, unpoison, mem);
    for (const Run &r : dst_rows)
        for_each_part(r, unpoison, mem);
    sicon(in.srcseg, in.srcoff, vga::SEGMENT, 0, in.x, in.y, in.w, in.h);
    ASAN_UNPOISON_MEMORY_REGION(mem, MEMORY);

    if (std::memcmp(mem, expected.data(), MEMORY) != 0)
        for (uint32_t i = 0; i < MEMORY; i++)
            if (mem[i] != expected[i])
                fail(in, i >= FRAME && i < FRAME + 64000 ? "wrong pixel" : "byte changed outside",
                     i);
    return 0;
}
