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
    "valdorin: cannot open a window (SDL: %s); valdorin-capture renders the intro without a "
    "display\n";

int main(int argc, char **argv)
{
    if (argc > 1) {
        fprintf(stderr, "valdorin: takes no arguments (got '%s'); usage: valdorin\n", argv[1]);
        return 2;
    }
    frontend::catch_breaks();

    // Everything the window needs is had before the intro starts, so it never half-runs.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        fprintf(stderr, NO_WINDOW, SDL_GetError());
        return 1;
    }
    // X11 can take the few rectangles a frame changes straight from shared memory; through a GL
    // texture, SDL would upload and present the whole window for each of them.
    if (strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0)
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    video::Screen screen;
    std::string error;
    if (!screen.open(error)) {
        fprintf(stderr, NO_WINDOW, error.c_str());
        SDL_Quit();
        return 1;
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
        machine.echo_output = true;
        window.attach(machine);
        status = host::run_intro(machine);
    }
    screen.close();
    SDL_Quit();
    if (pacing_log)
        fclose(pacing_log);
    return status;
}
