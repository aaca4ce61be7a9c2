// move_cases.h - the block moves every build's pc::movedata is checked on, one table for the stand-in
// PC's unit test and for the DOS probe run in DOSBox, so the two can never check different things.
//
// Segments count from the start of a scratch block of ARENA_PARAGRAPHS paragraphs: the DOS probe
// gets it from farmalloc, and the moves must stay in memory the program owns.
#ifndef TESTS_MOVE_CASES_H
#define TESTS_MOVE_CASES_H

#include <stdint.h>

namespace move_cases {

struct MoveCase {
    const char *name;
    uint16_t srcseg, srcoff, dstseg, dstoff, n;
};

constexpr uint16_t ARENA_PARAGRAPHS = 0x2000;
constexpr uint32_t ARENA_BYTES = (uint32_t)ARENA_PARAGRAPHS * 16;

// A block copied onto itself shifted by one byte is where a word move and a byte move part; an odd
// length adds the word move's last single byte, a shift of three a pattern no word move repeats.
inline constexpr MoveCase CASES[] = {
    {"Apart", 0x0000, 0, 0x1000, 5, 1000},
    {"DestinationJustBehindSource", 0x0100, 0, 0x0100, 1, 1000},
    {"DestinationJustBehindSourceOddLength", 0x0100, 0, 0x0100, 1, 999},
    {"DestinationThreeBehindSource", 0x0100, 0, 0x0100, 3, 1001},
    {"DestinationJustBehindSourceThroughAnotherSegment", 0x0100, 0x11, 0x0101, 2, 1000},
    {"DestinationJustBeforeSource", 0x0100, 1, 0x0100, 0, 1000},
    {"SameBlock", 0x0100, 0, 0x0100, 0, 1000},
    {"NothingToCopy", 0x0100, 0, 0x0100, 1, 0},
    {"SourceOffsetWraps", 0x0000, 0xFF00, 0x1000, 0, 0x200},
    {"DestinationOffsetWraps", 0x1000, 0, 0x0000, 0xFFF0, 0x40},
    {"DestinationJustBehindSourceAcrossTheWrap", 0x0000, 0xFFF0, 0x0000, 0xFFF1, 0x40},
    {"WholeFrame", 0x0000, 0, 0x1000, 0, 64000},
};

// The byte `at` bytes into the block before each move: neighbours always differ, so a repeated
// byte shows.
constexpr uint8_t pattern(uint32_t at)
{
    return (uint8_t)(at * 7 + (at >> 11));
}

}  // namespace move_cases

#endif
