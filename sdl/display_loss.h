// display_loss.h - notices when the display goes away under a run: the X server gone, or the
// window destroyed by another program.
//
// Xlib's own handlers print a dump of several lines and end the process on the spot, before the
// intro can return to text mode. These take over where SDL's x11 driver is in use, reaching
// libX11 through the copy SDL has loaded, so nothing links against it; elsewhere they do nothing.
#ifndef SDL_DISPLAY_LOSS_H
#define SDL_DISPLAY_LOSS_H

#include <SDL.h>

namespace display_loss {

// Starts watching the display that `window` is on.
void watch(SDL_Window *window);

// What happened to the display, as one line for the user; null while it is there.
const char *reason();

}  // namespace display_loss

#endif
