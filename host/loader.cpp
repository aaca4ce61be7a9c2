// loader.cpp - starts the intro on a stand-in PC, as DOS starts a program.
#include "loader.h"

#include "../C/VDLDR.h"

namespace host {

int run_intro(Machine &m)
{
    return m.run(vdldr::main);
}

}  // namespace host
