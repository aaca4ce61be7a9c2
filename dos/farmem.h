// farmem.h - pc.h's far byte and word accessors as inline code: the DOS build force-includes this
// header in every 16-bit file, so that a star's dozen far reads and writes cost a few instructions
// each instead of a call apiece. The other platforms keep them as calls.
#ifndef DOS_FARMEM_H
#define DOS_FARMEM_H

#include "../pc/pc.h"

namespace dos {

// Stands for all of far memory in the accessors' constraints: reads take it, writes change it, so
// they keep their order among themselves. Nothing else claims to touch memory: far memory (blocks
// from farmalloc, the VGA's) never overlaps the program's own variables, which may therefore stay
// in registers across a far access.
inline uint8_t far_memory;

}  // namespace dos

namespace pc {

inline uint8_t peekb(uint16_t seg, uint16_t off)
{
    uint8_t v;
    asm volatile("movw %w1, %%fs\n\t"
                 "movb %%fs:(%k2), %0"
                 : "=q"(v)
                 : "r"(seg), "r"((uint32_t)off), "m"(dos::far_memory));
    return v;
}

inline void pokeb(uint16_t seg, uint16_t off, uint8_t value)
{
    asm volatile("movw %w1, %%fs\n\t"
                 "movb %b2, %%fs:(%k3)"
                 : "+m"(dos::far_memory)
                 : "r"(seg), "q"(value), "r"((uint32_t)off));
}

// A word at offset FFFFh wraps within its segment as two bytes; a single word access there faults.
inline uint16_t peek(uint16_t seg, uint16_t off)
{
    if (off == 0xFFFF)
        return (uint16_t)(peekb(seg, off) | peekb(seg, 0) << 8);
    uint16_t v;
    asm volatile("movw %w1, %%fs\n\t"
                 "movw %%fs:(%k2), %w0"
                 : "=r"(v)
                 : "r"(seg), "r"((uint32_t)off), "m"(dos::far_memory));
    return v;
}

inline void poke(uint16_t seg, uint16_t off, uint16_t value)
{
    if (off == 0xFFFF) {
        pokeb(seg, off, (uint8_t)value);
        pokeb(seg, 0, (uint8_t)(value >> 8));
        return;
    }
    asm volatile("movw %w1, %%fs\n\t"
                 "movw %w2, %%fs:(%k3)"
                 : "+m"(dos::far_memory)
                 : "r"(seg), "r"(value), "r"((uint32_t)off));
}

}  // namespace pc

#endif
