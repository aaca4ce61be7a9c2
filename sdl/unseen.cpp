// unseen.cpp - a message shown again in a message box where nobody sees the standard streams.
#include "unseen.h"

#include <SDL.h>

#include "../os/streams.h"

namespace unseen {

void show(const char *title, const std::string &text, bool error)
{
    if (!text.empty() && os::streams_unseen())
        SDL_ShowSimpleMessageBox(error ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION, title,
                                 text.c_str(), nullptr);
}

}  // namespace unseen
