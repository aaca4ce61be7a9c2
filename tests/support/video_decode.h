// video_decode.h - reads a video file back with FFmpeg's libraries, for the tests of the capture.
#ifndef TESTS_SUPPORT_VIDEO_DECODE_H
#define TESTS_SUPPORT_VIDEO_DECODE_H

#include <stdint.h>

#include <string>
#include <vector>

namespace testing_support {

struct Fraction {
    int64_t num = 0, den = 1;
};

struct DecodedVideo {
    std::string container, codec;  // FFmpeg's names for them, e.g. "matroska,webm" and "ffv1"
    std::string pixel_format;      // what the decoder gives, e.g. "bgr0", "pal8", "yuv420p"
    int width = 0, height = 0;
    Fraction sample_aspect;    // 0/1 when the file gives none
    Fraction time_base;        // the stream's
    Fraction frame_rate;       // the stream's average rate
    int64_t duration = -1;     // the stream's, in its time base; -1 when the file gives none
    std::vector<int64_t> pts;  // each frame's, in the time base
    std::vector<std::vector<uint8_t>> rgb;  // each frame as width x height x 3 bytes
};

// Decodes every frame of the first video stream in `path`, converting each to 8-bit RGB (BT.709
// studio range for YUV). On failure returns false and sets `error`.
bool decode_video(const std::string &path, DecodedVideo &video, std::string &error);

// The peak signal-to-noise ratio of `got` against `want`, in dB over all channels; infinity when
// they are equal.
double psnr(const std::vector<uint8_t> &got, const std::vector<uint8_t> &want);

}  // namespace testing_support

#endif
