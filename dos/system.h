// system.h - what the DOS platform's files share: the calls into MS-DOS and the video BIOS, and the
// layout the linker script gives the program.
//
// The program is one tiny-model segment: CS = DS = SS = ES from start to end, and compiled code
// relies on ES = DS (gcc emits its own string instructions), so every routine here that loads
// another segment register into DS or ES puts the old value back before it returns.
#ifndef DOS_SYSTEM_H
#define DOS_SYSTEM_H

#include <stdint.h>

// From the linker script: the end of the stack is also the end of the program's memory.
extern "C" char __stack_top[];

namespace dos {

// The registers an interrupt 21h call takes and gives back.
struct Registers {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
    uint16_t ds, es;  // the program's own segment unless a call says otherwise
    explicit Registers(uint16_t ax_value);
};

// Calls MS-DOS with `r` and stores what it returns in `r`; true when DOS reports a failure (carry
// set), with the error code in r.ax.
bool int21(Registers &r);

// Calls the video BIOS with AX and BX and returns what it leaves in AX.
uint16_t int10(uint16_t ax, uint16_t bx);

// The segment the whole program lives in.
uint16_t program_segment();

}  // namespace dos

#endif
