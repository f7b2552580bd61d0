// The four cases of one transfer step, with the receivers' two rates.
#include "items/Transfer.h"

#include <gtest/gtest.h>

namespace {

TEST(TransferTest, EachStepFallsIntoExactlyOneOfFourCases)
{
    struct Case {
        const char* Name;
        Extended A, S, Step, Capacity;
        TTransfer Expected;
    };
    const Case cases[] = {
        {"room and enough", 2, 5, 0.5L, 10, {4.5L, 2.5L, 0.5L, true, false}},
        {"exactly full and exactly dry goes on", 9.75L, 0.25L, 0.25L, 10, {0, 10, 0.25L, true, false}},
        {"source short", 2, 0.25L, 0.5L, 10, {0, 2.25L, 0.25L, false, true}},
        {"source dry", 29, 0, 0.1L, 30, {0, 29, 0, false, true}},
        {"receiver fills up", 9.75L, 250, 0.5L, 10, {249.75L, 10, 0.25L, true, true}},
        // Both at once: the receiver is never over-filled, and what it has no
        // room for stays in the source.
        {"both at once, too much", 29.875L, 0.25L, 0.5L, 30, {0.125L, 30, 0.125L, true, true}},
        {"both at once, room to spare", 29.75L, 0.125L, 0.5L, 30, {0, 29.875L, 0.125L, true, true}},
        // Residues far below any step that rounding leaves are made exact.
        {"source left a hair above empty", 1, 0.1L + 1e-16L, 0.1L, 30, {0, 1 + (0.1L + 1e-16L), 0.1L + 1e-16L, true, false}},
        {"receiver left a hair below full", 29.9L - 1e-16L, 5, 0.1L, 30, {5 - (30 - (29.9L - 1e-16L)), 30, 30 - (29.9L - 1e-16L), true, false}},
        {"filled with a hair left in the source", 29.5L, 0.5L + 1e-16L, 1, 30, {0, 30, 0.5L + 1e-16L, true, true}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        const TTransfer t = TransferStep(k.A, k.S, k.Step, k.Capacity);
        EXPECT_EQ(t.Source, k.Expected.Source);
        EXPECT_EQ(t.Receiver, k.Expected.Receiver);
        EXPECT_EQ(t.Moved, k.Expected.Moved);
        EXPECT_EQ(t.SourceFirst, k.Expected.SourceFirst);
        EXPECT_EQ(t.Ends, k.Expected.Ends);
    }
}

// Whatever the amounts, what the receiver takes in is what left the source,
// and no amount leaves its range.
TEST(TransferTest, RandomStepsStayInRange)
{
    unsigned seed = 12345;
    const auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) % 1000; };
    for (int i = 0; i < 10000; ++i) {
        const Extended capacity = (next() % 2) ? 10 : 30;
        const Extended A = capacity * static_cast<Extended>(next()) / 1000;
        const Extended S = static_cast<Extended>(next()) / 8;
        const Extended step = (next() % 2) ? 0.5L : 0.25L;
        const TTransfer t = TransferStep(A, S, step, capacity);
        ASSERT_GE(t.Source, 0);
        ASSERT_LE(t.Source, S);
        ASSERT_GE(t.Receiver, A);
        ASSERT_LE(t.Receiver, capacity);
        ASSERT_LE(t.Moved, step);
        ASSERT_NEAR(static_cast<double>(S - t.Source), static_cast<double>(t.Moved), 1e-12);
        ASSERT_NEAR(static_cast<double>(t.Receiver - A), static_cast<double>(t.Moved), 1e-12);
        if (!t.Ends) {
            ASSERT_EQ(t.Moved, step);
        }
    }
}

} // namespace
