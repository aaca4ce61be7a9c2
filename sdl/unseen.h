// unseen.h - a message shown again in a message box where nobody sees the standard streams.
#ifndef SDL_UNSEEN_H
#define SDL_UNSEEN_H

#include <string>

namespace unseen {

// `text`, already written to a standard stream, shown in a message box titled `title` when those
// streams reach nobody (started from a desktop, a file manager or a launcher); an error's box
// unless `error` is false. Nothing when `text` is empty.
void show(const char *title, const std::string &text, bool error = true);

}  // namespace unseen

#endif
