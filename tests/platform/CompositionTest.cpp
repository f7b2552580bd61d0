// The bench composes only what changed and the canvas writes whole runs of
// pixels; both must give exactly what the simple, pixel by pixel rules give.
#include "platform/Controls.h"

#include "Fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

namespace {

constexpr TColor Ink = RGB(200, 0, 0);
constexpr TColor Fill = RGB(0, 0, 200);
constexpr TColor Key = RGB(0, 200, 0);

// Paints an ellipse with a diagonal: the corners stay transparent.
class TPatch : public TGraphicControl {
public:
    TPatch(TComponent* owner, TWinControl* parent, TRect bounds, TColor colour) : TGraphicControl(owner), Colour(colour)
    {
        SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
        SetParent(parent);
    }
    TColor Colour;

protected:
    void Paint() override
    {
        Canvas()->Pen.Color = clBlack;
        Canvas()->Brush.Color = Colour;
        Canvas()->Ellipse(0, 0, Width(), Height());
        Canvas()->MoveTo(0, Height() - 1);
        Canvas()->LineTo(Width(), -1);
    }
};

// Draws nothing of its own: what a test draws on its canvas is all it shows.
class TBlank : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
};

// A sprite whose lower-left pixel, the transparent colour, recurs inside it.
TBitmap Sprite()
{
    TBitmap sprite(5, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) sprite.SetPixel(x, y, (x + y) % 3 == 0 ? Key : RGB(40 * x, 50 * y, 90));
    sprite.SetPixel(0, 3, Key);
    sprite.SetTransparent(true);
    return sprite;
}

// The bench's picture composed from scratch, pixel by pixel: white, each
// visible child's drawn pixels back to front, then the focus dots, each
// clipped to its own control.
TBitmap ComposedFromScratch(const TScrollBox& bench)
{
    TBitmap out(bench.ClientAreaWidth(), bench.ClientAreaHeight());
    std::vector<const TGraphicControl*> shown;
    for (const TControl* c : bench.ControlList()) {
        const auto* g = dynamic_cast<const TGraphicControl*>(c);
        if (g == nullptr || !g->Visible()) continue;
        shown.push_back(g);
        for (int y = 0; y < out.Height(); ++y) {
            for (int x = 0; x < out.Width(); ++x) {
                TColor colour = 0;
                if (g->SurfacePixel(x - g->Left(), y - g->Top(), colour)) out.SetPixel(x, y, colour);
            }
        }
    }
    for (const TGraphicControl* g : shown) {
        for (const TRect& focus : g->FocusRects()) {
            for (const TPoint& p : FocusRectPixels(focus)) {
                const int x = p.X + g->Left();
                const int y = p.Y + g->Top();
                if (g->BoundsRect().Contains(x, y)) out.SetPixel(x, y, out.Pixel(x, y) ^ clWhite);
            }
        }
    }
    return out;
}

} // namespace

// The topmost visible child at a point, from scratch.
const TControl* ControlAtFromScratch(const TScrollBox& bench, int x, int y)
{
    const TControl* found = nullptr;
    for (const TControl* c : bench.ControlList())
        if (c->Visible() && c->BoundsRect().Contains(x, y)) found = c;
    return found;
}

// Random changes of every kind, with Update called now and then: the image
// always equals a composition from scratch, and a host that copies only the
// reported rectangle, or only the reported list of rectangles, always shows
// the same image. Opaque children hide what lies under them; the scroll
// range and the control under a point always agree with the child list.
TEST(Composition, PartialUpdatesEqualAFullComposition)
{
    const TBitmap sprite = Sprite();
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        std::mt19937 random(seed);
        const auto number = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
        const auto rect = [&] {
            // Mostly inside the bench, so that the scroll bars come and go.
            const int x = number(-15, 70);
            const int y = number(-15, 50);
            return Rect(x, y, x + number(0, 30), y + number(0, 25));
        };
        TScrollBox bench(nullptr);
        bench.SetBounds(0, 0, 70, 50);
        std::vector<TGraphicControl*> children;
        TBitmap host;
        TBitmap listHost;
        for (int step = 0; step < 400; ++step) {
            const int pick = number(0, 99);
            const int count = static_cast<int>(children.size());
            TGraphicControl* child = count == 0 ? nullptr : children[static_cast<std::size_t>(number(0, count - 1))];
            if (pick < 12 || child == nullptr) {
                const TColor colour = RGB(number(0, 255), number(0, 255), 77);
                if (number(0, 2) == 0)
                    children.push_back(new TSwatch(&bench, &bench, rect(), colour));
                else
                    children.push_back(new TPatch(&bench, &bench, rect(), colour));
            } else if (pick < 17) {
                std::erase(children, child);
                delete child;
            } else if (pick < 32) {
                const TRect r = rect();
                child->SetBounds(r.Left, r.Top, number(0, 3) == 0 ? r.Width() : child->Width(), child->Height());
            } else if (pick < 37) {
                child->SetVisible(!child->Visible());
            } else if (pick < 42) {
                if (number(0, 1) == 0) child->BringToFront();
                else child->SendToBack();
            } else if (pick < 45) {
                child->Invalidate();
            } else if (pick < 60) {
                TCanvas& canvas = *child->Canvas();
                canvas.Pen.Color = Ink;
                canvas.Brush.Color = Fill;
                const TRect r = rect();
                switch (number(0, 4)) {
                case 0: canvas.FillRect(r); break;
                case 1:
                    canvas.MoveTo(r.Left, r.Top);
                    canvas.LineTo(r.Right, number(0, 2) == 0 ? r.Top : r.Bottom);
                    break;
                case 2: canvas.Draw(r.Left, r.Top, sprite); break;
                case 3: canvas.Rectangle(r); break;
                default: canvas.SetPixel(r.Left, r.Top, Ink); break;
                }
            } else if (pick < 66) {
                child->Canvas()->DrawFocusRect(rect());
            } else if (pick < 71) {
                bench.ScrollTo(number(-10, 60), number(-10, 60));
            } else if (pick < 75) {
                bench.SetBounds(0, 0, number(0, 90), number(0, 70));
            } else {
                const TRect changed = bench.Update();
                const TBitmap& image = bench.Image();
                ASSERT_EQ(image.Width(), bench.ClientAreaWidth());
                ASSERT_EQ(image.Height(), bench.ClientAreaHeight());
                ASSERT_EQ(image.Pixels(), ComposedFromScratch(bench).Pixels()) << "step " << step;
                const TControlScrollBar& h = bench.HorzScrollBar();
                const TControlScrollBar& v = bench.VertScrollBar();
                int right = 0;
                int bottom = 0;
                for (const TControl* c : bench.ControlList()) {
                    if (!c->Visible()) continue;
                    right = std::max(right, c->Left() + c->Width() + h.Position);
                    bottom = std::max(bottom, c->Top() + c->Height() + v.Position);
                }
                ASSERT_EQ(h.Range, std::max(right, h.Position + bench.ClientAreaWidth())) << "step " << step;
                ASSERT_EQ(v.Range, std::max(bottom, v.Position + bench.ClientAreaHeight())) << "step " << step;
                for (int k = 0; k < 8; ++k) {
                    const int x = number(-5, 75);
                    const int y = number(-5, 55);
                    ASSERT_EQ(bench.ControlAt(x, y), ControlAtFromScratch(bench, x, y)) << x << "," << y;
                }
                const std::vector<TRect>& rects = bench.UpdatedRects();
                TRect bounds{};
                for (std::size_t i = 0; i < rects.size(); ++i) {
                    ASSERT_FALSE(rects[i].IsEmpty());
                    ASSERT_EQ(IntersectRect(rects[i], Rect(0, 0, image.Width(), image.Height())), rects[i]);
                    for (std::size_t j = 0; j < i; ++j) ASSERT_TRUE(IntersectRect(rects[i], rects[j]).IsEmpty());
                    bounds = UnionRect(bounds, rects[i]);
                }
                ASSERT_EQ(bounds, changed);
                if (image.Width() != host.Width() || image.Height() != host.Height()) {
                    if (!image.Empty()) {
                        ASSERT_EQ(changed, Rect(0, 0, image.Width(), image.Height()));
                    }
                    host = image;
                    listHost = image;
                    continue;
                }
                for (int y = changed.Top; y < changed.Bottom; ++y)
                    for (int x = changed.Left; x < changed.Right; ++x) host.SetPixel(x, y, image.Pixel(x, y));
                ASSERT_EQ(host.Pixels(), image.Pixels()) << "a change outside the reported rectangle, step " << step;
                for (const TRect& r : rects)
                    for (int y = r.Top; y < r.Bottom; ++y)
                        for (int x = r.Left; x < r.Right; ++x) listHost.SetPixel(x, y, image.Pixel(x, y));
                ASSERT_EQ(listHost.Pixels(), image.Pixels()) << "a change outside the reported rectangles, step " << step;
            }
        }
    }
}

// A child standing where a scroll bar was shows once the bar goes, also when
// it changed while the bar covered it.
TEST(Composition, WhatAScrollBarUncoversIsComposed)
{
    TScrollBox bench(nullptr);
    bench.SetBounds(0, 0, 60, 40);
    auto* corner = new TSwatch(&bench, &bench, Rect(50, 0, 60, 10), Ink);
    bench.Update();
    ASSERT_EQ(bench.ImagePixel(55, 5), Ink);
    // A tall child brings both bars, which cover the corner.
    auto* tall = new TSwatch(&bench, &bench, Rect(0, 30, 10, 50), Fill);
    ASSERT_TRUE(bench.VertScrollBarVisible());
    corner->Canvas()->Brush.Color = Key;
    corner->Canvas()->FillRect(Rect(0, 0, 10, 10));
    tall->Hide();
    ASSERT_FALSE(bench.VertScrollBarVisible());
    bench.Update();
    EXPECT_EQ(bench.ImagePixel(55, 5), Key) << "drawn while covered, before any Update";
    // With an Update while the bars are shown the image narrows, then widens again.
    tall->Show();
    bench.Update();
    ASSERT_EQ(bench.Image().Width(), 44);
    tall->Hide();
    bench.Update();
    EXPECT_EQ(bench.ImagePixel(55, 5), Key);
    EXPECT_EQ(bench.ImagePixel(45, 30), clWhite);
}

// Drawing on a control's surface writes the same pixels as drawing on a
// bitmap, leaves the rest transparent, and tells the bench exactly the
// bounds of what it wrote.
TEST(Composition, CanvasOnASurfaceWritesWhatItWritesOnABitmap)
{
    const TBitmap sprite = Sprite();
    TBitmap opaque = sprite;
    opaque.SetTransparent(false);
    const std::vector<std::pair<const char*, std::function<void(TCanvas&)>>> ops = {
        {"fill", [](TCanvas& c) { c.FillRect(Rect(-3, 4, 11, 9)); }},
        {"rectangle", [](TCanvas& c) { c.Rectangle(2, -4, 30, 7); }},
        {"thin rectangle", [](TCanvas& c) { c.Rectangle(5, 3, 6, 12); }},
        {"row", [](TCanvas& c) { c.MoveTo(-5, 6); c.LineTo(14, 6); }},
        {"row leftwards", [](TCanvas& c) { c.MoveTo(30, 2); c.LineTo(3, 2); }},
        {"column", [](TCanvas& c) { c.MoveTo(4, 20); c.LineTo(4, 1); }},
        {"slope", [](TCanvas& c) { c.MoveTo(-2, 1); c.LineTo(25, 13); }},
        {"polygon", [](TCanvas& c) { c.Polygon({{1, 1}, {17, 4}, {3, 13}, {9, 6}}); }},
        {"ellipse", [](TCanvas& c) { c.Ellipse(2, 3, 15, 20); }},
        {"transparent draw", [&](TCanvas& c) { c.Draw(3, 2, sprite); }},
        {"clipped draw", [&](TCanvas& c) { c.Draw(-2, 11, sprite); }},
        {"opaque draw", [&](TCanvas& c) { c.Draw(14, 9, opaque); }},
        {"stretch", [&](TCanvas& c) { c.StretchDraw(Rect(1, 2, 18, 16), sprite); }},
        {"copy", [&](TCanvas& c) { c.CopyRect(Rect(0, 3, 9, 15), *opaque.Canvas(), Rect(-1, 0, 4, 3)); }},
        {"pixel", [](TCanvas& c) { c.SetPixel(7, 8, Ink); }},
        {"outside", [](TCanvas& c) { c.FillRect(Rect(20, 20, 30, 30)); }},
    };
    const TColor Unwritten = RGB(1, 2, 3);
    for (const auto& [name, op] : ops) {
        SCOPED_TRACE(name);
        TScrollBox bench(nullptr);
        bench.SetBounds(0, 0, 60, 40);
        auto* control = new TBlank(&bench);
        control->SetBounds(10, 5, 16, 14);
        control->SetParent(&bench);
        bench.Update();
        TBitmap reference(16, 14);
        reference.Canvas()->Brush.Color = Unwritten;
        reference.Canvas()->FillRect(Rect(0, 0, 16, 14));
        for (TCanvas* canvas : {control->Canvas(), reference.Canvas()}) {
            canvas->Pen.Color = Ink;
            canvas->Brush.Color = Fill;
            op(*canvas);
        }
        TRect written{};
        for (int y = 0; y < 14; ++y) {
            for (int x = 0; x < 16; ++x) {
                TColor shown = 0;
                const bool drawn = control->SurfacePixel(x, y, shown);
                ASSERT_EQ(drawn, reference.Pixel(x, y) != Unwritten) << x << "," << y;
                if (!drawn) continue;
                EXPECT_EQ(shown, reference.Pixel(x, y)) << x << "," << y;
                written = UnionRect(written, Rect(x + 10, y + 5, x + 11, y + 6));
            }
        }
        EXPECT_EQ(bench.Update(), written);
    }
}

// A child dragged in small steps over a deep pile, the bench shown after
// every step, while children behind it and in front of it draw, hide, come
// and go or change places: each picture equals a composition from scratch
// (what lies behind the dragged child is kept composed between steps).
TEST(Composition, DraggingOverAChangingPileEqualsAFullComposition)
{
    for (unsigned seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        std::mt19937 random(seed);
        const auto number = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
        TScrollBox bench(nullptr);
        bench.SetBounds(0, 0, 120, 90);
        std::vector<TGraphicControl*> pile;
        const auto add = [&] {
            const int x = number(0, 80);
            const int y = number(0, 60);
            const TRect r = Rect(x, y, x + number(5, 40), y + number(5, 30));
            const TColor colour = RGB(number(0, 255), 30, number(0, 255));
            if (number(0, 2) == 0)
                pile.push_back(new TSwatch(&bench, &bench, r, colour));
            else
                pile.push_back(new TPatch(&bench, &bench, r, colour));
        };
        for (int i = 0; i < 40; ++i) add();
        TGraphicControl* dragged = pile[static_cast<std::size_t>(number(0, 39))];
        for (int step = 0; step < 200; ++step) {
            TGraphicControl* other = pile[static_cast<std::size_t>(number(0, static_cast<int>(pile.size()) - 1))];
            const int pick = number(0, 99);
            if (pick < 60 || other == dragged) {
                dragged->SetLeft(std::clamp(dragged->Left() + number(-4, 4), -10, 110));
                dragged->SetTop(std::clamp(dragged->Top() + number(-4, 4), -10, 80));
            } else if (pick < 72) {
                TCanvas& canvas = *other->Canvas();
                canvas.Brush.Color = number(0, 1) == 0 ? Fill : Ink;
                canvas.FillRect(Rect(number(0, 10), number(0, 10), number(2, 20), number(2, 20)));
            } else if (pick < 78) {
                other->SetVisible(!other->Visible());
            } else if (pick < 84) {
                if (number(0, 1) == 0) other->BringToFront();
                else other->SendToBack();
            } else if (pick < 88) {
                std::erase(pile, other);
                delete other;
            } else if (pick < 92) {
                add();
            } else if (pick < 96) {
                other->Invalidate();
            } else {
                // Another child moves now and then: it becomes the dragged one.
                other->SetLeft(other->Left() + 1);
                dragged = other;
            }
            bench.Update();
            ASSERT_EQ(bench.Image().Pixels(), ComposedFromScratch(bench).Pixels()) << "step " << step;
        }
    }
}

// Children made one after another on the same spot, each an opaque cover of
// the one before, then a cover that comes and goes over a dragged child
// while children behind draw: what the cover hid is composed when it goes,
// with what was drawn behind it meanwhile.
TEST(Composition, WhatACoverHidWhileItStoodIsRightWhenItGoes)
{
    for (unsigned seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        std::mt19937 random(seed);
        const auto number = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
        TScrollBox bench(nullptr);
        bench.SetBounds(0, 0, 120, 90);
        std::vector<TGraphicControl*> behind;
        for (int i = 0; i < 12; ++i) {
            const int x = number(0, 70);
            const int y = number(0, 50);
            behind.push_back(new TPatch(&bench, &bench, Rect(x, y, x + number(10, 50), y + number(10, 40)),
                                        RGB(number(0, 255), 60, number(0, 255))));
            // Stacked: each new one made where the last stood, over it.
            if (i > 6) behind.back()->SetBounds(behind[6]->Left(), behind[6]->Top(), 30, 30);
            bench.Update();
        }
        auto* dragged = new TPatch(&bench, &bench, Rect(30, 20, 60, 50), Ink);
        auto* cover = new TSwatch(&bench, &bench, Rect(20, 10, 80, 70), Fill);
        bench.Update();
        for (int step = 0; step < 120; ++step) {
            const int pick = number(0, 9);
            if (pick < 5) {
                dragged->SetLeft(std::clamp(dragged->Left() + number(-3, 3), 10, 60));
                dragged->SetTop(std::clamp(dragged->Top() + number(-3, 3), 0, 50));
            } else if (pick < 7) {
                TCanvas& canvas = *behind[static_cast<std::size_t>(number(0, 11))]->Canvas();
                canvas.Brush.Color = number(0, 1) == 0 ? Fill : Key;
                canvas.FillRect(Rect(number(0, 20), number(0, 20), number(5, 40), number(5, 40)));
            } else {
                cover->SetVisible(!cover->Visible());
            }
            bench.Update();
            ASSERT_EQ(bench.Image().Pixels(), ComposedFromScratch(bench).Pixels()) << "step " << step;
        }
    }
}

// Children made on a few spots, one over another, as pupils pile things up;
// then, in any order, children made, thrown away, moved (each in turn, so
// that what lies behind the one moving changes often, by one place or by
// many), hidden, brought forward or sent back and drawn on, a few changes
// at a time: after each round the picture equals a composition from scratch.
// With several tools, they move in turn from their different depths in a
// deeper pile, as stirring rods tick in their beakers, often several
// between two updates.
TEST(Composition, MakingThrowingAwayAndMovingInAnyOrderEqualsAFullComposition)
{
    struct Case {
        std::size_t Tools;
        int Pile;
    };
    const Case cases[] = {{1, 30}, {4, 80}, {7, 120}};
    for (unsigned run = 0; run < 8 * std::size(cases); ++run) {
        const Case& test = cases[run / 8];
        const unsigned seed = run % 8 + 1;
        SCOPED_TRACE(testing::Message() << test.Tools << " tools, seed " << seed);
        std::mt19937 random(seed);
        const auto number = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
        TScrollBox bench(nullptr);
        bench.SetBounds(0, 0, 120, 90);
        const TPoint spots[] = {{5, 5}, {40, 30}, {44, 33}, {80, 50}};
        std::vector<TGraphicControl*> all;
        const auto make = [&] {
            const TPoint at = spots[number(0, 3)];
            const TRect r = Rect(at.X, at.Y, at.X + number(8, 36), at.Y + number(8, 30));
            const TColor colour = RGB(number(0, 255), number(0, 255), 120);
            TGraphicControl* made = nullptr;
            if (number(0, 3) == 0)
                made = new TSwatch(&bench, &bench, r, colour);
            else
                made = new TPatch(&bench, &bench, r, colour);
            // Made as the lab makes its things: put in place once it is on the bench.
            made->SetLeft(at.X + number(0, 2));
            all.push_back(made);
        };
        const auto any = [&] { return all[static_cast<std::size_t>(number(0, static_cast<int>(all.size()) - 1))]; };
        for (int i = 0; i < test.Pile; ++i) make();
        bench.Update();
        std::vector<TGraphicControl*> tools(test.Tools, nullptr);
        std::size_t turn = 0;
        tools[0] = any();
        for (int step = 0; step < 300; ++step) {
            for (int change = number(1, 3); change > 0; --change) {
                TGraphicControl*& moving = tools[turn];
                const int pick = number(0, 99);
                if (all.size() < 3 || pick < 12) {
                    make();
                } else if (pick < 24) {
                    TGraphicControl* gone = any();
                    std::erase(all, gone);
                    std::replace(tools.begin(), tools.end(), gone, static_cast<TGraphicControl*>(nullptr));
                    delete gone;
                } else if (pick < 44 || moving == nullptr) {
                    // Another child starts moving.
                    moving = any();
                    moving->SetLeft(moving->Left() + number(-3, 3));
                } else if (pick < 64) {
                    moving->SetBounds(std::clamp(moving->Left() + number(-4, 4), -10, 110),
                                      std::clamp(moving->Top() + number(-4, 4), -10, 80), moving->Width(),
                                      moving->Height());
                    turn = (turn + 1) % tools.size();
                } else if (pick < 72) {
                    TGraphicControl* other = any();
                    if (number(0, 1) == 0) other->BringToFront();
                    else other->SendToBack();
                } else if (pick < 78) {
                    TGraphicControl* other = any();
                    other->SetVisible(!other->Visible());
                } else if (pick < 90) {
                    TCanvas& canvas = *any()->Canvas();
                    canvas.Brush.Color = number(0, 1) == 0 ? Fill : Key;
                    canvas.FillRect(Rect(number(-2, 20), number(-2, 20), number(0, 40), number(0, 40)));
                } else if (pick < 95) {
                    any()->Invalidate();
                } else {
                    // Several children step back or forward at once.
                    for (int k = number(2, 20); k > 0; --k) any()->BringToFront();
                }
            }
            bench.Update();
            ASSERT_EQ(bench.Image().Pixels(), ComposedFromScratch(bench).Pixels()) << "step " << step;
        }
    }
}
