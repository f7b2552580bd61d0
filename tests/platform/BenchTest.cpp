/*
 * Checks how a TScrollBox composes its child controls into one image, and how it scrolls them and
 * reports changes. The fixture gives each test a 60 x 40 box whose OnChange counts into a shared
 * counter. Tests alter the children, let Update compose them, and compare the rectangle it returns
 * or the pixels of the image. Update uses up what is pending, and the Probe and Composed helpers
 * call it too, so a test that wants the rectangle has to call Update before either of them.
 */
#include "platform/Controls.h"
#include "platform/Host.h"

#include "Fixtures.h"

#include <gtest/gtest.h>

namespace {

constexpr TColor Red = RGB(255, 0, 0);
constexpr TColor Green = RGB(0, 255, 0);
constexpr TColor Blue = RGB(0, 0, 255);

// Draws only a diagonal line: the rest of its surface stays transparent.
class TStroke : public TGraphicControl {
public:
    TStroke(TComponent* owner, TWinControl* parent, TRect bounds) : TGraphicControl(owner)
    {
        SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
        SetParent(parent);
    }

protected:
    void Paint() override
    {
        Canvas()->Pen.Color = clBlack;
        Canvas()->MoveTo(0, 0);
        // LineTo leaves out its end point, so a 40 x 40 stroke marks (0, 0) to (39, 39).
        Canvas()->LineTo(Width(), Height());
    }
};

class BenchTest : public testing::Test {
protected:
    BenchTest()
    {
        // The size is set before OnChange is hooked up, so this call cannot add to the counter.
        bench->SetBounds(0, 0, 60, 40);
        bench->OnChange = [this] { ++changes; };
    }
    ~BenchTest() override { delete bench; }

    // Composes the box and spells its image as text, one letter a pixel and a line break after
    // each row. Capitals stand for colours inverted by a focus rectangle. Inverted black is white,
    // hence the second '.' entry.
    std::string Composed()
    {
        bench->Update();
        return Picture(bench->Image(),
                       {{clWhite, '.'}, {Red, 'r'}, {Green, 'g'}, {Blue, 'b'}, {clBlack, '#'}, {Red ^ clWhite, 'R'},
                        {clBlack ^ clWhite, '.'}, {Green ^ clWhite, 'G'}});
    }
    // The composed colour at each given client point.
    std::string Probe(const std::vector<TPoint>& points)
    {
        bench->Update();
        std::string s;
        for (const TPoint& p : points) {
            const TColor c = bench->ImagePixel(p.X, p.Y);
            // Any colour outside the five gives '?', so an unexpected mixture fails the
            // comparison.
            s += c == clWhite ? '.' : c == Red ? 'r' : c == Green ? 'g' : c == Blue ? 'b' : c == clBlack ? '#' : '?';
        }
        return s;
    }

    TScrollBox* bench = new TScrollBox(nullptr);
    int changes = 0;
};

} // namespace

TEST_F(BenchTest, ComposesWhiteThenChildrenBackToFront)
{
    auto* red = new TSwatch(bench, bench, Rect(2, 2, 20, 12), Red);
    auto* green = new TSwatch(bench, bench, Rect(10, 5, 30, 20), Green);
    // (15, 8) lies in both swatches and shows which is in front; (5, 5) lies only in the red one,
    // (25, 15) only in the green one, and the outer two in neither.
    const std::vector<TPoint> points = {{0, 0}, {5, 5}, {15, 8}, {25, 15}, {40, 30}};
    EXPECT_EQ(Probe(points), ".rgg.");
    red->BringToFront();
    EXPECT_EQ(Probe(points), ".rrg.");
    red->SendToBack();
    EXPECT_EQ(Probe(points), ".rgg.");
    green->Hide();
    EXPECT_EQ(Probe(points), ".rr..");
    green->Show();
    new TStroke(bench, bench, Rect(0, 0, 40, 40));
    EXPECT_EQ(Probe({{15, 15}, {16, 15}, {6, 5}, {5, 5}, {25, 15}}), "#gr#g") << "a stroke covers only what it drew";
}

TEST_F(BenchTest, ParentingPutsANewChildInFront)
{
    auto* first = new TSwatch(bench, nullptr, Rect(0, 0, 10, 10), Red);
    auto* second = new TSwatch(bench, nullptr, Rect(0, 0, 10, 10), Green);
    second->SetParent(bench);
    first->SetParent(bench);
    // The list runs from back to front. The order of parenting decides, not that of creation, so
    // the swatch made first but parented last is on top and is the one ControlAt finds.
    EXPECT_EQ(bench->ControlList(), (std::vector<TControl*>{second, first}));
    EXPECT_EQ(bench->ControlAt(5, 5), first);
    EXPECT_EQ(first->Bench(), bench);
    first->SetParent(nullptr);
    EXPECT_EQ(bench->ControlList(), (std::vector<TControl*>{second}));
    EXPECT_EQ(first->Bench(), nullptr);
    delete first;
}

TEST_F(BenchTest, PaintRunsWhenFirstShownResizedOrInvalidatedButNotWhenMoved)
{
    auto* red = new TSwatch(bench, bench, Rect(2, 2, 10, 10), Red);
    EXPECT_EQ(red->Paints, 0) << "nothing is painted before the bench paints";
    bench->Update();
    EXPECT_EQ(red->Paints, 1);
    // The size stays 8 x 8, so this is a pure move and the surface already painted is used again.
    red->SetBounds(20, 5, 8, 8);
    bench->Update();
    EXPECT_EQ(red->Paints, 1);
    EXPECT_EQ(Probe({{3, 3}, {21, 6}}), ".r");
    red->SetWidth(12);
    bench->Update();
    EXPECT_EQ(red->Paints, 2);
    // Two requests before one Update are merged into a single paint.
    red->Invalidate();
    red->Invalidate();
    bench->Update();
    EXPECT_EQ(red->Paints, 3);
    red->Hide();
    red->Invalidate();
    bench->Update();
    EXPECT_EQ(red->Paints, 3) << "a hidden control is not painted";
    red->Show();
    bench->Update();
    EXPECT_EQ(red->Paints, 4);
}

TEST_F(BenchTest, CanvasDrawingOutsidePaintShowsAtOnceUntilTheNextRepaint)
{
    auto* red = new TSwatch(bench, bench, Rect(0, 0, 10, 10), Red);
    bench->Update();
    changes = 0;
    red->Canvas()->Brush.Color = Blue;
    red->Canvas()->FillRect(Rect(0, 0, 3, 3));
    EXPECT_GT(changes, 0);
    EXPECT_EQ(bench->Update(), Rect(0, 0, 3, 3)) << "only the drawn area is recomposed";
    EXPECT_EQ(Probe({{1, 1}, {5, 5}}), "br");
    EXPECT_TRUE(bench->Update().IsEmpty());
    // Paint runs again and covers the blue corner, which was never part of what the control paints
    // itself.
    red->Invalidate();
    EXPECT_EQ(Probe({{1, 1}, {5, 5}}), "rr");
    // Moving the control recomposes the old and the new place.
    red->SetLeft(30);
    EXPECT_EQ(bench->Update(), Rect(0, 0, 40, 10));
}

TEST_F(BenchTest, FocusRectangleIsAnOverlayThatTwoDrawingsRemove)
{
    auto* red = new TSwatch(bench, bench, Rect(2, 2, 10, 8), Red);
    bench->Update();
    red->Canvas()->DrawFocusRect(Rect(0, 0, 8, 6));
    EXPECT_EQ(red->FocusRects().size(), 1u);
    std::string expected;
    for (const char* row : {"", "", "..RrRrRrRr", "..rrrrrrrR", "..Rrrrrrrr", "..rrrrrrrR", "..Rrrrrrrr", "..rRrRrRrR"})
        expected += std::string(row) + std::string(60 - std::string(row).size(), '.') + "\n";
    for (int y = 8; y < 40; ++y) expected += std::string(60, '.') + "\n";
    EXPECT_EQ(Composed(), expected);
    // The dots move with the control.
    red->SetLeft(3);
    // A row takes 61 characters with its line break, so this starts at row 2. The dots are counted
    // from the control's own corner: (3, 2) is inverted though its sum is odd on the bench.
    EXPECT_EQ(Composed().substr(2 * 61, 12), "...RrRrRrRr.");
    const std::string overlaid = Composed();
    EXPECT_NE(overlaid.find('R'), std::string::npos);
    // A repaint in between does not matter: the second drawing removes it.
    red->Invalidate();
    EXPECT_EQ(Composed(), overlaid);
    red->Canvas()->DrawFocusRect(Rect(0, 0, 8, 6));
    EXPECT_TRUE(red->FocusRects().empty());
    EXPECT_EQ(Composed().find('R'), std::string::npos);
}

TEST_F(BenchTest, ScrollRangeHoldsTheChildrenAndBarsNarrowTheClientArea)
{
    struct Case {
        const char* Name;
        std::vector<TRect> Children;
        int RangeH, RangeV;
        bool BarH, BarV;
        int ClientW, ClientH;
    };
    // A bar takes 16 pixels: 60 - 16 = 44 and 40 - 16 = 24. A range is the far edge of the
    // children, but at least the client size. In "wide makes tall" the right edge 70 exceeds 60,
    // so a horizontal bar appears; the height left is 24, less than the child's 30, so a vertical
    // bar follows and the width drops to 44.
    const std::vector<Case> cases = {
        {"empty", {}, 60, 40, false, false, 60, 40},
        {"fits exactly", {Rect(0, 0, 60, 40)}, 60, 40, false, false, 60, 40},
        {"too wide", {Rect(50, 5, 70, 15)}, 70, 24, true, false, 60, 24},
        {"too tall", {Rect(5, 30, 15, 41)}, 44, 41, false, true, 44, 40},
        {"wide makes tall", {Rect(50, 0, 70, 30)}, 70, 30, true, true, 44, 24},
        {"both", {Rect(10, 10, 30, 30), Rect(50, 5, 80, 15), Rect(0, 35, 5, 50)}, 80, 50, true, true, 44, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TScrollBox box(nullptr);
        box.SetBounds(0, 0, 60, 40);
        for (const TRect& r : c.Children) new TSwatch(&box, &box, r, Red);
        EXPECT_EQ(box.HorzScrollBar().Range, c.RangeH);
        EXPECT_EQ(box.VertScrollBar().Range, c.RangeV);
        EXPECT_EQ(box.HorzScrollBarVisible(), c.BarH);
        EXPECT_EQ(box.VertScrollBarVisible(), c.BarV);
        EXPECT_EQ(box.ClientAreaWidth(), c.ClientW);
        EXPECT_EQ(box.ClientAreaHeight(), c.ClientH);
        box.Update();
        EXPECT_EQ(box.Image().Width(), c.ClientW);
        EXPECT_EQ(box.Image().Height(), c.ClientH);
    }
    // Without AutoScroll the range still follows the children, but no bar is shown and the client
    // area keeps its full width.
    bench->AutoScroll = false;
    new TSwatch(bench, bench, Rect(50, 5, 80, 15), Red);
    EXPECT_EQ(bench->HorzScrollBar().Range, 80);
    EXPECT_FALSE(bench->HorzScrollBarVisible());
    EXPECT_EQ(bench->ClientAreaWidth(), 60);
}

TEST_F(BenchTest, ScrollingMovesTheChildrenWithinTheRange)
{
    auto* a = new TSwatch(bench, bench, Rect(10, 10, 30, 30), Red);
    auto* b = new TSwatch(bench, bench, Rect(50, 5, 80, 15), Green);
    ASSERT_EQ(bench->ClientAreaWidth(), 44);
    ASSERT_EQ(bench->ClientAreaHeight(), 24);
    bench->ScrollTo(100, 100);
    // The position stops at range minus client size: 80 - 44 = 36 across and 30 - 24 = 6 down.
    // Each child moves by that much, so the left edge at 10 becomes -26.
    EXPECT_EQ(bench->HorzScrollBar().Position, 36);
    EXPECT_EQ(bench->VertScrollBar().Position, 6);
    EXPECT_EQ(a->BoundsRect(), Rect(-26, 4, -6, 24));
    EXPECT_EQ(b->BoundsRect(), Rect(14, -1, 44, 9));
    // The range is measured in content coordinates: the right edge now at 44 plus the position 36
    // is still 80.
    EXPECT_EQ(bench->HorzScrollBar().Range, 80);
    EXPECT_EQ(Probe({{0, 5}, {20, 5}, {43, 8}}), ".gg");
    EXPECT_EQ(bench->ControlAt(20, 5), b);
    // A child placed now at client (0, 0) sits at content (36, 6).
    auto* c = new TSwatch(bench, bench, Rect(0, 0, 5, 5), Blue);
    bench->ScrollTo(0, 0);
    EXPECT_EQ(c->BoundsRect(), Rect(36, 6, 41, 11));
    EXPECT_EQ(a->BoundsRect(), Rect(10, 10, 30, 30));
    bench->ScrollTo(-5, 3);
    EXPECT_EQ(bench->HorzScrollBar().Position, 0);
    EXPECT_EQ(a->Top(), 7);
}

TEST_F(BenchTest, ChangesAreAnnouncedAndUpdateReportsWhatChanged)
{
    auto* red = new TSwatch(bench, bench, Rect(2, 2, 10, 10), Red);
    EXPECT_GT(changes, 0);
    EXPECT_EQ(bench->Update(), Rect(0, 0, 60, 40)) << "the first composition covers everything";
    changes = 0;
    EXPECT_TRUE(bench->Update().IsEmpty());
    EXPECT_EQ(changes, 0);
    red->SetTop(20);
    EXPECT_GT(changes, 0);
    // The union of the old place, rows 2 to 9, and the new one, rows 20 to 27.
    EXPECT_EQ(bench->Update(), Rect(2, 2, 10, 28));
    delete red;
    EXPECT_EQ(bench->Update(), Rect(2, 20, 10, 28));
    EXPECT_EQ(Probe({{5, 25}}), ".");
    changes = 0;
    auto* hidden = new TSwatch(bench, nullptr, Rect(0, 0, 5, 5), Red);
    hidden->Hide();
    hidden->SetParent(bench);
    hidden->SetLeft(3);
    EXPECT_TRUE(bench->Update().IsEmpty()) << "hidden children change nothing visible";
}

// The host hears of scroll range and bar changes, so it can update its scroll bars.
TEST_F(BenchTest, RangeChangesTellTheHost)
{
    struct CountingHost : HeadlessHost {
        void Invalidate() override { ++Invalidations; }
        int Invalidations = 0;
    } host;
    SetCurrentHost(&host);
    auto* red = new TSwatch(bench, bench, Rect(0, 0, 10, 10), Red);
    EXPECT_EQ(host.Invalidations, 0) << "still inside the visible area";
    // The right edge becomes 65, past the 60 visible, so range and bar change. The later move to
    // Top 1 changes neither and is not announced.
    red->SetLeft(55);
    EXPECT_EQ(host.Invalidations, 1);
    EXPECT_TRUE(bench->HorzScrollBarVisible());
    red->SetTop(1);
    EXPECT_EQ(host.Invalidations, 1);
    delete red;
    EXPECT_EQ(host.Invalidations, 2);
    EXPECT_FALSE(bench->HorzScrollBarVisible());
    // The host is a local object, while the fixture deletes the bench only after this body has
    // ended, so the host must be unhooked here.
    SetCurrentHost(nullptr);
}
