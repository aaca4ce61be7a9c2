// files.cpp - MS-DOS file handles for the DOS build: open, seek and read into far memory.
#include "../pc/pc.h"
#include "system.h"

namespace pc {

int16_t open(const char *path, uint16_t access)
{
    if ((access & 0x0007) != OPEN_READ_ONLY)
        return -1;             // the intro only ever reads
    dos::Registers r(0x3D00);  // AL = 0: read access, compatibility sharing
    r.dx = (uint16_t)(uintptr_t)path;
    if (dos::int21(r))
        return -1;
    return (int16_t)r.ax;
}

int32_t lseek(int16_t handle, int32_t offset, int whence)
{
    if (whence < 0 || whence > 2)
        return -1;
    dos::Registers r((uint16_t)(0x4200 | whence));
    r.bx = (uint16_t)handle;
    r.cx = (uint16_t)((uint32_t)offset >> 16);
    r.dx = (uint16_t)offset;
    if (dos::int21(r))
        return -1;
    return (int32_t)((uint32_t)r.dx << 16 | r.ax);
}

uint16_t _dos_read(int16_t handle, farptr buf, uint16_t count, uint16_t *nread)
{
    dos::Registers r(0x3F00);
    r.bx = (uint16_t)handle;
    r.cx = count;
    r.ds = FP_SEG(buf);
    r.dx = FP_OFF(buf);
    bool failed = dos::int21(r);
    *nread = failed ? 0 : r.ax;
    return failed ? r.ax : 0;
}

}  // namespace pc
