/*
 * Builds small BMP files in memory and checks that DecodeBmp gives back their pixels, refuses bad
 * headers and copes with damaged bytes. A malformed case is a good file with one header field
 * overwritten. The remaining tests look up the compiled-in pictures and check that loaded bitmaps
 * share pixels until one is written. They work on the one shared TResourceRegistry, so a name
 * hidden by a test has to be shown again before anything else looks it up.
 */
#include "platform/Resources.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

// Overwrites n bytes in place, lowest byte first, as BMP headers store numbers: 118 in 4 bytes
// becomes 0x76, 0, 0, 0. The string does not grow, so at + n must lie within it.
void Put(std::string& s, std::size_t at, std::uint64_t v, int n)
{
    for (int i = 0; i < n; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Writes a BMP of the given pixels (palette indices for 1/4/8 bits, colours otherwise).
std::string MakeBmp(int bpp, int width, int height, bool topDown, const std::vector<std::uint32_t>& pixels,
                    const std::vector<TColor>& palette = {})
{
    // Rows are padded to a multiple of 4 bytes. Five pixels of 24 bits are 120 bits: (120 + 31) /
    // 32 = 4 words, so 16 bytes for 15 bytes of colour.
    const std::size_t stride = ((static_cast<std::size_t>(width) * bpp + 31) / 32) * 4;
    const std::size_t paletteBytes = palette.size() * 4;
    // A 14-byte file header and a 40-byte info header, then 4 bytes per palette entry, so the
    // palette starts at 54. Fields not written below stay zero, among them the compression at 30.
    const std::size_t offBits = 14 + 40 + paletteBytes;
    std::string s(offBits + stride * height, '\0');
    s[0] = 'B';
    s[1] = 'M';
    Put(s, 2, s.size(), 4);
    Put(s, 10, offBits, 4);
    Put(s, 14, 40, 4);
    Put(s, 18, static_cast<std::uint32_t>(width), 4);
    // A negative height marks rows stored from the top down; -3 is written as 0xFFFFFFFD.
    Put(s, 22, static_cast<std::uint32_t>(topDown ? -height : height), 4);
    Put(s, 26, 1, 2);
    Put(s, 28, static_cast<std::uint64_t>(bpp), 2);
    Put(s, 46, palette.size(), 4);
    for (std::size_t i = 0; i < palette.size(); ++i) {
        // Colours are stored blue first, the reverse of TColor's own byte order, and the fourth
        // byte stays zero.
        s[54 + i * 4] = static_cast<char>(GetBValue(palette[i]));
        s[54 + i * 4 + 1] = static_cast<char>(GetGValue(palette[i]));
        s[54 + i * 4 + 2] = static_cast<char>(GetRValue(palette[i]));
    }
    for (int y = 0; y < height; ++y) {
        // Without topDown the last row comes first in the file: of 3 rows, y = 0 goes to place 2.
        const std::size_t row = offBits + stride * (topDown ? y : height - 1 - y);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t v = pixels[static_cast<std::size_t>(y) * width + x];
            if (bpp <= 8) {
                const std::size_t bit = static_cast<std::size_t>(x) * bpp;
                // The leftmost pixel takes the highest bits. At 4 bits, x = 0 is shifted by 4 and
                // x = 1 by 0, both in byte 0. The OR relies on the byte having started as zero and
                // on v fitting into bpp bits.
                s[row + bit / 8] = static_cast<char>(s[row + bit / 8] | (v << (8 - bpp - bit % 8)));
            } else {
                const std::size_t at = row + static_cast<std::size_t>(x) * (bpp / 8);
                s[at] = static_cast<char>(GetBValue(v));
                s[at + 1] = static_cast<char>(GetGValue(v));
                s[at + 2] = static_cast<char>(GetRValue(v));
                // The spare byte is deliberately not zero: the decoded colours are compared whole,
                // so it must not leak into them.
                if (bpp == 32) s[at + 3] = static_cast<char>(0x80);
            }
        }
    }
    return s;
}

const std::vector<TColor> Sixteen = {clBlack, RGB(128, 0, 0), RGB(0, 128, 0), RGB(128, 128, 0), RGB(0, 0, 128),
                                     RGB(128, 0, 128), RGB(0, 128, 128), clGray, RGB(192, 192, 192), clRed,
                                     RGB(0, 255, 0), RGB(255, 255, 0), clBlue, RGB(255, 0, 255), RGB(0, 255, 255),
                                     clWhite};

} // namespace

TEST(Bmp, DecodesEveryDepthInBothRowOrders)
{
    // Five pixels fill neither a whole byte at 1 bit nor a whole 4-byte word at 24 bits, so both
    // the bit order and the padding count.
    const int w = 5;
    const int h = 3;
    struct Case {
        int Bpp;
        std::vector<TColor> Palette;
    };
    const std::vector<Case> cases = {{1, {clRed, clBlue}}, {4, Sixteen}, {8, Sixteen}, {24, {}}, {32, {}}};
    for (const Case& c : cases) {
        for (const bool topDown : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.Bpp << " bpp, top-down " << topDown);
            std::vector<std::uint32_t> raw;
            std::vector<TColor> want;
            for (int i = 0; i < w * h; ++i) {
                if (c.Palette.empty()) {
                    raw.push_back(RGB(i * 17, 255 - i * 9, i * 5 + 3));
                    want.push_back(raw.back());
                } else {
                    // Spreads the indices over the palette and keeps them inside it: i = 4 gives
                    // 28 + 1 = 29, which is entry 13 of 16 or entry 1 of 2.
                    raw.push_back(static_cast<std::uint32_t>((i * 7 + i / 3) % c.Palette.size()));
                    want.push_back(c.Palette[raw.back()]);
                }
            }
            const std::optional<TBitmap> bmp = DecodeBmp(MakeBmp(c.Bpp, w, h, topDown, raw, c.Palette));
            ASSERT_TRUE(bmp.has_value());
            ASSERT_EQ(bmp->Width(), w);
            ASSERT_EQ(bmp->Height(), h);
            EXPECT_EQ(bmp->Pixels(), want);
        }
    }
}

TEST(Bmp, FullPaletteIsAssumedWhenTheCountIsZero)
{
    std::string s = MakeBmp(4, 2, 1, false, {15, 9}, Sixteen);
    // Only the count is cleared; the 16 entries stay in the file. Zero stands for 2 to the power
    // of the depth, so indices 15 and 9 remain valid.
    Put(s, 46, 0, 4);
    const auto bmp = DecodeBmp(s);
    ASSERT_TRUE(bmp);
    EXPECT_EQ(bmp->Pixel(0, 0), clWhite);
    EXPECT_EQ(bmp->Pixel(1, 0), clRed);
}

TEST(Bmp, RejectsMalformedHeaders)
{
    const std::string good = MakeBmp(4, 3, 2, false, {1, 2, 3, 4, 5, 6}, Sixteen);
    // The unpatched file has to decode, or the refusals below would prove nothing about the
    // patched field.
    ASSERT_TRUE(DecodeBmp(good));
    struct Case {
        const char* Name;
        std::size_t At;
        std::uint64_t Value;
        int Size;
    };
    // The good file has 16 palette entries, pixels from byte 118 and two rows of 4 bytes, 126
    // bytes in all. So 40 rows would need 160 bytes where 8 exist, 17 entries exceed what 4 bits
    // can index, and a count of 3 leaves the pixel values 3 to 6 without a colour. The height
    // 0x80000000 is the lowest int, whose negative does not fit in an int.
    const std::vector<Case> cases = {
        {"signature", 0, 'X', 1},          {"header size", 14, 12, 4},       {"zero width", 18, 0, 4},
        {"negative width", 18, 0xFFFFFFFF, 4}, {"zero height", 22, 0, 4},     {"huge width", 18, 0x7FFFFFFF, 4},
        {"smallest height", 22, 0x80000000, 4}, {"planes", 26, 2, 2},        {"depth 16", 28, 16, 2},
        {"depth 0", 28, 0, 2},              {"compressed", 30, 2, 4},         {"palette too big", 46, 17, 4},
        {"pixels past end", 10, 1000, 4},   {"pixels inside header", 10, 20, 4}, {"more rows", 22, 40, 4},
        {"index past palette", 46, 3, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string bad = good;
        Put(bad, c.At, c.Value, c.Size);
        EXPECT_FALSE(DecodeBmp(bad).has_value());
    }
    EXPECT_FALSE(DecodeBmp(""));
    EXPECT_FALSE(DecodeBmp("BM"));
}

// Truncations and random byte changes of valid files: never a crash, and a
// decoded result always has the header's size.
TEST(Bmp, SurvivesTruncatedAndMutatedInput)
{
    const std::vector<std::string> seeds = {
        MakeBmp(1, 9, 3, false, std::vector<std::uint32_t>(27, 1), {clRed, clBlue}),
        MakeBmp(4, 7, 5, true, std::vector<std::uint32_t>(35, 3), Sixteen),
        MakeBmp(8, 4, 4, false, std::vector<std::uint32_t>(16, 2), Sixteen),
        MakeBmp(24, 3, 3, false, std::vector<std::uint32_t>(9, clNavy)),
        MakeBmp(32, 2, 3, true, std::vector<std::uint32_t>(6, clGray)),
    };
    // A fixed seed, so a failing round comes back on each run.
    std::mt19937 random(11);
    for (const std::string& seed : seeds) {
        // The pixel rows reach to the last byte, so every shorter prefix lacks something and must
        // be refused.
        for (std::size_t n = 0; n < seed.size(); ++n) {
            const auto bmp = DecodeBmp(std::string_view(seed).substr(0, n));
            EXPECT_FALSE(bmp.has_value()) << "truncated to " << n;
        }
        for (int round = 0; round < 2000; ++round) {
            std::string s = seed;
            const int changes = 1 + round % 4;
            for (int i = 0; i < changes; ++i)
                s[random() % s.size()] = static_cast<char>(random() & 0xFF);
            // Every third round also cuts the file at a random length, from nothing up to its full
            // size.
            if (round % 3 == 0) s.resize(random() % (s.size() + 1));
            const auto bmp = DecodeBmp(s);
            // A mutated file may still be valid, for instance when only a pixel changed, so
            // decoding is allowed but not required.
            if (bmp) {
                EXPECT_GT(bmp->Width(), 0);
                EXPECT_EQ(bmp->Pixels().size(), static_cast<std::size_t>(bmp->Width()) * bmp->Height());
            }
        }
    }
}

TEST(Resources, MissingAndHiddenNamesGiveNoBitmap)
{
    TResourceRegistry& registry = TResourceRegistry::Instance();
    EXPECT_EQ(registry.Find("NoSuchPicture"), nullptr);
    EXPECT_EQ(LoadBitmap("NoSuchPicture"), nullptr);
    TBitmap b(2, 2);
    EXPECT_FALSE(b.LoadFromResourceName("NoSuchPicture"));
    EXPECT_EQ(b.Width(), 2);
    for (const std::string& name : registry.Names()) {
        SCOPED_TRACE(name);
        ASSERT_NE(registry.Find(name), nullptr);
        const auto bitmap = LoadBitmap(name);
        ASSERT_NE(bitmap, nullptr) << "every compiled-in picture decodes";
        EXPECT_EQ(registry.Find(name + " "), nullptr) << "names match exactly";
        // Up to Unhide only EXPECT is used: an ASSERT would return on failure and leave the name
        // hidden for later tests.
        registry.Hide(name);
        EXPECT_EQ(registry.Find(name), nullptr);
        EXPECT_EQ(LoadBitmap(name), nullptr);
        TBitmap target;
        target.SetTransparent(true);
        EXPECT_FALSE(target.LoadFromResourceName(name));
        registry.Unhide(name);
        ASSERT_TRUE(target.LoadFromResourceName(name));
        EXPECT_EQ(target.Pixels(), bitmap->Pixels());
        EXPECT_TRUE(target.Transparent()) << "loading keeps the transparency setting";
    }
}

// A picture is decoded once: the bitmaps loaded from it share its pixels
// until one of them is drawn on, which then has a copy of its own.
TEST(Resources, LoadedPicturesSharePixelsUntilOneIsWritten)
{
    const std::string name = TResourceRegistry::Instance().Names().front();
    const auto first = LoadBitmap(name);
    const auto second = LoadBitmap(name);
    TBitmap third;
    ASSERT_TRUE(third.LoadFromResourceName(name));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The addresses are compared, not the contents: equal addresses mean that both bitmaps use one
    // pixel store.
    EXPECT_EQ(&first->Pixels(), &second->Pixels());
    EXPECT_EQ(&first->Pixels(), &third.Pixels());
    const std::vector<TColor> original = first->Pixels();
    const TColor before = first->Pixel(0, 0);
    // XOR with a value other than zero cannot give the old colour back, so the write is sure to be
    // visible.
    const TColor mark = before ^ 0x123456;
    // Each way of reaching the pixels must detach the bitmap first; one that did not would change
    // the picture for every other bitmap loaded from it.
    const std::vector<std::pair<const char*, std::function<void(TBitmap&)>>> writes = {
        {"pixel", [&](TBitmap& b) { b.SetPixel(0, 0, mark); }},
        {"canvas", [&](TBitmap& b) { b.Canvas()->SetPixel(0, 0, mark); }},
        {"row", [&](TBitmap& b) { b.Row(0)[0] = mark; }},
        {"resize", [&](TBitmap& b) {
             b.SetSize(b.Width() + 1, b.Height());
             b.SetPixel(0, 0, mark);
         }},
    };
    for (const auto& [what, write] : writes) {
        SCOPED_TRACE(what);
        const auto written = LoadBitmap(name);
        TBitmap copy = *written;
        write(*written);
        EXPECT_EQ(written->Pixel(0, 0), mark);
        EXPECT_EQ(copy.Pixels(), original) << "a copy made before the write keeps the picture";
        EXPECT_EQ(LoadBitmap(name)->Pixels(), original) << "the shared picture is unchanged";
    }
    EXPECT_EQ(first->Pixels(), original);
}
