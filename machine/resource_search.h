// resource_search.h - where the desktop programs find VALDORIN.EXE, from whatever folder they start in.
#ifndef MACHINE_RESOURCE_SEARCH_H
#define MACHINE_RESOURCE_SEARCH_H

#include <string>
#include <vector>

#include "../resources/layout.h"
#include "machine.h"

namespace machine {

struct ResourceSearch {
    std::string path;                 // the file found; empty when none was
    std::vector<std::string> looked;  // every place looked, "PATH: why not" for those passed over
};

// Looks for VALDORIN.EXE in the current folder first, as the DOS program does, then beside the
// running program, then in ../share/games/valdorin/ from the program's folder (where an
// installed tree keeps it, wherever the tree was moved). Only a regular file that opens counts:
// a folder or a device by that name is passed over.
ResourceSearch find_resource();

// Makes `m`'s open of VALDORIN.EXE reach the file found. With none found the open goes to the
// current folder and fails there, and the intro says what it says under DOS.
void use_resource(Machine &m, const ResourceSearch &found);

// What the program adds on standard error after `m`'s run when its resource file did not open,
// after "PROGRAM: ": each place looked and why it would not do. Empty when the open succeeded.
std::string resource_failure(const Machine &m, const ResourceSearch &found);

}  // namespace machine

#endif
