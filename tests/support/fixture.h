// fixture.h - runs the intro on a headless PC in a scratch folder, for tests.
#ifndef TESTS_SUPPORT_FIXTURE_H
#define TESTS_SUPPORT_FIXTURE_H

#include <stdint.h>
#include <stdio.h>
#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "watched.h"

// What the line about a VALDORIN.EXE found nowhere ends with: in a distribution's build, the
// package that installs it.
#ifdef VALDORIN_DATA_PACKAGE
#define NOT_FOUND_END " (the package " VALDORIN_DATA_PACKAGE " installs it)\n"
#else
#define NOT_FOUND_END "\n"
#endif

namespace testing_support {

// The bytes of a file; empty when it cannot be read.
std::vector<uint8_t> read_file(const std::string &path);
// The shipped resource file.
const std::vector<uint8_t> &shipped_resource();

// A resource file of the full 31,753 bytes whose bytes are a fixed pseudo-random pattern, about
// half of the picture bytes 0, so that stars both show and hide; its palette block holds levels
// of every byte value, 64 to 255 included.
std::vector<uint8_t> patterned_resource();

// What a program run by a test left on its standard streams, and how it ended.
struct RunResult {
    int status;  // the exit status; -1 when a signal ended it
    std::string out, err;
};

// Variables added to a program's environment, as name and value. No shell reads them on the
// way, so a value may hold any character a path can; a script must quote them ("$CAP").
using Environment = std::vector<std::pair<std::string, std::string>>;

// Runs the shell script `script` in the current directory, with standard output and error to
// out.txt and err.txt unless it redirects them, under a time limit: a run that blocks or runs on
// fails with status 124 instead of hanging the test.
RunResult run_script(const std::string &script, const Environment &environment = {});

// A program's standard output, read as it writes it. The program is started with `argv` in the
// folder `dir`, with no shell between, so any path may be an argument.
class ProgramOutput {
public:
    ProgramOutput(const std::vector<std::string> &argv, const std::string &dir);
    ~ProgramOutput();
    ProgramOutput(const ProgramOutput &) = delete;
    ProgramOutput &operator=(const ProgramOutput &) = delete;

    // Null when the program could not be started.
    FILE *stream() const { return stream_; }
    // Closes the stream and waits for the program: its exit status, -1 when a signal ended it.
    int close();

private:
    FILE *stream_ = nullptr;
    pid_t pid_ = -1;
};

// The names in the current directory, sorted.
std::vector<std::string> folder_names();

// A scratch folder that is the current directory while the object lives.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    const std::string &path() const { return path_; }
    void write(const std::string &name, const std::vector<uint8_t> &bytes) const;

private:
    std::string path_, previous_;
};

// One run of the intro: a scratch folder holding `resource` as VALDORIN.EXE (none when
// `resource` is null), a key after `key_after` frames, `free_bytes` of free memory. Every frame
// the intro completes (the title copy first) is kept when `keep_frames` is set.
struct IntroRun {
    static const long NO_KEY = headless::Headless::NEVER;

    explicit IntroRun(const std::vector<uint8_t> *resource, long key_after = 0,
                      uint32_t free_bytes = machine::Machine::DEFAULT_FREE,
                      bool keep_frames = false);

    ScratchDir dir;
    Watched display;
    machine::Machine machine;
    std::vector<std::vector<uint8_t>> frames;
    int status;
};

}  // namespace testing_support

#endif
