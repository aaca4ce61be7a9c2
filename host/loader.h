// loader.h - starts the intro on a stand-in PC, as DOS starts a program.
#ifndef HOST_LOADER_H
#define HOST_LOADER_H

#include "machine.h"

namespace host {

// Runs the intro on `m` until it exits; returns the exit status. The program's own variables are
// as this process last left them: a fresh load is a fresh process (a fresh wasm memory image on
// the page), as under DOS.
int run_intro(Machine &m);

}  // namespace host

#endif
