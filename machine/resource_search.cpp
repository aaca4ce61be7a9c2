// resource_search.cpp - the search for VALDORIN.EXE: the current folder, beside the program, then the
// installed data folder relative to the program.
#include "resource_search.h"

#include <cerrno>
#include <cstdio>

#include "../os/files.h"
#include "../os/program_path.h"

namespace machine {

// Where the installed layout (games/ and share/games/valdorin/ under one prefix) keeps the data,
// from the programs' folder.
static const char INSTALLED_DATA[] = "/../share/games/valdorin/";

ResourceSearch find_resource()
{
    std::vector<std::string> places{layout::RESOURCE_NAME};
    std::string folder = os::program_folder();
    if (!folder.empty()) {
        places.push_back(folder + "/" + layout::RESOURCE_NAME);
        places.push_back(folder + INSTALLED_DATA + layout::RESOURCE_NAME);
    }
    ResourceSearch found;
    for (const std::string &place : places) {
        // Opened, not just looked at: only what the intro could read will do.
        if (std::FILE *f = os::open_regular_file(place.c_str())) {
            std::fclose(f);
            found.path = place;
            return found;
        }
        found.looked.push_back(place + ": " + os::open_failure_text(errno));
    }
    return found;
}

void use_resource(Machine &m, const ResourceSearch &found)
{
    if (!found.path.empty())
        m.map_file(layout::RESOURCE_NAME, found.path);
}

std::string resource_failure(const Machine &m, const ResourceSearch &found)
{
    if (m.open_failure().empty() || !found.path.empty())
        return m.open_failure();  // it opened, or it was found and then failed after all
    std::string line = std::string("no ") + layout::RESOURCE_NAME + " found: ";
    for (size_t i = 0; i < found.looked.size(); i++)
        line += (i ? "; " : "") + found.looked[i];
#ifdef VALDORIN_DATA_PACKAGE
    // A packaged program: the data comes in a package of its own, which may have been removed.
    line += std::string(" (the package ") + VALDORIN_DATA_PACKAGE + " installs it)";
#endif
    return line;
}

}  // namespace machine
