// VDLDR.cpp - the title intro: opens its resource file, shows the title screen built from two
// pictures and lets 200 stars drift behind it, one step per vertical retrace, until a key waits.
#include "VDLDR.h"

#include "../lowlevel/sicon.h"
#include "../lowlevel/vertretr.h"
#include "../pc/pc.h"

namespace vdldr {

pc::farptr screen = pc::MK_FP(pc::VGA_SEGMENT, 0);
pc::farptr back;
pc::farptr stars;
int16_t dataStream;

// ---- Resource file layout ------------------------------------------------------------------------
// The artwork lies behind the program's own code in its executable; every offset is fixed.

static const int32_t LOGO_AT = 15753;     // logo picture header, then the panel picture's
static const int32_t PALETTE_AT = 30976;  // BSAVE header, then 256 entries of red, green, blue
static const uint16_t PICTURE_HEADER = 9; // "BCK", width, height, a word 1: never looked at
static const uint16_t PALETTE_HEADER = 7;
static const int16_t LOGO_W = 108, LOGO_H = 43, LOGO_X = 106, LOGO_Y = 20;
static const int16_t PANEL_W = 179, PANEL_H = 59, PANEL_X = 75, PANEL_Y = 120;
static const uint16_t TEMP_SIZE = 10570;  // the panel picture with its header, the larger one

static const uint16_t FRAME_SIZE = 64000;
static const uint16_t STAR_WORDS = 300;   // 100 records of slow x, row, fast x
static const uint8_t SLOW_COLOUR = 132;
static const uint8_t FAST_COLOUR = 136;

// ---- Ending the run ------------------------------------------------------------------------------

[[noreturn]] static void fail(const char *message)
{
    finish();
    pc::printf(message);
    pc::exit(1);
}

[[noreturn]] static void out_of_memory()
{
    fail("Not enough memory error!\n");
}

// ---- Display control -----------------------------------------------------------------------------

void mcga_mode()
{
    pc::int10(0x0013, 0);  // 320 x 200 x 256; clears display memory, reloads default colours
}

void screen_off()
{
    pc::int10(0x1201, 0x0036);
}

void screen_on()
{
    pc::int10(0x1200, 0x0036);
}

void finish()
{
    pc::int10(0x0002, 0);  // 80 x 25 text; the console library then sets mode 3 itself
    pc::normvideo();
    pc::textmode(3);
}

// ---- Palette loader ------------------------------------------------------------------------------

// Reads `n` bytes from the resource file at its current position to `buf`. Bytes that a short read
// leaves unfilled read as 0, never as what the buffer held before.
static void read_block(pc::farptr buf, uint16_t n)
{
    uint16_t nr;
    pc::_fmemset(buf, 0, n);
    pc::_dos_read(dataStream, buf, n, &nr);
}

void intensity(int col, int red, int gre, int blu)
{
    pc::outportb(0x3C8, (uint8_t)col);
    pc::outportb(0x3C9, (uint8_t)red);
    pc::outportb(0x3C9, (uint8_t)gre);
    pc::outportb(0x3C9, (uint8_t)blu);
}

void set_colour_palette()
{
    pc::farptr buffer = pc::farmalloc(10);
    if (!buffer)
        out_of_memory();
    uint16_t seg = pc::FP_SEG(buffer), off = pc::FP_OFF(buffer);

    pc::lseek(dataStream, PALETTE_AT, 0);
    read_block(buffer, PALETTE_HEADER);
    for (int lp = 0; lp < 256; lp++) {
        read_block(buffer, 3);
        intensity(lp, (int8_t)pc::peekb(seg, off), (int8_t)pc::peekb(seg, off + 1),
                  (int8_t)pc::peekb(seg, off + 2));
    }
    pc::farfree(buffer);
}

// ---- Title composition ---------------------------------------------------------------------------

void initVD()
{
    screen_off();
    pc::_fmemset(screen, 0, FRAME_SIZE);

    pc::farptr temp = pc::farmalloc(TEMP_SIZE);
    if (!temp)
        out_of_memory();
    uint16_t seg = pc::FP_SEG(temp), off = pc::FP_OFF(temp);

    pc::lseek(dataStream, LOGO_AT, 0);
    read_block(temp, PICTURE_HEADER);
    read_block(temp, LOGO_W * LOGO_H);
    sicon(seg, off, pc::FP_SEG(screen), pc::FP_OFF(screen), LOGO_X, LOGO_Y, LOGO_W, LOGO_H);
    read_block(temp, PICTURE_HEADER);  // the panel follows the logo's pixels directly
    read_block(temp, PANEL_W * PANEL_H);
    sicon(seg, off, pc::FP_SEG(screen), pc::FP_OFF(screen), PANEL_X, PANEL_Y, PANEL_W, PANEL_H);
    pc::farfree(temp);

    pc::movedata(pc::FP_SEG(screen), pc::FP_OFF(screen), pc::FP_SEG(back), pc::FP_OFF(back),
                 FRAME_SIZE);
    pc::_fmemset(screen, 0, FRAME_SIZE);
    screen_on();
}

// ---- Starfield -----------------------------------------------------------------------------------

static uint32_t seed = 1;  // the generator's state; the same sequence on every run

int rand()
{
    seed = seed * 22695477UL + 1;
    return (int)(seed >> 16 & 0x7FFF);
}

void srand(uint32_t s)
{
    seed = s;
}

int random(int bound)
{
    return (int)((int32_t)rand() * bound / 32768);
}

// Word `index` of the star table.
static uint16_t star_word(int index)
{
    return pc::peek(pc::FP_SEG(stars), (uint16_t)(pc::FP_OFF(stars) + 2 * index));
}

static void set_star_word(int index, uint16_t value)
{
    pc::poke(pc::FP_SEG(stars), (uint16_t)(pc::FP_OFF(stars) + 2 * index), value);
}

void create_stars()
{
    for (int lp = 0; lp < 100; lp++) {
        set_star_word(3 * lp, (uint16_t)random(640));
        set_star_word(3 * lp + 1, (uint16_t)random(200));
        set_star_word(3 * lp + 2, (uint16_t)random(640));
    }
}

// Moves one star of record `lp`, whose x is word `xword`, by `advance`: draws it on its new pixel
// if that holds 0 and restores from `back` the pixel it leaves. x runs over 0 to 639; the half from
// 320 on is off the screen.
static void move_star(int lp, int xword, int advance, uint8_t colour)
{
    int starX = star_word(xword);
    int starY = star_word(3 * lp + 1);
    int prevX = starX;
    starX += advance;
    if (starX > 639)
        starX = 0;
    int32_t pos = (int32_t)starY * 320 + starX;

    uint16_t sseg = pc::FP_SEG(screen), soff = pc::FP_OFF(screen);
    if (starX < 320 && pc::peekb(sseg, (uint16_t)(soff + pos)) == 0)
        pc::pokeb(sseg, (uint16_t)(soff + pos), colour);
    if (prevX < 320) {
        int32_t left = pos - advance;
        pc::pokeb(sseg, (uint16_t)(soff + left),
                  pc::peekb(pc::FP_SEG(back), (uint16_t)(pc::FP_OFF(back) + left)));
    }
    set_star_word(xword, (uint16_t)starX);
}

void show_stars()
{
    vertretr();
    for (int lp = 0; lp < 100; lp++) {
        move_star(lp, 3 * lp, 1, SLOW_COLOUR);
        move_star(lp, 3 * lp + 2, 2, FAST_COLOUR);
    }
}

// ---- Driver --------------------------------------------------------------------------------------

void main()
{
    dataStream = pc::open("VALDORIN.EXE", pc::OPEN_READ_ONLY | pc::OPEN_BINARY);
    if (dataStream == -1)
        fail("VALDORIN.EXE corrupted!\n");

    back = pc::farmalloc(FRAME_SIZE);
    stars = pc::farmalloc(2 * STAR_WORDS);  // both requests are made before either is tested
    if (!back || !stars)
        out_of_memory();

    mcga_mode();
    set_colour_palette();
    initVD();
    create_stars();
    pc::movedata(pc::FP_SEG(back), pc::FP_OFF(back), pc::FP_SEG(screen), pc::FP_OFF(screen),
                 FRAME_SIZE);  // the title comes into view in one step

    while (!pc::kbhit())
        show_stars();

    finish();
    pc::exit(0);
}

}  // namespace vdldr
