// break_probe.cpp - a DOS program of the platform alone that raises interrupt 23h itself, as DOS
// does on Ctrl+C or Ctrl+Break, with DS and ES pointing elsewhere as they may when DOS does it.
// The DOSBox test runs it, because DOSBox never turns a key into interrupt 23h: the platform's
// handler must end it with errorlevel 1 and no output.
#include "../../C/VDLDR.h"
#include "../../pc/pc.h"

namespace vdldr {

void main()
{
    pc::int10(0x0013, 0);
    asm volatile("pushw %%ds\n\t"
                 "pushw %%es\n\t"
                 "movw $0xA000, %%ax\n\t"
                 "movw %%ax, %%ds\n\t"
                 "movw %%ax, %%es\n\t"
                 "int $0x23\n\t"
                 "popw %%es\n\t"
                 "popw %%ds"
                 :
                 :
                 : "eax", "memory");
    pc::printf("the break handler returned\n");
    pc::exit(2);
}

}  // namespace vdldr
