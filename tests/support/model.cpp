// model.cpp - an independent model of what the intro shows.
#include "model.h"

#include <cstddef>

namespace testing_support {

IntroModel::IntroModel(const std::vector<uint8_t> &file) : back(64000, 0)
{
    auto at = [&](std::size_t i) -> uint8_t { return i < file.size() ? file[i] : 0; };

    // Logo: 108 x 43 pixels behind a 9-byte header at 15,753, drawn at (106, 20); the panel's
    // 179 x 59 follow behind their own header and go to (75, 120).
    for (int row = 0; row < 43; row++)
        for (int col = 0; col < 108; col++)
            back[(20 + row) * 320 + 106 + col] = at(15762 + row * 108 + col);
    for (int row = 0; row < 59; row++)
        for (int col = 0; col < 179; col++)
            back[(120 + row) * 320 + 75 + col] = at(20415 + row * 179 + col);
    screen = back;

    for (int i = 0; i < 256; i++)
        for (int c = 0; c < 3; c++)
            palette[i][c] = at(30983 + 3 * i + c) & 63;

    uint32_t state = 1;
    for (int i = 0; i < 300; i++) {
        state = state * 0x015A4E35u + 1u;
        int32_t r = (int32_t)((state >> 16) & 0x7FFF);
        stars[i] = (uint16_t)(r * (i % 3 == 1 ? 200 : 640) / 32768);
    }
}

void IntroModel::step()
{
    for (int record = 0; record < 100; record++) {
        int row = stars[3 * record + 1];
        for (int layer = 0; layer < 2; layer++) {
            uint16_t &x = stars[3 * record + 2 * layer];
            int speed = layer + 1;
            int from = x;
            int to = from + speed >= 640 ? 0 : from + speed;
            if (to < 320 && screen[row * 320 + to] == 0)
                screen[row * 320 + to] = layer == 0 ? 132 : 136;
            if (from < 320)
                screen[row * 320 + from] = back[row * 320 + from];
            x = (uint16_t)to;
        }
    }
}

}  // namespace testing_support
