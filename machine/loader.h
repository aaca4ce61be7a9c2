// loader.h - starts the intro on a stand-in PC, as DOS starts a program.
#ifndef MACHINE_LOADER_H
#define MACHINE_LOADER_H

#include "machine.h"

namespace machine {

// Runs the intro on `m` from a fresh start, its generator at the state a program load gives it,
// until it exits; returns the exit status.
int run_intro(Machine &m);

}  // namespace machine

#endif
