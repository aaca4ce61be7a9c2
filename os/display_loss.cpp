// display_loss.cpp - notices when the display system goes away under a window, through Xlib and
// libwayland-client, linked where the build found them (VALDORIN_X11, VALDORIN_WAYLAND).
#include "display_loss.h"

#ifdef VALDORIN_X11
#include <X11/Xlib.h>
#endif
#ifdef VALDORIN_WAYLAND
#include <wayland-client.h>
#endif

namespace os {

static const char *lost = nullptr;
#ifdef VALDORIN_WAYLAND
static wl_display *wayland = nullptr;
#endif

#ifdef VALDORIN_X11

// Error codes of the core protocol.
static const unsigned char BAD_WINDOW = 3, BAD_DRAWABLE = 9;

// An error means the window, or something drawing on it needs, is no longer what SDL made: Xlib
// would end the process here. The run ends instead, and every further error is let pass.
static int on_error(Display *, XErrorEvent *e)
{
    if (!lost)
        lost = e->error_code == BAD_WINDOW || e->error_code == BAD_DRAWABLE
                   ? "the window was destroyed by another program"
                   : "the X server refused a request";
    return 0;
}

static int on_io_error(Display *)
{
    lost = "lost the connection to the X server";
    return 0;
}

// Called once the connection is broken: returning leaves the display marked broken, so every
// later call on it returns at once, and the run goes on to its end.
static void on_io_error_exit(Display *, void *) {}

void watch_x11(void *display)
{
    XSetErrorHandler(on_error);
    XSetIOErrorHandler(on_io_error);
    XSetIOErrorExitHandler(static_cast<Display *>(display), on_io_error_exit, nullptr);
}

#else

void watch_x11(void *) {}

#endif

#ifdef VALDORIN_WAYLAND

void watch_wayland(void *display)
{
    wayland = static_cast<wl_display *>(display);
}

#else

void watch_wayland(void *) {}

#endif

const char *display_lost()
{
#ifdef VALDORIN_WAYLAND
    // A fatal error, the compositor's socket closed among them, stays on the connection for good.
    if (!lost && wayland && wl_display_get_error(wayland) != 0)
        lost = "lost the connection to the Wayland compositor";
#endif
    return lost;
}

}  // namespace os
