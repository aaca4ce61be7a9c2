// page_file.h - the page's one file, VALDORIN.EXE, held in memory: the file built into the page,
// or the one the person dropped onto it.
#ifndef WEB_PAGE_FILE_H
#define WEB_PAGE_FILE_H

#include <stddef.h>
#include <stdint.h>

#include <vector>

namespace page_file {

// The name the file answers to (any other name is a missing file) is layout::RESOURCE_NAME (resources/layout.h).

// Its bytes: the built-in file until replaced. A run reads them through os::open_regular_file.
std::vector<uint8_t> &bytes();

// The VALDORIN.EXE of the build, compiled into the page (builtin.cpp, written by
// cmake/embed.cmake).
extern const uint8_t BUILTIN[];
extern const size_t BUILTIN_SIZE;

}  // namespace page_file

#endif
