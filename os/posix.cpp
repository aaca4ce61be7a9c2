// posix.cpp - the operating-system services of os.h on POSIX systems (Linux, the BSDs, macOS).
#include "os.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace os {

void keep_std_streams_open()
{
    for (int fd = 0; fd <= 2; fd++) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // open() returns the lowest free number, which is this one.
        int null = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (null != -1 && null != fd)
            close(null);
    }
}

}  // namespace os
