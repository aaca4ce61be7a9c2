// files.cpp - os/files.h in the web page: its file system is the one file in page_file.h, opened
// as a read-only stream over memory.
//
// Not fmemopen: DOS lets a program seek past a file's end and read nothing there, where fmemopen
// refuses the seek (EINVAL) and leaves the position where it was, so the intro would read a short
// dropped file's first bytes as its pictures.
#include "../os/files.h"

#include <errno.h>
#include <string.h>

#include "../machine/resource_search.h"
#include "page_file.h"

namespace os {

namespace {

// A read position in the file; the file's bytes stay where they are while it is open.
struct Reader {
    const std::vector<uint8_t> *file;
    size_t at;
};

ssize_t read(void *cookie, char *buf, size_t n)
{
    Reader *r = static_cast<Reader *>(cookie);
    size_t size = r->file->size();
    if (r->at >= size)
        return 0;
    if (n > size - r->at)
        n = size - r->at;
    memcpy(buf, r->file->data() + r->at, n);
    r->at += n;
    return (ssize_t)n;
}

int seek(void *cookie, off_t *offset, int whence)
{
    Reader *r = static_cast<Reader *>(cookie);
    off_t base = whence == SEEK_SET   ? 0
                 : whence == SEEK_CUR ? (off_t)r->at
                                      : (off_t)r->file->size();
    if (*offset < -base) {
        errno = EINVAL;
        return -1;
    }
    *offset += base;
    r->at = (size_t)*offset;
    return 0;
}

int close(void *cookie)
{
    delete static_cast<Reader *>(cookie);
    return 0;
}

}  // namespace

FILE *open_regular_file(const char *path)
{
    if (strcmp(path, layout::RESOURCE_NAME) != 0) {
        errno = ENOENT;
        return nullptr;
    }
    Reader *r = new Reader{&page_file::bytes(), 0};
    FILE *f = fopencookie(r, "rb", cookie_io_functions_t{read, nullptr, seek, close});
    if (!f)
        delete r;
    return f;
}

}  // namespace os

namespace page_file {

std::vector<uint8_t> &bytes()
{
    static std::vector<uint8_t> file(BUILTIN, BUILTIN + BUILTIN_SIZE);
    return file;
}

}  // namespace page_file
