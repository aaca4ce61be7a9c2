// sicon.cpp - clipped copy of a picture into a 320 x 200 frame buffer.
//
// All clipping is settled before the first byte moves; the row loop is one block move and two
// advances. Sums are taken in 32 bits, so any 16-bit position and size clip correctly, and far
// addresses advance as linear addresses (segment * 16 + offset, wrapped to 1 MiB): a picture may
// be larger than one segment.
#include "sicon.h"

#include "../pc/pc.h"
#include "../pc/vga.h"

static const int32_t COLS = vga::FRAME_W;
static const int32_t ROWS = vga::FRAME_H;

// The far address `disp` bytes behind (seg, off), as a linear address.
static uint32_t linear(uint16_t seg, uint16_t off, int32_t disp)
{
    return ((uint32_t)seg * 16 + off + (uint32_t)disp) & 0xFFFFF;
}

void sicon(uint16_t srcseg, uint16_t srcoff, uint16_t dstseg, uint16_t dstoff, int16_t x, int16_t y,
           int16_t width, int16_t height)
{
    int32_t w = width, h = height, cx = x, cy = y;
    if (w < 1 || h < 1)
        return;

    int32_t first = 0;  // the first source byte drawn, counted from the picture's first pixel
    if (cy < 0) {
        first = -cy * w;
        h += cy;
        cy = 0;
        if (h < 1)
            return;
    }
    if (cy + h > ROWS - 1) {
        h = ROWS - cy;
        if (h < 1)
            return;
    }

    int32_t at = cy * COLS + cx;  // the first frame buffer byte written
    int32_t skip = 0;             // source bytes passed over behind each drawn row
    if (cx > COLS - 1)
        return;
    if (cx < 0) {
        if (cx + w < 1)
            return;
        skip = -cx;
        first -= cx;
        at -= cx;
        w += cx;
        if (w > COLS) {
            skip += w - COLS;
            w = COLS;
        }
    } else if (cx + w > COLS - 1) {
        skip = cx + w - COLS;
        w = COLS - cx;
    }

    uint32_t src = linear(srcseg, srcoff, first);
    uint32_t dst = linear(dstseg, dstoff, at);
    for (; h > 0; h--) {
        pc::movedata((uint16_t)(src >> 4), (uint16_t)(src & 15), (uint16_t)(dst >> 4),
                     (uint16_t)(dst & 15), (uint16_t)w);
        src = (src + (uint32_t)(w + skip)) & 0xFFFFF;
        dst = (dst + COLS) & 0xFFFFF;
    }
}
