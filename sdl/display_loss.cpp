// display_loss.cpp - notices when the display goes away under a run.
#include "display_loss.h"

#include <stdio.h>

#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11) && !defined(_WIN32)
#include <dlfcn.h>
#define WATCH_X11 1
#endif

namespace display_loss {

static const char *lost = nullptr;

const char *reason()
{
    return lost;
}

#ifdef WATCH_X11

// Error codes of the core protocol.
static const unsigned char BAD_WINDOW = 3, BAD_DRAWABLE = 9;

typedef int (*ErrorHandler)(Display *, XErrorEvent *);
typedef int (*IOErrorHandler)(Display *);
typedef void (*IOErrorExitHandler)(Display *, void *);
typedef ErrorHandler (*SetErrorHandler)(ErrorHandler);
typedef IOErrorHandler (*SetIOErrorHandler)(IOErrorHandler);
typedef void (*SetIOErrorExitHandler)(Display *, IOErrorExitHandler, void *);

// An error means the window, or something drawing on it needs, is no longer what SDL made: Xlib
// would end the process here. The run ends instead, as after a key, and every further error of
// the broken window is let pass.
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

// Without a way to go on past a broken connection (libX11 before 1.7), Xlib ends the process as
// soon as on_io_error returns: say what happened first, in one line of our own.
static int on_io_error_final(Display *)
{
    fputs("valdorin: lost the connection to the X server\n", stderr);
    return 0;
}

void watch(SDL_Window *window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    // SDL has libX11 loaded already, whether it opened it itself or was linked against it.
    void *x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!x11)
        return;
    auto set_error = (SetErrorHandler)dlsym(x11, "XSetErrorHandler");
    auto set_io_error = (SetIOErrorHandler)dlsym(x11, "XSetIOErrorHandler");
    auto set_io_exit = (SetIOErrorExitHandler)dlsym(x11, "XSetIOErrorExitHandler");
    if (set_error)
        set_error(on_error);
    if (set_io_error && set_io_exit) {
        set_io_error(on_io_error);
        set_io_exit(info.info.x11.display, on_io_error_exit, nullptr);
    } else if (set_io_error) {
        set_io_error(on_io_error_final);
    }
    dlclose(x11);
}

#else

void watch(SDL_Window *) {}

#endif

}  // namespace display_loss
