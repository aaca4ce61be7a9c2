// breaks.h - the user's requests to stop a program (Ctrl+C, SIGTERM, the terminal closing), taken
// as a flag, so that the program ends in its own way.
#ifndef OS_BREAKS_H
#define OS_BREAKS_H

namespace os {

// From now on, the user's requests to stop the program (Ctrl+C, SIGTERM, the terminal closing;
// on Windows Ctrl+C and closing the console) no longer end the process: they only raise a flag
// that break_requested() reads.
void catch_breaks();
bool break_requested();

}  // namespace os

#endif
