/*
 * Checks TCanvas and TBitmap by drawing on small bitmaps in memory and comparing the pixels with a
 * text picture, a computed model or the same drawing on a larger bitmap. Shapes get an Ink pen and
 * a Fill brush on a fresh white ground, so the colour of a pixel tells whether outline, inside or
 * nothing reached it. Pen, brush, copy mode and pen position belong to the canvas and last from
 * call to call, so a test sets them before the drawing that uses them. Lines leave out their end
 * point, and the expected pixel counts and chained shapes build on that.
 */
#include "platform/Graphics.h"

#include "Fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <random>
#include <set>

namespace {

constexpr TColor Ink = RGB(255, 0, 0);
constexpr TColor Fill = RGB(0, 0, 255);

// Collects the (x, y) places of one exact colour. As a set it ignores the drawing order, and a
// pixel drawn twice counts once.
std::set<std::pair<int, int>> PixelsOf(const TBitmap& b, TColor c)
{
    std::set<std::pair<int, int>> out;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            if (b.Pixel(x, y) == c) out.insert({x, y});
    return out;
}

// Draws one line on a fresh 40 x 30 bitmap and returns its pixels. The pen must end on the end
// point although that pixel is not drawn, or a following LineTo would start at the wrong place.
// Parts beyond the bitmap would be missing from the result.
std::set<std::pair<int, int>> DrawLine(int x0, int y0, int x1, int y1)
{
    TBitmap b(40, 30);
    b.Canvas()->Pen.Color = Ink;
    b.Canvas()->MoveTo(x0, y0);
    b.Canvas()->LineTo(x1, y1);
    EXPECT_EQ(b.Canvas()->PenPos(), (TPoint{x1, y1}));
    return PixelsOf(b, Ink);
}

} // namespace

TEST(Canvas, ColourLayoutIsBlueGreenRed)
{
    // Red is the lowest byte: 0x12 ends up at the right of 0x00563412.
    EXPECT_EQ(RGB(0x12, 0x34, 0x56), 0x00563412u);
    EXPECT_EQ(GetRValue(0x00563412u), 0x12);
    EXPECT_EQ(GetGValue(0x00563412u), 0x34);
    EXPECT_EQ(GetBValue(0x00563412u), 0x56);
}

// Every octant, both axes and the diagonals: one pixel per step of the major
// axis, the start in, the end out, each pixel within half a pixel of the ideal line.
TEST(Canvas, LinesInEveryDirectionLeaveOutTheirEndPoint)
{
    // The start lies in the middle and all ends lie inside the bitmap, so clipping cannot change
    // the pixel counts.
    const int cx = 20;
    const int cy = 15;
    const std::vector<TPoint> ends = {{31, 15}, {9, 15},  {20, 27}, {20, 3}, {31, 20}, {31, 10}, {9, 20},
                                      {9, 10},  {24, 27}, {16, 27}, {24, 3}, {16, 3},  {30, 25}, {10, 5},
                                      {30, 5},  {10, 25}, {21, 16}, {19, 14}};
    for (const TPoint& e : ends) {
        SCOPED_TRACE(testing::Message() << "to " << e.X << "," << e.Y);
        const auto pixels = DrawLine(cx, cy, e.X, e.Y);
        const int dx = e.X - cx;
        const int dy = e.Y - cy;
        // One pixel for each step along the longer axis: to (31, 20) the distances are 11 and 5,
        // so 11 pixels.
        const int steps = std::max(std::abs(dx), std::abs(dy));
        ASSERT_EQ(static_cast<int>(pixels.size()), steps);
        EXPECT_TRUE(pixels.count({cx, cy}));
        EXPECT_FALSE(pixels.count({e.X, e.Y}));
        const bool xMajor = std::abs(dx) >= std::abs(dy);
        for (int i = 0; i < steps; ++i) {
            const double t = static_cast<double>(i) / steps;
            const int major = xMajor ? cx + (dx > 0 ? i : -i) : cy + (dy > 0 ? i : -i);
            // Where the exact line is after i steps. Towards (31, 20), step 5 gives 15 + 5 * 5 /
            // 11 = 17.27, so row 17 is the only one within half a pixel.
            const double ideal = xMajor ? cy + t * dy : cx + t * dx;
            int found = 0;
            for (const auto& [x, y] : pixels) {
                // Looks only at the pixels of this step's column, or row for steep lines. Exactly
                // one must be there: none would be a gap, two a thickened line.
                if ((xMajor ? x : y) != major) continue;
                ++found;
                EXPECT_LE(std::abs((xMajor ? y : x) - ideal), 0.5) << "step " << i;
            }
            EXPECT_EQ(found, 1) << "step " << i;
        }
    }
}

TEST(Canvas, ExactShortLines)
{
    using P = std::set<std::pair<int, int>>;
    struct Case {
        TPoint From, To;
        P Expected;
    };
    // The slope 1/2 cases fix what happens when the exact line runs midway between two pixels: it
    // stays on the side of its start. From (0, 0) to (4, 2), x = 3 lies at 1.5 and gives row 1;
    // coming back from (4, 2) it gives row 2. A line and its reverse therefore need not cover the
    // same pixels. A line of no length draws nothing.
    const std::vector<Case> cases = {
        {{2, 2}, {6, 2}, {{2, 2}, {3, 2}, {4, 2}, {5, 2}}},
        {{6, 2}, {2, 2}, {{6, 2}, {5, 2}, {4, 2}, {3, 2}}},
        {{3, 1}, {3, 4}, {{3, 1}, {3, 2}, {3, 3}}},
        {{3, 4}, {3, 1}, {{3, 4}, {3, 3}, {3, 2}}},
        {{1, 1}, {4, 4}, {{1, 1}, {2, 2}, {3, 3}}},
        {{4, 1}, {1, 4}, {{4, 1}, {3, 2}, {2, 3}}},
        {{5, 5}, {5, 5}, {}},
        {{0, 0}, {4, 2}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        {{4, 2}, {0, 0}, {{4, 2}, {3, 2}, {2, 1}, {1, 1}}},
        {{0, 0}, {2, 4}, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.From.X << "," << c.From.Y << " -> " << c.To.X << "," << c.To.Y);
        EXPECT_EQ(DrawLine(c.From.X, c.From.Y, c.To.X, c.To.Y), c.Expected);
    }
}

TEST(Canvas, ChainedLinesJoinWithoutGapsOrOverlaps)
{
    TBitmap b(40, 30);
    TCanvas& c = *b.Canvas();
    c.Pen.Color = Ink;
    c.MoveTo(5, 5);
    c.LineTo(30, 9);
    c.LineTo(25, 25);
    // Each line omits its end and the next one begins there, so the last end is covered by the
    // first start. A pixel hit twice would make the set smaller than the sum.
    c.LineTo(5, 5);
    // A closed chain draws each vertex exactly once: 25 + 16 + 20 pixels.
    EXPECT_EQ(PixelsOf(b, Ink).size(), 25u + 16u + 20u);
    for (const TPoint& v : std::vector<TPoint>{{5, 5}, {30, 9}, {25, 25}}) EXPECT_EQ(b.Pixel(v.X, v.Y), Ink);
}

// Drawing near or across the edges of a 40 x 30 bitmap gives exactly the
// pixels the same drawing gives inside a larger one.
TEST(Canvas, EverythingIsClippedToTheTarget)
{
    TBitmap sprite(6, 5);
    // Each of the 30 sprite pixels has its own colour, so a copy shifted by one row or column
    // shows up.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) sprite.SetPixel(x, y, RGB(x * 40, y * 50, 7));
    // Each operation adds o to all its coordinates, so one function draws the same shape at two
    // places. The coordinates are chosen to cross at least one edge of the small bitmap when o is
    // 0.
    const std::vector<std::pair<const char*, std::function<void(TCanvas&, int)>>> ops = {
        {"line", [](TCanvas& c, int o) { c.MoveTo(-10 + o, -7 + o); c.LineTo(55 + o, 40 + o); }},
        {"steep line", [](TCanvas& c, int o) { c.MoveTo(38 + o, -20 + o); c.LineTo(30 + o, 45 + o); }},
        {"horizontal", [](TCanvas& c, int o) { c.MoveTo(-5 + o, 29 + o); c.LineTo(50 + o, 29 + o); }},
        {"vertical", [](TCanvas& c, int o) { c.MoveTo(0 + o, 40 + o); c.LineTo(0 + o, -3 + o); }},
        {"rectangle", [](TCanvas& c, int o) { c.Rectangle(-4 + o, 20 + o, 45 + o, 40 + o); }},
        {"fill", [](TCanvas& c, int o) { c.FillRect(Rect(35 + o, -5 + o, 60 + o, 8 + o)); }},
        {"polygon", [](TCanvas& c, int o) { c.Polygon({{-8 + o, 3 + o}, {20 + o, -9 + o}, {48 + o, 33 + o}}); }},
        {"ellipse", [](TCanvas& c, int o) { c.Ellipse(25 + o, 18 + o, 50 + o, 40 + o); }},
        {"draw", [&](TCanvas& c, int o) { c.Draw(37 + o, 27 + o, sprite); }},
        {"draw before", [&](TCanvas& c, int o) { c.Draw(-3 + o, -2 + o, sprite); }},
        {"stretch", [&](TCanvas& c, int o) { c.StretchDraw(Rect(-6 + o, 24 + o, 18 + o, 44 + o), sprite); }},
        {"pixel", [](TCanvas& c, int o) { c.SetPixel(40 + o, 3 + o, Ink); c.SetPixel(39 + o, 29 + o, Ink); }},
    };
    // The overhang is at most 20 pixels, less than this offset, and the 100 x 90 bitmap leaves
    // room on the far sides too. The large drawing is thus never clipped, and its window from (30,
    // 30) to (69, 59) serves as the expected result.
    const int offset = 30;
    for (const auto& [name, op] : ops) {
        SCOPED_TRACE(name);
        TBitmap small(40, 30);
        TBitmap large(100, 90);
        for (TBitmap* b : {&small, &large}) {
            b->Canvas()->Pen.Color = Ink;
            b->Canvas()->Brush.Color = Fill;
        }
        op(*small.Canvas(), 0);
        op(*large.Canvas(), offset);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                ASSERT_EQ(small.Pixel(x, y), large.Pixel(x + offset, y + offset)) << x << "," << y;
    }
}

TEST(Canvas, RectangleOutlinesItsBorderAndFillsInsideRightBottomExclusive)
{
    TBitmap b(12, 10);
    b.Canvas()->Pen.Color = Ink;
    b.Canvas()->Brush.Color = Fill;
    // Right and bottom are exclusive: the outline takes columns 2 to 8 and rows 1 to 6.
    b.Canvas()->Rectangle(2, 1, 9, 7);
    EXPECT_EQ(Picture(b, {{clWhite, '.'}, {Ink, '#'}, {Fill, 'o'}}),
              "............\n"
              "..#######...\n"
              "..#ooooo#...\n"
              "..#ooooo#...\n"
              "..#ooooo#...\n"
              "..#ooooo#...\n"
              "..#######...\n"
              "............\n"
              "............\n"
              "............\n");
    b.Canvas()->Brush.Color = clBlack;
    // FillRect uses the brush alone, so the 3 x 2 pixels are all black and no pen colour appears.
    b.Canvas()->FillRect(Rect(0, 8, 3, 10));
    EXPECT_EQ(PixelsOf(b, clBlack), (std::set<std::pair<int, int>>{{0, 8}, {1, 8}, {2, 8}, {0, 9}, {1, 9}, {2, 9}}));
}

TEST(Canvas, PolygonIsFilledAndItsOutlineCoversEveryVertex)
{
    TBitmap b(12, 10);
    b.Canvas()->Pen.Color = Ink;
    b.Canvas()->Brush.Color = Fill;
    // Puts the pen far from the shape: the outline must begin at the first vertex, and a line
    // drawn from here would spoil the picture.
    b.Canvas()->MoveTo(11, 9);
    // Unlike with Rectangle, the corners themselves are drawn: (8, 6) belongs to the outline,
    // which is 8 pixels wide and 6 high.
    b.Canvas()->Polygon({{1, 1}, {8, 1}, {8, 6}, {1, 6}});
    EXPECT_EQ(Picture(b, {{clWhite, '.'}, {Ink, '#'}, {Fill, 'o'}}),
              "............\n"
              ".########...\n"
              ".#oooooo#...\n"
              ".#oooooo#...\n"
              ".#oooooo#...\n"
              ".#oooooo#...\n"
              ".########...\n"
              "............\n"
              "............\n"
              "............\n");
}

TEST(Canvas, PolygonFillsEvenOdd)
{
    TBitmap b(40, 30);
    b.Canvas()->Pen.Color = Ink;
    b.Canvas()->Brush.Color = Fill;
    // A five-pointed star drawn in one stroke: its centre lies inside twice.
    b.Canvas()->Polygon({{20, 1}, {31, 28}, {3, 11}, {37, 11}, {9, 28}});
    EXPECT_EQ(b.Pixel(20, 16), clWhite);
    // The upper point of the star is enclosed once, an odd number, so it is filled; the centre is
    // enclosed twice and stays white.
    EXPECT_EQ(b.Pixel(20, 7), Fill);
    for (const TPoint& v : std::vector<TPoint>{{20, 1}, {31, 28}, {3, 11}, {37, 11}, {9, 28}})
        EXPECT_EQ(b.Pixel(v.X, v.Y), Ink);
}

// Random triangles: every pixel whose centre is well inside is covered, and
// nothing outside the triangle's bounds changes.
TEST(Canvas, RandomTrianglesAreFullyCovered)
{
    std::mt19937 random(7);
    // Both ranges reach 5 pixels past the bitmap on every side, so some triangles are clipped.
    std::uniform_int_distribution<int> px(-5, 44);
    std::uniform_int_distribution<int> py(-5, 34);
    for (int round = 0; round < 200; ++round) {
        const TPoint a{px(random), py(random)}, c1{px(random), py(random)}, c2{px(random), py(random)};
        TBitmap b(40, 30);
        b.Canvas()->Pen.Color = Ink;
        b.Canvas()->Brush.Color = Fill;
        b.Canvas()->Polygon({a, c1, c2});
        // Twice the signed area. The sign gives the turning direction, and zero means that the
        // three points lie on one line.
        const double area = (c1.X - a.X) * double(c2.Y - a.Y) - (c2.X - a.X) * double(c1.Y - a.Y);
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 40; ++x) {
                const double qx = x + 0.5, qy = y + 0.5;
                // Signed distance of the pixel's centre from the line through p and q. Dividing by
                // the length makes the 0.01 below a distance in pixels; two equal points have
                // length 0 and divide by 1 instead. For p = (0, 0), q = (10, 0) and pixel (2, 3)
                // it gives 10 * 3.5 / 10 = 3.5.
                auto edge = [&](TPoint p, TPoint q) {
                    const double len = std::hypot(q.X - p.X, q.Y - p.Y);
                    return ((q.X - p.X) * (qy - p.Y) - (q.Y - p.Y) * (qx - p.X)) / (len == 0 ? 1 : len);
                };
                // Turns the sign so that the inside is positive for either turning direction.
                const double s = area > 0 ? 1 : -1;
                const bool deepInside = area != 0 && s * edge(a, c1) > 0.01 && s * edge(c1, c2) > 0.01 &&
                                        s * edge(c2, a) > 0.01;
                // The far limits are inclusive because the outline covers its vertices. Pixels
                // that are neither deep inside nor out of bounds may have any colour, which leaves
                // the exact edge open.
                const bool inBounds = x >= std::min({a.X, c1.X, c2.X}) && x <= std::max({a.X, c1.X, c2.X}) &&
                                      y >= std::min({a.Y, c1.Y, c2.Y}) && y <= std::max({a.Y, c1.Y, c2.Y});
                if (deepInside) {
                    // Compared with white and not with Fill, since the outline may cover a pixel
                    // inside a thin triangle.
                    ASSERT_NE(b.Pixel(x, y), clWhite) << "round " << round << " at " << x << "," << y;
                }
                if (!inBounds) {
                    ASSERT_EQ(b.Pixel(x, y), clWhite) << "round " << round << " at " << x << "," << y;
                }
            }
        }
    }
}

TEST(Canvas, EllipseStaysInItsBoxTouchesEverySideAndIsClosed)
{
    // Besides an ordinary box: the whole bitmap, one of 3 x 2, a single pixel and a flat one of 36
    // x 7, where rounding weighs most.
    const std::vector<TRect> boxes = {Rect(5, 4, 25, 20), Rect(0, 0, 40, 30), Rect(10, 10, 13, 12), Rect(3, 3, 4, 4),
                                      Rect(2, 2, 38, 9)};
    for (const TRect& box : boxes) {
        SCOPED_TRACE(testing::Message() << box.Left << "," << box.Top << "," << box.Right << "," << box.Bottom);
        TBitmap b(40, 30);
        b.Canvas()->Pen.Color = Ink;
        b.Canvas()->Brush.Color = Fill;
        b.Canvas()->Ellipse(box);
        bool top = false, bottom = false, left = false, right = false;
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 40; ++x) {
                const TColor c = b.Pixel(x, y);
                if (!box.Contains(x, y)) {
                    ASSERT_EQ(c, clWhite) << x << "," << y;
                    continue;
                }
                // Mirror symmetry in both axes.
                EXPECT_EQ(c, b.Pixel(box.Left + box.Right - 1 - x, y));
                EXPECT_EQ(c, b.Pixel(x, box.Top + box.Bottom - 1 - y));
                if (c == Ink) {
                    top |= y == box.Top;
                    bottom |= y == box.Bottom - 1;
                    left |= x == box.Left;
                    right |= x == box.Right - 1;
                }
                // The pen encloses the brush.
                if (c == Fill) {
                    // A brush pixel next to white would be a hole in the outline. Pixels outside
                    // the bitmap read as white, so this also holds for the box that fills the
                    // bitmap.
                    for (const TPoint& n : std::vector<TPoint>{{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}}) {
                        EXPECT_NE(b.Pixel(n.X, n.Y), clWhite);
                    }
                }
            }
        }
        EXPECT_TRUE(top && bottom && left && right);
    }
}

TEST(Canvas, FocusRectangleIsADottedXorThatUndoesItself)
{
    TBitmap b(12, 9);
    b.Canvas()->Brush.Color = Fill;
    // Fills only the left half, so the dots are tried on both blue and white ground.
    b.Canvas()->FillRect(Rect(0, 0, 6, 9));
    const TBitmap before = b;
    b.Canvas()->DrawFocusRect(Rect(1, 1, 10, 8));
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 12; ++x) {
            // The far edges are exclusive again, so the border runs along columns 1 and 9 and rows
            // 1 and 7.
            const bool border = (x == 1 || x == 9 || y == 1 || y == 7) && x >= 1 && x <= 9 && y >= 1 && y <= 7;
            // Every second pixel, by the sum of its coordinates: (1, 1) is a dot, (2, 1) is not.
            // The dots therefore go on evenly around the corners.
            const bool dotted = border && (x + y) % 2 == 0;
            EXPECT_EQ(b.Pixel(x, y), dotted ? before.Pixel(x, y) ^ clWhite : before.Pixel(x, y)) << x << "," << y;
        }
    }
    // Inverting the same pixels twice gives the old colours back, but only if the rectangle is
    // exactly the same.
    b.Canvas()->DrawFocusRect(Rect(1, 1, 10, 8));
    EXPECT_EQ(b.Pixels(), before.Pixels());
}

TEST(Canvas, DrawLeavesOutTheTransparentColourOnlyWhenTransparent)
{
    // Lower-left pixel decides the transparent colour.
    TBitmap sprite(3, 2);
    sprite.SetPixel(0, 0, Ink);
    sprite.SetPixel(1, 0, Fill);
    sprite.SetPixel(2, 0, clBlack);
    sprite.SetPixel(0, 1, Fill);
    sprite.SetPixel(1, 1, clWhite);
    sprite.SetPixel(2, 1, Fill);
    // The lower left pixel is (0, 1), which was set to Fill. So the three Fill pixels are the ones
    // that let the gray through below, while white is drawn like any other colour.
    EXPECT_EQ(sprite.TransparentColor(), Fill);
    for (const bool transparent : {false, true}) {
        SCOPED_TRACE(transparent);
        sprite.SetTransparent(transparent);
        TBitmap b(5, 4);
        b.Canvas()->Brush.Color = clGray;
        b.Canvas()->FillRect(Rect(0, 0, 5, 4));
        b.Canvas()->Draw(1, 1, sprite);
        EXPECT_EQ(Picture(b, {{clGray, 'g'}, {Ink, 'r'}, {Fill, 'o'}, {clBlack, '#'}, {clWhite, '.'}}),
                  transparent ? "ggggg\ngrg#g\ngg.gg\nggggg\n" : "ggggg\ngro#g\ngo.og\nggggg\n");
    }
}

TEST(Canvas, StretchDrawAndCopyRectScaleToNearestPixelAndHonourCopyMode)
{
    TBitmap source(2, 2);
    source.SetPixel(0, 0, RGB(0xF0, 0x0F, 0xFF));
    source.SetPixel(1, 0, RGB(0xFF, 0xFF, 0x00));
    source.SetPixel(0, 1, RGB(0x00, 0xFF, 0xFF));
    source.SetPixel(1, 1, RGB(0x3C, 0x3C, 0x3C));
    const TColor ground = RGB(0x33, 0x55, 0xAA);
    struct Case {
        const char* Name;
        TCopyMode Mode;
        bool ViaCopyRect;
    };
    for (const Case& c : {Case{"stretch copy", cmSrcCopy, false}, Case{"stretch and", cmSrcAnd, false},
                          Case{"copyrect copy", cmSrcCopy, true}, Case{"copyrect and", cmSrcAnd, true}}) {
        SCOPED_TRACE(c.Name);
        TBitmap b(6, 6);
        b.Canvas()->Brush.Color = ground;
        b.Canvas()->FillRect(Rect(0, 0, 6, 6));
        // The mode is read from the canvas drawn on, not from the source.
        b.Canvas()->CopyMode = c.Mode;
        if (c.ViaCopyRect)
            b.Canvas()->CopyRect(Rect(1, 1, 5, 5), *source.Canvas(), Rect(0, 0, 2, 2));
        else
            b.Canvas()->StretchDraw(Rect(1, 1, 5, 5), source);
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 6; ++x) {
                const bool in = x >= 1 && x < 5 && y >= 1 && y < 5;
                // Twofold enlargement: columns 1 and 2 read source column 0, columns 3 and 4 read
                // column 1. Outside the square the value is not used.
                const TColor src = source.Pixel((x - 1) / 2, (y - 1) / 2);
                // With cmSrcAnd the bits of each byte are combined: at (1, 1) red is 0xF0 & 0x33 =
                // 0x30, green 0x0F & 0x55 = 0x05 and blue 0xFF & 0xAA = 0xAA.
                const TColor want = !in ? ground : c.Mode == cmSrcAnd ? (src & ground) : src;
                EXPECT_EQ(b.Pixel(x, y), want) << x << "," << y;
            }
        }
    }
}

TEST(Canvas, CopyRectShrinksAndCopiesWithinOneCanvas)
{
    TBitmap b(8, 2);
    for (int x = 0; x < 8; ++x) b.SetPixel(x, 0, RGB(x, 0, 0));
    // Halving keeps every other source pixel; copying onto itself reads the old pixels.
    b.Canvas()->CopyRect(Rect(0, 1, 4, 2), *b.Canvas(), Rect(0, 0, 8, 1));
    // The source is sampled at the middle of each target pixel: (x + 0.5) * 2 = 2x + 1, so columns
    // 1, 3, 5 and 7 are kept.
    for (int x = 0; x < 4; ++x) EXPECT_EQ(b.Pixel(x, 1), RGB(2 * x + 1, 0, 0));
    // Source and target overlap by all but one column. Reading while writing would carry column 0
    // along the whole row.
    b.Canvas()->CopyRect(Rect(1, 0, 8, 1), *b.Canvas(), Rect(0, 0, 7, 1));
    for (int x = 1; x < 8; ++x) EXPECT_EQ(b.Pixel(x, 0), RGB(x - 1, 0, 0));
}

TEST(Canvas, BitmapResizeKeepsWhatFitsAndReadsWhiteOutside)
{
    TBitmap b(3, 3);
    b.SetPixel(1, 1, Ink);
    b.SetPixel(2, 2, Fill);
    // One column narrower and one row taller: column 2 is lost with its pixel (2, 2), and row 3 is
    // new and white.
    b.SetSize(2, 4);
    EXPECT_EQ(b.Pixel(1, 1), Ink);
    EXPECT_EQ(b.Pixel(1, 3), clWhite);
    EXPECT_EQ(b.Pixel(2, 2), clWhite);
    EXPECT_EQ(b.Pixel(-1, 0), clWhite);
    EXPECT_EQ(b.Canvas()->Pixel(5, 5), clWhite);
    TBitmap copy = b;
    // Drawing through the copy's canvas must reach the copy's pixels, not those of the bitmap it
    // was made from.
    copy.Canvas()->SetPixel(0, 0, clBlack);
    EXPECT_EQ(b.Pixel(0, 0), clWhite) << "a copy draws on its own pixels";
    EXPECT_EQ(copy.Pixel(0, 0), clBlack);
}

// Random sequences of sizes: every pixel that still fits keeps its colour,
// every other one is white.
TEST(Canvas, BitmapResizesKeepWhatFitsInAnyOrder)
{
    std::mt19937 random(11);
    const auto number = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    TBitmap b;
    std::vector<std::vector<TColor>> model; // model[y][x]
    for (int step = 0; step < 300; ++step) {
        // Zero is allowed for either side, so the bitmap is emptied and grown again along the way.
        const int w = number(0, 12);
        const int h = number(0, 9);
        b.SetSize(w, h);
        model.resize(static_cast<std::size_t>(h));
        // Resizing a row whitens only its new cells and keeps the others. Cells cut off are
        // forgotten, so they come back white when the size grows again, which is what the bitmap
        // must do too.
        for (auto& row : model) row.resize(static_cast<std::size_t>(w), clWhite);
        // The size test guards the ranges below: with w = 0 the range 0 to w - 1 would be invalid.
        for (int i = number(0, 6); i > 0 && w > 0 && h > 0; --i) {
            const int x = number(0, w - 1);
            const int y = number(0, h - 1);
            const TColor c = RGB(step, i, 9);
            b.SetPixel(x, y, c);
            model[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = c;
        }
        ASSERT_EQ(b.Width(), w);
        ASSERT_EQ(b.Height(), h);
        ASSERT_EQ(b.Pixels().size(), static_cast<std::size_t>(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(b.Pixel(x, y), model[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)])
                    << "step " << step << " at " << x << "," << y;
    }
}

// A bitmap drawn onto itself reads its pixels as they were before.
TEST(Canvas, DrawOntoItselfReadsTheOldPixels)
{
    TBitmap b(4, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) b.SetPixel(x, y, RGB(x, y, 1));
    const TBitmap before = b;
    // Target and source overlap. If pixels were read after being overwritten, (2, 2) would get the
    // colour just put at (1, 1), and (0, 0) would run down the diagonal.
    b.Canvas()->Draw(1, 1, b);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            const TColor want = x >= 1 && y >= 1 ? before.Pixel(x - 1, y - 1) : before.Pixel(x, y);
            EXPECT_EQ(b.Pixel(x, y), want) << x << "," << y;
        }
    }
}

// Lines reaching far outside the target are clipped without walking them.
TEST(Canvas, HugeCoordinatesAreClippedCheaply)
{
    TBitmap b(40, 30);
    b.Canvas()->Pen.Color = Ink;
    b.Canvas()->MoveTo(-2000000000, 15);
    b.Canvas()->LineTo(2000000000, 15);
    // The lowest int is written as -2147483647 - 1 because 2147483648 alone does not fit in an
    // int. The two ends lie 4294967295 apart, more than an int can hold, so the distance needs a
    // wider type.
    b.Canvas()->MoveTo(2147483647, -2147483647 - 1);
    b.Canvas()->LineTo(-2147483647 - 1, 2147483647);
    b.Canvas()->MoveTo(20, -2147483647 - 1);
    b.Canvas()->LineTo(20, 2147483647);
    // The row and the column are checked before the shapes below paint over them.
    for (int x = 0; x < 40; ++x) EXPECT_EQ(b.Pixel(x, 15), Ink);
    for (int y = 0; y < 30; ++y) EXPECT_EQ(b.Pixel(20, y), Ink);
    // From here on no pixel is checked: the calls only have to return, in reasonable time, with
    // widths, radii and positions at the limits of int.
    b.Canvas()->Rectangle(-2147483647 - 1, -5, 2147483647, 2147483647);
    b.Canvas()->Ellipse(-1000000, -1000000, 1000000, 1000000);
    b.Canvas()->Polygon({{-2000000000, -2000000000}, {2000000000, 0}, {0, 2000000000}});
    const int lowest = -2147483647 - 1;
    b.Canvas()->Ellipse(lowest, lowest, 2147483647, 2147483647);
    TBitmap sprite(3, 3);
    b.Canvas()->Draw(2147483647, 2147483647, sprite);
    b.Canvas()->Draw(lowest, lowest, sprite);
    b.Canvas()->StretchDraw(Rect(lowest, lowest, 2147483647, 2147483647), sprite);
    b.Canvas()->CopyRect(Rect(lowest, 0, 2147483647, 10), *sprite.Canvas(), Rect(0, 0, 3, 3));
}

TEST(Canvas, CopyRectReadsWhiteOutsideTheSource)
{
    TBitmap source(2, 1);
    source.SetPixel(0, 0, Ink);
    source.SetPixel(1, 0, Fill);
    TBitmap b(4, 1);
    b.Canvas()->Brush.Color = clBlack;
    // A black ground, so that the white expected at both ends must have been written and is not
    // left over.
    b.Canvas()->FillRect(Rect(0, 0, 4, 1));
    // Source and target are both 4 wide, so columns map one to one: -1 and 3 lie outside the
    // source and read white, 0 and 1 give its two pixels.
    b.Canvas()->CopyRect(Rect(0, 0, 4, 1), *source.Canvas(), Rect(-1, 0, 3, 1));
    EXPECT_EQ(b.Pixels(), (std::vector<TColor>{clWhite, Ink, Fill, clWhite}));
    // This source is 4294967295 wide, more than an int holds. The row must keep what the previous
    // copy left there.
    b.Canvas()->CopyRect(Rect(0, 0, 4, 1), *source.Canvas(), Rect(-2147483647 - 1, 0, 2147483647, 1));
    EXPECT_EQ(b.Pixels(), (std::vector<TColor>{clWhite, Ink, Fill, clWhite})) << "absurd sizes draw nothing";
}
