// files.h - why the stand-in PC's last DOS file open failed, for a desktop program's own message.
#ifndef HOST_FILES_H
#define HOST_FILES_H

#include <string>

namespace host {

// "PATH: cause" for the last pc::open that failed, as the system gave it ("No such file or
// directory", "Permission denied", "Is a directory", "not a regular file"); empty when the last
// open succeeded. The program itself only learns that the open failed, as under DOS.
const std::string &last_open_failure();

}  // namespace host

#endif
