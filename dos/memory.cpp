// memory.cpp - conventional memory for the DOS build: MS-DOS memory blocks, block moves, and the
// near memcpy/memset that gcc's code calls. Far byte and word access is inline, in farmem.h.
#include "../pc/pc.h"
#include "system.h"

namespace pc {

farptr farmalloc(uint32_t nbytes)
{
    if (nbytes == 0 || nbytes > 0xFFFF0)
        return 0;
    dos::Registers r(0x4800);
    r.bx = (uint16_t)((nbytes + 15) / 16);
    if (dos::int21(r))
        return 0;
    return MK_FP(r.ax, 0);
}

void farfree(farptr block)
{
    if (block == 0)
        return;
    dos::Registers r(0x4900);
    r.es = FP_SEG(block);
    dos::int21(r);
}

// A byte at a time, as pc.h promises for blocks that overlap: a word move would copy a block onto
// itself shifted by one byte differently. It costs twice the word move's steps, but the intro only
// copies the title in at the start (once per picture row and two whole frames), never per frame.
void movedata(uint16_t srcseg, uint16_t srcoff, uint16_t dstseg, uint16_t dstoff, uint16_t n)
{
    uint32_t si = srcoff, di = dstoff, cx = n;
    asm volatile("pushw %%ds\n\t"
                 "pushw %%es\n\t"
                 "movw %w[dst], %%es\n\t"
                 "movw %w[src], %%ds\n\t"
                 "rep movsb\n\t"
                 "popw %%es\n\t"
                 "popw %%ds"
                 : "+S"(si), "+D"(di), "+c"(cx)
                 : [src] "a"(srcseg), [dst] "d"(dstseg)
                 : "memory");
}

void _fmemset(farptr dst, uint8_t value, uint16_t n)
{
    uint32_t di = FP_OFF(dst), cx = n;
    uint16_t fill = (uint16_t)(value * 0x0101);
    asm volatile("pushw %%es\n\t"
                 "movw %w[seg], %%es\n\t"
                 "shrw $1, %%cx\n\t"
                 "rep stosw\n\t"
                 "jnc 1f\n\t"
                 "stosb\n"
                 "1:\n\t"
                 "popw %%es"
                 : "+D"(di), "+c"(cx)
                 : [seg] "d"(FP_SEG(dst)), "a"(fill)
                 : "memory", "cc");
}

}  // namespace pc

// gcc calls these for its own block copies and clears; written as string instructions so that it
// cannot turn them back into calls to themselves.
extern "C" void *memcpy(void *dst, const void *src, unsigned n)
{
    void *d = dst;
    asm volatile("rep movsb" : "+D"(d), "+S"(src), "+c"(n) : : "memory");
    return dst;
}

extern "C" void *memset(void *dst, int value, unsigned n)
{
    void *d = dst;
    asm volatile("rep stosb" : "+D"(d), "+c"(n) : "a"(value) : "memory");
    return dst;
}
