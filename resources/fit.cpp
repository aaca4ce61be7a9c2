// fit.cpp - whether a file can be a VALDORIN.EXE the intro shows.
#include "fit.h"

#include "layout.h"

namespace layout {

// Reads a little-endian 16-bit word: the bytes 34 12 give 0x1234.
static unsigned word(const uint8_t *at)
{
    return at[0] | at[1] << 8;
}

// 31753 as "31,753".
static std::string grouped(size_t n)
{
    std::string digits = std::to_string(n);
    // Puts a comma three digits from the right, then every three leftward: "1234567" becomes
    // "1,234,567", while three digits or fewer stay as they are.
    for (size_t i = digits.size(); i > 3; i -= 3)
        digits.insert(i - 3, ",");
    return digits;
}

// Matches the nine-byte picture header: "BCK", the width, the height, then a word 1.
static bool picture_at(const uint8_t *file, size_t at, int width, int height)
{
    const uint8_t *h = file + at;
    return h[0] == 'B' && h[1] == 'C' && h[2] == 'K' && word(h + 3) == (unsigned)width &&
           word(h + 5) == (unsigned)height && word(h + 7) == 1;
}

std::string unfit(const uint8_t *file, size_t size)
{
    // The size is checked first, because the header reads below assume a file of FILE_SIZE bytes.
    if (size != FILE_SIZE)
        return "it is " + grouped(size) + (size == 1 ? " byte" : " bytes") + ", not " +
               grouped(FILE_SIZE);
    if (!picture_at(file, LOGO_AT, LOGO_W, LOGO_H))
        return "it has no " + std::to_string(LOGO_W) + " x " + std::to_string(LOGO_H) +
               " logo at byte " + grouped(LOGO_AT);
    if (!picture_at(file, PANEL_AT, PANEL_W, PANEL_H))
        return "it has no " + std::to_string(PANEL_W) + " x " + std::to_string(PANEL_H) +
               " panel at byte " + grouped(PANEL_AT);
    const uint8_t *p = file + PALETTE_AT;
    // The BSAVE header starts with FDh and holds its length at byte 5: 768 is 256 entries times 3
    // levels.
    if (p[0] != 0xFD || word(p + 5) != 768)
        return "it has no palette at byte " + grouped(PALETTE_AT);
    return "";
}

}  // namespace layout
