// memory_test.cpp - the stand-in PC's block move behaves as the real one does: front to back, a
// byte at a time, offsets wrapping within their segment and addresses at 1 MiB.
#include <gtest/gtest.h>

#include "headless/headless.h"
#include "host/machine.h"
#include "pc/pc.h"

namespace {

struct MoveCase {
    const char *name;
    uint16_t srcseg, srcoff, dstseg, dstoff, n;
    friend void PrintTo(const MoveCase &c, std::ostream *os) { *os << c.name; }
};

class BlockMove : public testing::TestWithParam<MoveCase> {};

TEST_P(BlockMove, MatchesAForwardByteCopy)
{
    const MoveCase &c = GetParam();
    headless::Headless display(headless::Headless::NEVER);
    host::Machine machine(display);
    machine.attach();
    for (uint32_t i = 0; i < host::Machine::MEMORY; i++)
        machine.byte(i) = (uint8_t)(i * 7 + (i >> 11));

    std::vector<uint8_t> expected(machine.memory(), machine.memory() + host::Machine::MEMORY);
    for (uint32_t i = 0; i < c.n; i++) {
        uint32_t from = host::Machine::linear(c.srcseg, (uint16_t)(c.srcoff + i)) & 0xFFFFF;
        uint32_t to = host::Machine::linear(c.dstseg, (uint16_t)(c.dstoff + i)) & 0xFFFFF;
        expected[to] = expected[from];
    }
    pc::movedata(c.srcseg, c.srcoff, c.dstseg, c.dstoff, c.n);
    for (uint32_t i = 0; i < host::Machine::MEMORY; i++)
        ASSERT_EQ(machine.byte(i), expected[i]) << "linear address " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BlockMove,
    testing::Values(MoveCase{"Apart", 0x1000, 0, 0x2000, 5, 1000},
                    MoveCase{"DestinationJustBehindSource", 0x1000, 0, 0x1000, 1, 1000},
                    MoveCase{"DestinationJustBeforeSource", 0x1000, 1, 0x1000, 0, 1000},
                    MoveCase{"SameBlock", 0x1000, 0, 0x1000, 0, 1000},
                    MoveCase{"SourceOffsetWraps", 0x1000, 0xFF00, 0x3000, 0, 0x200},
                    MoveCase{"DestinationOffsetWraps", 0x3000, 0, 0x1000, 0xFFF0, 0x40},
                    MoveCase{"SourceWrapsAt1MiB", 0xFFFF, 0x0000, 0x2000, 0, 0x20},
                    MoveCase{"DestinationWrapsAt1MiB", 0x2000, 0, 0xFFFF, 0x0008, 0x20},
                    MoveCase{"WholeFrame", 0x5000, 0, 0xA000, 0, 64000}),
    [](const testing::TestParamInfo<MoveCase> &info) { return std::string(info.param.name); });

}  // namespace
