// options.cpp - valdorin's command line: --fullscreen, --help, --version.
#include "options.h"

#include <stdio.h>

#include <string>

#include "../os/streams.h"
#include "version.h"

namespace options {

// The name a user types: the Windows program is not valdorin.exe, which VALDORIN.EXE would shadow.
#ifdef _WIN32
static const char USAGE[] = "usage: valdorin-win [--fullscreen] [--help] [--version]";
#else
static const char USAGE[] = "usage: valdorin [--fullscreen] [--help] [--version]";
#endif

static const char HELP[] =
    "Shows the VALDORIN title intro in a window. Any key ends it; Alt+Enter switches between the\n"
    "window and full screen.\n"
    "\n"
    "  --fullscreen  start in full screen\n"
    "  --help        show this help and exit\n"
    "  --version     show the version and exit\n"
    "\n"
    "The resource file VALDORIN.EXE is looked for in the current folder, then beside the\n"
    "program, then in ../share/games/valdorin/ from the program's folder.\n"
    "Exit status: 0 after a key or a closed window, 1 when VALDORIN.EXE cannot be read, no\n"
    "window can be opened or this help cannot be written, 2 for a bad option.\n";

int parse(int argc, char **argv, Options &o)
{
    // Every argument is read before any is answered: a bad one is a usage error wherever it
    // stands, and otherwise the first of --help and --version answers. What a command line asked
    // for is answered on it, never in a message box, even where nobody sees the streams.
    std::string answer;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            if (answer.empty())
                answer = std::string(USAGE) + "\n" + HELP;
        } else if (a == "--version") {
            if (answer.empty())
                answer = "valdorin" VALDORIN_VERSION_TEXT;
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else {
            fprintf(stderr, "valdorin: unknown option '%s'; %s\n", a.c_str(), USAGE);
            return 2;
        }
    }
    if (answer.empty())
        return RUN;
    return os::answer("valdorin", answer) ? 0 : 1;
}

}  // namespace options
