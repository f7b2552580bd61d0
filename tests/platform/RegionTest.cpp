// The damage region: whatever is added stays covered, by rectangles that
// never overlap and never reach beyond what was added.
#include "platform/Types.h"

#include <gtest/gtest.h>

#include <random>

TEST(Region, CoversWhatWasAddedWithRectanglesThatDoNotOverlap)
{
    // The seed fixes the generator's sequence, and the trace names it, so a failing run can be
    // repeated alone.
    for (unsigned seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        std::mt19937 random(seed);
        const auto number = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
        TRegion region;
        std::vector<TRect> added;
        TRect all{};
        for (int step = 0; step < 60; ++step) {
            const int x = number(-5, 40);
            const int y = number(-5, 30);
            // A width or height of 0 gives an empty rectangle. The region still receives it, but
            // it is left out of added, so no cell is expected from it.
            const TRect r = Rect(x, y, x + number(0, 12), y + number(0, 9));
            region.Add(r);
            if (!r.IsEmpty()) added.push_back(r);
            all = UnionRect(all, r);
            const std::vector<TRect>& rects = region.Rects();
            ASSERT_LE(rects.size(), TRegion::Limit);
            ASSERT_EQ(region.Bounds(), all);
            for (std::size_t i = 0; i < rects.size(); ++i) {
                ASSERT_FALSE(rects[i].IsEmpty());
                for (std::size_t j = 0; j < i; ++j) ASSERT_TRUE(IntersectRect(rects[i], rects[j]).IsEmpty());
            }
            for (const TRect& a : added)
                for (int py = a.Top; py < a.Bottom; ++py)
                    for (int px = a.Left; px < a.Right; ++px) {
                        // The cells are counted rather than just found: 0 means coverage was lost,
                        // 2 means rectangles overlap. Right and Bottom are exclusive, so a
                        // rectangle from 3 to 5 checks 3 and 4.
                        int covering = 0;
                        for (const TRect& c : rects) covering += c.Contains(px, py) ? 1 : 0;
                        ASSERT_EQ(covering, 1) << px << "," << py;
                    }
            // The last rectangle added is kept whole (unless all were merged).
            if (!r.IsEmpty() && rects.size() > 1) {
                bool whole = false;
                // The intersection equals r only if c contains all of r, so an r split over
                // several rectangles fails here.
                for (const TRect& c : rects) whole = whole || IntersectRect(c, r) == r;
                ASSERT_TRUE(whole);
            }
        }
        const TRegion clipped = region.Clipped(Rect(0, 0, 20, 15));
        // Intersecting with the clip leaves c unchanged only when c already lies inside it.
        for (const TRect& c : clipped.Rects()) ASSERT_EQ(IntersectRect(c, Rect(0, 0, 20, 15)), c);
        region.Clear();
        EXPECT_TRUE(region.IsEmpty());
    }
}
