// unseen.cpp - how valdorin tells its user something.
#include "unseen.h"

#include <SDL.h>

#include "../os/streams.h"

namespace unseen {

static const char TITLE[] = "VALDORIN";

void tell(FILE *stream, const std::string &text, bool error)
{
    if (text.empty())
        return;
    fputs(text.c_str(), stream);
    // Flushed first, so the text is on the stream even while the message box, which waits until it
    // is dismissed, holds the program.
    fflush(stream);
    // The box has no parent window, so it can appear when no window is open.
    if (os::streams_unseen())
        SDL_ShowSimpleMessageBox(error ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION, TITLE,
                                 text.c_str(), nullptr);
}

}  // namespace unseen
