// The cylinder's frames, pixel by pixel. The pictures are replaced by blank
// ones of the same size, so the buffer shows exactly what was drawn under them.
#include "tests/tools/ToolsFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Differs from both black and white, so a pixel tells liquid, surface line and empty background
// apart.
constexpr TColor Liquid = RGB(40, 90, 200);

class CylinderDrawingTest : public ToolsFixture {
protected:
    // A cylinder of `amount` ml of the test liquid, upright or lying, with
    // a blank picture and buffer of that size.
    TCylinder10ml* Make(bool down, Extended amount, std::uint8_t mode)
    {
        TCylinder10ml* c = Cylinder();
        // Comes before the bitmaps are made, because turning the cylinder changes its size from 44
        // x 105 to 115 x 47 and they are created from Width and Height.
        c->SetDown(down);
        c->Material = PureSubstance(1);
        // Set after the whole Material is assigned, which would otherwise overwrite the colour.
        c->Material.Color = Liquid;
        c->Amount = amount;
        c->PourMode = mode;
        c->Picture = std::make_unique<TBitmap>(c->Width(), c->Height());
        // The blank picture is all white, so drawn transparently it hides nothing in the buffer.
        c->Picture->SetTransparent(true);
        c->Buffer = std::make_unique<TBitmap>(c->Width(), c->Height());
        return c;
    }
};

// Upright: rows from y = 100 up, x 18 to 25; the top row black.
TBitmap Upright(int lines)
{
    // Line i lies at y = 101 - i: eight lines fill y = 100 up to 93. With 0 lines the bitmap stays
    // white.
    TBitmap b(44, 105);
    for (int i = 1; i <= lines; ++i)
        for (int x = 18; x <= 25; ++x) b.SetPixel(x, 101 - i, i == lines ? clBlack : Liquid);
    return b;
}

// Lying: every line from (15, 26) towards the far end of entry i.
TBitmap Lying(int lines)
{
    TBitmap b(115, 47);
    TCanvas& c = *b.Canvas();
    // The lines share a start and overlap near it, so they must be drawn in rising order with the
    // black one last. The far end first climbs the edge x = 111 from y = 26 to 17 for i = 1 to 10,
    // then runs left along y = 17, from x = 110 at i = 11 to x = 41 at i = 80.
    for (int i = 1; i <= lines; ++i) {
        c.Pen.Color = i == lines ? clBlack : Liquid;
        // Needed for each line, since LineTo leaves the pen position at the far end.
        c.MoveTo(15, 26);
        if (i <= 10) c.LineTo(111, 27 - i);
        else c.LineTo(121 - i, 17);
    }
    return b;
}

TEST_F(CylinderDrawingTest, OneMillilitreUprightIsEightLinesWithTheSurfaceAtY93)
{
    TCylinder10ml* c = Make(false, 1, 2);
    c->Redraw();
    EXPECT_EQ(Differences(*c->Buffer, Upright(8)), "");
    EXPECT_EQ(c->Buffer->Pixel(18, 93), clBlack);
    EXPECT_EQ(c->Buffer->Pixel(25, 94), Liquid);
    EXPECT_EQ(c->Buffer->Pixel(26, 94), clWhite);
}

TEST_F(CylinderDrawingTest, TheLevelIsRoundedHalfToEvenIn8thsOfAMillilitre)
{
    struct Case {
        Extended Amount;
        int Lines;
    };
    // 0.0625 is half a line: rounds to 0; 0.1875 (1.5 lines) to 2; 0.3125 (2.5) to 2.
    for (const Case& k : {Case{0.0625L, 0}, Case{0.1875L, 2}, Case{0.3125L, 2}, Case{10, 80}}) {
        SCOPED_TRACE(static_cast<double>(k.Amount));
        TCylinder10ml* c = Make(false, k.Amount, 0);
        c->Redraw();
        EXPECT_EQ(Differences(*c->Buffer, Upright(k.Lines)), "");
        delete c;
    }
}

TEST_F(CylinderDrawingTest, TenMillilitresUprightFillToY21)
{
    TCylinder10ml* c = Make(false, 10, 2);
    c->Redraw();
    // 10 ml at 8 lines each is 80 lines, and 101 - 80 puts the surface at y = 21.
    EXPECT_EQ(Differences(*c->Buffer, Upright(80)), "");
    EXPECT_EQ(c->Buffer->Pixel(20, 21), clBlack);
    EXPECT_EQ(c->Buffer->Pixel(20, 20), clWhite);
}

TEST_F(CylinderDrawingTest, TenMillilitresLyingFillTheWedgeFromTheMouth)
{
    // Idle and receiving must look the same here; the stream belongs to mode 5.
    for (std::uint8_t mode : {0, 2}) {
        TCylinder10ml* c = Make(true, 10, mode);
        c->Redraw();
        EXPECT_EQ(Differences(*c->Buffer, Lying(80)), "") << "mode " << int(mode);
        delete c;
    }
}

TEST_F(CylinderDrawingTest, AnEmptiedCylinderShowsNoLine)
{
    TCylinder10ml* c = Make(false, 0, 0);
    c->Redraw();
    EXPECT_EQ(Differences(*c->Buffer, TBitmap(44, 105)), "");
}

TEST_F(CylinderDrawingTest, PouringOutAlternatesTheTwoStreamShapes)
{
    TCylinder10ml* c = Make(true, 5, 5);
    const std::vector<TPoint> shapes[] = {
        {{9, 26}, {6, 30}, {3, 40}, {2, 47}, {8, 47}, {8, 42}, {11, 32}},
        {{9, 26}, {5, 36}, {3, 47}, {7, 47}, {8, 38}, {11, 32}},
    };
    // Four frames run through both shapes twice. DropPhase is read before Redraw, which draws the
    // shape of the current phase and then switches to the other.
    for (int frame = 0; frame < 4; ++frame) {
        SCOPED_TRACE(frame);
        const int phase = frame % 2;
        EXPECT_EQ(c->DropPhase, phase + 1);
        c->Redraw();
        // 5 ml is 40 lines. The expected frame is built afresh and holds one stream only, so
        // Redraw must also wipe the shape left by the frame before.
        TBitmap expected = Lying(40);
        expected.Canvas()->Pen.Color = clBlack;
        expected.Canvas()->Brush.Color = Liquid;
        expected.Canvas()->Polygon(shapes[phase]);
        // The drops fall below the picture and are clipped away.
        EXPECT_EQ(Differences(*c->Buffer, expected), "");
    }
}

TEST_F(CylinderDrawingTest, OnlyPouringOutDrawsAStream)
{
    TCylinder10ml* c = Make(true, 5, 2);
    c->Redraw();
    EXPECT_EQ(Differences(*c->Buffer, Lying(40)), "");
    // The phase stays at 1, so a redraw in another mode doesn't advance the stream.
    EXPECT_EQ(c->DropPhase, 1);
}

TEST_F(CylinderDrawingTest, ThePictureLiesOverTheLinesAndTheFrameIsDrawnOnTheCanvas)
{
    TCylinder10ml* c = Make(false, 1, 2);
    c->Picture->SetPixel(20, 95, RGB(0, 128, 0)); // on line 6
    c->Redraw();
    // The green pixel hides the liquid, while its white neighbour lets it through. The same result
    // is then read from the control's surface, which shows that the finished buffer was copied
    // there.
    EXPECT_EQ(c->Buffer->Pixel(20, 95), RGB(0, 128, 0));
    EXPECT_EQ(c->Buffer->Pixel(21, 95), Liquid);
    TColor shown = clWhite;
    ASSERT_TRUE(c->SurfacePixel(21, 95, shown));
    EXPECT_EQ(shown, Liquid);
    ASSERT_TRUE(c->SurfacePixel(18, 93, shown));
    EXPECT_EQ(shown, clBlack);
}

TEST_F(CylinderDrawingTest, IdleWithoutALiquidThePictureIsDrawnOverWhatTheBufferHolds)
{
    TCylinder10ml* c = Make(false, 0, 0);
    // Unlike an emptied cylinder, this one has no material at all. Redraw then doesn't clear the
    // buffer, so the black mark set below survives.
    c->Material = TMatterial{};
    c->Buffer->SetPixel(5, 5, clBlack);
    c->Redraw();
    EXPECT_EQ(c->Buffer->Pixel(5, 5), clBlack);
}

TEST_F(CylinderDrawingTest, AnUnknownModeDrawsNothing)
{
    // 5 ml would give 40 lines in a drawn mode, so a blank buffer shows that the mode was what
    // stopped the drawing.
    TCylinder10ml* c = Make(false, 5, 3);
    c->Redraw();
    EXPECT_EQ(Differences(*c->Buffer, TBitmap(44, 105)), "");
}

TEST_F(CylinderDrawingTest, TheRealPicturesLeaveTheLiquidVisible)
{
    TCylinder10ml* c = Cylinder(1, 1);
    c->Material.Color = Liquid;
    c->PourMode = 2;
    c->Redraw();
    EXPECT_EQ(c->Buffer->Pixel(21, 95), Liquid);
    EXPECT_EQ(c->Buffer->Pixel(21, 93), clBlack);
}

} // namespace
