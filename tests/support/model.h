// model.h - an independent model of what the intro shows, written from its description alone and
// sharing no code with it: the title screen built from the resource file's bytes, the palette it
// loads, and the starfield stepped frame by frame.
#ifndef TESTS_SUPPORT_MODEL_H
#define TESTS_SUPPORT_MODEL_H

#include <stdint.h>

#include <array>
#include <vector>

namespace testing_support {

class IntroModel {
public:
    // `file` is the whole resource file; bytes past its end count as 0.
    explicit IntroModel(const std::vector<uint8_t> &file);

    // One pass of the frame loop.
    void step();

    std::vector<uint8_t> back, screen;                // 320 x 200 each
    std::array<std::array<uint8_t, 3>, 256> palette;  // as the colour registers hold it
    std::array<uint16_t, 300> stars;                  // slow x, row, fast x per record
};

}  // namespace testing_support

#endif
