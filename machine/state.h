// state.h - what a stand-in PC holds, as the pc.h services in this folder reach it. Only machine/
// includes this; everyone else sees Machine's public interface.
#ifndef MACHINE_STATE_H
#define MACHINE_STATE_H

#include <csetjmp>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "machine.h"

namespace machine {

struct State {
    explicit State(display::Sink &sink) : driver(sink), mem(Machine::MEMORY, 0) {}

    uint8_t &byte(uint32_t linear) { return mem[linear & (Machine::MEMORY - 1)]; }
    Display display() const
    {
        return {video.mode, video.refresh, &mem[Machine::FRAME_BUFFER], &video.dac};
    }

    // Sets a video mode as interrupt 10h function 00h does; telling the driver is the caller's.
    void set_mode(uint8_t mode);
    // Closes every handle and releases all memory, as DOS does when a process ends.
    void end_process();

    display::Driver driver;
    std::vector<uint8_t> mem;  // the real-mode megabyte
    Video video;
    std::vector<std::string> log;
    std::string output;
    std::FILE *echo = nullptr;
    int exit_status = -1;

    // Conventional memory: [arena_start, A000h) in paragraphs; blocks handed out by farmalloc,
    // segment -> size in paragraphs.
    uint16_t arena_start = Machine::CONVENTIONAL_END;
    std::map<uint16_t, uint32_t> blocks;

    // Host paths for DOS file names the program asks for: "VALDORIN.EXE" -> where it was found.
    std::map<std::string, std::string> file_paths;

    // Open DOS handles: handle -> host file.
    std::map<int16_t, std::FILE *> files;
    std::string open_failure;  // why the last open failed: "VALDORIN.EXE: Is a directory"

    std::jmp_buf exit_jump;
};

// The state of the machine that pc.h calls reach while a program runs.
State &state();

}  // namespace machine

#endif
