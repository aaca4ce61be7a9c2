// layout.h - where the parts of VALDORIN.EXE lie (layout.md describes each), for the tools and
// tests that write or read the file.
#ifndef RESOURCES_LAYOUT_H
#define RESOURCES_LAYOUT_H

#include <stddef.h>

namespace layout {

constexpr size_t PROGRAM_SLOT = 15753;  // header and code, padded: the artwork starts here
constexpr size_t LOGO_AT = 15753;       // the logo picture with its 9-byte header
constexpr size_t PANEL_AT = 20406;      // the panel picture with its 9-byte header
constexpr size_t PALETTE_AT = 30976;    // the palette with its 7-byte header
constexpr size_t PALETTE_LEVELS_AT = PALETTE_AT + 7;  // 768 levels: red, green, blue a colour
constexpr size_t FILE_SIZE = 31753;                   // the whole file, with its two-byte trailer
constexpr int LOGO_W = 108, LOGO_H = 43;              // the pictures' sizes, in their headers too
constexpr int PANEL_W = 179, PANEL_H = 59;

}  // namespace layout

#endif
