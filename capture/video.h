// video.h - writes the intro's frames as a video file, through FFmpeg's libraries.
//
// The format follows the file's extension: .mkv (FFV1, RGB, the frames exactly), .png or .apng
// (an animated PNG with the intro's 256 colours, exactly), .webm (VP9) and .mp4 (H.264), both
// scaled sharp to a 4:3 size as the window shows the picture, since chroma subsampling would
// smear single pixels of the 320 x 200 frame.
#ifndef CAPTURE_VIDEO_H
#define CAPTURE_VIDEO_H

#include <stdint.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

#include "../display/geometry.h"
#include "../display/vga.h"

namespace video {

enum class Format { FFV1_MKV, APNG, VP9_WEBM, H264_MP4 };

// The format a file name asks for by its extension (any case); false for any other name.
bool format_of(const std::string &path, Format &format);
// Whether the format is scaled to a chosen size (the others keep the 320 x 200 frame).
bool is_scaled(Format format);

// The size the scaled formats get unless told otherwise.
constexpr geometry::Size DEFAULT_SIZE{1440, 1080};
// The sizes --size takes: each side even, as 4:2:0 chroma needs, and at most 4K, where VP9's
// encoder already takes some 1.4 GB of memory.
constexpr int MAX_SIDE = 3840, MIN_SIDE = 16;

// The frame rates --fps takes: above the intro's own, frames would only repeat.
constexpr int MAX_FPS = 70;

// The fewest intro frames that last at least `seconds` seconds.
long screens_for_seconds(long seconds);

struct Settings {
    Format format = Format::FFV1_MKV;
    geometry::Size size = DEFAULT_SIZE;  // for the scaled formats
    int fps = 0;                         // 0: the intro's own clock
};

class Writer {
public:
    Writer();
    ~Writer();
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    // Starts the video in `out`, an open file named `name` in messages. On failure returns false
    // and sets `error` to one line naming the file.
    bool open(std::FILE *out, const std::string &name, const Settings &settings,
              std::string &error);
    // Adds the next intro frame, one tick of the 70.086 Hz clock after the one before: 320 x 200
    // palette indices, and the colour registers they stand for.
    bool add(const uint8_t *frame, const vga::Palette &dac, std::string &error);
    // Writes out what the encoder still holds and the file's index; the file is then complete.
    bool finish(std::string &error);

    struct State;  // the libraries' contexts and where the run has got to

private:
    std::unique_ptr<State> s_;
};

}  // namespace video

#endif
