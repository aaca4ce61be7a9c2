// streams.h - the standard streams of the desktop programs, and whether anyone sees them.
#ifndef OS_STREAMS_H
#define OS_STREAMS_H

#include <string>

namespace os {

// Makes sure descriptors 0, 1 and 2 are open, pointing any closed one at the null device. Call
// it first in main, before anything else can be opened: a file, a socket or a display connection
// that got one of those numbers would otherwise receive what is meant for a standard stream.
// On Windows, a program without a console of its own also takes its parent's console here, if
// it has one, so that started from a console it prints there.
void keep_std_streams_open();

// True when standard output was closed as the program started (keep_std_streams_open has pointed
// it at the null device since): what is written there reaches nobody, and nobody was asked.
bool output_was_closed();

// Writes `text`, which the command line asked for (--help, --version), to standard output. When
// it does not all get there (standard output was closed, a full disk), says why in one line on
// standard error, "PROGRAM: cannot write to standard output: WHY", and returns false.
bool answer(const char *program, const std::string &text);

// True when what the program writes to standard output and standard error reaches nobody:
// started from a desktop, a file manager or a launcher, with no terminal and no redirection a
// person set up (on POSIX, both streams are then the null device, closed or the session's log
// socket; on Windows, a program of the GUI subsystem has no console, and NUL is no one either).
// Either stream reaching a terminal, a console, a file or a pipe is enough, and so is standard
// input coming from a terminal or a console: someone typed the command there. Such a program
// shows its messages in a box of its own.
bool streams_unseen();

}  // namespace os

#endif
