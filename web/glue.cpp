// glue.cpp - the page's script as the wasm side calls it: one line of JavaScript a call.
#include <emscripten.h>

#include "../display/vga.h"
#include "page.h"

EM_JS(double, page_now, (), { return performance.now(); });
// EM_ASYNC_JS awaits the script's promise, so this call needs Asyncify to set the wasm stack aside
// until Page.waitUntil settles.
EM_ASYNC_JS(void, page_wait_until, (double ms), { await Page.waitUntil(ms); });
// The frame's pixels, four bytes each.
static const size_t FRAME_RGBA_BYTES = vga::FRAME_BYTES * 4;
// Both pointers are byte addresses in wasm memory: `pixels` indexes HEAPU8 directly and spans
// `bytes` bytes, while `runs` is halved to index HEAPU16, whose elements are two bytes, and spans
// four numbers per rectangle.
EM_JS(void, page_present,
      (const uint32_t *pixels, const uint16_t *runs, size_t count, size_t bytes, double tick,
       double ms),
      {
          Page.present(HEAPU8.subarray(pixels, pixels + bytes),
                       HEAPU16.subarray(runs >> 1, (runs >> 1) + 4 * count), tick, ms);
      });
EM_JS(void, page_present_black, (), { Page.presentBlack(); });
EM_JS(int, page_next_input, (char *code, size_t size, uint8_t *flags),
      { return Page.nextInput(code, size, flags); });
EM_JS(void, page_toggle_full_screen, (), { Page.toggleFullScreen(); });

namespace page {

double now()
{
    return page_now();
}

void wait_until(double ms)
{
    page_wait_until(ms);
}

void present(const uint32_t *pixels, const uint16_t *runs, size_t count, double tick, double ms)
{
    // The byte count is fixed at the whole frame, four bytes a pixel, whatever `count` is.
    page_present(pixels, runs, count, FRAME_RGBA_BYTES, tick, ms);
}

void present_black()
{
    page_present_black();
}

Input next_input(char *code, size_t size, uint8_t flags[3])
{
    // The script's integer is taken as an Input as it stands, so it must be 0, 1 or 2.
    return (Input)page_next_input(code, size, flags);
}

void toggle_full_screen()
{
    page_toggle_full_screen();
}

}  // namespace page
