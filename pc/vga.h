// vga.h - the facts of the VGA and its BIOS that the intro relies on: mode 13h's frame and where
// it lies, the mode numbers, the ports, the retrace bit and the refresh rate.
//
// Constants only, freestanding like pc.h: the core reads them, and so does every platform that
// answers the core's calls, so each fact is written here once.
#ifndef PC_VGA_H
#define PC_VGA_H

#include <stdint.h>

namespace vga {

// Mode 13h: 320 x 200 pixels, a byte each, at SEGMENT:0000.
constexpr int FRAME_W = 320, FRAME_H = 200;
constexpr int FRAME_BYTES = FRAME_W * FRAME_H;
constexpr uint16_t SEGMENT = 0xA000;
constexpr uint32_t FRAME_ADDRESS = (uint32_t)SEGMENT * 16;  // its linear address

// The video BIOS (interrupt 10h): AH = SET_MODE sets mode AL; AH = ALTERNATE_SELECT with
// BL = REFRESH_CONTROL switches refresh off (AL = REFRESH_OFF) or on (AL = REFRESH_ON).
constexpr uint8_t SET_MODE = 0x00;
constexpr uint8_t ALTERNATE_SELECT = 0x12, REFRESH_CONTROL = 0x36;
constexpr uint8_t REFRESH_ON = 0x00, REFRESH_OFF = 0x01;

// The modes the intro sets: 13h for the picture; 2 (80 x 25 text, grey) to leave it, after
// which the console library asks for 3 (80 x 25 text, colour).
constexpr uint8_t MODE_13H = 0x13, GREY_TEXT_MODE = 0x02, TEXT_MODE = 0x03;

// Input status 1: STATUS_PORT reads IN_RETRACE set while the display is in vertical retrace.
constexpr uint16_t STATUS_PORT = 0x3DA;
constexpr uint8_t IN_RETRACE = 0x08;

// The colour registers: a write to DAC_WRITE_INDEX picks one; each byte to DAC_DATA sets its red,
// green and blue in turn, and then the next register's.
constexpr uint16_t DAC_WRITE_INDEX = 0x3C8, DAC_DATA = 0x3C9;

// Mode 13h's refresh rate, 70.086 Hz, in millihertz: a whole number, so every tick time is an
// exact quotient.
constexpr int64_t REFRESH_MILLIHERTZ = 70086;

}  // namespace vga

#endif
