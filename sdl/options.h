// options.h - valdorin's command line.
#ifndef SDL_OPTIONS_H
#define SDL_OPTIONS_H

namespace options {

struct Options {
    bool fullscreen = false;  // start in full screen
};

// Reads valdorin's arguments into `o`. Returns RUN when the intro should run; otherwise the exit
// status the program ends with at once, having already said what it had to on the standard
// streams (--help and --version: 0, or 1 when they could not be written; anything else: one line
// of usage error, 2).
const int RUN = -1;
int parse(int argc, char **argv, Options &o);

}  // namespace options

#endif
