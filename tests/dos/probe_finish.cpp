// probe_finish.cpp - the probes stand in for the intro, so they stand in for its finish too: the
// platform's break handler has the intro finish before the process ends. A probe leaves the
// display in text mode, as the intro would.
#include "../../C/VDLDR.h"
#include "../../pc/pc.h"
#include "../../pc/vga.h"

namespace vdldr {

void finish()
{
    pc::textmode(vga::TEXT_MODE);
}

}  // namespace vdldr
