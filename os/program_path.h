// program_path.h - where the running program lies, for finding the files installed with it.
#ifndef OS_PROGRAM_PATH_H
#define OS_PROGRAM_PATH_H

#include <string>

namespace os {

// The folder that holds the running executable, absolute, in UTF-8, with / between names (also on
// Windows) and none at the end, symbolic links resolved; empty when the system cannot tell.
std::string program_folder();

}  // namespace os

#endif
