// memory_test.cpp - the stand-in PC's block move keeps pc.h's promise: front to back, a byte at a
// time as `rep movsb` does, offsets wrapping within their segment and addresses at 1 MiB. The
// table is the one the DOS probe runs in DOSBox (move_cases.h); the moves that wrap at 1 MiB or
// reach the frame buffer are the stand-in PC's alone, as a DOS program may not write there.
#include <gtest/gtest.h>

#include "headless/headless.h"
#include "machine/machine.h"
#include "move_cases.h"
#include "pc/pc.h"

namespace {

using move_cases::MoveCase;

// Where the shared table's block starts on this machine.
const uint16_t BLOCK = 0x1000;

struct Move {
    MoveCase c;
    uint16_t base;  // added to both segments
    friend void PrintTo(const Move &m, std::ostream *os) { *os << m.c.name; }
};

class BlockMove : public testing::TestWithParam<Move> {};

TEST_P(BlockMove, MatchesAForwardByteCopy)
{
    const MoveCase &c = GetParam().c;
    uint16_t srcseg = (uint16_t)(c.srcseg + GetParam().base);
    uint16_t dstseg = (uint16_t)(c.dstseg + GetParam().base);
    headless::Headless display(headless::Headless::NEVER);
    machine::Machine machine(display);
    machine.attach();
    for (uint32_t i = 0; i < machine::Machine::MEMORY; i++)
        machine.byte(i) = move_cases::pattern(i);

    std::vector<uint8_t> expected(machine.memory(), machine.memory() + machine::Machine::MEMORY);
    for (uint32_t i = 0; i < c.n; i++) {
        uint32_t from = machine::Machine::linear(srcseg, (uint16_t)(c.srcoff + i)) & 0xFFFFF;
        uint32_t to = machine::Machine::linear(dstseg, (uint16_t)(c.dstoff + i)) & 0xFFFFF;
        expected[to] = expected[from];
    }
    pc::movedata(srcseg, c.srcoff, dstseg, c.dstoff, c.n);
    for (uint32_t i = 0; i < machine::Machine::MEMORY; i++)
        ASSERT_EQ(machine.byte(i), expected[i]) << "linear address " << i;
}

std::vector<Move> shared_moves()
{
    std::vector<Move> moves;
    for (const MoveCase &c : move_cases::CASES)
        moves.push_back({c, BLOCK});
    return moves;
}

std::string name_of(const testing::TestParamInfo<Move> &info)
{
    return info.param.c.name;
}

INSTANTIATE_TEST_SUITE_P(Shared, BlockMove, testing::ValuesIn(shared_moves()), name_of);

INSTANTIATE_TEST_SUITE_P(
    HostOnly, BlockMove,
    testing::Values(Move{{"SourceWrapsAt1MiB", 0xFFFF, 0x0000, 0x2000, 0, 0x20}, 0},
                    Move{{"DestinationWrapsAt1MiB", 0x2000, 0, 0xFFFF, 0x0008, 0x20}, 0},
                    Move{{"WholeFrameToTheScreen", 0x5000, 0, 0xA000, 0, 64000}, 0}),
    name_of);

}  // namespace
