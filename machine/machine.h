// machine.h - the stand-in PC behind the desktop builds: it implements pc.h over a model of the
// real thing, so the intro's core runs unchanged on a host.
//
// The model holds what the intro can observe of a PC: 1 MiB of real-mode memory (the frame buffer
// at A000:0000, text memory at B800:0000, the free conventional memory that farmalloc hands out
// below A000h), the VGA's mode, refresh switch and 256 colour registers,
// DOS file handles over the host's file system, standard output and the exit status. Its display
// and keyboard are run by the presentation driver (display/display.h) on a platform's sink, which
// is handed what the display shows and never reads the machine itself.
#ifndef MACHINE_MACHINE_H
#define MACHINE_MACHINE_H

#include <stdint.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "../display/display.h"
#include "../display/vga.h"

namespace machine {

typedef vga::Rgb Rgb;  // 6-bit levels, as a colour register holds them
typedef vga::Display Display;

struct Video {
    uint8_t mode = vga::TEXT_MODE;  // BIOS video mode
    bool refresh = true;            // false between "refresh off" and "refresh on"
    std::array<Rgb, 256> dac{};
    uint8_t dac_index = 0;  // the register the next data byte goes to
    uint8_t dac_step = 0;   // 0, 1, 2: red, green or blue comes next
    int cursor_row = 0, cursor_col = 0;
};

struct State;

class Machine {
public:
    static const uint32_t MEMORY = 0x100000;
    static const uint32_t FRAME_BUFFER = vga::FRAME_ADDRESS;
    static const uint32_t TEXT_BUFFER = 0xB8000;  // linear address of B800:0000
    // Conventional memory ends, in paragraphs, where display memory begins.
    static const uint16_t CONVENTIONAL_END = vga::SEGMENT;
    static const uint32_t DEFAULT_FREE = 600 * 1024;
    static const uint32_t MAX_FREE = (CONVENTIONAL_END - 0x0070) * 16;

    // A PC in 80 x 25 text mode with a DOS prompt on the screen and `free_bytes` of conventional
    // memory free (rounded down to whole paragraphs, at most MAX_FREE), its display and keyboard
    // on `sink`.
    Machine(display::Sink &sink, uint32_t free_bytes = DEFAULT_FREE);
    ~Machine();
    Machine(const Machine &) = delete;
    Machine &operator=(const Machine &) = delete;

    // Runs `program` on this machine until it calls pc::exit; returns the exit status. Only one
    // machine runs at a time.
    int run(void (*program)());
    // Makes this the machine that pc.h calls reach, as run does; for calling parts of a program
    // directly.
    void attach();
    // Standard output also goes to `stream` as it is written (null: kept only in output()).
    void echo_output(std::FILE *stream);
    // The program's opens of `dos_name` go to the host's `host_path` instead of the current
    // directory.
    void map_file(const std::string &dos_name, const std::string &host_path);

    static uint32_t linear(uint16_t seg, uint16_t off) { return (uint32_t)seg * 16 + off; }
    // The byte at linear address `linear`, wrapped to 1 MiB; memory() is the whole megabyte.
    uint8_t &byte(uint32_t linear);
    uint8_t byte(uint32_t linear) const;
    uint8_t *memory();
    const uint8_t *memory() const;
    // The 64,000 bytes of the 320 x 200 frame buffer.
    const uint8_t *frame() const;
    // Linear address of the first free paragraph farmalloc hands out.
    uint32_t free_memory_start() const;

    Display display() const;
    const Video &video() const;
    // What the program asked of the machine, in order: "mode 13h", "refresh off", "refresh on",
    // "farmalloc 64000", "open VALDORIN.EXE", "exit 0". Tests read the order of events here.
    const std::vector<std::string> &log() const;
    const std::string &output() const;  // everything written to standard output
    // "PATH: cause" for the last DOS file open that failed, as the system gave it ("No such file
    // or directory", "Is a directory", "not a regular file"); empty when the last open succeeded.
    // The program itself only learns that the open failed, as under DOS; a desktop program tells
    // its user why.
    const std::string &open_failure() const;
    int exit_status() const;       // -1 while running or before the first run
    size_t open_files() const;     // DOS handles open
    size_t memory_blocks() const;  // farmalloc blocks not given back

private:
    std::unique_ptr<State> s_;
};

// The adapter's default colours, as every mode set loads them.
const std::array<Rgb, 256> &default_palette();

}  // namespace machine

#endif
