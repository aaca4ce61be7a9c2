// vertretr.cpp - waits for the start of the next vertical retrace by polling the VGA status port.
#include "vertretr.h"

#include "../pc/pc.h"

static const uint16_t STATUS_PORT = 0x3DA;  // input status register 1
static const uint8_t IN_RETRACE = 0x08;

void vertretr()
{
    while (pc::inportb(STATUS_PORT) & IN_RETRACE) {
    }
    while (!(pc::inportb(STATUS_PORT) & IN_RETRACE)) {
    }
}
