// soak.cpp - a million frames of the starfield with its invariants checked after every one.
#include <gtest/gtest.h>

#include <cstring>

#include "C/VDLDR.h"
#include "machine/loader.h"
#include "support/fixture.h"

namespace {

const long FRAMES = 1000000;
const int PERIOD = 640;         // every star is back where it was after this many frames ...
const int SETTLED = 320 + 640;  // ... once a fast star from an odd column has wrapped to even ones
const int STAR_BYTES = 600;

// The linear address of a far pointer the intro holds.
uint32_t linear(pc::farptr p)
{
    return machine::Machine::linear(pc::FP_SEG(p), pc::FP_OFF(p));
}

TEST(Soak, AMillionFramesKeepTheScreenTheTitleExceptForStars)
{
    const std::vector<uint8_t> resource = testing_support::patterned_resource();
    testing_support::ScratchDir dir;
    dir.write("VALDORIN.EXE", resource);
    testing_support::Watched display(FRAMES);
    machine::Machine machine(display);

    std::vector<uint8_t> history((size_t)PERIOD * STAR_BYTES);
    std::vector<uint8_t> star_at(64000, 0);  // the pixels stars stand on this frame
    std::string failure;
    long frame = 0;  // frames drawn so far; 0 at the poll right after the title copy

    display.on_key_poll = [&] {
        if (!failure.empty()) {
            frame++;
            return;
        }
        const uint8_t *screen = machine.frame();
        const uint8_t *back = &machine.byte(linear(vdldr::back));
        const uint8_t *stars = &machine.byte(linear(vdldr::stars));

        std::vector<int> at;
        for (int lp = 0; lp < 100; lp++) {
            uint16_t w[3];
            std::memcpy(w, stars + 6 * lp, 6);
            if (w[0] > 639 || w[1] > 199 || w[2] > 639) {
                failure = "record " + std::to_string(lp) + " out of range";
                return;
            }
            for (uint16_t x : {w[0], w[2]})
                if (x < 320)
                    at.push_back(w[1] * 320 + x);
        }
        for (int p : at)
            star_at[p] = 1;
        // Eight pixels at a time: nearly all of the screen equals the title.
        for (int i = 0; i < 64000; i += 8) {
            uint64_t s, b;
            std::memcpy(&s, screen + i, 8);
            std::memcpy(&b, back + i, 8);
            if (s == b)
                continue;
            for (int p = i; p < i + 8; p++)
                if (screen[p] != back[p] &&
                    (frame == 0 || !star_at[p] || (screen[p] != 132 && screen[p] != 136))) {
                    failure = "pixel " + std::to_string(p) + " holds " + std::to_string(screen[p]) +
                              ", the title " + std::to_string(back[p]);
                    break;
                }
        }
        for (int p : at)
            star_at[p] = 0;

        uint8_t *then = &history[(size_t)(frame % PERIOD) * STAR_BYTES];
        if (frame >= SETTLED && std::memcmp(then, stars, STAR_BYTES) != 0)
            failure = "the star table differs from " + std::to_string(PERIOD) + " frames earlier";
        std::memcpy(then, stars, STAR_BYTES);

        if (!failure.empty())
            failure = "frame " + std::to_string(frame) + ": " + failure;
        frame++;
    };

    EXPECT_EQ(machine::run_intro(machine), 0);
    EXPECT_EQ(failure, "");
    EXPECT_EQ(frame, FRAMES + 1) << "the title, then one poll per frame";
}

}  // namespace
