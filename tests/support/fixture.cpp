// fixture.cpp - runs the intro on a headless PC in a scratch folder, for tests.
#include "fixture.h"

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "host/loader.h"

namespace testing_support {

std::vector<uint8_t> read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

const std::vector<uint8_t> &shipped_resource()
{
    static const std::vector<uint8_t> bytes = read_file(VALDORIN_EXE_PATH);
    return bytes;
}

std::vector<uint8_t> patterned_resource()
{
    std::vector<uint8_t> bytes(31753);
    uint32_t x = 12345;
    for (size_t i = 0; i < bytes.size(); i++) {
        x = x * 1103515245u + 12345u;
        uint8_t b = (uint8_t)(x >> 16);
        bool picture = i >= 15753 && i < 30976;
        bytes[i] = picture && (x >> 30) < 2 ? 0 : b;
    }
    return bytes;
}

RunResult run_script(const std::string &script, const std::string &environment)
{
    std::ofstream("run.sh") << script << "\n";
    std::string command = environment + " timeout -k 5 30 sh run.sh >out.txt 2>err.txt";
    int raw = std::system(command.c_str());
    std::vector<uint8_t> out = read_file("out.txt"), err = read_file("err.txt");
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, std::string(out.begin(), out.end()),
            std::string(err.begin(), err.end())};
}

std::vector<std::string> folder_names()
{
    std::vector<std::string> names;
    for (const std::filesystem::directory_entry &e : std::filesystem::directory_iterator("."))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

ScratchDir::ScratchDir()
{
    char tmpl[] = "/tmp/valdorin-test-XXXXXX";
    if (!mkdtemp(tmpl))
        throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
}

ScratchDir::~ScratchDir()
{
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void ScratchDir::write(const std::string &name, const std::vector<uint8_t> &bytes) const
{
    std::ofstream out(path_ + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), (std::streamsize)bytes.size());
}

IntroRun::IntroRun(const std::vector<uint8_t> *resource, long key_after, uint32_t free_bytes,
                   bool keep_frames)
    : display(key_after), machine(display, free_bytes)
{
    if (resource)
        dir.write("VALDORIN.EXE", *resource);
    if (keep_frames)
        display.on_key_poll = [this] {
            frames.emplace_back(machine.frame(), machine.frame() + 64000);
        };
    status = host::run_intro(machine);
}

}  // namespace testing_support
