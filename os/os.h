// os.h - the few services the desktop programs need that differ between operating systems.
//
// Everything outside this folder is written against the C++ standard library and SDL only; each
// system supplies this header in a file of its own (posix.cpp, and others as they come).
#ifndef OS_OS_H
#define OS_OS_H

namespace os {

// Makes sure descriptors 0, 1 and 2 are open, pointing any closed one at the null device. Call
// it first in main, before anything else can be opened: a file, a socket or a display connection
// that got one of those numbers would otherwise receive what is meant for a standard stream.
void keep_std_streams_open();

}  // namespace os

#endif
