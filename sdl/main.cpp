// main.cpp - valdorin: runs the intro in a desktop window, reading VALDORIN.EXE from the current
// directory, beside the program or where it is installed.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>
#include <string>

#include <SDL.h>

#include "../machine/loader.h"
#include "../machine/resource_search.h"
#include "../os/breaks.h"
#include "../os/display_loss.h"
#include "../os/streams.h"
#include "options.h"
#include "sink.h"
#include "unseen.h"
#include "window.h"

static const char NO_WINDOW[] =
    "valdorin: cannot open a window (%sSDL: %s); valdorin-capture renders the intro without a "
    "display\n";

static bool in_environment(const char *name)
{
    const char *v = getenv(name);
    return v && *v;
}

// A message of valdorin's own, on standard error and where it is seen.
static void tell(const std::string &text)
{
    unseen::tell(stderr, text, true);
}

static bool sdl_has_driver(const char *name)
{
    for (int i = 0; i < SDL_GetNumVideoDrivers(); i++)
        if (strcmp(SDL_GetVideoDriver(i), name) == 0)
            return true;
    return false;
}

static int no_window(const std::string &why)
{
    // Worth saying only where a display is found through those (not on Windows or macOS).
    bool no_display = (sdl_has_driver("x11") || sdl_has_driver("wayland")) &&
                      !in_environment("DISPLAY") && !in_environment("WAYLAND_DISPLAY");
    char line[1024];
    snprintf(line, sizeof line, NO_WINDOW, no_display ? "no DISPLAY or WAYLAND_DISPLAY set; " : "",
             why.c_str());
    tell(line);
    return 1;
}

// Drivers that draw into memory or read the console's input devices only: a run on them would go
// unseen.
static bool shows_nothing(const char *driver)
{
    for (const char *blind : {"dummy", "offscreen", "evdev"})
        if (strcmp(driver, blind) == 0)
            return true;
    return false;
}

// Every video driver SDL has, in its own order of preference, but for those that show nothing,
// which it would otherwise fall back to. Wayland is left out where no compositor could be reached
// (its library complains on standard error when it has no runtime folder to look in). An
// SDL_VIDEODRIVER in the environment still decides first.
static void leave_out_blind_drivers()
{
    const char *wayland = getenv("WAYLAND_DISPLAY");
    bool maybe_wayland = in_environment("XDG_RUNTIME_DIR") || (wayland && wayland[0] == '/');
    std::string drivers;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); i++) {
        const char *name = SDL_GetVideoDriver(i);
        if (shows_nothing(name) || (strcmp(name, "wayland") == 0 && !maybe_wayland))
            continue;
        drivers += (drivers.empty() ? "" : ",") + std::string(name);
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
}

int main(int argc, char **argv)
{
    os::keep_std_streams_open();
    options::Options opts;
    int exit_now = options::parse(argc, argv, opts);
    if (exit_now != options::RUN)
        return exit_now;
    // Ctrl+C in the terminal, SIGTERM, the terminal closing (SIGHUP) and their Windows console
    // equivalents from then on end the run as a key would: the intro finishes normally, so the
    // window closes and the exit status is the intro's own.
    os::catch_breaks();

    // The window is made before the intro starts: a run that could not be seen never begins.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    leave_out_blind_drivers();
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return no_window(SDL_GetError());
    const char *driver = SDL_GetCurrentVideoDriver();
    if (shows_nothing(driver)) {
        std::string why =
            std::string("the ") + driver + " video driver shows nothing";  // asked for
        SDL_Quit();
        return no_window(why);
    }
    // X11 takes the few rectangles a frame changes from SDL's surface in shared memory; through a
    // GL texture, SDL would upload and present the whole window for each frame.
    if (strcmp(driver, "x11") == 0)
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // A screen of 256 colours or fewer (SDL knows no format for it) cannot show the intro's own
    // 256 beside anything else's.
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0 && SDL_BITSPERPIXEL(desktop.format) < 15) {
        SDL_Quit();
        tell(
            "valdorin: this screen's colour depth is not supported; valdorin needs 15 bits a pixel "
            "or more\n");
        return 1;
    }
    window::Window screen;
    std::string error;
    if (!screen.open(error)) {
        SDL_Quit();
        return no_window(error);
    }
    if (opts.fullscreen)  // as Alt+Enter would, before the window is first shown
        screen.toggle_full_screen();

    FILE *pacing_log = nullptr;
    if (const char *path = getenv("VALDORIN_PACING_LOG")) {
        pacing_log = fopen(path, "w");
        if (!pacing_log)
            perror(path);
        else  // each line as it happens, for a reader watching the run
            setvbuf(pacing_log, nullptr, _IOLBF, 0);
    }

    window::Sink sink(screen, pacing_log);
    int status;
    {
        machine::ResourceSearch resource = machine::find_resource();
        machine::Machine machine(sink);
        machine::use_resource(machine, resource);
        machine.echo_output(stdout);
        status = machine::run_intro(machine);
        // The program only learns that its file would not open; the user is told why. Its own
        // message went to standard output as under DOS; where nobody sees that, both are shown.
        std::string why = machine::resource_failure(machine, resource);
        if (!why.empty())
            why = "valdorin: " + why + "\n";
        if (os::streams_unseen())
            tell(machine.output() + why);
        else
            fputs(why.c_str(), stderr);
    }
    screen.close();
    // The intro has ended as after a key, back in text mode, but the run did not end as it
    // should. SDL is not shut down: that would wait on a display that is gone.
    if (const char *why = os::display_lost()) {
        tell(std::string("valdorin: ") + why + "\n");
        status = 1;
    } else {
        SDL_Quit();
    }
    if (pacing_log)
        fclose(pacing_log);
    return status;
}
