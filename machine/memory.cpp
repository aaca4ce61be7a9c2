// memory.cpp - the stand-in PC's real-mode memory: the far heap and far byte access.
//
// farmalloc hands out whole paragraphs of the free conventional memory below A000h, first fit,
// each block at offset 0 of its own segment. Its bookkeeping lives outside the modelled memory, so
// a block of n bytes costs exactly ceil(n / 16) paragraphs and tests can say to the byte how much
// memory the intro needs.
#include <cstring>
#include <string>

#include "../pc/pc.h"
#include "state.h"

namespace pc {

farptr farmalloc(uint32_t nbytes)
{
    machine::State &m = machine::state();
    m.log.push_back("farmalloc " + std::to_string(nbytes));
    if (nbytes == 0 || nbytes > machine::Machine::MEMORY)
        return 0;
    uint32_t paras = (nbytes + 15) / 16;
    uint32_t seg = m.arena_start;
    for (const auto &b : m.blocks) {
        if (b.first >= seg + paras)
            break;
        seg = b.first + b.second;
    }
    if (seg + paras > machine::Machine::CONVENTIONAL_END)
        return 0;
    m.blocks[(uint16_t)seg] = paras;
    return MK_FP((uint16_t)seg, 0);
}

void farfree(farptr block)
{
    if (block != 0)
        machine::state().blocks.erase(FP_SEG(block));
}

// Offsets that wrap within their segment, addresses that wrap at 1 MiB, or blocks that overlap:
// byte by byte, front to back, as the hardware does it. Kept out of line so that the common case
// stays small enough to be inlined into its callers.
[[gnu::noinline]] static void movedata_bytewise(uint16_t srcseg, uint16_t srcoff, uint16_t dstseg,
                                                uint16_t dstoff, uint16_t n)
{
    machine::State &m = machine::state();
    for (uint16_t i = 0; i < n; i++)
        m.byte(machine::Machine::linear(dstseg, (uint16_t)(dstoff + i))) =
            m.byte(machine::Machine::linear(srcseg, (uint16_t)(srcoff + i)));
}

void movedata(uint16_t srcseg, uint16_t srcoff, uint16_t dstseg, uint16_t dstoff, uint16_t n)
{
    uint32_t src = machine::Machine::linear(srcseg, srcoff);
    uint32_t dst = machine::Machine::linear(dstseg, dstoff);
    // The common case in one block move: neither offset wraps within its segment, neither address
    // at 1 MiB, and the destination does not start inside the source, where a forward copy would
    // repeat bytes (an overlap the other way is what memmove does too). A picture copy comes here
    // once per row, so the tests are few and the slow path is out of line.
    if (__builtin_expect(srcoff + n <= 0x10000u && dstoff + n <= 0x10000u &&
                             src + n <= machine::Machine::MEMORY &&
                             dst + n <= machine::Machine::MEMORY && dst - src >= n,
                         1)) {
        uint8_t *mem = machine::state().mem.data();
        std::memmove(mem + dst, mem + src, n);
        return;
    }
    movedata_bytewise(srcseg, srcoff, dstseg, dstoff, n);
}

void _fmemset(farptr dst, uint8_t value, uint16_t n)
{
    machine::State &m = machine::state();
    uint16_t seg = FP_SEG(dst), off = FP_OFF(dst);
    uint32_t at = machine::Machine::linear(seg, off);
    if (off + n <= 0x10000u && at + n <= machine::Machine::MEMORY) {
        std::memset(&m.mem[at], value, n);
        return;
    }
    for (uint16_t i = 0; i < n; i++)
        m.byte(machine::Machine::linear(seg, (uint16_t)(off + i))) = value;
}

uint8_t peekb(uint16_t seg, uint16_t off)
{
    return machine::state().byte(machine::Machine::linear(seg, off));
}

void pokeb(uint16_t seg, uint16_t off, uint8_t value)
{
    machine::state().byte(machine::Machine::linear(seg, off)) = value;
}

uint16_t peek(uint16_t seg, uint16_t off)
{
    return (uint16_t)(peekb(seg, off) | peekb(seg, (uint16_t)(off + 1)) << 8);
}

void poke(uint16_t seg, uint16_t off, uint16_t value)
{
    pokeb(seg, off, (uint8_t)value);
    pokeb(seg, (uint16_t)(off + 1), (uint8_t)(value >> 8));
}

}  // namespace pc
