// machine.h - the stand-in PC behind the desktop builds: it implements pc.h over a model of the
// real thing, so the intro's core runs unchanged on a host.
//
// The model holds what the intro can observe of a PC: 1 MiB of real-mode memory (the frame buffer
// at A000:0000, text memory at B800:0000, the free conventional memory that farmalloc hands out
// below A000h), the VGA's mode, refresh switch and 256 colour registers, the console library's
// record, DOS file handles over the host's file system, standard output and the exit status.
// What differs between a headless run and a window (time, keys, where the picture goes) is left
// to a Frontend.
#ifndef HOST_MACHINE_H
#define HOST_MACHINE_H

#include <stdint.h>

#include <array>
#include <csetjmp>
#include <map>
#include <string>
#include <vector>

namespace host {

// The parts of the PC that a frontend supplies.
class Frontend {
public:
    virtual ~Frontend() = default;
    // Port 3DAh, polled by the retrace wait: bit 3 set while the display is in vertical retrace.
    virtual uint8_t status_port() = 0;
    // Standard-input status: true when a character is waiting. Polled once per frame.
    virtual bool key_waiting() = 0;
    // The video BIOS has set a mode or switched refresh; Machine::video holds the new state.
    virtual void video_changed() {}
};

typedef std::array<uint8_t, 3> Rgb;  // 6-bit levels, as a colour register holds them

struct Video {
    uint8_t mode = 3;     // BIOS video mode
    bool refresh = true;  // false between "refresh off" and "refresh on"
    std::array<Rgb, 256> dac{};
    uint8_t dac_index = 0;  // the register the next data byte goes to
    uint8_t dac_step = 0;   // 0, 1, 2: red, green or blue comes next
    int cursor_row = 0, cursor_col = 0;
};

// What the console text library records of the screen.
struct Console {
    int mode = 3, rows = 25, cols = 80;
    uint8_t attribute = 0x07, normal = 0x07;
    int window_left = 1, window_top = 1, window_right = 80, window_bottom = 25;
};

class Machine {
public:
    static const uint32_t MEMORY = 0x100000;
    static const uint32_t FRAME_BUFFER = 0xA0000;  // linear address of A000:0000
    static const uint32_t TEXT_BUFFER = 0xB8000;   // linear address of B800:0000
    static const uint32_t DEFAULT_FREE = 600 * 1024;
    static const uint32_t MAX_FREE = (0xA000 - 0x0070) * 16;

    // A PC in 80 x 25 text mode with a DOS prompt on the screen and `free_bytes` of conventional
    // memory free (rounded down to whole paragraphs, at most MAX_FREE).
    Machine(Frontend &frontend, uint32_t free_bytes = DEFAULT_FREE);
    ~Machine();
    Machine(const Machine &) = delete;
    Machine &operator=(const Machine &) = delete;

    // Runs `program` on this machine until it calls pc::exit; returns the exit status. Only one
    // machine runs at a time.
    int run(void (*program)());
    // Makes this the machine that pc.h calls reach, as run does; for calling parts of a program
    // directly.
    void attach();

    // The byte at linear address `linear`, wrapped to 1 MiB.
    uint8_t &byte(uint32_t linear) { return mem[linear & (MEMORY - 1)]; }
    static uint32_t linear(uint16_t seg, uint16_t off) { return (uint32_t)seg * 16 + off; }
    // The 64,000 bytes of the 320 x 200 frame buffer.
    const uint8_t *frame() const { return &mem[FRAME_BUFFER]; }

    Frontend &frontend;
    std::vector<uint8_t> mem;  // the real-mode megabyte
    Video video;
    Console console;
    // What the program asked of the machine, in order: "mode 13h", "refresh off", "refresh on",
    // "farmalloc 64000", "open VALDORIN.EXE", "exit 0". Tests read the order of events here.
    std::vector<std::string> log;
    std::string output;         // everything written to standard output
    bool echo_output = false;   // also write standard output to the host's
    int exit_status = -1;       // -1 while running or before the first run

    // Conventional memory: [arena_start, A000h) in paragraphs; blocks handed out by farmalloc,
    // segment -> size in paragraphs.
    uint16_t arena_start;
    std::map<uint16_t, uint32_t> blocks;

    // Open DOS handles: handle -> host file descriptor.
    std::map<int16_t, int> files;

    // Sets a video mode as interrupt 10h function 00h does.
    void set_mode(uint8_t mode);
    // Closes every handle and releases all memory, as DOS does when a process ends.
    void end_process();

    std::jmp_buf exit_jump;
};

// The machine that pc.h calls reach while a program runs.
Machine &current();

// The adapter's default colours, as every mode set loads them.
const std::array<Rgb, 256> &default_palette();

}  // namespace host

#endif
