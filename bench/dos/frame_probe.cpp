// frame_probe.cpp - times the DOS program's star update with the PIT: the intro itself, linked with
// the retrace wait and the keyboard poll wrapped (ld --wrap), so that every frame's update is
// measured from the moment the retrace wait returns to the poll that follows it. The block move is
// wrapped too, to time the title's copies at the start (every pc::movedata before the first poll).
//
// It runs FRAMES frames (one whole turn of the animation) without a key, prints one line
//     frames F ticks T min A max B overhead C copies N bytes M copyticks D
// (PIT ticks at 1,193,182 Hz: the sum over all frames, the fastest and slowest frame, and what
// two back-to-back readings of the counter cost, already taken off every figure; then the block
// moves, the bytes they moved and their ticks), and ends as after a key. Interrupts are off while
// a frame's update or a block move runs, so nothing else is counted.
// bench/dos_frame.sh runs it in DOSBox and turns ticks into instructions.
#include "../../pc/pc.h"

extern "C" void __real__Z8vertretrv();
extern "C" void __real__ZN2pc8movedataEttttt(uint16_t srcseg, uint16_t srcoff, uint16_t dstseg,
                                             uint16_t dstoff, uint16_t n);

namespace {

const uint32_t FRAMES = 640;  // the animation repeats after this many

const uint16_t PIT_CONTROL = 0x43, PIT_COUNTER0 = 0x40;

// Channel 0 counts down by one a tick; latching it freezes the count for the two reads.
uint16_t pit_count()
{
    pc::outportb(PIT_CONTROL, 0x00);
    uint8_t lo = pc::inportb(PIT_COUNTER0);
    uint8_t hi = pc::inportb(PIT_COUNTER0);
    return (uint16_t)(lo | hi << 8);
}

// Channel 0 as the BIOS runs it is a square wave, whose count steps by two; as a rate generator
// with the same divisor (65,536) it steps by one and keeps the BIOS clock's pace.
void pit_mode(uint8_t mode)
{
    pc::outportb(PIT_CONTROL, (uint8_t)(0x30 | mode << 1));
    pc::outportb(PIT_COUNTER0, 0);
    pc::outportb(PIT_COUNTER0, 0);
}

bool counting, timing;
uint16_t started;
uint32_t frames, total, overhead;
uint32_t copies, copied, copy_ticks;
uint16_t fastest = 0xFFFF, slowest;

// Appends the decimal digits of `v` at `p` and returns the end.
char *put_number(char *p, uint32_t v)
{
    char digits[10];
    int n = 0;
    do {
        digits[n++] = (char)('0' + v % 10);
        v /= 10;
    } while (v);
    while (n)
        *p++ = digits[--n];
    return p;
}

char *put_field(char *p, const char *name, uint32_t v)
{
    while (*name)
        *p++ = *name++;
    return put_number(p, v);
}

void report()
{
    char line[96];
    char *p = put_field(line, "frames ", frames);
    p = put_field(p, " ticks ", total);
    p = put_field(p, " min ", fastest);
    p = put_field(p, " max ", slowest);
    p = put_field(p, " overhead ", overhead);
    p = put_field(p, " copies ", copies);
    p = put_field(p, " bytes ", copied);
    p = put_field(p, " copyticks ", copy_ticks);
    *p++ = '\n';
    *p = 0;
    pc::printf(line);
}

// The counter as a rate generator, and what reading it costs; done once, at the first thing timed.
void start_counting()
{
    if (counting)
        return;
    pit_mode(2);
    uint16_t a = pit_count();
    uint16_t b = pit_count();
    overhead = (uint16_t)(a - b);
    counting = true;
}

}  // namespace

extern "C" void __wrap__ZN2pc8movedataEttttt(uint16_t srcseg, uint16_t srcoff, uint16_t dstseg,
                                             uint16_t dstoff, uint16_t n)
{
    start_counting();
    asm volatile("cli" ::: "memory");
    uint16_t before = pit_count();
    __real__ZN2pc8movedataEttttt(srcseg, srcoff, dstseg, dstoff, n);
    uint16_t after = pit_count();
    asm volatile("sti" ::: "memory");
    copy_ticks += (uint16_t)((uint16_t)(before - after) - overhead);
    copies++;
    copied += n;
}

extern "C" void __wrap__Z8vertretrv()
{
    __real__Z8vertretrv();
    asm volatile("cli" ::: "memory");
    started = pit_count();
}

// The intro polls once before its first frame and once after each.
extern "C" int __wrap__ZN2pc5kbhitEv()
{
    uint16_t now = pit_count();
    asm volatile("sti" ::: "memory");
    if (!timing) {
        start_counting();
        timing = true;
        return 0;
    }
    uint16_t ticks = (uint16_t)((uint16_t)(started - now) - overhead);
    total += ticks;
    fastest = ticks < fastest ? ticks : fastest;
    slowest = ticks > slowest ? ticks : slowest;
    if (++frames < FRAMES)
        return 0;
    pit_mode(3);
    report();
    return 1;
}
