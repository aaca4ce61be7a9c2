// loader.cpp - starts the intro on a stand-in PC, as DOS starts a program.
#include "loader.h"

#include "../C/VDLDR.h"

namespace machine {

static void start()
{
    // DOS loads the program afresh for every run. A process that runs it more than once (the
    // tests, the fuzzer, the benchmarks) does what the program's header asks of such a loader;
    // the page needs no such step, as it restores the program's memory image for each run.
    vdldr::srand(1);
    vdldr::main();
}

int run_intro(Machine &m)
{
    return m.run(start);
}

}  // namespace machine
