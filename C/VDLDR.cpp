// VDLDR.cpp - the title intro: opens its resource file, shows the title screen built from two
// pictures and lets 200 stars drift behind it, one step per vertical retrace, until a key waits.
#include "VDLDR.h"

#include "../lowlevel/sicon.h"
#include "../lowlevel/vertretr.h"
#include "../pc/pc.h"
#include "../pc/vga.h"
#include "../resources/layout.h"

namespace vdldr {

pc::farptr screen = pc::MK_FP(vga::SEGMENT, 0);
pc::farptr back;
pc::farptr stars;
int16_t dataStream;

// ---- Resource file layout ------------------------------------------------------------------------
// The artwork lies behind the program's own code in its executable (resources/layout.h).

using namespace layout;
// The panel picture with its header, the larger one.
static const uint16_t TEMP_SIZE = PICTURE_HEADER + PANEL_W * PANEL_H;

static const uint16_t STAR_WORDS = 300;   // 100 records of slow x, row, fast x
static const int STAR_SPAN = 2 * vga::FRAME_W;  // a star's x: the screen's width, then as much off it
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
    // 320 x 200 x 256; clears display memory, reloads default colours
    pc::int10(vga::SET_MODE << 8 | vga::MODE_13H, 0);
}

void screen_off()
{
    pc::int10(vga::ALTERNATE_SELECT << 8 | vga::REFRESH_OFF, vga::REFRESH_CONTROL);
}

void screen_on()
{
    pc::int10(vga::ALTERNATE_SELECT << 8 | vga::REFRESH_ON, vga::REFRESH_CONTROL);
}

void finish()
{
    // 80 x 25 text; the console library then sets its own text mode
    pc::int10(vga::SET_MODE << 8 | vga::GREY_TEXT_MODE, 0);
    pc::normvideo();
    pc::textmode(vga::TEXT_MODE);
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
    pc::outportb(vga::DAC_WRITE_INDEX, (uint8_t)col);
    pc::outportb(vga::DAC_DATA, (uint8_t)red);
    pc::outportb(vga::DAC_DATA, (uint8_t)gre);
    pc::outportb(vga::DAC_DATA, (uint8_t)blu);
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
    pc::_fmemset(screen, 0, vga::FRAME_BYTES);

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
                 vga::FRAME_BYTES);
    pc::_fmemset(screen, 0, vga::FRAME_BYTES);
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
        set_star_word(3 * lp, (uint16_t)random(STAR_SPAN));
        set_star_word(3 * lp + 1, (uint16_t)random(vga::FRAME_H));
        set_star_word(3 * lp + 2, (uint16_t)random(STAR_SPAN));
    }
}

// Moves one star of record `lp`, whose x is word `xword`, by `advance`: draws it on its new pixel
// if that holds 0 and restores from `back` the pixel it leaves. x runs over 0 to STAR_SPAN - 1; the
// half from FRAME_W on is off the screen.
static void move_star(int lp, int xword, int advance, uint8_t colour)
{
    int starX = star_word(xword);
    int starY = star_word(3 * lp + 1);
    int prevX = starX;
    starX += advance;
    if (starX > STAR_SPAN - 1)
        starX = 0;
    int32_t pos = (int32_t)starY * vga::FRAME_W + starX;

    uint16_t sseg = pc::FP_SEG(screen), soff = pc::FP_OFF(screen);
    if (starX < vga::FRAME_W && pc::peekb(sseg, (uint16_t)(soff + pos)) == 0)
        pc::pokeb(sseg, (uint16_t)(soff + pos), colour);
    if (prevX < vga::FRAME_W) {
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
    dataStream = pc::open(RESOURCE_NAME, pc::OPEN_READ_ONLY | pc::OPEN_BINARY);
    if (dataStream == -1)
        fail("VALDORIN.EXE corrupted!\n");

    back = pc::farmalloc(vga::FRAME_BYTES);
    stars = pc::farmalloc(2 * STAR_WORDS);  // both requests are made before either is tested
    if (!back || !stars)
        out_of_memory();

    mcga_mode();
    set_colour_palette();
    initVD();
    create_stars();
    pc::movedata(pc::FP_SEG(back), pc::FP_OFF(back), pc::FP_SEG(screen), pc::FP_OFF(screen),
                 vga::FRAME_BYTES);  // the title comes into view in one step

    while (!pc::kbhit())
        show_stars();

    finish();
    pc::exit(0);
}

}  // namespace vdldr
