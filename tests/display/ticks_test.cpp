// ticks_test.cpp - the display clock of the window and the page: exact tick times, and retrace
// edges that neither drift nor slow the animation down when late.
#include <gtest/gtest.h>

#include "display/ticks.h"

using ticks::Pacer;

TEST(Ticks, OffsetsAreExactQuotientsRoundedDown)
{
    struct Case {
        int64_t n, ns;
    } cases[] = {
        {0, 0},
        {1, 14268184},  // 1e12 / 70086 = 14268184.80...
        {2, 28536369},
        {70086, 1000000000000},  // a thousand seconds: exact
        {70087, 1000014268184},
        {700860000, 10000000000000000},  // ten million seconds, far past any overflow of n * 1e12
    };
    for (const Case &c : cases)
        EXPECT_EQ(ticks::offset_of(c.n), c.ns) << "tick " << c.n;
}

TEST(Ticks, SuccessivePeriodsDifferByAtMostOneNanosecond)
{
    for (int64_t n = 1; n < 200000; n += 37) {
        int64_t period = ticks::offset_of(n) - ticks::offset_of(n - 1);
        ASSERT_TRUE(period == 14268184 || period == 14268185) << "tick " << n;
    }
}

TEST(Pacer, FirstEdgeStartsTheClockAndPresents)
{
    Pacer p;
    Pacer::Edge e = p.edge(5000);
    EXPECT_EQ(p.start(), 5000);
    EXPECT_EQ(e.tick, 1);
    EXPECT_EQ(e.deadline, 5000 + 14268184);
    EXPECT_TRUE(e.present);
}

TEST(Pacer, DeadlinesComeFromTheStartNotFromWhenEachEdgeCame)
{
    // Edges reached at varying times after their ticks (late wake-ups, slow frames) still end at
    // the exact tick times: nothing accumulates.
    Pacer p;
    const int64_t start = 1000000;
    p.edge(start);
    int64_t jitter[] = {0, 3000000, 120000, 9000000, 500};
    for (int64_t n = 2; n <= 7000; n++) {
        int64_t now = start + ticks::offset_of(n - 1) + jitter[n % 5];
        Pacer::Edge e = p.edge(now);
        ASSERT_EQ(e.tick, n);
        ASSERT_EQ(e.deadline, start + ticks::offset_of(n));
        ASSERT_TRUE(e.present);
    }
}

TEST(Pacer, LateEdgesSkipPresentingAndCatchUp)
{
    Pacer p;
    p.edge(0);
    // A stall of 50 ms: the edges for ticks 2 and 3 (28.5 and 42.8 ms) come after their ticks, so
    // they present nothing and end at once; tick 4 (57.1 ms) is on time again.
    int64_t now = 50000000;
    Pacer::Edge a = p.edge(now);
    Pacer::Edge b = p.edge(now + 10000);
    Pacer::Edge c = p.edge(now + 20000);
    EXPECT_EQ(a.tick, 2);
    EXPECT_FALSE(a.present);
    EXPECT_LE(a.deadline, now);
    EXPECT_FALSE(b.present);
    EXPECT_TRUE(c.present);
    EXPECT_EQ(c.deadline, ticks::offset_of(4));
}

TEST(Pacer, AnEdgeExactlyAtItsTickIsLate)
{
    Pacer p;
    p.edge(0);
    EXPECT_FALSE(p.edge(ticks::offset_of(2)).present);
    EXPECT_TRUE(p.edge(ticks::offset_of(2) + 1).present);
}

TEST(Pacer, ALongStallStartsTheClockAfresh)
{
    Pacer p;
    p.edge(0);
    const int64_t resume = ticks::offset_of(2) + Pacer::MAX_LAG + 1;
    Pacer::Edge e = p.edge(resume);
    EXPECT_EQ(e.tick, 1);
    EXPECT_EQ(p.start(), resume);
    EXPECT_EQ(e.deadline, resume + ticks::offset_of(1));
    EXPECT_TRUE(e.present);

    Pacer q;
    q.edge(0);
    Pacer::Edge within = q.edge(ticks::offset_of(2) + Pacer::MAX_LAG);
    EXPECT_EQ(within.tick, 2);  // just within the limit it catches up instead
    EXPECT_FALSE(within.present);
}

TEST(Pacer, RestartMakesTheNextEdgeTheFirst)
{
    Pacer p;
    p.edge(0);
    p.edge(ticks::offset_of(1));
    p.restart();
    EXPECT_FALSE(p.started());
    Pacer::Edge e = p.edge(777);
    EXPECT_EQ(e.tick, 1);
    EXPECT_EQ(e.deadline, 777 + ticks::offset_of(1));
}
