// output_file.cpp - a named output written whole or not at all, through a temporary file (POSIX).
#include "output_file.h"

#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace tools {

namespace {

std::string why(const std::string &path, int err)
{
    return path + ": " + std::strerror(err);
}

// The permissions a file made by fopen would get: read and write for all, less the umask.
mode_t default_mode()
{
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// Temporary files that a signal ending the program must not leave behind. A handler can do little
// but unlink, so each name is kept as plain characters, and a slot is filled before it is marked.
const int SLOTS = 8;
char pending[SLOTS][PATH_MAX];
volatile sig_atomic_t in_use[SLOTS];

extern "C" void remove_pending(int sig)
{
    for (int i = 0; i < SLOTS; i++)
        if (in_use[i])
            unlink(pending[i]);
    signal(sig, SIG_DFL);
    raise(sig);  // delivered on return, ending the program as the signal would have
}

// Catches the signals that end a program from outside, those left at their default.
void catch_endings()
{
    static bool caught = false;
    if (caught)
        return;
    caught = true;
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ}) {
        struct sigaction old;
        if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler != SIG_DFL)
            continue;  // ignored (nohup, a background job) or handled already: left so
        struct sigaction sa {};
        sa.sa_handler = remove_pending;
        sigemptyset(&sa.sa_mask);
        sigaction(sig, &sa, nullptr);
    }
}

// The slot now holding `path`, or -1 when none is free.
int remember(const std::string &path)
{
    catch_endings();
    for (int i = 0; i < SLOTS; i++) {
        if (in_use[i] || path.size() >= PATH_MAX)
            continue;
        std::memcpy(pending[i], path.c_str(), path.size() + 1);
        in_use[i] = 1;
        return i;
    }
    return -1;
}

void forget(int slot)
{
    if (slot >= 0)
        in_use[slot] = 0;
}

}  // namespace

bool OutputFile::open(const std::string &path, NonRegular non_regular, std::string &error)
{
    discard();
    if (path.empty()) {
        error = "an empty name names no file";
        return false;
    }
    std::string target = path;
    struct stat st;
    for (int links = 0; lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode); links++) {
        // Followed by hand rather than by realpath, so that a link to a file not yet made leads
        // to where that file will be.
        char to[PATH_MAX];
        ssize_t n = readlink(target.c_str(), to, sizeof to);
        if (links == 40 || n < 0) {
            error = why(path, links == 40 ? ELOOP : errno);
            return false;
        }
        std::string next(to, (size_t)n);
        size_t slash = target.rfind('/');
        bool relative = next[0] != '/' && slash != std::string::npos;
        target = relative ? target.substr(0, slash + 1) + next : next;
    }
    bool exists = stat(target.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) {
        error = why(path, errno);
        return false;
    }
    if (exists && !S_ISREG(st.st_mode)) {
        if (S_ISDIR(st.st_mode)) {
            error = why(path, EISDIR);
            return false;
        }
        if (non_regular == REFUSE) {
            error = path + ": not a regular file";
            return false;
        }
        stream_ = std::fopen(target.c_str(), "wb");
        if (!stream_) {
            error = why(path, errno);
            return false;
        }
        name_ = path;
        return true;
    }

    // Renaming over a file needs only the folder's permission; the file's own is kept to.
    if (exists && access(target.c_str(), W_OK) != 0) {
        error = why(path, errno);
        return false;
    }
    size_t slash = target.rfind('/');
    std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    if (base.empty()) {
        error = why(path, EISDIR);
        return false;
    }
    std::string pattern = (slash == std::string::npos ? "" : folder) + base + ".tmp-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd < 0) {
        error = why(path, errno);
        return false;
    }
    // mkstemp makes the file private; the result gets what the file it replaces had.
    fchmod(fd, exists ? st.st_mode & 07777 : default_mode());
    stream_ = fdopen(fd, "wb");
    if (!stream_) {
        int err = errno;
        close(fd);
        unlink(name.data());
        error = why(path, err);
        return false;
    }
    name_ = path;
    target_ = target;
    temporary_ = name.data();
    slot_ = remember(temporary_);
    return true;
}

void OutputFile::open_standard_output()
{
    discard();
    stream_ = stdout;
    name_ = "standard output";
}

bool OutputFile::commit(std::string &error)
{
    if (!stream_) {
        error = name_ + ": not open";
        return false;
    }
    int err = 0;
    errno = 0;
    if (std::fflush(stream_) != 0 || std::ferror(stream_))
        err = errno ? errno : EIO;
    if (stream_ == stdout) {
        stream_ = nullptr;
        if (err)
            error = name_ + ": write failed: " + std::strerror(err);
        return err == 0;
    }
    // Some file systems report a failed write only at fsync or close.
    if (!err && !temporary_.empty() && fsync(fileno(stream_)) != 0)
        err = errno;
    if (std::fclose(stream_) != 0 && !err)
        err = errno;
    stream_ = nullptr;
    if (err) {
        error = name_ + ": write failed: " + std::strerror(err);
        discard();
        return false;
    }
    if (!temporary_.empty() && std::rename(temporary_.c_str(), target_.c_str()) != 0) {
        error = why(name_, errno);
        discard();
        return false;
    }
    forget(slot_);
    slot_ = -1;
    temporary_.clear();
    return true;
}

void OutputFile::discard()
{
    if (stream_ && stream_ != stdout)
        std::fclose(stream_);
    stream_ = nullptr;
    if (!temporary_.empty())
        unlink(temporary_.c_str());
    forget(slot_);
    slot_ = -1;
    temporary_.clear();
    target_.clear();
}

}  // namespace tools
