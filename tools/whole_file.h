// whole_file.h - reads a whole regular file into memory, up to a bound, for the tools.
#ifndef TOOLS_WHOLE_FILE_H
#define TOOLS_WHOLE_FILE_H

#include <fcntl.h>
#include <stdint.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

// The bytes of the regular file at `path`, which must hold at most `max_bytes`; on failure
// returns false and sets `error` to why, without the path. Anything but a regular file is refused
// before a byte is read: a FIFO or a device could block forever or never end.
inline bool read_whole_file(const std::string &path, size_t max_bytes, std::vector<uint8_t> &bytes,
                            std::string &error)
{
    // Without O_NONBLOCK, opening a FIFO waits for a writer before fstat can say what it is.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    struct stat st;
    errno = 0;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        int err = errno;
        error = err                   ? std::strerror(err)
                : S_ISDIR(st.st_mode) ? std::strerror(EISDIR)
                                      : "not a regular file";
        close(fd);
        return false;
    }
    // The size fstat gives can be out of date; the read itself stops one byte past the bound.
    bytes.clear();
    bool too_big = (uint64_t)st.st_size > max_bytes;
    int err = 0;
    if (!too_big) {
        bytes.resize(max_bytes + 1);
        size_t got = 0;
        while (got < bytes.size()) {
            ssize_t r = read(fd, bytes.data() + got, bytes.size() - got);
            if (r < 0 && errno == EINTR)
                continue;
            if (r < 0)
                err = errno;
            if (r <= 0)
                break;
            got += (size_t)r;
        }
        bytes.resize(got);
        too_big = got > max_bytes;
    }
    close(fd);
    if (err)
        error = std::strerror(err);
    else if (too_big)
        error = "larger than " + std::to_string(max_bytes) + " bytes";
    else
        return true;
    bytes.clear();
    return false;
}

#endif
