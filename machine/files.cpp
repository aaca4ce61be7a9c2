// files.cpp - DOS file handles of the stand-in PC, over the host's file system.
//
// Only regular files open: a directory, a device or a pipe by the name asked for fails as a
// missing file would, and opening never blocks. Reads go to far memory, wrapping as it does.
#include <cerrno>
#include <cstdio>
#include <string>

#include "../os/files.h"
#include "../pc/pc.h"
#include "state.h"

namespace pc {

static int16_t open_failed(const char *path, int error)
{
    machine::state().open_failure = std::string(path) + ": " + os::open_failure_text(error);
    return -1;
}

static const uint16_t ACCESS_MODE = 0x0007;  // the read / write bits of the access flags
static const int16_t FIRST_HANDLE = 5;       // 0 to 4 are the standard handles
static const int16_t HANDLES = 20;           // a process's handle table, as DOS gives it

int16_t open(const char *path, uint16_t access)
{
    machine::State &m = machine::state();
    m.log.push_back(std::string("open ") + path);
    m.open_failure.clear();
    if ((access & ACCESS_MODE) != OPEN_READ_ONLY)
        return open_failed(path, EACCES);  // the intro only ever reads
    auto mapped = m.file_paths.find(path);
    if (mapped != m.file_paths.end())
        path = mapped->second.c_str();
    int16_t handle = FIRST_HANDLE;
    while (handle < HANDLES && m.files.count(handle))
        handle++;
    if (handle == HANDLES)
        return open_failed(path, EMFILE);
    std::FILE *f = os::open_regular_file(path);
    if (!f)
        return open_failed(path, errno);
    m.files[handle] = f;
    return handle;
}

int32_t lseek(int16_t handle, int32_t offset, int whence)
{
    machine::State &m = machine::state();
    auto f = m.files.find(handle);
    if (f == m.files.end() || whence < 0 || whence > 2)
        return -1;
    static const int whences[3] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (std::fseek(f->second, offset, whences[whence]) != 0)
        return -1;
    long at = std::ftell(f->second);
    return at < 0 || at > INT32_MAX ? -1 : (int32_t)at;
}

uint16_t _dos_read(int16_t handle, farptr buf, uint16_t count, uint16_t *nread)
{
    static const uint16_t INVALID_HANDLE = 6, READ_FAULT = 30;
    machine::State &m = machine::state();
    *nread = 0;
    auto f = m.files.find(handle);
    if (f == m.files.end())
        return INVALID_HANDLE;
    uint8_t data[0x10000];
    size_t got = std::fread(data, 1, count, f->second);
    if (got == 0 && std::ferror(f->second)) {
        std::clearerr(f->second);
        return READ_FAULT;
    }
    for (size_t i = 0; i < got; i++)
        pokeb(FP_SEG(buf), (uint16_t)(FP_OFF(buf) + i), data[i]);
    *nread = (uint16_t)got;
    return 0;
}

}  // namespace pc
