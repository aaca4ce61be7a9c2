// streams.cpp - what the command line asked for, written where it asked, on every system.
#include "streams.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace os {

bool answer(const char *program, const std::string &text)
{
    errno = 0;
    if (!output_was_closed() && std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0)
        return true;
    const char *why = output_was_closed() ? "it is closed" : std::strerror(errno ? errno : EIO);
    std::fprintf(stderr, "%s: cannot write to standard output: %s\n", program, why);
    return false;
}

}  // namespace os
