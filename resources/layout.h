// layout.h - VALDORIN.EXE as the intro reads it: its name, where its parts lie (layout.md
// describes each) and where the pictures go on the screen.
//
// Constants only, freestanding: the core opens and reads the file by them, and the tools and
// tests that write or check the file use the same.
#ifndef RESOURCES_LAYOUT_H
#define RESOURCES_LAYOUT_H

#include <stdint.h>

namespace layout {

// The name the intro opens its resource file by: its own executable.
constexpr char RESOURCE_NAME[] = "VALDORIN.EXE";

constexpr uint32_t PROGRAM_SLOT = 15753;  // header and code, padded: the artwork starts here
constexpr uint32_t LOGO_AT = 15753;       // the logo picture with its header
constexpr uint32_t PANEL_AT = 20406;      // the panel picture with its header
constexpr uint32_t PALETTE_AT = 30976;    // the palette with its header
constexpr uint32_t FILE_SIZE = 31753;     // the whole file, with its two-byte trailer

// A picture's header: "BCK", width, height and a word 1, never looked at by the intro. The
// panel's pixels follow the logo's directly.
constexpr uint16_t PICTURE_HEADER = 9;
// The palette's BSAVE header, then 256 entries of red, green and blue levels.
constexpr uint16_t PALETTE_HEADER = 7;
constexpr uint32_t PALETTE_LEVELS_AT = PALETTE_AT + PALETTE_HEADER;

// The pictures' sizes (in their headers too) and where their top-left corners go on the screen.
constexpr int LOGO_W = 108, LOGO_H = 43, LOGO_X = 106, LOGO_Y = 20;
constexpr int PANEL_W = 179, PANEL_H = 59, PANEL_X = 75, PANEL_Y = 120;

}  // namespace layout

#endif
