// loader.cpp - starts the intro on a stand-in PC, as DOS starts a program.
#include "loader.h"

#include "../C/VDLDR.h"

namespace host {

static void start()
{
    vdldr::srand(1);  // a program load gives the generator its initial state on every run
    vdldr::main();
}

int run_intro(Machine &m)
{
    return m.run(start);
}

}  // namespace host
