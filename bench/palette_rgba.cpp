// palette_rgba.cpp - turns a 256-colour frame into 32-bit pixels through the colour registers.
#include "palette_rgba.h"

namespace bench {

void palette_to_rgba(const std::array<host::Rgb, 256> &dac, const uint8_t *frame, uint32_t *out,
                     uint32_t count)
{
    // One table lookup per pixel: the 256 registers are converted once per frame, not per pixel.
    uint32_t table[256];
    for (int i = 0; i < 256; i++)
        table[i] = 0xFF000000u | (uint32_t)level8(dac[i][0]) << 16 |
                   (uint32_t)level8(dac[i][1]) << 8 | level8(dac[i][2]);
    for (uint32_t i = 0; i < count; i++)
        out[i] = table[frame[i]];
}

}  // namespace bench
