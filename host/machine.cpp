// machine.cpp - the stand-in PC's life cycle, standard output, the keyboard status and the exit.
#include "machine.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "../pc/pc.h"

namespace host {

static Machine *running;  // the machine pc.h calls reach; set by Machine::run

Machine &current()
{
    return *running;
}

Machine::Machine(Frontend &fe, uint32_t free_bytes) : frontend(fe), mem(MEMORY, 0)
{
    uint32_t paras = (free_bytes > MAX_FREE ? MAX_FREE : free_bytes) / 16;
    arena_start = (uint16_t)(0xA000 - paras);
    set_mode(3);
    log.clear();
    const char prompt[] = "C:\\VALDORIN>";
    for (size_t i = 0; i < sizeof prompt - 1; i++)
        mem[TEXT_BUFFER + 2 * i] = (uint8_t)prompt[i];
    video.cursor_col = (int)sizeof prompt - 1;
}

Machine::~Machine()
{
    end_process();
    if (running == this)
        running = nullptr;
}

void Machine::attach()
{
    running = this;
}

int Machine::run(void (*program)())
{
    attach();
    exit_status = -1;
    if (setjmp(exit_jump) == 0) {
        program();
        pc::exit(0);  // the intro never returns; a program that does ends as C's main would
    }
    return exit_status;
}

void Machine::end_process()
{
    for (auto &f : files)
        close(f.second);
    files.clear();
    blocks.clear();
}

}  // namespace host

namespace pc {

int kbhit()
{
    return host::current().frontend.key_waiting() ? 1 : 0;
}

void printf(const char *format)
{
    host::Machine &m = host::current();
    m.output += format;
    if (m.echo_output) {
        std::fputs(format, stdout);
        std::fflush(stdout);
    }
}

void exit(int status)
{
    host::Machine &m = host::current();
    m.log.push_back("exit " + std::to_string(status));
    m.exit_status = status;
    m.end_process();
    std::longjmp(m.exit_jump, 1);
}

}  // namespace pc
