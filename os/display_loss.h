// display_loss.h - notices when the display system goes away under a window: the X server gone,
// the window destroyed by another program, or the Wayland compositor gone.
//
// Left to themselves, Xlib ends the process on the spot with a dump of several lines, before the
// intro can end, and SDL reports a lost Wayland compositor as if the window had been closed. The
// window hands its connection over here, and the run then ends as after a key, with one line
// saying what happened and a status that is not success.
#ifndef OS_DISPLAY_LOSS_H
#define OS_DISPLAY_LOSS_H

namespace os {

// Starts watching an X11 connection (an Xlib `Display *`) for good: from then on a broken
// connection or a refused request no longer ends the process, it only marks the display lost.
void watch_x11(void *display);
// Starts watching a Wayland connection (a `struct wl_display *`).
void watch_wayland(void *display);

// What happened to the display being watched, as one line for the user; null while it is there.
const char *display_lost();

}  // namespace os

#endif
