// console.cpp - the console library's text mode switch, and the keyboard status.
#include "../pc/pc.h"
#include "system.h"

namespace pc {

int kbhit()
{
    dos::Registers r(0x0B00);
    dos::int21(r);
    return (uint8_t)r.ax != 0;
}

void normvideo()
{
    // The library's attribute for the text it writes; this program writes none through it.
}

void textmode(int mode)
{
    uint8_t current = (uint8_t)dos::int10(0x0F00, 0) & 0x7F;  // function 0Fh: AL = the mode
    if (current != mode)
        dos::int10((uint16_t)(mode & 0xFF), 0);
}

}  // namespace pc
