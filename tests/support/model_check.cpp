// model_check.cpp - follows a headless run poll by poll against the independent model.
#include "model_check.h"

#include <algorithm>

namespace testing_support {

std::string ModelCheck::poll(const machine::Machine &machine)
{
    // n counts from 0. Poll 0 checks the palette and the unstepped title; each later poll steps
    // the model once before comparing.
    long n = polls++;
    if (n == 0) {
        const std::array<machine::Rgb, 256> &dac = machine.video().dac;
        for (int i = 0; i < 256; i++)
            for (int c = 0; c < 3; c++)
                if (dac[i][c] != model.palette[i][c])
                    return "colour register " + std::to_string(i) + ", component " +
                           std::to_string(c) + ": " + std::to_string(dac[i][c]) + ", model " +
                           std::to_string(model.palette[i][c]);
    } else {
        model.step();
    }
    const uint8_t *frame = machine.frame();
    // The first differing pixel index i becomes (i % 320, i / 320); for example, 6420 gives (20,
    // 20).
    auto at = std::mismatch(model.screen.begin(), model.screen.end(), frame);
    if (at.first != model.screen.end()) {
        long i = at.first - model.screen.begin();
        return "frame " + std::to_string(n) + ", pixel (" + std::to_string(i % 320) + ", " +
               std::to_string(i / 320) + "): " + std::to_string(*at.second) + ", model " +
               std::to_string(*at.first);
    }
    return "";
}

}  // namespace testing_support
