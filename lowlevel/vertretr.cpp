// vertretr.cpp - waits for the start of the next vertical retrace by polling the VGA status port.
#include "vertretr.h"

#include "../pc/pc.h"
#include "../pc/vga.h"

using vga::IN_RETRACE;
using vga::STATUS_PORT;

void vertretr()
{
    while (pc::inportb(STATUS_PORT) & IN_RETRACE) {
    }
    while (!(pc::inportb(STATUS_PORT) & IN_RETRACE)) {
    }
}
