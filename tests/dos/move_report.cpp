// move_report.cpp - runs the shared block moves through pc.h and writes what each leaves behind:
// compiled for DOS into the move probe and natively into move_host, whose outputs the DOSBox test
// compares.
#include "move_report.h"

#include "../../pc/pc.h"
#include "../move_cases.h"

namespace move_cases {

namespace {

const uint16_t BYTES_PER_LINE = 32;
const char HEX[] = "0123456789ABCDEF";

char *put_text(char *p, const char *text)
{
    while (*text)
        *p++ = *text++;
    return p;
}

char *put_hex(char *p, uint32_t v, int digits)
{
    while (digits--)
        *p++ = HEX[(v >> (4 * digits)) & 15];
    return p;
}

void fill(uint16_t base)
{
    for (uint32_t at = 0; at < ARENA_BYTES; at++)
        pc::pokeb((uint16_t)(base + (at >> 4)), (uint16_t)(at & 15), pattern(at));
}

// FNV-1a over the whole block: a byte written outside the destination changes it.
uint32_t block_hash(uint16_t base)
{
    uint32_t h = 2166136261u;
    for (uint32_t at = 0; at < ARENA_BYTES; at++)
        h = (h ^ pc::peekb((uint16_t)(base + (at >> 4)), (uint16_t)(at & 15))) * 16777619u;
    return h;
}

// One line per BYTES_PER_LINE bytes of the destination, its offsets wrapping as the move's do:
// "NAME +OFFSET: BYTES".
void write_destination(const MoveCase &c, uint16_t base)
{
    char line[128];
    for (uint16_t done = 0; done < c.n;) {
        char *p = put_text(line, c.name);
        p = put_text(p, " +");
        p = put_hex(p, done, 4);
        *p++ = ':';
        for (uint16_t i = 0; i < BYTES_PER_LINE && done < c.n; i++, done++) {
            *p++ = ' ';
            p = put_hex(p, pc::peekb((uint16_t)(base + c.dstseg), (uint16_t)(c.dstoff + done)), 2);
        }
        *p++ = '\n';
        *p = 0;
        pc::printf(line);
    }
}

}  // namespace

void report()
{
    pc::farptr block = pc::farmalloc(ARENA_BYTES);
    if (block == 0) {
        pc::printf("no memory for the moves\n");
        pc::exit(1);
    }
    uint16_t base = pc::FP_SEG(block);
    for (const MoveCase &c : CASES) {
        fill(base);
        pc::movedata((uint16_t)(base + c.srcseg), c.srcoff, (uint16_t)(base + c.dstseg), c.dstoff,
                     c.n);
        write_destination(c, base);
        char line[96];
        char *p = put_text(line, c.name);
        p = put_text(p, " block ");
        p = put_hex(p, block_hash(base), 8);
        *p++ = '\n';
        *p = 0;
        pc::printf(line);
    }
    pc::farfree(block);
}

}  // namespace move_cases
