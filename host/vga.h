// vga.h - facts of the VGA that the stand-in PC, its frontends and the tools all rely on.
#ifndef HOST_VGA_H
#define HOST_VGA_H

#include <stdint.h>

namespace vga {

// Input status 1 (port 3DAh): this bit is set while the display is in vertical retrace.
constexpr uint8_t IN_RETRACE = 0x08;

// Mode 13h's refresh rate, 70.086 Hz, in millihertz: a whole number, so every tick time is an
// exact quotient.
constexpr int64_t REFRESH_MILLIHERTZ = 70086;

// A colour register's 6-bit level widened to 8 bits the way VGA emulators show it: the top bits
// repeat below, so 0 stays black and 63 becomes full white; >> 2 gives the level back.
constexpr uint8_t widen(uint8_t level)
{
    return (uint8_t)(level << 2 | level >> 4);
}

}  // namespace vga

#endif
