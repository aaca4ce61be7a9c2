// vga.h - facts of the VGA's mode 13h that the stand-in PC, every frontend and the tools rely on:
// the frame, the colour registers, the status port's retrace bit and the refresh rate.
#ifndef DISPLAY_VGA_H
#define DISPLAY_VGA_H

#include <stdint.h>

#include <array>

namespace vga {

// Mode 13h: 320 x 200 pixels, a byte each, at A000:0000.
constexpr int FRAME_W = 320, FRAME_H = 200;
constexpr int FRAME_BYTES = FRAME_W * FRAME_H;

// The BIOS video modes the intro sets: 13h for the picture, then 3 (80 x 25 text) to leave.
constexpr uint8_t MODE_13H = 0x13, TEXT_MODE = 0x03;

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
