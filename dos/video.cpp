// video.cpp - the video BIOS (interrupt 10h) and the VGA's I/O ports for the DOS build.
#include "../pc/pc.h"
#include "system.h"

namespace dos {

// Some video BIOSes do not keep BP, and gcc may hold a value in it.
uint16_t int10(uint16_t ax, uint16_t bx)
{
    uint32_t a = ax, b = bx;
    asm volatile("pushl %%ebp\n\t"
                 "int $0x10\n\t"
                 "popl %%ebp"
                 : "+a"(a), "+b"(b)
                 :
                 : "ecx", "edx", "esi", "edi", "memory", "cc");
    return (uint16_t)a;
}

}  // namespace dos

namespace pc {

void int10(uint16_t ax, uint16_t bx)
{
    dos::int10(ax, bx);
}

uint8_t inportb(uint16_t port)
{
    uint8_t v;
    asm volatile("inb %w1, %0" : "=a"(v) : "Nd"(port));
    return v;
}

void outportb(uint16_t port, uint8_t value)
{
    asm volatile("outb %0, %w1" : : "a"(value), "Nd"(port));
}

}  // namespace pc
