// VDLDR.h - the intro's one module: the driver and the phases it runs, over four globals.
#ifndef C_VDLDR_H
#define C_VDLDR_H

#include <stdint.h>

#include "../pc/pc.h"

namespace vdldr {

extern pc::farptr screen;  // the display's frame buffer, A000:0000, never assigned
extern pc::farptr back;    // the finished title screen, where stars are erased from
extern pc::farptr stars;   // 100 records of three words: slow x, row, fast x
extern int16_t dataStream; // the resource file, open for the whole run

// The program. Never returns: every path ends in pc::exit.
[[noreturn]] void main();

// Display control.
void mcga_mode();
void screen_off();
void screen_on();
void finish();

// Palette loader.
void set_colour_palette();
void intensity(int col, int red, int gre, int blu);

// Title composition.
void initVD();

// Starfield and its generator.
void create_stars();
void show_stars();
int random(int bound);
int rand();
// Puts the generator back to `seed`; the program never calls it, its state starts at 1 on every
// run. A loader that runs the program again in the same process calls srand(1) first.
void srand(uint32_t seed);

}  // namespace vdldr

#endif
