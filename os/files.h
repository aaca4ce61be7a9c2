// files.h - opening a file to read it, safely: only a regular file, never blocking. Every platform
// that runs the stand-in PC supplies this, the web page included (its one file in memory).
#ifndef OS_FILES_H
#define OS_FILES_H

#include <errno.h>
#include <stdio.h>
#include <string.h>

namespace os {

// Opens `path` for binary reading if it is a regular file, without ever blocking (a FIFO or a
// device by that name would). Returns null with errno set otherwise: EISDIR for a folder,
// EINVAL for anything else that is not a regular file.
FILE *open_regular_file(const char *path);

// Why open_regular_file failed, from the errno it left, in a few words.
inline const char *open_failure_text(int error)
{
    return error == EINVAL ? "not a regular file" : strerror(error);
}

}  // namespace os

#endif
