/*
 * Checks two caches of bench-file text by comparing what they return with text built from nothing.
 * Two seeded random runs change pictures and sample lists in place, sometimes sweep the cache, and
 * after each step ask the long-lived cache and a fresh encoding for the same input. A cache that
 * missed a change would return stale text and stop the run at that step. The remaining tests fix
 * the exact output format with small hand-written inputs.
 */
#include "document/JsonWriter.h"
#include "document/KeptTexts.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using document::EncodeRuns;
using document::JsonString;
using document::TPictureTexts;
using document::TSampleTexts;

struct TPicture {
    int Width = 0;
    int Height = 0;
    std::vector<TColor> Pixels;
    std::vector<unsigned char> Drawn; // empty: a bitmap, every pixel drawn
};

// Whatever was kept before, the text is always what encoding from scratch gives.
TEST(PictureTextsTest, KeptTextAlwaysEqualsAFreshEncoding)
{
    std::mt19937 random(22);
    // n must be above zero; the pictures keep both sides at 1 or more, so a pixel index can be
    // drawn from any of them.
    const auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // Few colours and small sizes, so that runs form and changes undo each other.
    const TColor colours[] = {0xFFFFFF, 0x000000, 0xC08040, 0x1C1C1C, 0xFF000000};
    const auto fresh = [&](int w, int h, bool bitmap) {
        TPicture p{w, h, {}, {}};
        for (int i = 0; i < w * h; ++i) {
            p.Pixels.push_back(colours[below(3)]);
            if (!bitmap) p.Drawn.push_back(below(3) == 0 ? 0 : 1);
        }
        return p;
    };
    // Never resized after this, because the address of each element is its key in the cache.
    std::vector<TPicture> pictures(6);
    for (std::size_t k = 0; k < pictures.size(); ++k) pictures[k] = fresh(1 + below(6), 1 + below(6), k % 2 == 0);
    TPictureTexts texts;
    for (int step = 0; step < 20000; ++step) {
        const std::size_t k = static_cast<std::size_t>(below(static_cast<int>(pictures.size())));
        TPicture& p = pictures[k];
        const int n = p.Width * p.Height;
        switch (below(8)) {
        case 0: p.Pixels[static_cast<std::size_t>(below(n))] = colours[below(5)]; break;
        case 1:
            if (!p.Drawn.empty()) p.Drawn[static_cast<std::size_t>(below(n))] ^= 1;
            break;
        case 2: p = fresh(1 + below(6), 1 + below(6), below(2) == 0); break; // another picture under the key
        // A 2x3 picture becomes 3x2: the pixel count still fits both vectors, and only the size at
        // the head of the text differs.
        case 3: std::swap(p.Width, p.Height); break;                         // the same pixels, another shape
        case 4: texts.Sweep(); break;
        case 5: // another key's picture, drawn everywhere or as it is
            p = pictures[static_cast<std::size_t>(below(static_cast<int>(pictures.size())))];
            if (!p.Drawn.empty() && below(2) == 0) p.Drawn.assign(p.Drawn.size(), 1);
            break;
        default: break; // unchanged
        }
        const unsigned char* drawn = p.Drawn.empty() ? nullptr : p.Drawn.data();
        ASSERT_EQ(texts.Text(&p, p.Width, p.Height, p.Pixels.data(), drawn),
                  JsonString(EncodeRuns(p.Width, p.Height, p.Pixels.data(), drawn)))
            << "step " << step << ", picture " << k;
    }
}

TEST(PictureTextsTest, EncodesRunsOfPixels)
{
    // The fourth pixel has its top byte set, yet prints as 00FF00. A run of one carries no count,
    // and undrawn pixels print as a dash whatever their colour.
    const std::vector<TColor> pixels{0x0000FF, 0x0000FF, 0x0000FF, 0xFF000000 | 0x00FF00, 0x123456, 0x123456};
    const std::vector<unsigned char> drawn{1, 1, 1, 1, 0, 0};
    EXPECT_EQ(EncodeRuns(3, 2, pixels.data(), nullptr), "3x2:0000FF*3,00FF00,123456*2");
    EXPECT_EQ(EncodeRuns(3, 2, pixels.data(), drawn.data()), "3x2:0000FF*3,00FF00,-*2");
    EXPECT_EQ(EncodeRuns(0, 0, nullptr, nullptr), "0x0:");
}

// Samples grow, get thinned, change in place (0 and -0 print apart) or go:
// the kept text is always what a fresh start prints.
TEST(SampleTextsTest, KeptTextAlwaysEqualsAFreshPrinting)
{
    std::mt19937 random(22);
    const auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // 0.0 and -0.0 compare equal with ==, so a change from one to the other shows only in the sign
    // or the printed text.
    const double values[] = {0.0, -0.0, 0.1, 1.0 / 3.0, 2.5, 1e-300};
    const auto sample = [&](std::int64_t time) {
        return TTubeSample{time, values[below(6)], values[below(6)], values[below(6)]};
    };
    const std::string tubes[] = {"Σωλήνας 1", "Σωλήνας 2", "Ποτήρι 1"};
    std::vector<TTubeSample> samples[3];
    TSampleTexts texts;
    for (int step = 0; step < 20000; ++step) {
        const auto k = static_cast<std::size_t>(below(3));
        std::vector<TTubeSample>& s = samples[k];
        switch (below(8)) {
        case 0:
        case 1:
        case 2: s.push_back(sample(static_cast<std::int64_t>(step))); break;
        case 3: // thinned: every other old one dropped
            // The bound is read again as the list shrinks: six samples 0 to 5 lose 1, then 3, and
            // end as 0, 2, 4, 5.
            for (std::size_t i = 0; i < s.size() / 2; ++i) s.erase(s.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            break;
        case 4:
            if (!s.empty()) s[static_cast<std::size_t>(below(static_cast<int>(s.size())))] = sample(step);
            break;
        case 5:
            // About one step in 160 clears a list, which leaves it time to grow in between.
            if (below(20) == 0) s.clear(); // a cleaning
            break;
        case 6: texts.Sweep(); break;
        default: break;
        }
        TSampleTexts fresh;
        ASSERT_EQ(texts.Points(tubes[k], s), fresh.Points(tubes[k], s)) << "step " << step << ", tube " << k;
    }
}

TEST(SampleTextsTest, PrintsTimeAndThreeReals)
{
    // Shared by the calls below, so the last one meets a kept list whose first sample is unchanged
    // and which has gained one more.
    TSampleTexts texts;
    EXPECT_EQ(texts.Points("t", {}), "[]");
    EXPECT_EQ(texts.Points("t", {{5, 0.1, -0.0, 2}}), "[[5,0.10000000000000001,-0,2]]");
    EXPECT_EQ(texts.Points("t", {{5, 0.1, -0.0, 2}, {7, 0, 0, 0}}), "[[5,0.10000000000000001,-0,2],[7,0,0,0]]");
}

} // namespace
