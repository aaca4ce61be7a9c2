// fixture.cpp - runs the intro on a headless PC in a scratch folder, for tests.
#include "fixture.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "machine/loader.h"

namespace testing_support {

// An unopened or unreadable file gives a stream that is already at its end, so the iterator pair
// yields an empty vector instead of throwing.
std::vector<uint8_t> read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

const std::vector<uint8_t> &shipped_resource()
{
    // The static local reads the file only once per test process, on the first call; every later
    // call returns the same bytes.
    static const std::vector<uint8_t> bytes = read_file(VALDORIN_EXE_PATH);
    return bytes;
}

std::vector<uint8_t> patterned_resource()
{
    std::vector<uint8_t> bytes(31753);
    uint32_t x = 12345;
    // A linear congruential step; byte b is bits 16 to 23 of the new state, so each index always
    // gets the same value for the same seed.
    for (size_t i = 0; i < bytes.size(); i++) {
        x = x * 1103515245u + 12345u;
        uint8_t b = (uint8_t)(x >> 16);
        // Inside the picture range [15753, 30976), a byte is forced to 0 when the state's top two
        // bits are 0 or 1, which is about half the time; the palette block after it keeps every
        // raw value.
        bool picture = i >= 15753 && i < 30976;
        bytes[i] = picture && (x >> 30) < 2 ? 0 : b;
    }
    return bytes;
}

namespace {

// Starts `argv`, argv[0] looked up on PATH, with this process's environment and `environment`
// over it, in `dir` unless it is empty, its standard output and error on `out` and `err` unless
// they are -1. Returns the process id, or -1.
pid_t start(const std::vector<std::string> &argv, const Environment &environment,
            const std::string &dir, int out, int err)
{
    // Each inherited variable whose name is also in `environment` is dropped, so the added value
    // is the only one the child sees.
    std::vector<std::string> variables;
    for (char **e = environ; *e; e++) {
        std::string variable = *e;
        bool replaced = false;
        for (const auto &v : environment)
            replaced = replaced || variable.rfind(v.first + "=", 0) == 0;
        if (!replaced)
            variables.push_back(variable);
    }
    for (const auto &v : environment)
        variables.push_back(v.first + "=" + v.second);
    // envp holds pointers into `variables`, which stays alive and unresized until posix_spawnp
    // returns.
    std::vector<char *> envp, args;
    for (std::string &v : variables)
        envp.push_back(&v[0]);
    envp.push_back(nullptr);
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!dir.empty())
        posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    if (out >= 0)
        posix_spawn_file_actions_adddup2(&actions, out, 1);
    if (err >= 0)
        posix_spawn_file_actions_adddup2(&actions, err, 2);
    pid_t pid;
    // posix_spawnp searches PATH for args[0]; any nonzero result, such as a missing program,
    // becomes -1.
    int failed = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

// How the process `pid` ended: its exit status, -1 after a signal or when it cannot be waited for.
int wait_for(pid_t pid)
{
    int raw;
    // A wait cut short by a signal is retried; any other failure is reported as -1.
    while (waitpid(pid, &raw, 0) < 0)
        if (errno != EINTR)
            return -1;
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

}  // namespace

RunResult run_script(const std::string &script, const Environment &environment)
{
    // The script is written to the current directory, normally a ScratchDir, and replaces any
    // earlier run.sh.
    std::ofstream("run.sh") << script << "\n";
    int out = open("out.txt", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    int err = open("err.txt", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    // timeout sends TERM after 30 s and KILL 5 s after that, ending with status 124 in the first
    // case.
    pid_t pid = out < 0 || err < 0 ? -1
                                   : start({"timeout", "-k", "5", "30", "sh", "run.sh"},
                                           environment, "", out, err);
    ::close(out);
    ::close(err);
    int status = pid < 0 ? -1 : wait_for(pid);
    // Both files are read only after the child has ended, so they hold all of its output.
    std::vector<uint8_t> out_bytes = read_file("out.txt"), err_bytes = read_file("err.txt");
    return {status, std::string(out_bytes.begin(), out_bytes.end()),
            std::string(err_bytes.begin(), err_bytes.end())};
}

ProgramOutput::ProgramOutput(const std::vector<std::string> &argv, const std::string &dir)
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return;
    // The parent closes its copy of the write end, so the reader sees end of file once the child
    // exits.
    pid_ = start(argv, {}, dir, ends[1], -1);
    ::close(ends[1]);
    if (pid_ < 0)
        ::close(ends[0]);
    else
        stream_ = fdopen(ends[0], "rb");
}

ProgramOutput::~ProgramOutput()
{
    close();
}

int ProgramOutput::close()
{
    // The read end is closed before waiting, so a child still writing cannot block on a full pipe
    // while the parent waits for it.
    if (stream_)
        fclose(stream_);
    stream_ = nullptr;
    int status = pid_ < 0 ? -1 : wait_for(pid_);
    // With pid_ at -1, a second close (the destructor's) returns -1 without waiting again.
    pid_ = -1;
    return status;
}

std::vector<std::string> folder_names()
{
    std::vector<std::string> names;
    for (const std::filesystem::directory_entry &e : std::filesystem::directory_iterator("."))
        names.push_back(e.path().filename().string());
    // directory_iterator gives no fixed order and skips "." and "..", so the sort makes the list
    // comparable.
    std::sort(names.begin(), names.end());
    return names;
}

ScratchDir::ScratchDir()
{
    char tmpl[] = "/tmp/valdorin-test-XXXXXX";
    if (!mkdtemp(tmpl))
        throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
    // The previous directory is saved before the change so the destructor can return to it.
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
}

ScratchDir::~ScratchDir()
{
    // The destructor leaves the folder before deleting it; removal errors are ignored so that it
    // never throws.
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void ScratchDir::write(const std::string &name, const std::vector<uint8_t> &bytes) const
{
    std::ofstream out(path_ + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), (std::streamsize)bytes.size());
}

// dir is declared first, so the scratch folder is already the current directory when machine is
// built.
IntroRun::IntroRun(const std::vector<uint8_t> *resource, long key_after, uint32_t free_bytes,
                   bool keep_frames)
    : display(key_after), machine(display, free_bytes)
{
    if (resource)
        dir.write("VALDORIN.EXE", *resource);
    if (keep_frames)
        display.on_key_poll = [this] {
            // Each poll copies the screen as it is at that moment.
            frames.emplace_back(machine.frame(), machine.frame() + vga::FRAME_BYTES);
        };
    status = machine::run_intro(machine);
}

}  // namespace testing_support
