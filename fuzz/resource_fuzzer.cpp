// resource_fuzzer.cpp - any bytes as VALDORIN.EXE, run by the real driver on the headless PC for a
// few frames: the title, the colours and every frame must be what the file's bytes make of them.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "C/VDLDR.h"
#include "machine/loader.h"
#include "support/model_check.h"
#include "support/watched.h"

namespace {

const long FRAMES = 4;
const size_t MAX_SIZE = 64 * 1024;

std::string scratch;

void remove_scratch()
{
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
}

[[noreturn]] void fail(const std::string &what)
{
    std::fprintf(stderr, "resource_fuzzer: %s\n", what.c_str());
    std::abort();
}

void write_resource(const uint8_t *data, size_t size)
{
    int fd =
        ::open((scratch + "/VALDORIN.EXE").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        fail("cannot write VALDORIN.EXE");
    for (size_t done = 0; done < size;) {
        ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0)
            fail("cannot write VALDORIN.EXE");
        done += (size_t)n;
    }
    ::close(fd);
}

// After a frame the screen may differ from the title only where a star stands, and there only by
// a star's colour.
void check_only_stars_differ(const machine::Machine &m, long frame)
{
    const uint8_t *screen = m.frame();
    const uint8_t *back =
        m.memory() + machine::Machine::linear(pc::FP_SEG(vdldr::back), pc::FP_OFF(vdldr::back));
    const uint8_t *stars =
        m.memory() + machine::Machine::linear(pc::FP_SEG(vdldr::stars), pc::FP_OFF(vdldr::stars));
    std::vector<bool> star_at(64000);
    for (int lp = 0; lp < 100; lp++) {
        int row = stars[6 * lp + 2] | stars[6 * lp + 3] << 8;
        for (int word : {0, 4}) {
            int x = stars[6 * lp + word] | stars[6 * lp + word + 1] << 8;
            if (x > 639 || row > 199)
                fail("frame " + std::to_string(frame) + ": star record " + std::to_string(lp) +
                     " out of range");
            if (x < 320)
                star_at[(size_t)(row * 320 + x)] = true;
        }
    }
    for (int p = 0; p < 64000; p++)
        if (screen[p] != back[p] && (!star_at[(size_t)p] || (screen[p] != 132 && screen[p] != 136)))
            fail("frame " + std::to_string(frame) + ": pixel " + std::to_string(p) + " holds " +
                 std::to_string(screen[p]) + ", the title " + std::to_string(back[p]));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    char tmpl[] = "/tmp/valdorin-fuzz-XXXXXX";
    if (!mkdtemp(tmpl))
        fail("mkdtemp failed");
    scratch = tmpl;
    std::atexit(remove_scratch);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > MAX_SIZE)
        return -1;
    write_resource(data, size);
    std::vector<uint8_t> file(data, data + size);

    testing_support::Watched display(FRAMES);
    machine::Machine machine(display);
    testing_support::ModelCheck check(file);
    display.on_key_poll = [&] {
        std::string differs = check.poll(machine);
        if (!differs.empty())
            fail(differs);
        if (check.polls > 1)
            check_only_stars_differ(machine, check.polls - 1);
    };

    // The intro opens its file in the current folder; the fuzzer's own paths may be relative to
    // the one it was started in.
    std::filesystem::path started_in = std::filesystem::current_path();
    std::filesystem::current_path(scratch);
    int status = machine::run_intro(machine);
    std::filesystem::current_path(started_in);
    if (status != 0 || !machine.output().empty() || check.polls != FRAMES + 1)
        fail("the run ended with status " + std::to_string(status) + " after " +
             std::to_string(check.polls) + " polls, printing '" + machine.output() + "'");
    if (machine.video().mode != 3 || machine.open_files() != 0 || machine.memory_blocks() != 0)
        fail("the run did not end in text mode with everything given back");
    return 0;
}
