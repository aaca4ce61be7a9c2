// console.cpp - the console library's record of the text screen, and the keyboard status.
#include "../pc/pc.h"
#include "system.h"

namespace {

struct Console {
    uint8_t mode = 3, cols = 80, rows = 25;
    uint8_t attribute = 0x07, normal = 0x07;
    uint8_t window_left = 1, window_top = 1, window_right = 80, window_bottom = 25;
};

Console console;

const uint8_t BLINK = 0x80;

}  // namespace

namespace dos {

void start_console()
{
    // Function 08h: AH = the attribute of the cell under the cursor on page 0 (BH).
    uint8_t attribute = (uint8_t)(int10(0x0800, 0x0000) >> 8);
    console.normal = console.attribute = attribute & ~BLINK;
    console.mode = (uint8_t)int10(0x0F00, 0) & 0x7F;
}

}  // namespace dos

namespace pc {

int kbhit()
{
    dos::Registers r(0x0B00);
    dos::int21(r);
    return (uint8_t)r.ax != 0;
}

void normvideo()
{
    console.attribute = console.normal;
}

void textmode(int mode)
{
    uint8_t current = (uint8_t)dos::int10(0x0F00, 0) & 0x7F;  // function 0Fh: AL = the mode
    if (current != mode)
        dos::int10((uint16_t)(mode & 0xFF), 0);
    console.mode = (uint8_t)mode;
    console.cols = 80;
    console.rows = 25;
    console.window_left = console.window_top = 1;
    console.window_right = 80;
    console.window_bottom = 25;
    console.attribute = console.normal;
}

}  // namespace pc
