// whole_file.h - reads a whole regular file into memory, up to a bound, for the tools.
#ifndef TOOLS_WHOLE_FILE_H
#define TOOLS_WHOLE_FILE_H

#include <stdint.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "../os/files.h"

// The bytes of the regular file at `path`, which must hold at most `max_bytes`; on failure
// returns false and sets `error` to why, without the path. Anything but a regular file is refused
// before a byte is read: a FIFO or a device could block forever or never end.
inline bool read_whole_file(const std::string &path, size_t max_bytes, std::vector<uint8_t> &bytes,
                            std::string &error)
{
    bytes.clear();
    std::FILE *f = os::open_regular_file(path.c_str());
    if (!f) {
        error = os::open_failure_text(errno);
        return false;
    }
    // The read stops one byte past the bound, however large the file has grown meanwhile.
    bytes.resize(max_bytes + 1);
    size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
    bool failed = std::ferror(f) != 0;
    int err = errno;
    std::fclose(f);
    bytes.resize(got);
    if (failed)
        error = std::strerror(err);
    else if (got > max_bytes)
        error = "larger than " + std::to_string(max_bytes) + " bytes";
    else
        return true;
    bytes.clear();
    return false;
}

#endif
