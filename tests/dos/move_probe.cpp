// move_probe.cpp - a DOS program of the platform alone that runs the shared block moves on the real
// pc::movedata and writes what they leave behind; the DOSBox test compares its output with the
// stand-in PC's (move_host).
#include "../../C/VDLDR.h"
#include "move_report.h"

namespace vdldr {

void main()
{
    move_cases::report();
    pc::exit(0);
}

}  // namespace vdldr
