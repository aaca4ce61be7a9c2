// sicon.h - copies a picture into a 320 x 200 frame buffer, clipped to the screen.
#ifndef LOWLEVEL_SICON_H
#define LOWLEVEL_SICON_H

#include <stdint.h>

// Copies the `width` x `height` picture whose first pixel is at (srcseg, srcoff) into the frame
// buffer at (dstseg, dstoff) with its top left corner on column x, row y. Only the part that lies
// on the screen is written; nothing else of the frame buffer, and no source byte outside that part,
// is touched. A width or height below 1 draws nothing.
void sicon(uint16_t srcseg, uint16_t srcoff, uint16_t dstseg, uint16_t dstoff, int16_t x, int16_t y,
           int16_t width, int16_t height);

#endif
