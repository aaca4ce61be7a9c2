// fit.h - whether a file can be a VALDORIN.EXE the intro shows: its size and the headers of its
// pictures and palette where layout.h puts them.
#ifndef RESOURCES_FIT_H
#define RESOURCES_FIT_H

#include <stddef.h>
#include <stdint.h>

#include <string>

namespace layout {

// What keeps the `size` bytes at `file` from being VALDORIN.EXE, as the end of a sentence ("it is
// 12 bytes, not 31,753"), or "" when they can be. The program image is not judged: any code runs.
std::string unfit(const uint8_t *file, size_t size);

}  // namespace layout

#endif
