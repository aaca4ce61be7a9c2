// unseen.h - how valdorin tells its user something: on a standard stream, and in a message box
// as well where nobody sees the standard streams.
#ifndef SDL_UNSEEN_H
#define SDL_UNSEEN_H

#include <stdio.h>

#include <string>

namespace unseen {

// Writes `text` to `stream`, and shows it in a message box when the standard streams reach
// nobody (started from a desktop, a file manager or a launcher): an error's box unless `error`
// is false. Nothing when `text` is empty.
void tell(FILE *stream, const std::string &text, bool error);

}  // namespace unseen

#endif
