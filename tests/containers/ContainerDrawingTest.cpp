// The frames of boxes and bottles, pixel by pixel. The pictures are
// replaced by blank ones of the same size, so the buffer shows exactly what
// the contents drawing painted.
#include "containers/Bottles.h"
#include "containers/Boxes.h"

#include "tests/items/BenchFixture.h"
#include "tests/items/ImageDiff.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// A colour that is neither black nor white, so powder can be told from grains and surface (black)
// and from unpainted pixels (white).
constexpr TColor Iodine = RGB(80, 50, 50);
constexpr TColor Navy = clNavy;

// A blank transparent picture of the item's current size.
void UseBlankPicture(TReagentContainer& c, int w, int h)
{
    // Replaces both bitmaps with new ones, so a reference to the old buffer must not be kept
    // across this call. The size has to be the one for the state drawn next, because the expected
    // images are built for that size.
    c.Picture = std::make_unique<TBitmap>(w, h);
    c.Picture->SetTransparent(true);
    c.Buffer = std::make_unique<TBitmap>(w, h);
}

// Sets the fields directly instead of calling SetDown and SetAmount, which redraw by themselves.
// Exactly one redraw therefore follows, and a new tilted item goes from DropPhase 1 to 2. The
// caller must already have put in the blank pictures for the same `down`.
void Draw(TReagentContainer& c, bool down, Extended amount, TColor colour)
{
    c.Material.Color = colour;
    c.Down = down;
    c.Amount = amount;
    c.Redraw();
}

// An expected picture, painted in call order: a later Row or Dot overwrites an earlier one, which
// is how grains and surfaces end up on top of the powder.
class Image {
public:
    Image(int w, int h) : bitmap_(w, h) {}
    // Both ends are included, so Row(54, 7, 69, c) paints 63 pixels.
    Image& Row(int y, int x1, int x2, TColor c)
    {
        for (int x = x1; x <= x2; ++x) bitmap_.SetPixel(x, y, c);
        return *this;
    }
    Image& Dot(int x, int y, TColor c)
    {
        bitmap_.SetPixel(x, y, c);
        return *this;
    }
    const TBitmap& Bitmap() const { return bitmap_; }

private:
    TBitmap bitmap_;
};

// Adds the comparison result as 0 or 1 for each column.
int BlackInRow(const TBitmap& b, int y)
{
    int n = 0;
    for (int x = 0; x < b.Width(); ++x) n += b.Pixel(x, y) == clBlack;
    return n;
}

// The surface line from `from` to `to` (drawn towards to.X + 1) must be the
// topmost paint of every column it crosses and stay within a pixel of the
// straight line it is drawn along.
void ExpectSurfaceLine(const TBitmap& b, TPoint from, TPoint to)
{
    // Searches each column downwards from the top and stops at the first pixel that is not white.
    // `top` stays -1 in a column without paint, and the assertion then leaves the helper before it
    // reads a pixel at y = -1.
    for (int x = from.X; x <= to.X; ++x) {
        int top = -1;
        for (int y = 0; y < b.Height() && top < 0; ++y)
            if (b.Pixel(x, y) != clWhite) top = y;
        ASSERT_GE(top, 0) << "column " << x;
        EXPECT_EQ(b.Pixel(x, top), clBlack) << "column " << x;
        // The divisor includes the extra column the line is drawn towards. From (15, 72) to (66,
        // 33) it is 52, so the line passes 52.5 at x = 41 and 33.75 at x = 66, where a top of 33
        // is still within the one pixel allowed.
        const double ideal = from.Y + double(to.Y - from.Y) * (x - from.X) / (to.X + 1 - from.X);
        EXPECT_LE(std::abs(top - ideal), 1.0) << "column " << x;
    }
}

class ContainerDrawingTest : public BenchFixture {
protected:
    // Only prepares the sizes, 70 by 90 tilted and 77 by 58 upright. The Down field is set later
    // by Draw, so both calls need the same value.
    TReagentContainer* Box(bool down)
    {
        TReagentContainer* box = Put<TIodineBox>();
        if (down) UseBlankPicture(*box, 70, 90);
        else UseBlankPicture(*box, 77, 58);
        return box;
    }
    // As for the box, `down` picks only the blank size: 154 by 100 tilted, 85 by 142 upright.
    TReagentContainer* Bottle(bool down)
    {
        TReagentContainer* bottle = Put<TWaterBottle>();
        if (down) UseBlankPicture(*bottle, 154, 100);
        else UseBlankPicture(*bottle, 85, 142);
        return bottle;
    }
};

// ---- Boxes upright ----

const int GrainsA[] = {10, 18, 26, 34, 42, 50, 58, 66};
// Lies four pixels to the left of the A columns with the same spacing of eight, so the rows
// alternate like brickwork and this one holds nine grains instead of eight.
const int GrainsB[] = {6, 14, 22, 30, 38, 46, 54, 62, 70};

// Rows of powder from the bottom (y = 54) up to `top`, the black surface row
// at top - 1, grains on the listed rows (A columns on 54, 46, 38; B on 50, 42).
Image UprightBox(int top, std::vector<int> grainRows)
{
    // Follows the rounded bottom of the box: the two lowest rows are narrower than the rest. The
    // surface row is always painted at the full width 4 to 72, so this helper fits only levels
    // whose surface lies at y = 52 or higher up; lower ones need their own image.
    Image image(77, 58);
    for (int y = top; y <= 54; ++y) {
        if (y == 54) image.Row(y, 7, 69, Iodine);
        else if (y == 53) image.Row(y, 5, 71, Iodine);
        else image.Row(y, 4, 72, Iodine);
    }
    image.Row(top - 1, 4, 72, clBlack);
    // Grains come after the powder, which would otherwise cover them.
    for (int y : grainRows) {
        const bool a = y == 54 || y == 46 || y == 38;
        if (a)
            for (int x : GrainsA) image.Dot(x, y, clBlack);
        else
            for (int x : GrainsB) image.Dot(x, y, clBlack);
    }
    return image;
}

// An upright level is the amount divided by 3, and its surface lies at y = 55 - level. 60 gives
// level 20: powder on the 19 rows 36 to 54 and the surface at 35.
TEST_F(ContainerDrawingTest, AFullUprightBoxShowsNineteenRowsGrainsAndABlackSurfaceAtY35)
{
    TReagentContainer* box = Box(false);
    Draw(*box, false, 60, Iodine);
    EXPECT_EQ(Differences(*box->Buffer, UprightBox(36, {54, 50, 46, 42, 38}).Bitmap()), "");
    // Counts the grains again without the expected image, 8 on an A row and 9 on a B row, so that
    // a mistake in UprightBox cannot hide one in the drawing.
    const int grains[][2] = {{54, 8}, {50, 9}, {46, 8}, {42, 9}, {38, 8}};
    for (const auto& [y, n] : grains) EXPECT_EQ(BlackInRow(*box->Buffer, y), n) << "y = " << y;
    EXPECT_EQ(box->DropPhase, 1);
}

// 30 / 3 is level 10: nine powder rows, 46 to 54, and the surface at 45. Row 46 carries grains in
// the full box but not yet at this level, so only 54 and 50 are listed.
TEST_F(ContainerDrawingTest, AHalfUprightBoxShowsTenRows)
{
    TReagentContainer* box = Box(false);
    Draw(*box, false, 30, Iodine);
    EXPECT_EQ(Differences(*box->Buffer, UprightBox(46, {54, 50}).Bitmap()), "");
}

TEST_F(ContainerDrawingTest, OneUprightRowIsOnlyTheBlackSurface)
{
    TReagentContainer* box = Box(false);
    Draw(*box, false, 3, Iodine);
    Image expected(77, 58);
    // At level 1 the surface falls on the narrow bottom row and takes its width, 7 to 69.
    // UprightBox would paint it from 4 to 72, so the image is made by hand.
    expected.Row(54, 7, 69, clBlack);
    EXPECT_EQ(Differences(*box->Buffer, expected.Bitmap()), "");
}

TEST_F(ContainerDrawingTest, UprightLevelsRoundHalvesToEven)
{
    struct Case {
        Extended Amount;
        int SurfaceY; // -1: nothing drawn
    };
    // Amount / 3: 0.5 -> 0, 1.5 -> 2, 2.5 -> 2, 0.4967 -> 0, 1 -> 1, 3.5 -> 4.
    const Case cases[] = {{1.5L, -1}, {1.49L, -1}, {4.5L, 53}, {7.5L, 53}, {3, 54}, {10.5L, 51}, {0, -1}};
    for (const Case& c : cases) {
        TReagentContainer* box = Box(false);
        // White powder cannot be seen on the blank picture, so the only black left is the surface
        // and the grains.
        Draw(*box, false, c.Amount, clWhite);
        for (int y = 0; y < 58; ++y) {
            const int black = BlackInRow(*box->Buffer, y);
            // The limits tell a surface from a grain row: the narrowest surface has 63 black
            // pixels, a grain row 9 at most. For 10.5 the level is 3.5, rounded to 4, and the
            // surface is expected at 55 - 4 = 51.
            if (y == c.SurfaceY) {
                EXPECT_GT(black, 60) << "amount " << double(c.Amount);
            } else {
                EXPECT_LE(black, 9) << "amount " << double(c.Amount) << " y " << y;
            }
        }
        // At level 0 neither a surface nor a single grain may be painted, which the limit of 9
        // alone would let through.
        if (c.SurfaceY < 0) {
            EXPECT_EQ(Differences(*box->Buffer, Image(77, 58).Bitmap()), "");
        }
        delete box;
    }
}

// ---- Boxes tilted ----

const TPoint AllTiltGrains[] = {{62, 70}, {54, 70}, {46, 70}, {38, 70}, {58, 66}, {50, 66}, {62, 62}, {30, 70},
                                {54, 62}, {42, 66}, {58, 58}, {62, 54}, {46, 62}, {34, 66}, {50, 58}, {22, 70},
                                {54, 54}, {58, 50}, {38, 62}, {62, 46}, {42, 58}, {50, 50}, {46, 54}};

// When tilted, the right end of the surface rises one line for each 1.5 units, and the left end
// stays at (15, 72). 60 units make 40 lines and end at y = 33; the half box below makes 20 and
// ends at 53.
TEST_F(ContainerDrawingTest, AFullTiltedBoxShowsTheHeapAllGrainsAndTheStream)
{
    TReagentContainer* box = Box(true);
    Draw(*box, true, 60, Iodine);
    const TBitmap& b = *box->Buffer;
    ExpectSurfaceLine(b, {15, 72}, {66, 33});
    for (const TPoint& g : AllTiltGrains) EXPECT_EQ(b.Pixel(g.X, g.Y), clBlack) << g.X << "," << g.Y;
    // Points inside the heap and just outside its right edge. The bottom line y = 72 ends at x =
    // 64, short of the x = 66 that the surface reaches.
    EXPECT_EQ(b.Pixel(60, 50), Iodine);
    EXPECT_EQ(b.Pixel(30, 68), Iodine);
    EXPECT_EQ(b.Pixel(64, 72), Iodine);
    EXPECT_EQ(b.Pixel(65, 72), clWhite);
    EXPECT_EQ(b.Pixel(67, 40), clWhite);
    // The first stream shape: outlined, filled with the powder colour.
    EXPECT_EQ(b.Pixel(8, 74), clBlack);
    EXPECT_EQ(b.Pixel(7, 85), Iodine);
    // The frame used the first stream shape and then moved the phase on for the next redraw.
    EXPECT_EQ(box->DropPhase, 2);
}

TEST_F(ContainerDrawingTest, AHalfTiltedBoxShowsTwentyLinesAndTheGrainsOfStepsFourToEighteen)
{
    TReagentContainer* box = Box(true);
    Draw(*box, true, 30, Iodine);
    const TBitmap& b = *box->Buffer;
    ExpectSurfaceLine(b, {15, 72}, {66, 53});
    // The first ten entries of AllTiltGrains, which lists the grains in the order in which a
    // rising level uncovers them. (58, 58) is the eleventh.
    const TPoint early[] = {{62, 70}, {54, 70}, {46, 70}, {38, 70}, {58, 66},
                            {50, 66}, {62, 62}, {30, 70}, {54, 62}, {42, 66}};
    for (const TPoint& g : early) EXPECT_EQ(b.Pixel(g.X, g.Y), clBlack) << g.X << "," << g.Y;
    // A grain of a later step lies in the powder unmarked.
    EXPECT_EQ(b.Pixel(58, 58), Iodine);
    // At x = 60 the surface of the half box lies near y = 55.6, so y = 45 is above it. In the full
    // box the same point is inside the powder.
    EXPECT_EQ(b.Pixel(60, 45), clWhite);
}

TEST_F(ContainerDrawingTest, AnAlmostEmptyTiltedBoxShowsOnlyTheStream)
{
    // 0.75 / 1.5 is exactly 0.5 and rounds to the even 0, so it must look the same as 0.7 and as
    // an empty box.
    for (Extended amount : {0.7L, 0.75L, 0.0L}) {
        TReagentContainer* box = Box(true);
        Draw(*box, true, amount, Iodine);
        const TBitmap& b = *box->Buffer;
        // The stream stays to the left of x = 12, so everything from there on belongs to the heap
        // and has to be blank.
        for (int y = 0; y < 90; ++y)
            for (int x = 12; x < 70; ++x) ASSERT_EQ(b.Pixel(x, y), clWhite) << x << "," << y;
        EXPECT_EQ(b.Pixel(8, 74), clBlack);
        delete box;
    }
}

TEST_F(ContainerDrawingTest, TheBoxStreamAlternatesOnEveryTiltedRedrawOnly)
{
    TReagentContainer* box = Box(true);
    Draw(*box, true, 45, Iodine);
    EXPECT_EQ(box->Buffer->Pixel(8, 74), clBlack);
    EXPECT_EQ(box->Buffer->Pixel(8, 76), Iodine);
    EXPECT_EQ(box->DropPhase, 2);

    box->Redraw();
    // This pixel was black in the frame before. White here shows that the second shape differs
    // from the first and that the redraw wiped the old shape instead of painting over it.
    EXPECT_EQ(box->Buffer->Pixel(8, 74), clWhite);
    EXPECT_EQ(box->Buffer->Pixel(8, 76), clBlack);
    EXPECT_EQ(box->DropPhase, 1);

    box->Redraw();
    EXPECT_EQ(box->Buffer->Pixel(8, 74), clBlack);
    EXPECT_EQ(box->DropPhase, 2);

    // Upright frames leave the phase alone.
    UseBlankPicture(*box, 77, 58);
    Draw(*box, false, 45, Iodine);
    box->Redraw();
    EXPECT_EQ(box->DropPhase, 2);
}

// ---- Bottles ----

// Liquid rows from the bottom (y = 138) up to `top`, the black surface at
// top - 1, and the black marks of the listed steps.
Image UprightBottle(int top, std::vector<int> marks)
{
    // The three lowest rows are narrower, like the rounded bottom of the bottle. The surface is
    // painted at the full width 3 to 81, which is right only when it lies at y = 135 or higher up.
    Image image(85, 142);
    for (int y = top; y <= 138; ++y) {
        if (y == 138) image.Row(y, 6, 78, Navy);
        else if (y == 137) image.Row(y, 5, 79, Navy);
        else if (y == 136) image.Row(y, 4, 80, Navy);
        else image.Row(y, 3, 81, Navy);
    }
    image.Row(top - 1, 3, 81, clBlack);
    // A mark of step n lies on row 139 - n and is 20 pixels long: step 14 gives y = 125. Marks are
    // painted after the liquid so that they stay visible. An unlisted step fails the test instead
    // of being skipped.
    for (int step : marks) {
        switch (step) {
        case 4: image.Row(135, 40, 59, clBlack); break;
        case 14: image.Row(125, 20, 39, clBlack); break;
        case 24: image.Row(115, 45, 64, clBlack); break;
        case 34: image.Row(105, 25, 44, clBlack); break;
        case 44: image.Row(95, 5, 24, clBlack); break;
        default: ADD_FAILURE() << "no mark at step " << step;
        }
    }
    return image;
}

// A bottle's level is the amount divided by 5, and its surface lies at y = 139 - level. 250 gives
// level 50: liquid on rows 90 to 138 and the surface at 89.
TEST_F(ContainerDrawingTest, AFullUprightBottleShowsFortyNineRowsAllMarksAndTheSurfaceAtY89)
{
    TReagentContainer* bottle = Bottle(false);
    Draw(*bottle, false, 250, Navy);
    EXPECT_EQ(Differences(*bottle->Buffer, UprightBottle(90, {4, 14, 24, 34, 44}).Bitmap()), "");
}

// Level 20 puts the surface at y = 119, above the marks of steps 4 and 14 but below the one of
// step 24 at y = 115.
TEST_F(ContainerDrawingTest, A100MlUprightBottleShowsTwentyRowsAndTwoMarks)
{
    TReagentContainer* bottle = Bottle(false);
    Draw(*bottle, false, 100, Navy);
    EXPECT_EQ(Differences(*bottle->Buffer, UprightBottle(120, {4, 14}).Bitmap()), "");
}

TEST_F(ContainerDrawingTest, BottleLevelsRoundHalvesToEven)
{
    struct Case {
        Extended Amount;
        int SurfaceY;
    };
    // Amount / 5: 0.5 -> 0, 1.5 -> 2, 2.5 -> 2, 0.52 -> 1.
    const Case cases[] = {{2.5L, -1}, {2.4L, -1}, {7.5L, 137}, {12.5L, 137}, {2.6L, 138}, {17.5L, 135}};
    for (const Case& c : cases) {
        TReagentContainer* bottle = Bottle(false);
        Draw(*bottle, false, c.Amount, clWhite);
        Image expected(85, 142);
        // The surface takes the width of the row it falls on. For 17.5 the level is 3.5, rounded
        // to 4, and the surface covers y = 135, the row of the first mark, so no separate mark is
        // expected.
        if (c.SurfaceY == 138) expected.Row(138, 6, 78, clBlack);
        else if (c.SurfaceY == 137) expected.Row(137, 5, 79, clBlack);
        else if (c.SurfaceY > 0) expected.Row(c.SurfaceY, 3, 81, clBlack);
        EXPECT_EQ(Differences(*bottle->Buffer, expected.Bitmap()), "") << "amount " << double(c.Amount);
        delete bottle;
    }
}

TEST_F(ContainerDrawingTest, AFullTiltedBottleShowsTheFanTheFourMarksAndTheStream)
{
    TReagentContainer* bottle = Bottle(true);
    Draw(*bottle, true, 250, Navy);
    const TBitmap& b = *bottle->Buffer;
    // The right end lies at y = 82 - level, here 82 - 50 = 32, while the left end stands at (19,
    // 57).
    ExpectSurfaceLine(b, {19, 57}, {149, 32});
    const int marks[][3] = {{75, 90, 109}, {65, 120, 139}, {55, 100, 119}, {45, 120, 139}};
    for (const auto& [y, x1, x2] : marks) {
        for (int x = x1; x <= x2; ++x) EXPECT_EQ(b.Pixel(x, y), clBlack) << x << "," << y;
        // The pixel right after each mark must be liquid again, which fixes the mark's length at
        // 20.
        EXPECT_EQ(b.Pixel(x2 + 1, y), Navy) << y;
    }
    // Pairs of points on both sides of the right edge, which leans: the liquid ends at x = 147 on
    // y = 81 but reaches 149 on y = 70.
    EXPECT_EQ(b.Pixel(56, 81), Navy);
    EXPECT_EQ(b.Pixel(147, 81), Navy);
    EXPECT_EQ(b.Pixel(148, 81), clWhite);
    EXPECT_EQ(b.Pixel(149, 70), Navy);
    EXPECT_EQ(b.Pixel(150, 70), clWhite);
    EXPECT_EQ(b.Pixel(3, 94), clBlack);
    EXPECT_EQ(b.Pixel(5, 89), Navy);
    EXPECT_EQ(bottle->DropPhase, 2);
}

TEST_F(ContainerDrawingTest, A100MlTiltedBottleShowsTwentyLinesAndOneMark)
{
    TReagentContainer* bottle = Bottle(true);
    Draw(*bottle, true, 100, Navy);
    const TBitmap& b = *bottle->Buffer;
    // At level 20 the surface is exactly horizontal, at 82 - 20 = 62, so a plain row is checked
    // along with the pixel beyond each end.
    for (int x = 37; x <= 149; ++x) EXPECT_EQ(b.Pixel(x, 62), clBlack) << x;
    EXPECT_EQ(b.Pixel(36, 62), clWhite);
    EXPECT_EQ(b.Pixel(150, 62), clWhite);
    for (int x = 90; x <= 109; ++x) EXPECT_EQ(b.Pixel(x, 75), clBlack) << x;
    EXPECT_EQ(b.Pixel(130, 65), Navy);
    // Starts at x = 15 to leave out the stream, which is painted at the left whatever the level.
    for (int y = 0; y < 62; ++y)
        for (int x = 15; x < 154; ++x) ASSERT_EQ(b.Pixel(x, y), clWhite) << x << "," << y;
}

TEST_F(ContainerDrawingTest, TheBottleStreamAlternatesAndANearlyEmptyBottleShowsOnlyIt)
{
    TReagentContainer* bottle = Bottle(true);
    Draw(*bottle, true, 2.5L, Navy);
    // The reference is used again after the second Redraw, so the test relies on Redraw painting
    // into the same bitmap.
    const TBitmap& b = *bottle->Buffer;
    for (int y = 0; y < 100; ++y)
        for (int x = 15; x < 154; ++x) ASSERT_EQ(b.Pixel(x, y), clWhite) << x << "," << y;
    EXPECT_EQ(b.Pixel(3, 94), clBlack);
    EXPECT_EQ(b.Pixel(5, 89), Navy);
    EXPECT_EQ(b.Pixel(0, 99), clBlack);

    bottle->Redraw();
    EXPECT_EQ(b.Pixel(3, 94), Navy);
    EXPECT_EQ(b.Pixel(5, 89), clBlack);
    // Black in the first shape and white in the second, so the old stream was wiped before the new
    // one was painted.
    EXPECT_EQ(b.Pixel(0, 99), clWhite);
    EXPECT_EQ(bottle->DropPhase, 1);
}

// ---- The real pictures and classes ----

TEST_F(ContainerDrawingTest, ColouredReagentsShowThroughTheirPictures)
{
    struct Case {
        TReagentContainer* Box;
        std::uint8_t Code;
    };
    const Case cases[] = {{Put<TIodineBox>(), mcIodine}, {Put<TCuSO4Box>(), mcCuSO4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Box->ClassName());
        // Assigning the field does not repaint, hence the explicit Redraw. The expected colour is
        // read back from the material, so the test does not depend on its exact value.
        c.Box->Material = PureSubstance(c.Code);
        c.Box->Redraw();
        const TColor colour = c.Box->Material.Color;
        EXPECT_EQ(c.Box->Buffer->Pixel(40, 40), colour);
        EXPECT_EQ(c.Box->Buffer->Pixel(40, 35), clBlack);
        // SetDown loads the tilted picture and redraws by itself. It is the first tilted frame, so
        // (7, 85) lies in the first stream shape.
        c.Box->SetDown(true);
        EXPECT_EQ(c.Box->Buffer->Pixel(60, 50), colour);
        EXPECT_EQ(c.Box->Buffer->Pixel(7, 85), colour);
        // What was composed is what the control shows.
        TColor shown = 0;
        ASSERT_TRUE(c.Box->SurfacePixel(7, 85, shown));
        EXPECT_EQ(shown, colour);
    }
}

// DropPhase serves as a redraw counter here: it flips on each tilted redraw, so an unchanged phase
// after the second SetAmount means that no frame was drawn.
TEST_F(ContainerDrawingTest, SetAmountRedrawsTheFrameOnlyWhenTheAmountChanges)
{
    TReagentContainer* bottle = Put<TWaterBottle>();
    bottle->Material = PureSubstance(mcWater);
    bottle->SetDown(true);
    EXPECT_EQ(bottle->DropPhase, 2);
    bottle->SetAmount(249.5L);
    EXPECT_EQ(bottle->DropPhase, 1);
    bottle->SetAmount(249.5L);
    EXPECT_EQ(bottle->DropPhase, 1);
}

} // namespace
