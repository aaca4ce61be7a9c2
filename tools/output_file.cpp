// output_file.cpp - a named output written whole or not at all, through a temporary file (Linux
// and other POSIX systems).
#include "output_file.h"

#include <fcntl.h>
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

// Catches the signals whose default is to end the program, those left at their default. Those
// that signal a fault in the program itself (SIGSEGV, SIGBUS, ...) are left alone: a handler
// could not trust the memory it reads. Nothing catches SIGKILL; unnamed temporary files cover it.
void catch_endings()
{
    static bool caught = false;
    if (caught)
        return;
    caught = true;
    std::vector<int> endings = {SIGHUP,  SIGINT,  SIGQUIT,   SIGTERM, SIGPIPE, SIGALRM,
                                SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ};
#ifdef SIGIO
    endings.push_back(SIGIO);
#endif
#ifdef SIGPWR
    endings.push_back(SIGPWR);
#endif
#ifdef SIGRTMIN
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; sig++)
        endings.push_back(sig);
#endif
    for (int sig : endings) {
        struct sigaction old;
        if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler != SIG_DFL)
            continue;  // ignored (nohup, a background job) or handled already: left so
        struct sigaction sa = {};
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

// A name beside `base` for a temporary file: its own name and a suffix, cut short where the
// whole would be longer than a name may be. `X`s stand for the unique part.
std::string temporary_pattern(const std::string &folder, const std::string &base)
{
    const std::string suffix = ".tmp-XXXXXX";
    long max = pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    if (max < 0)
        max = NAME_MAX;
    size_t keep = max > (long)suffix.size() ? (size_t)max - suffix.size() : 1;
    return folder + base.substr(0, keep) + suffix;
}

// `pattern` with its trailing `X`s replaced by letters and digits from the system's randomness.
std::string unique_name(const std::string &pattern)
{
    static const char LETTERS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string name = pattern;
    unsigned char random[6] = {};
    if (getentropy(random, sizeof random) != 0)
        for (unsigned char &r : random)
            r = (unsigned char)std::rand();
    size_t at = name.size() - sizeof random;
    for (size_t i = 0; i < sizeof random; i++)
        name[at + i] = LETTERS[random[i] % (sizeof LETTERS - 1)];
    return name;
}

// Why a file cannot be made in a folder, said of the folder where the folder is the cause (it
// cannot be written, or has no room) and of the file otherwise (the folder is missing, say).
std::string why_not_made(const std::string &path, const std::string &folder, int err)
{
    bool folders_fault =
        err == EACCES || err == EPERM || err == EROFS || err == ENOSPC || err == EDQUOT;
    return why(folders_fault ? (folder.empty() ? "./" : folder) : path, err);
}

// An unnamed file in `folder`, or -1 with errno set.
int open_unnamed(const std::string &folder)
{
#ifdef O_TMPFILE
    return ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
#else
    (void)folder;
    errno = EOPNOTSUPP;
    return -1;
#endif
}

// Links the unnamed file open as `fd` to `name`, which must not exist yet.
int link_unnamed(int fd, const std::string &name)
{
#ifndef AT_EMPTY_PATH
    (void)fd;
    (void)name;
    errno = EOPNOTSUPP;
    return -1;
#else
    if (linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0)
        return 0;
    if (errno == EEXIST)
        return -1;
    // AT_EMPTY_PATH takes a privilege on older kernels; the descriptor's entry in /proc does not.
    std::string self = "/proc/self/fd/" + std::to_string(fd);
    return linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
#endif
}

}  // namespace

bool final_target(const std::string &path, std::string &target, std::string &error)
{
    target = path;
    struct stat st;
    for (int links = 0; lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode); links++) {
        // Followed by hand rather than by realpath, so that a link to a file not yet made leads
        // to where that file will be.
        char to[PATH_MAX];
        ssize_t n = readlink(target.c_str(), to, sizeof to);
        if (links == 40 || n <= 0) {
            error = why(path, links == 40 ? ELOOP : n == 0 ? ENOENT : errno);
            return false;
        }
        std::string next(to, (size_t)n);
        size_t slash = target.rfind('/');
        bool relative = next[0] != '/' && slash != std::string::npos;
        target = relative ? target.substr(0, slash + 1) + next : next;
    }
    return true;
}

bool OutputFile::open(const std::string &path, NonRegular non_regular, std::string &error,
                      const std::function<void(const std::string &)> &waiting)
{
    discard();
    if (path.empty()) {
        error = "an empty name names no file";
        return false;
    }
    std::string target;
    if (!final_target(path, target, error))
        return false;
    struct stat st;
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
        // A FIFO with no reader yet would block the open without a word: it is tried first
        // without waiting, and the wait, when there is one, is said.
        int fd = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0 && errno == ENXIO && S_ISFIFO(st.st_mode)) {
            if (waiting)
                waiting(path + ": waiting for a program to read from this FIFO");
            fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
        }
        if (fd >= 0)
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        stream_ = fd < 0 ? nullptr : fdopen(fd, "wb");
        if (!stream_) {
            error = why(path, errno);
            if (fd >= 0)
                close(fd);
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
    std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    if (base.empty()) {
        error = why(path, EISDIR);
        return false;
    }
    std::string temporary;
    int fd = open_unnamed(folder);
    // Without O_TMPFILE in the kernel or the file system: a named temporary file.
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        std::string pattern = temporary_pattern(folder, base);
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        fd = mkstemp(name.data());
        if (fd >= 0)
            temporary = name.data();
    }
    if (fd < 0) {
        error = why_not_made(path, folder, errno);
        return false;
    }
    // The result gets what the file it replaces had, as far as this program may give it; a new
    // file what fopen would give it.
    if (exists && fchown(fd, st.st_uid, st.st_gid) != 0 && fchown(fd, (uid_t)-1, st.st_gid) != 0) {
        // Another user's file, or a group this user is not in: the file becomes this user's.
    }
    fchmod(fd, exists ? st.st_mode & 07777 : default_mode());
    stream_ = fdopen(fd, "wb");
    if (!stream_) {
        int err = errno;
        close(fd);
        if (!temporary.empty())
            unlink(temporary.c_str());
        error = why(path, err);
        return false;
    }
    name_ = path;
    target_ = target;
    temporary_ = temporary;
    unnamed_ = temporary.empty();
    if (!unnamed_)
        slot_ = remember(temporary_);
    else
        catch_endings();  // so that the name it gets just before the rename is covered too
    return true;
}

// Gives the unnamed temporary file, open as `fd`, the target's name: directly when the name is
// not taken, or through a unique name renamed over it, which leaves that name to a signal for the
// moment between the two only.
bool OutputFile::put_in_place(int fd, std::string &error)
{
    if (link_unnamed(fd, target_) == 0)
        return true;
    if (errno != EEXIST) {
        error = why(name_, errno);
        return false;
    }
    size_t slash = target_.rfind('/');
    std::string folder = slash == std::string::npos ? "" : target_.substr(0, slash + 1);
    std::string pattern =
        temporary_pattern(folder, slash == std::string::npos ? target_ : target_.substr(slash + 1));
    for (int tries = 0; tries < 100; tries++) {
        std::string name = unique_name(pattern);
        int slot = remember(name);
        if (link_unnamed(fd, name) != 0) {
            int err = errno;
            forget(slot);
            if (err == EEXIST)
                continue;
            error = why(name_, err);
            return false;
        }
        bool renamed = std::rename(name.c_str(), target_.c_str()) == 0;
        int err = errno;
        if (!renamed)
            unlink(name.c_str());
        forget(slot);
        if (!renamed)
            error = why(name_, err);
        return renamed;
    }
    error = why(name_, EEXIST);
    return false;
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
    if (!err && !target_.empty() && fsync(fileno(stream_)) != 0)
        err = errno;
    // The unnamed file is reached through a descriptor of its own once the stream is closed.
    int unnamed = !err && unnamed_ ? fcntl(fileno(stream_), F_DUPFD_CLOEXEC, 3) : -1;
    if (!err && unnamed_ && unnamed < 0)
        err = errno;
    if (std::fclose(stream_) != 0 && !err)
        err = errno;
    stream_ = nullptr;
    if (err) {
        error = name_ + ": write failed: " + std::strerror(err);
        if (unnamed >= 0)
            close(unnamed);
        discard();
        return false;
    }
    bool placed = true;
    if (unnamed >= 0) {
        placed = put_in_place(unnamed, error);
        close(unnamed);
    } else if (!temporary_.empty() && std::rename(temporary_.c_str(), target_.c_str()) != 0) {
        error = why(name_, errno);
        placed = false;
    }
    if (!placed) {
        discard();
        return false;
    }
    forget(slot_);
    slot_ = -1;
    temporary_.clear();
    unnamed_ = false;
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
    unnamed_ = false;
}

}  // namespace tools
