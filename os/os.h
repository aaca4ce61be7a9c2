// os.h - the few services the desktop programs need that differ between operating systems.
//
// Everything outside this folder is written against the C++ standard library and SDL only; each
// system supplies this header in a file of its own: posix.cpp (Linux, the BSDs, macOS),
// windows.cpp, and web/os.cpp for the web page.
#ifndef OS_OS_H
#define OS_OS_H

#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

namespace os {

// Makes sure descriptors 0, 1 and 2 are open, pointing any closed one at the null device. Call
// it first in main, before anything else can be opened: a file, a socket or a display connection
// that got one of those numbers would otherwise receive what is meant for a standard stream.
// On Windows, a program without a console of its own also takes its parent's console here, if
// it has one, so that started from a console it prints there.
void keep_std_streams_open();

// Shows `text`, a message the program has already written to a standard stream, to a user who
// cannot see those streams: on Windows, a program started from the desktop gets a message box.
// Where the streams reach the user (POSIX, a console, a redirection) it does nothing.
void show_unseen_message(const char *title, const char *text);

// A monotonic clock in nanoseconds, from an arbitrary origin.
int64_t now_ns();

// Sleeps until now_ns() reaches `deadline`, returning at once if it has already passed. The
// deadline is absolute, so a wake-up never drifts by the time spent computing it.
void sleep_until(int64_t deadline);

// From now on, the user's requests to stop the program (Ctrl+C, SIGTERM, the terminal closing;
// on Windows Ctrl+C and closing the console) no longer end the process: they only raise a flag
// that break_requested() reads, so the program can end in its own way.
void catch_breaks();
bool break_requested();

// Opens `path` for binary reading if it is a regular file, without ever blocking (a FIFO or a
// device by that name would). Returns null with errno set otherwise: EINVAL for a file that is
// neither regular nor a directory.
FILE *open_regular_file(const char *path);

// Why open_regular_file failed, from the errno it left, in a few words.
inline const char *open_failure_text(int error)
{
    return error == EINVAL ? "not a regular file" : strerror(error);
}

}  // namespace os

#endif
