// The tube's frames, pixel by pixel. The glass is replaced by a blank
// picture of the same size, so the buffer shows exactly what the contents
// drawing painted.
#include "tests/tube/TubeFixture.h"
#include "tests/items/ImageDiff.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr TColor Grey = RGB(242, 242, 242);
constexpr TColor Cream = RGB(255, 255, 230);

// The pixels of level line i: the rounded bottom, then the full width.
struct Span {
    int Y, X1, X2;
};
Span LevelRow(int i)
{
    if (i == 1) return {131, 10, 13};
    if (i == 2) return {130, 9, 14};
    if (i == 3) return {129, 8, 15};
    return {132 - i, 7, 16};
}

class Expected {
public:
    Expected() : bitmap_(24, 137) {}
    Expected& Line(int i, TColor c)
    {
        const Span s = LevelRow(i);
        for (int x = s.X1; x <= s.X2; ++x) bitmap_.SetPixel(x, s.Y, c);
        return *this;
    }
    Expected& Dot(int x, int y, TColor c = clBlack)
    {
        bitmap_.SetPixel(x, y, c);
        return *this;
    }
    // The k-th tick above `base`: four black pixels, left when k is odd.
    Expected& Tick(int base, int k)
    {
        const int y = 133 - (base + 10 * k);
        const int x1 = k % 2 == 1 ? 7 : 11;
        for (int x = x1; x < x1 + 4; ++x) bitmap_.SetPixel(x, y, clBlack);
        return *this;
    }
    TBitmap& Bitmap() { return bitmap_; }

private:
    TBitmap bitmap_;
};

// A solid column of level n with grains, as a pupil sees salt or sugar.
void SolidColumn(Expected& e, int n, TColor colour, int from = 1)
{
    for (int i = from; i < n; ++i) {
        e.Line(i, colour);
        if (i % 8 == 2) e.Dot(11, 133 - i);
        if (i % 8 == 6) e.Dot(9, 133 - i).Dot(14, 133 - i);
    }
    if (n > 0) e.Line(n, clBlack);
}

// A strip image that shows where every pixel of it lands.
std::unique_ptr<TBitmap> PatternedStrip()
{
    auto image = std::make_unique<TBitmap>(10, 80);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 10; ++x) image->SetPixel(x, y, y % 7 == 3 ? RGB(0, 0, 255) : Cream);
    return image;
}

class DrawingTest : public TubeFixture {
protected:
    TTube* BlankTube()
    {
        TTube* tube = PutTube();
        tube->Picture = std::make_unique<TBitmap>(24, 137);
        tube->Picture->SetTransparent(true);
        return tube;
    }

    void ExpectFrame(TTube& tube, Expected& expected)
    {
        tube.Redraw();
        EXPECT_EQ(Differences(*tube.Buffer, expected.Bitmap()), "");
    }
};

TEST_F(DrawingTest, SolidColumnsByLevel)
{
    struct Case {
        Extended Amount;
        int Level;
    };
    // 0.1 ml rounds to nothing; 0.375 and 0.625 are halves that go to the even level 2.
    for (const Case c : {Case{0.1L, 0}, Case{0.4L, 2}, Case{0.75L, 3}, Case{0.375L, 2}, Case{0.625L, 2},
                         Case{5, 20}, Case{30, 120}}) {
        SCOPED_TRACE(static_cast<double>(c.Amount));
        TTube* tube = BlankTube();
        Fill(*tube, mcIodine, 1, c.Amount, 0);
        tube->Material.Color = RGB(80, 50, 50);
        Expected e;
        SolidColumn(e, c.Level, RGB(80, 50, 50));
        ExpectFrame(*tube, e);
        delete tube;
    }
}

TEST_F(DrawingTest, ThreeQuartersOfAMillilitreShowsOneGrainUnderItsSurface)
{
    TTube* tube = BlankTube();
    Fill(*tube, mcNaCl, 1, 0.75L, 0);
    tube->Material.Color = clWhite;
    tube->Redraw();
    const TBitmap& b = *tube->Buffer;
    EXPECT_EQ(b.Pixel(11, 131), clBlack);
    for (int x = 8; x <= 15; ++x) EXPECT_EQ(b.Pixel(x, 129), clBlack) << x;
    EXPECT_EQ(b.Pixel(10, 131), clWhite);
}

TEST_F(DrawingTest, ThirtyMillilitresOfWaterShowElevenTicksAndTheSurfaceOnRowTwelve)
{
    TTube* tube = BlankTube();
    Fill(*tube, mcWater, 2, 0, 30);
    tube->Material.Color = clWhite;
    Expected e;
    for (int k = 1; k <= 11; ++k) e.Tick(0, k);
    e.Line(120, clBlack);
    ExpectFrame(*tube, e);
    EXPECT_EQ(tube->Buffer->Pixel(7, 123), clBlack);
    EXPECT_EQ(tube->Buffer->Pixel(11, 113), clBlack);
    EXPECT_EQ(tube->Buffer->Pixel(7, 23), clBlack);
}

TEST_F(DrawingTest, ASolutionStandsOnItsUndissolvedSolidWithTicksFromItsSurface)
{
    struct Case {
        std::uint8_t Code;
        TColor Solid, Solution;
    };
    for (const Case c : {Case{8, Grey, clWhite}, Case{16, RGB(0, 0, 128), RGB(64, 64, 255)},
                         Case{17, RGB(0, 0, 128), clWhite}, Case{15, RGB(80, 50, 50), RGB(160, 32, 0)}}) {
        SCOPED_TRACE(static_cast<int>(c.Code));
        TTube* tube = BlankTube();
        // Water over 5 ml of solid: s = 20, l = 40.
        Fill(*tube, c.Code, 7, 5, 10);
        Expected e;
        SolidColumn(e, 20, c.Solid);
        for (int i = 21; i <= 59; ++i) {
            e.Line(i, c.Solution);
            if ((i - 20) % 10 == 0) e.Tick(20, (i - 20) / 10);
        }
        e.Line(60, clBlack);
        ExpectFrame(*tube, e);
        // The first tick of the solution, ten levels above the solid's surface.
        EXPECT_EQ(tube->Buffer->Pixel(7, 103), clBlack);
        delete tube;
    }
}

TEST_F(DrawingTest, ASolutionThatTookAllItsSolidIsOneColumn)
{
    TTube* tube = BlankTube();
    Fill(*tube, 16, 7, 0, 2);
    Expected e;
    for (int i = 1; i <= 7; ++i) e.Line(i, RGB(64, 64, 255));
    e.Line(8, clBlack);
    ExpectFrame(*tube, e);
}

TEST_F(DrawingTest, AMixtureRoundedPastTheTopKeepsItsSurfaceOnTheTopLine)
{
    TTube* tube = BlankTube();
    // 15.2 and 14.9 ml round to levels 61 and 60: one more than the tube has lines.
    Fill(*tube, 8, 7, 15.2L, 14.9L);
    tube->SetAmount(30);
    Expected e;
    SolidColumn(e, 61, Grey);
    for (int i = 62; i <= 120; ++i) {
        e.Line(i, clWhite);
        if ((i - 61) % 10 == 0) e.Tick(61, (i - 61) / 10);
    }
    e.Line(120, clBlack);
    ExpectFrame(*tube, e);
}

TEST_F(DrawingTest, AStripReplacesTheInsideOfItsRectangleInAnEmptyTube)
{
    TTube* tube = BlankTube();
    auto* strip = Put<TPaper>(330, 10);
    strip->TubeImage = PatternedStrip();
    tube->Paper = strip;
    Expected e;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 10; ++x) e.Dot(7 + x, 50 + y, strip->TubeImage->Pixel(x, y));
    ExpectFrame(*tube, e);
    tube->Paper = nullptr;
}

TEST_F(DrawingTest, AStripInWaterKeepsTheTicksAndSurfaceBlackAcrossIt)
{
    TTube* tube = BlankTube();
    Fill(*tube, 20, 2, 0, 25);
    tube->Material.Color = clWhite;
    auto* strip = Put<TPaper>(330, 10);
    strip->TubeImage = PatternedStrip();
    tube->Paper = strip;
    Expected e;
    for (int k = 1; k <= 9; ++k) e.Tick(0, k);
    e.Line(100, clBlack);
    // AND with what lies under it: white shows the strip, black stays black.
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 10; ++x) {
            const TColor under = e.Bitmap().Pixel(7 + x, 50 + y);
            e.Dot(7 + x, 50 + y, under & strip->TubeImage->Pixel(x, y));
        }
    ExpectFrame(*tube, e);
    EXPECT_EQ(tube->Buffer->Pixel(10, 32), clBlack); // the surface across the strip
    EXPECT_EQ(tube->Buffer->Pixel(10, 61), Cream);
    EXPECT_EQ(tube->Buffer->Canvas()->CopyMode, cmSrcCopy);
    tube->Paper = nullptr;
}

TEST_F(DrawingTest, TheGlassIsLaidOverTheContentsAndTheFrameReachesTheBench)
{
    TTube* tube = PutTube(10, 10);
    Fill(*tube, mcWater, 2, 0, 10);
    tube->Redraw();
    ASSERT_TRUE(tube->Picture);
    // The glass's own pixels win; inside, the surface shows on the bench.
    const TBitmap& glass = *tube->Picture;
    const TBitmap& frame = *tube->Buffer;
    for (int y = 0; y < 137; ++y)
        for (int x = 0; x < 24; ++x)
            if (glass.Pixel(x, y) != clWhite) {
                ASSERT_EQ(frame.Pixel(x, y), glass.Pixel(x, y)) << x << "," << y;
            }
    EXPECT_EQ(frame.Pixel(10, 132 - 40), clBlack);
    bench->Update();
    EXPECT_EQ(bench->ImagePixel(10 + 10, 10 + 132 - 40), clBlack);
}

} // namespace
