// vga.h - the VGA as every platform of the stand-in PC shows it: the display at a moment, its
// colour registers, and how their levels become a screen's colours. The adapter's own facts (the
// frame, the modes, the ports, the rate) are pc/vga.h's, in the same namespace.
#ifndef DISPLAY_VGA_H
#define DISPLAY_VGA_H

#include <stddef.h>
#include <stdint.h>

#include <array>

#include "../pc/vga.h"

namespace vga {

// A colour register: red, green and blue as 6-bit levels.
typedef std::array<uint8_t, 3> Rgb;
typedef std::array<Rgb, 256> Palette;

// What the display shows at a moment: handed to a frontend, valid during the call.
struct Display {
    uint8_t mode;          // BIOS video mode (13h: 320 x 200 x 256)
    bool refresh;          // false while refresh is off: the screen is black
    const uint8_t *frame;  // the FRAME_BYTES at A000:0000
    const Palette *dac;    // the colour registers
};

// A colour register's 6-bit level widened to 8 bits the way VGA emulators show it: the top bits
// repeat below, so 0 stays black and 63 becomes full white; >> 2 gives the level back.
constexpr uint8_t widen(uint8_t level)
{
    return (uint8_t)(level << 2 | level >> 4);
}

// The colour registers as 32-bit pixels: each level widened, red shifted left by `red_shift`,
// green by `green_shift`, blue by `blue_shift`, and `alpha` (the opaque alpha's bits, or 0) on
// top. A screen's pixel format names the shifts.
inline std::array<uint32_t, 256> packed(const Palette &dac, int red_shift, int green_shift,
                                        int blue_shift, uint32_t alpha)
{
    std::array<uint32_t, 256> pixels;
    for (size_t i = 0; i < pixels.size(); i++)
        pixels[i] = alpha | (uint32_t)widen(dac[i][0]) << red_shift |
                    (uint32_t)widen(dac[i][1]) << green_shift |
                    (uint32_t)widen(dac[i][2]) << blue_shift;
    return pixels;
}

}  // namespace vga

#endif
