// key_probe.cpp - a DOS program of the platform alone that waits for a key as the intro does (the
// standard-input status call), then takes the character without a break check and ends with its
// code as the errorlevel: the DOSBox test learns from it what a key such as Ctrl+C hands over.
#include "../../C/VDLDR.h"
#include "../../dos/system.h"
#include "../../pc/pc.h"

namespace vdldr {

void main()
{
    while (!pc::kbhit()) {
    }
    dos::Registers r(0x0700);  // function 07h: one character, no echo, no break check
    dos::int21(r);
    pc::exit((uint8_t)r.ax);
}

}  // namespace vdldr
