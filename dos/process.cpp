// process.cpp - the DOS process: start-up, calls into MS-DOS, standard output, Ctrl+Break and exit.
#include "../C/VDLDR.h"
#include "../pc/pc.h"
#include "system.h"

extern "C" {
[[noreturn]] void dos_start(uint16_t psp);
[[noreturn]] void dos_break();
void dos_break_entry();
}

// clang-format off
// Every segment register becomes the program's own and the stack starts afresh, ESP set whole
// (its high word must be 0 for gcc's 32-bit stack addressing); string moves run forward.
#define TAKE_OWN_SEGMENTS_AND_STACK \
    "    movw %cs, %ax\n"          \
    "    movw %ax, %ds\n"          \
    "    movw %ax, %es\n"          \
    "    cli\n"                    \
    "    movw %ax, %ss\n"          \
    "    movl $__stack_top, %esp\n" \
    "    sti\n"                    \
    "    cld\n"

// DOS enters with DS = ES = the PSP and SS:SP from the header. The PSP's segment is kept for
// dos_start, and .bss is cleared, as DOS leaves it holding whatever was in memory.
asm(".pushsection .startup, \"ax\"\n"
    ".globl _start\n"
    "_start:\n"
    "    movw %es, %dx\n"
    TAKE_OWN_SEGMENTS_AND_STACK
    "    movl $__bss_start, %edi\n"
    "    movl $__bss_end, %ecx\n"
    "    subl %edi, %ecx\n"
    "    xorl %eax, %eax\n"
    "    rep stosb\n"
    "    movzwl %dx, %edx\n"
    "    pushl %edx\n"
    "    calll dos_start\n"
    ".popsection");

// DOS calls interrupt 23h on Ctrl+C or Ctrl+Break with the program's registers as they were at the
// DOS call that noticed it; nothing needs to survive, so the handler takes a fresh stack. Interrupt
// 1Bh stays DOS's: its handler notes Ctrl+Break, and the standard-input status call of the next
// frame raises 23h, where no interrupted DOS or BIOS call is left half done.
asm(".pushsection .text\n"
    "dos_break_entry:\n"
    TAKE_OWN_SEGMENTS_AND_STACK
    "    calll dos_break\n"
    ".popsection");
// clang-format on

namespace {

const int BREAK_STATUS = 1;  // broken off: the title was not seen through

const uint8_t BREAK_VECTOR = 0x23;

uint16_t old_break_seg, old_break_off;
bool break_hooked;

void restore_vectors()
{
    if (!break_hooked)
        return;
    dos::Registers r(0x2500 | BREAK_VECTOR);
    r.ds = old_break_seg;
    r.dx = old_break_off;
    dos::int21(r);
    break_hooked = false;
}

void hook_break()
{
    dos::Registers get(0x3500 | BREAK_VECTOR);
    dos::int21(get);
    old_break_seg = get.es;
    old_break_off = get.bx;
    dos::Registers set(0x2500 | BREAK_VECTOR);
    set.dx = (uint16_t)(uintptr_t)dos_break_entry;
    dos::int21(set);
    break_hooked = true;
}

[[noreturn]] void terminate(int status)
{
    restore_vectors();
    dos::Registers r((uint16_t)(0x4C00 | (status & 0xFF)));
    dos::int21(r);
    for (;;) {
    }
}

}  // namespace

namespace dos {

Registers::Registers(uint16_t ax_value) : ax(ax_value), ds(program_segment()), es(ds) {}

bool int21(Registers &r)
{
    bool failed;
    uint16_t es = r.es;
    asm volatile("pushw %%ds\n\t"
                 "pushw %%es\n\t"
                 "movw %w[es], %%es\n\t"
                 "movw %w[ds], %%ds\n\t"
                 "int $0x21\n\t"
                 "movw %%es, %w[es]\n\t"
                 "popw %%es\n\t"
                 "popw %%ds"
                 : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), [es] "+S"(es), "=@ccc"(failed)
                 : [ds] "D"(r.ds)
                 : "memory");
    r.es = es;
    return failed;
}

uint16_t program_segment()
{
    uint16_t cs;
    asm("movw %%cs, %0" : "=r"(cs));
    return cs;
}

}  // namespace dos

// The program's block is everything from the PSP to the end of the stack; the rest of the memory
// DOS gave the program goes back, for farmalloc to hand out.
void dos_start(uint16_t psp)
{
    uint32_t bytes = (uint32_t)(uintptr_t)__stack_top;
    dos::Registers r(0x4A00);
    r.es = psp;
    r.bx = (uint16_t)(0x10 + (bytes + 15) / 16);
    if (dos::int21(r)) {
        pc::printf("Not enough memory error!\n");
        terminate(1);
    }
    hook_break();
    vdldr::main();
}

// Broken off, the intro finishes as after a key, back in text mode, and the process ends.
void dos_break()
{
    vdldr::finish();
    terminate(BREAK_STATUS);
}

namespace pc {

void printf(const char *format)
{
    dos::Registers r(0x4000);
    r.bx = 1;  // standard output
    while (format[r.cx])
        r.cx++;
    r.dx = (uint16_t)(uintptr_t)format;
    dos::int21(r);
}

void exit(int status)
{
    terminate(status);
}

}  // namespace pc
