// pc.h - everything the intro needs from the machine, under the names the PC's own services have:
// MS-DOS and its runtime library, the video BIOS, the VGA's ports and real-mode memory.
//
// Each platform folder implements exactly this header: dos/ with the real services, machine/ with a
// stand-in PC for the desktop builds. The core (C/, lowlevel/) includes nothing else but the
// constants of vga.h and resources/layout.h, so the same files compile for every platform.
// Everything here is called by the core only; a platform starts the intro, and DOS has it finish
// on a break, but none reads its globals.
#ifndef PC_PC_H
#define PC_PC_H

#include <stdint.h>

namespace pc {

// A real-mode far address as a far pointer holds it: the segment in the high word, the offset in
// the low word. The null far pointer is 0 (segment and offset both 0). Byte (seg, off) is linear
// address seg * 16 + off, wrapped to 1 MiB; an offset wraps within its segment.
typedef uint32_t farptr;

constexpr farptr MK_FP(uint16_t seg, uint16_t off)
{
    return (uint32_t)seg << 16 | off;
}
constexpr uint16_t FP_SEG(farptr p)
{
    return (uint16_t)(p >> 16);
}
constexpr uint16_t FP_OFF(farptr p)
{
    return (uint16_t)p;
}

// ---- Files (MS-DOS file services through the runtime) -------------------------------------------

// Access flags of open(): read-only and binary are the only ones the intro asks for.
constexpr uint16_t OPEN_READ_ONLY = 0x0001;
constexpr uint16_t OPEN_BINARY = 0x8000;

// Opens an existing regular file for reading; `path` is looked up in the current directory when it
// names none. Returns a handle of 0 or more, or -1 when the file cannot be opened.
int16_t open(const char *path, uint16_t access);

// Moves the file position of `handle` to `offset` counted from the start (whence 0), the current
// position (1) or the end (2). Returns the new position, or -1.
int32_t lseek(int16_t handle, int32_t offset, int whence);

// Reads up to `count` bytes at the file position into the far buffer `buf` and stores the number
// read in *nread (fewer at the end of the file, 0 past it). Returns 0, or a DOS error code when
// nothing could be read (then *nread is 0). Bytes of `buf` past *nread keep their values.
uint16_t _dos_read(int16_t handle, farptr buf, uint16_t count, uint16_t *nread);

// ---- Keyboard (MS-DOS standard-input status, function 0Bh) ---------------------------------------

// Non-zero when a character is waiting on standard input, 0 when none is. Never removes it.
int kbhit();

// ---- Far memory (runtime far heap and block moves) -----------------------------------------------

// A block of at least `nbytes` bytes of conventional memory, paragraph-aligned (offset 0), or the
// null far pointer when that much is not free. A request of 0 bytes gets the null pointer.
farptr farmalloc(uint32_t nbytes);
// Gives a block from farmalloc back; the null pointer is ignored.
void farfree(farptr block);

// Copies `n` bytes from (srcseg, srcoff) to (dstseg, dstoff) one byte at a time, front to back,
// as `rep movsb` does: byte i is read from srcoff + i and written to dstoff + i before byte i + 1
// is read, each offset wrapping within its own segment. Blocks that overlap are copied in that
// order too: a destination k bytes behind its source (0 < k < n) repeats the source's first k
// bytes over its whole length, and a destination in front of its source gets the source as it was.
void movedata(uint16_t srcseg, uint16_t srcoff, uint16_t dstseg, uint16_t dstoff, uint16_t n);
// Sets `n` bytes from `dst` on to `value`.
void _fmemset(farptr dst, uint8_t value, uint16_t n);

// One byte or one little-endian word of far memory.
uint8_t peekb(uint16_t seg, uint16_t off);
void pokeb(uint16_t seg, uint16_t off, uint8_t value);
uint16_t peek(uint16_t seg, uint16_t off);
void poke(uint16_t seg, uint16_t off, uint16_t value);

// ---- Output and the end of the process -----------------------------------------------------------

// Writes `format` to standard output: the intro's messages hold no conversion, so it takes no
// arguments and writes the text as it stands.
void printf(const char *format);

// Flushes standard output and ends the process with `status`; the system closes every handle and
// releases all memory. Never returns.
[[noreturn]] void exit(int status);

// ---- Video BIOS (interrupt 10h) and the VGA's ports ----------------------------------------------

// Interrupt 10h with AX and BX as given; no result is read. The intro sets modes (the display
// memory is cleared and the adapter's default colours reloaded) and switches refresh off and on:
// the functions and modes are in vga.h.
void int10(uint16_t ax, uint16_t bx);

// One byte from or to an I/O port: the status port and the colour registers' ports (vga.h). A
// colour register keeps the low 6 bits of each level.
uint8_t inportb(uint16_t port);
void outportb(uint16_t port, uint8_t value);

// ---- Console text library ------------------------------------------------------------------------

// The current text attribute becomes the normal one (recorded at start from the cell under the
// cursor, blink cleared).
void normvideo();
// Puts the display in text mode `mode` (3: 80 x 25 colour) unless the BIOS already reports it,
// then records that mode, 80 columns, 25 rows and the whole screen as the text window.
void textmode(int mode);

}  // namespace pc

#endif
