// windows.cpp - the operating-system services in this folder on Windows.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "breaks.h"
#include "clock.h"
#include "files.h"
#include "program_path.h"
#include "streams.h"

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace os {

// Whether what the program writes to standard output or standard error reaches anyone: false for
// a program of the GUI subsystem started from the desktop, which has neither a console nor a
// redirection, and for both streams sent to NUL.
static bool streams_seen = true;
static bool output_closed = false;

static bool valid(HANDLE h)
{
    return h != nullptr && h != INVALID_HANDLE_VALUE;
}

// A console, a file or a pipe is where someone reads; NUL is a character device but no console.
static bool reaches_someone(DWORD which)
{
    HANDLE h = GetStdHandle(which);
    if (!valid(h))
        return false;
    DWORD type = GetFileType(h), mode;
    return type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE ||
           (type == FILE_TYPE_CHAR && GetConsoleMode(h, &mode));
}

void keep_std_streams_open()
{
    // Handles that were redirected for us are used as they are; the rest go to the console of
    // the program that started this one, when there is such a console.
    bool out = valid(GetStdHandle(STD_OUTPUT_HANDLE));
    bool err = valid(GetStdHandle(STD_ERROR_HANDLE));
    bool console = GetConsoleWindow() != nullptr || AttachConsole(ATTACH_PARENT_PROCESS);
    // Standard input from a console: the command was typed there.
    DWORD mode;
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    bool seen = (out && reaches_someone(STD_OUTPUT_HANDLE)) ||
                (err && reaches_someone(STD_ERROR_HANDLE)) ||
                (valid(in) && GetFileType(in) == FILE_TYPE_CHAR && GetConsoleMode(in, &mode));
    // A stream reopened on the console writes there.
    bool out_reopened = console && !out && freopen("CONOUT$", "w", stdout);
    if (out_reopened)
        seen = true;
    if (console && !err && freopen("CONOUT$", "w", stderr))
        seen = true;
    output_closed = !out && !out_reopened;
    streams_seen = seen;
}

static std::wstring wide(const char *utf8)
{
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    std::wstring w(n > 0 ? n : 1, L'\0');
    if (n > 0)
        MultiByteToWideChar(CP_UTF8, 0, utf8, -1, &w[0], n);
    return w;
}

bool streams_unseen()
{
    return !streams_seen;
}

bool output_was_closed()
{
    return output_closed;
}

static int64_t counter_frequency()
{
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f.QuadPart;
}

int64_t now_ns()
{
    static const int64_t frequency = counter_frequency();
    static const int64_t NS_PER_SECOND = 1000000000;
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    // Whole seconds and the rest apart, so the product never overflows.
    return c.QuadPart / frequency * NS_PER_SECOND +
           c.QuadPart % frequency * NS_PER_SECOND / frequency;
}

static HANDLE make_timer()
{
    // High resolution wakes within a fraction of a millisecond instead of at the next tick of the
    // system timer (up to 15.6 ms later); Windows before 10 (1803) refuses it and gets the plain one.
    HANDLE t = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                      TIMER_ALL_ACCESS);
    return t ? t : CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
}

void sleep_until(int64_t deadline)
{
    static const int64_t MS = 1000000;
    static HANDLE timer = make_timer();
    for (int64_t now = now_ns(); now < deadline; now = now_ns()) {
        int64_t left = deadline - now;
        if (left < MS && timer) {
            // A timer may fire up to its resolution early: the last fraction of a millisecond
            // is waited out against the clock, giving the processor away meanwhile.
            SwitchToThread();
            continue;
        }
        LARGE_INTEGER due;
        due.QuadPart = -(left / 100);  // relative, in units of 100 ns
        if (timer && SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE))
            WaitForSingleObject(timer, INFINITE);
        else
            Sleep((DWORD)(left / MS) + 1);
    }
}

static std::atomic<bool> break_flag{false};

static BOOL WINAPI on_console_event(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        break_flag = true;
        return TRUE;
    case CTRL_CLOSE_EVENT:
        // The system ends the process as soon as this returns; the program ends it sooner, within
        // a frame, in its own way.
        break_flag = true;
        Sleep(INFINITE);
        return TRUE;
    default:
        return FALSE;
    }
}

void catch_breaks()
{
    SetConsoleCtrlHandler(on_console_event, TRUE);
}

bool break_requested()
{
    return break_flag;
}

FILE *open_regular_file(const char *path)
{
    std::wstring name = wide(path);
    HANDLE h = CreateFileW(name.c_str(), GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (!valid(h)) {
        DWORD error = GetLastError();
        DWORD attributes = GetFileAttributesW(name.c_str());
        errno = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)
                    ? EISDIR
                : error == ERROR_ACCESS_DENIED ? EACCES
                                               : ENOENT;
        return nullptr;
    }
    // Devices (CON, NUL, COM1...) and pipes answer to file names too.
    if (GetFileType(h) != FILE_TYPE_DISK) {
        CloseHandle(h);
        errno = EINVAL;
        return nullptr;
    }
    int fd = _open_osfhandle((intptr_t)h, _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(h);
        return nullptr;
    }
    FILE *f = _fdopen(fd, "rb");
    if (!f)
        _close(fd);
    return f;
}

}  // namespace os

// ---- program_path.h ------------------------------------------------------------------------------

namespace os {

static std::string utf8(const std::wstring &w)
{
    int n = WideCharToMultiByte(CP_UTF8, 0, w.c_str(), (int)w.size(), nullptr, 0, nullptr, nullptr);
    std::string s(n > 0 ? n : 0, '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, w.c_str(), (int)w.size(), &s[0], n, nullptr, nullptr);
    return s;
}

std::string program_folder()
{
    // The path may be longer than MAX_PATH: the buffer grows until it holds it whole.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, &path[0], (DWORD)path.size());
        if (n == 0)
            return "";
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        if (path.size() >= 32768)
            return "";
        path.resize(path.size() * 2);
    }
    size_t sep = path.find_last_of(L"\\/");
    if (sep == std::wstring::npos)
        return "";
    // Forward slashes throughout, as the paths joined to it have them (Windows takes either).
    std::string folder = utf8(path.substr(0, sep));
    for (char &c : folder)
        if (c == '\\')
            c = '/';
    return folder;
}

}  // namespace os
