// compare_capture.cpp - checks a DOSBox screenshot of the intro against the headless PC's frames:
// its palette must be the one in the resource file, its pixels one frame of the star animation.
//
// Usage: compare_capture SHOT.png VALDORIN.EXE FRAMES
//
// FRAMES is a raw capture from valdorin-capture (64,000 bytes a frame, the title copy first), or
// "-" for standard input. Status 0 when the screenshot equals a frame after at least one star step,
// 1 when it does not (the line printed says how it differs), 2 when an input cannot be read.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "../../display/vga.h"
#include "../../resources/layout.h"
#include "../../tools/png/indexed_png.h"

namespace {

const int WIDTH = 320, HEIGHT = 200;
const size_t FRAME_BYTES = 64000;

int problem(const std::string &what)
{
    std::printf("%s\n", what.c_str());
    return 2;
}

bool read_palette(const char *path, std::vector<png::Rgb8> &palette)
{
    FILE *f = std::fopen(path, "rb");
    if (!f)
        return false;
    uint8_t levels[768];
    bool ok = std::fseek(f, (long)layout::PALETTE_LEVELS_AT, SEEK_SET) == 0 &&
              std::fread(levels, 1, sizeof levels, f) == sizeof levels;
    std::fclose(f);
    for (int i = 0; ok && i < 256; i++)
        palette.push_back({vga::widen(levels[3 * i] & 0x3F), vga::widen(levels[3 * i + 1] & 0x3F),
                           vga::widen(levels[3 * i + 2] & 0x3F)});
    return ok;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 4)
        return problem("usage: compare_capture SHOT.png VALDORIN.EXE FRAMES");

    png::IndexedImage shot;
    std::string error;
    if (!png::read_indexed(argv[1], shot, error)) {
        std::printf("%s\n", error.c_str());
        return 1;  // DOSBox writes other kinds of PNG in other modes: not the title screen
    }
    if (shot.width != WIDTH || shot.height != HEIGHT) {
        std::printf("a %d x %d screen, not the title's 320 x 200\n", shot.width, shot.height);
        return 1;
    }

    std::vector<png::Rgb8> palette;
    if (!read_palette(argv[2], palette))
        return problem(std::string(argv[2]) + ": no palette at offset " +
                       std::to_string(layout::PALETTE_LEVELS_AT));
    if (shot.palette.size() < palette.size())
        return std::printf("the screenshot has %zu colours, not 256\n", shot.palette.size()), 1;
    for (size_t i = 0; i < palette.size(); i++) {
        if (shot.palette[i] != palette[i]) {
            std::printf("colour %zu is %u,%u,%u, the resource file says %u,%u,%u\n", i,
                        shot.palette[i][0], shot.palette[i][1], shot.palette[i][2], palette[i][0],
                        palette[i][1], palette[i][2]);
            return 1;
        }
    }

    FILE *raw = std::strcmp(argv[3], "-") == 0 ? stdin : std::fopen(argv[3], "rb");
    if (!raw)
        return problem(std::string(argv[3]) + ": cannot be opened");
    std::vector<uint8_t> frame(FRAME_BYTES);
    long index = 0, nearest = -1;
    size_t fewest = FRAME_BYTES + 1;
    for (; std::fread(frame.data(), 1, FRAME_BYTES, raw) == FRAME_BYTES; index++) {
        size_t differ = 0;
        for (size_t i = 0; i < FRAME_BYTES; i++)
            differ += frame[i] != shot.pixels[i];
        if (differ == 0 && index > 0) {
            std::printf("the screenshot is frame %ld of the headless run\n", index);
            return 0;
        }
        if (differ < fewest) {
            fewest = differ;
            nearest = index;
        }
    }
    if (index == 0)
        return problem(std::string(argv[3]) + ": no whole frame");
    std::printf("no frame of %ld matches; the nearest, frame %ld, differs in %zu pixels\n", index,
                nearest, fewest);
    return 1;
}
