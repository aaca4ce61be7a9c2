// loader.h - starts the intro on a stand-in PC, as DOS starts a program.
#ifndef HOST_LOADER_H
#define HOST_LOADER_H

#include "machine.h"

namespace host {

// Runs the intro on `m` from a fresh start, its generator at the state a program load gives it,
// until it exits; returns the exit status.
int run_intro(Machine &m);

}  // namespace host

#endif
