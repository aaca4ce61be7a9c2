// page.h - the calls from the wasm side into the page's script (page.js), which owns the canvas,
// the clock's timer and the keyboard. Each is a line of glue in glue.cpp.
#ifndef WEB_PAGE_H
#define WEB_PAGE_H

#include <stddef.h>
#include <stdint.h>

namespace page {

// performance.now(), in milliseconds since the page was opened.
double now();
// Suspends the program (its wasm stack is put aside) until the page's timer reaches `ms` on the
// performance.now() clock; the page handles its events meanwhile. Returns at once, still after
// one turn of the page's event loop, when `ms` has passed.
void wait_until(double ms);
// Shows 320 x 200 RGBA pixels, of which only the `count` rectangles in `runs` changed (x, y,
// width, height each); `tick` (0 for a frame not shown at a tick of the clock) and `ms` go to the
// page's tick log.
void present(const uint32_t *pixels, const uint16_t *runs, size_t count, double tick, double ms);
// Shows a black picture: the display's refresh is off.
void present_black();

// What came since the last call, as the page's events delivered it: NO_INPUT; A_PRESS, the key's
// KeyboardEvent.code in `code` (NUL-terminated, cut to `size` bytes) and in `flags` whether Alt
// or AltGr was held, whether it repeats and whether it typed a character; or RUN_ENDED, by a tap
// or a dropped file.
enum Input { NO_INPUT = 0, A_PRESS = 1, RUN_ENDED = 2 };
Input next_input(char *code, size_t size, uint8_t flags[3]);
// Asks the browser for full screen, or to leave it.
void toggle_full_screen();

}  // namespace page

#endif
