// posix.cpp - the operating-system services in this folder on POSIX systems (Linux, the BSDs,
// macOS).
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <initializer_list>
#include <string>

#ifdef __APPLE__
#include <mach-o/dyld.h>
#endif

#include "breaks.h"
#include "clock.h"
#include "files.h"
#include "program_path.h"
#include "streams.h"

namespace os {

static bool output_closed = false;

void keep_std_streams_open()
{
    for (int fd = 0; fd <= 2; fd++) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        if (fd == STDOUT_FILENO)
            output_closed = true;
        // open() returns the lowest free number, which is this one.
        int null = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (null != -1 && null != fd)
            close(null);
    }
}

// A terminal, a file or a pipe is where someone reads; a launcher leaves the null device (a
// character device that is no terminal) or the session log's socket, and a closed stream was
// pointed at the null device.
static bool reaches_someone(int fd)
{
    if (isatty(fd))
        return true;
    struct stat st;
    return fstat(fd, &st) == 0 && !S_ISCHR(st.st_mode) && !S_ISSOCK(st.st_mode);
}

bool output_was_closed()
{
    return output_closed;
}

bool streams_unseen()
{
    // Either stream reaching someone is enough: `v=$(valdorin --version 2>/dev/null)` has its
    // answer where it asked for it. A command typed at a terminal was typed by someone who sees
    // it, wherever its output goes.
    return !isatty(STDIN_FILENO) && !reaches_someone(STDOUT_FILENO) &&
           !reaches_someone(STDERR_FILENO);
}

static const int64_t NS_PER_SECOND = 1000000000;

int64_t now_ns()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (int64_t)ts.tv_sec * NS_PER_SECOND + ts.tv_nsec;
}

void sleep_until(int64_t deadline)
{
#ifdef __APPLE__
    // No clock_nanosleep here: relative sleeps, each for what remains by the clock.
    for (int64_t now = now_ns(); now < deadline; now = now_ns()) {
        int64_t left = deadline - now;
        timespec ts{(time_t)(left / NS_PER_SECOND), (long)(left % NS_PER_SECOND)};
        nanosleep(&ts, nullptr);
    }
#else
    timespec ts{(time_t)(deadline / NS_PER_SECOND), (long)(deadline % NS_PER_SECOND)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
#endif
}

static volatile sig_atomic_t break_flag = 0;

static void on_break(int)
{
    break_flag = 1;
}

void catch_breaks()
{
    struct sigaction sa = {};
    sa.sa_handler = on_break;
    sa.sa_flags = SA_RESTART;  // a read or write the signal interrupts carries on
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        sigaction(sig, &sa, nullptr);
}

bool break_requested()
{
    return break_flag != 0;
}

FILE *open_regular_file(const char *path)
{
    // O_NONBLOCK keeps the open itself from waiting on a FIFO's writer; it is cleared once the
    // file is known to be regular, where it makes no difference anyway.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st;
    int error = fstat(fd, &st) != 0   ? errno
                : S_ISREG(st.st_mode) ? 0
                : S_ISDIR(st.st_mode) ? EISDIR
                                      : EINVAL;
    if (error) {
        close(fd);
        errno = error;
        return nullptr;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE *f = fdopen(fd, "rb");
    if (!f) {
        error = errno;
        close(fd);
        errno = error;
    }
    return f;
}

}  // namespace os

// ---- program_path.h ------------------------------------------------------------------------------

namespace os {

// The executable's own path, links resolved, or empty.
static std::string executable()
{
#ifdef __APPLE__
    uint32_t size = 0;
    _NSGetExecutablePath(nullptr, &size);
    std::string path(size, '\0');
    if (_NSGetExecutablePath(&path[0], &size) != 0)
        return "";
    char real[PATH_MAX];
    return realpath(path.c_str(), real) ? real : "";
#else
    // Linux names it in /proc/self/exe; NetBSD and DragonFly in /proc/curproc.
    for (const char *link : {"/proc/self/exe", "/proc/curproc/exe", "/proc/curproc/file"}) {
        char path[PATH_MAX];
        ssize_t n = readlink(link, path, sizeof path);
        if (n > 0 && n < (ssize_t)sizeof path)
            return std::string(path, (size_t)n);
    }
    return "";
#endif
}

std::string program_folder()
{
    std::string path = executable();
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash == 0 ? 1 : slash);
}

}  // namespace os
