// palette_rgba.h - turns a 256-colour frame into 32-bit pixels through the colour registers, as a
// window presents it.
#ifndef BENCH_PALETTE_RGBA_H
#define BENCH_PALETTE_RGBA_H

#include <stdint.h>

#include <array>

#include "host/machine.h"

namespace bench {

// The 8-bit level a 6-bit colour register level shows as: 0 stays black, 63 becomes full white.
inline uint8_t level8(uint8_t level6)
{
    return (uint8_t)(level6 << 2 | level6 >> 4);
}

// Writes `count` pixels of `frame` to `out` as 0xAARRGGBB words (alpha opaque).
void palette_to_rgba(const std::array<host::Rgb, 256> &dac, const uint8_t *frame, uint32_t *out,
                     uint32_t count);

}  // namespace bench

#endif
