// main.cpp - valdorin: runs the intro in a desktop window, reading VALDORIN.EXE from the current
// directory.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include <SDL.h>

#include "../host/loader.h"
#include "frontend.h"
#include "video.h"

static const char NO_WINDOW[] =
    "valdorin: cannot open a window (%sSDL: %s); valdorin-capture renders the intro without a "
    "display\n";

static bool in_environment(const char *name)
{
    const char *v = getenv(name);
    return v && *v;
}

// Only window systems: SDL would otherwise fall back to drawing into memory (offscreen, dummy) or
// onto the console (KMSDRM), and the run would go unseen. Wayland is asked only where a session
// could have one, as its library complains on standard error otherwise. An SDL_VIDEODRIVER in
// the environment still decides first.
static void prefer_window_systems()
{
    const char *wayland = getenv("WAYLAND_DISPLAY");
    bool maybe_wayland = in_environment("XDG_RUNTIME_DIR") || (wayland && wayland[0] == '/');
    SDL_SetHint(SDL_HINT_VIDEODRIVER, maybe_wayland ? "x11,wayland" : "x11");
}

static int no_window(const char *why)
{
    bool no_display = !in_environment("DISPLAY") && !in_environment("WAYLAND_DISPLAY");
    fprintf(stderr, NO_WINDOW, no_display ? "no DISPLAY or WAYLAND_DISPLAY set; " : "", why);
    return 1;
}

int main(int argc, char **argv)
{
    if (argc > 1) {
        fprintf(stderr, "valdorin: takes no arguments (got '%s'); usage: valdorin\n", argv[1]);
        return 2;
    }
    frontend::catch_breaks();

    // The window is made before the intro starts: a run that could not be seen never begins.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    prefer_window_systems();
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return no_window(SDL_GetError());
    // X11 can take the few rectangles a frame changes straight from shared memory; through a GL
    // texture, SDL would upload and present the whole window for each of them.
    if (strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0)
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    video::Screen screen;
    std::string error;
    if (!screen.open(error)) {
        SDL_Quit();
        return no_window(error.c_str());
    }

    FILE *pacing_log = nullptr;
    if (const char *path = getenv("VALDORIN_PACING_LOG")) {
        pacing_log = fopen(path, "w");
        if (!pacing_log)
            perror(path);
    }

    frontend::Window window(screen, pacing_log);
    int status;
    {
        host::Machine machine(window);
        machine.echo_output(stdout);
        status = host::run_intro(machine);
    }
    screen.close();
    SDL_Quit();
    if (pacing_log)
        fclose(pacing_log);
    return status;
}
