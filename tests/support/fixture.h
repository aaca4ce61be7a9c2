// fixture.h - runs the intro on a headless PC in a scratch folder, for tests.
#ifndef TESTS_SUPPORT_FIXTURE_H
#define TESTS_SUPPORT_FIXTURE_H

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "headless/headless.h"
#include "host/machine.h"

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

// Runs the shell script `script` in the current directory, with standard output and error to
// out.txt and err.txt unless it redirects them, under a time limit: a run that blocks or runs on
// fails with status 124 instead of hanging the test. `environment` goes in front, as "A='x'".
RunResult run_script(const std::string &script, const std::string &environment = "");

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
                      uint32_t free_bytes = host::Machine::DEFAULT_FREE, bool keep_frames = false);

    ScratchDir dir;
    headless::Headless display;
    host::Machine machine;
    std::vector<std::vector<uint8_t>> frames;
    int status;
};

}  // namespace testing_support

#endif
