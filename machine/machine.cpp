// machine.cpp - the stand-in PC's life cycle, standard output, the keyboard status and the exit.
#include "machine.h"

#include <cstdio>
#include <cstring>

#include "../pc/pc.h"
#include "state.h"

namespace machine {

// Null until a machine's run or attach sets it, and reset when that machine is destroyed; state()
// dereferences it without a check, so pc.h calls made outside run need attach first.
static State *running;  // the machine pc.h calls reach; set by Machine::run

State &state()
{
    return *running;
}

Machine::Machine(display::Sink &sink, uint32_t free_bytes) : s_(new State(sink))
{
    // 600 KiB, the default, is 38400 paragraphs, so the arena starts 38400 paragraphs below
    // CONVENTIONAL_END; a larger request is first cut to MAX_FREE.
    uint32_t paras = (free_bytes > MAX_FREE ? MAX_FREE : free_bytes) / 16;
    s_->arena_start = (uint16_t)(CONVENTIONAL_END - paras);
    s_->set_mode(vga::TEXT_MODE);
    // Cleared after the mode set, so the log starts with what the program itself asks.
    s_->log.clear();
    const char prompt[] = "C:\\VALDORIN>";
    // Text memory holds a character and an attribute byte per cell, so only the even bytes get the
    // prompt's characters.
    for (size_t i = 0; i < sizeof prompt - 1; i++)
        s_->mem[TEXT_BUFFER + 2 * i] = (uint8_t)prompt[i];
    s_->video.cursor_col = (int)sizeof prompt - 1;
}

Machine::~Machine()
{
    s_->end_process();
    if (running == s_.get())
        running = nullptr;
}

void Machine::attach()
{
    running = s_.get();
}

void Machine::echo_output(std::FILE *stream)
{
    s_->echo = stream;
}

void Machine::map_file(const std::string &dos_name, const std::string &host_path)
{
    s_->file_paths[dos_name] = host_path;
}

int Machine::run(void (*program)())
{
    attach();
    s_->exit_status = -1;
    // The first pass returns 0 and runs the program; pc::exit's longjmp returns here with 1 and
    // exit_status already set.
    if (setjmp(s_->exit_jump) == 0) {
        program();
        pc::exit(0);  // the intro never returns; a program that does ends as C's main would
    }
    return s_->exit_status;
}

uint8_t &Machine::byte(uint32_t linear)
{
    return s_->byte(linear);
}
uint8_t Machine::byte(uint32_t linear) const
{
    return s_->byte(linear);
}
uint8_t *Machine::memory()
{
    return s_->mem.data();
}
const uint8_t *Machine::memory() const
{
    return s_->mem.data();
}
const uint8_t *Machine::frame() const
{
    return &s_->mem[FRAME_BUFFER];
}
uint32_t Machine::free_memory_start() const
{
    return (uint32_t)s_->arena_start * 16;
}
Display Machine::display() const
{
    return s_->display();
}
const Video &Machine::video() const
{
    return s_->video;
}
const std::vector<std::string> &Machine::log() const
{
    return s_->log;
}
const std::string &Machine::output() const
{
    return s_->output;
}
const std::string &Machine::open_failure() const
{
    return s_->open_failure;
}

int Machine::exit_status() const
{
    return s_->exit_status;
}
size_t Machine::open_files() const
{
    return s_->files.size();
}
size_t Machine::memory_blocks() const
{
    return s_->blocks.size();
}

// Leaves no handles and the whole arena free for the next run on this machine.
void State::end_process()
{
    for (auto &f : files)
        std::fclose(f.second);
    files.clear();
    blocks.clear();
}

}  // namespace machine

namespace pc {

int kbhit()
{
    return machine::state().driver.key_waiting() ? 1 : 0;
}

void printf(const char *format)
{
    machine::State &m = machine::state();
    m.output += format;
    if (m.echo) {
        std::fputs(format, m.echo);
        // Flushed on each write, so the echo keeps pace with the program's frames.
        std::fflush(m.echo);
    }
}

void exit(int status)
{
    machine::State &m = machine::state();
    m.log.push_back("exit " + std::to_string(status));
    m.exit_status = status;
    // Done before the jump, so the destructor's own end_process finds nothing left to close.
    m.end_process();
    std::longjmp(m.exit_jump, 1);
}

}  // namespace pc
