// video.cpp - the stand-in PC's VGA: video BIOS modes and refresh, the colour registers, the status
// port, and the console text library's mode switch.
#include <cstdio>
#include <string>

#include "../pc/pc.h"
#include "state.h"

namespace machine {

// The VGA's default 256 colours: the 16 CGA colours, a 16-step grey scale, then nine runs of 24
// hues (three intensities, each at three saturations) around the colour wheel, and 8 black.
static std::array<Rgb, 256> make_default_palette()
{
    std::array<Rgb, 256> p{};
    for (int i = 0; i < 16; i++) {
        uint8_t hi = (i & 8) ? 0x15 : 0;
        p[i] = {(uint8_t)(((i & 4) ? 0x2A : 0) + hi), (uint8_t)(((i & 2) ? 0x2A : 0) + hi),
                (uint8_t)(((i & 1) ? 0x2A : 0) + hi)};
    }
    p[6][1] = 0x15;  // brown, not dark yellow
    static const uint8_t greys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
    for (int i = 0; i < 16; i++)
        p[16 + i] = {greys[i], greys[i], greys[i]};
    // Per run: the level of a full channel, of an empty one, and the three steps between.
    static const uint8_t runs[9][5] = {
        {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
        {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
        {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16},
    };
    for (int r = 0; r < 9; r++) {
        const uint8_t *s = runs[r];
        uint8_t lo = s[0], hi = s[4];
        Rgb *q = &p[32 + 24 * r];
        for (int k = 0; k < 4; k++) {
            q[k] = {s[k], lo, hi};           // blue to magenta
            q[4 + k] = {hi, lo, s[4 - k]};   // magenta to red
            q[8 + k] = {hi, s[k], lo};       // red to yellow
            q[12 + k] = {s[4 - k], hi, lo};  // yellow to green
            q[16 + k] = {lo, hi, s[k]};      // green to cyan
            q[20 + k] = {lo, s[4 - k], hi};  // cyan to blue
        }
    }
    return p;
}

const std::array<Rgb, 256> &default_palette()
{
    static const std::array<Rgb, 256> palette = make_default_palette();
    return palette;
}

static std::string hex2(unsigned v)
{
    char s[8];
    std::snprintf(s, sizeof s, "%02Xh", v & 0xFF);
    return s;
}

void State::set_mode(uint8_t mode)
{
    video.mode = mode & 0x7F;
    video.refresh = true;
    video.dac = default_palette();
    video.dac_index = 0;
    video.dac_step = 0;
    video.cursor_row = video.cursor_col = 0;
    if (!(mode & 0x80)) {
        if (video.mode == vga::MODE_13H) {
            std::fill(&mem[Machine::FRAME_BUFFER], &mem[Machine::FRAME_BUFFER] + 0x10000, 0);
        } else {
            for (uint32_t a = Machine::TEXT_BUFFER; a < Machine::TEXT_BUFFER + 0x8000; a += 2) {
                mem[a] = ' ';
                mem[a + 1] = 0x07;
            }
        }
    }
    log.push_back("mode " + hex2(video.mode));
}

}  // namespace machine

namespace pc {

void int10(uint16_t ax, uint16_t bx)
{
    machine::State &m = machine::state();
    uint8_t ah = (uint8_t)(ax >> 8), al = (uint8_t)ax;
    if (ah == vga::SET_MODE) {
        m.set_mode(al);
        m.driver.video_changed(m.display());
    } else if (ah == vga::ALTERNATE_SELECT && (bx & 0xFF) == vga::REFRESH_CONTROL &&
               (al == vga::REFRESH_ON || al == vga::REFRESH_OFF)) {
        m.video.refresh = al == vga::REFRESH_ON;
        m.log.push_back(m.video.refresh ? "refresh on" : "refresh off");
        m.driver.video_changed(m.display());
    }
    // Any other function is one this adapter does not support: nothing happens, as on a BIOS
    // that lacks it.
}

uint8_t inportb(uint16_t port)
{
    machine::State &m = machine::state();
    switch (port) {
    case vga::STATUS_PORT:
        return m.driver.status_port(m.display());
    case vga::DAC_WRITE_INDEX:
        return m.video.dac_index;
    default:
        return 0xFF;  // nothing answers
    }
}

void outportb(uint16_t port, uint8_t value)
{
    machine::Video &v = machine::state().video;
    if (port == vga::DAC_WRITE_INDEX) {
        v.dac_index = value;
        v.dac_step = 0;
    } else if (port == vga::DAC_DATA) {
        v.dac[v.dac_index][v.dac_step] = value & 0x3F;
        if (++v.dac_step == 3) {
            v.dac_step = 0;
            v.dac_index++;
        }
    }
}

void normvideo()
{
    // The console library's text attribute: nothing a run can see on this PC.
}

void textmode(int mode)
{
    machine::State &m = machine::state();
    if (m.video.mode != mode) {
        m.set_mode((uint8_t)mode);
        m.driver.video_changed(m.display());
    }
}

}  // namespace pc
