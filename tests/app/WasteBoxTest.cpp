/*
 * Checks the waste bin on a bench: which items it accepts, when its lid opens and shuts, how it is
 * moved, and how it looks and works without its picture. Some tests play mouse events through the
 * bench, so the whole drag is covered; others call the bin's own handlers to test one step. The
 * lid is judged from the pixels on the bin's surface, not from a flag, so a test lets the bench
 * paint a new bin before it looks.
 */
#include "app/WasteBox.h"

#include "containers/Bottles.h"
#include "containers/Boxes.h"
#include "tests/items/BenchFixture.h"
#include "tests/items/FieldNames.h"
#include "tests/items/TestItem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What the bin's surface shows, compared with one half of its picture.
enum class Lid { Closed, Open, Neither };

class WasteBoxTest : public BenchFixture {
protected:
    // Compares the whole surface with both halves of the picture in one pass; each half stays a
    // candidate until one pixel disagrees. The bin must have its picture.
    Lid Shown(TWastesBox& bin)
    {
        const TBitmap& picture = *bin.Picture;
        // The picture is 200 wide for a bin of 100, with the closed lid on the left, so pixel 5 of
        // the open frame is at 105.
        const int half = picture.Width() / 2;
        bool closed = true;
        bool open = true;
        for (int y = 0; y < bin.Height(); ++y)
            for (int x = 0; x < bin.Width(); ++x) {
                TColor shown = clWhite;
                const bool drawn = bin.SurfacePixel(x, y, shown);
                const TColor left = picture.Pixel(x, y);
                const TColor right = picture.Pixel(half + x, y);
                // Painted transparently, white pixels of the picture may be left undrawn.
                if (drawn ? shown != left : left != clWhite) closed = false;
                // The open frame must cover the surface, so a pixel left undrawn rules it out,
                // even a white one.
                if (!drawn || shown != right) open = false;
            }
        return open ? Lid::Open : closed ? Lid::Closed : Lid::Neither;
    }
};

TEST_F(WasteBoxTest, ANewBinShowsTheClosedFrameAndAlwaysItsHint)
{
    TWastesBox* bin = PutBin();
    EXPECT_EQ(bin->Width(), 100);
    EXPECT_EQ(bin->Height(), 120);
    EXPECT_EQ(bin->Picture->Width(), 200);
    EXPECT_TRUE(bin->Picture->Transparent());
    EXPECT_EQ(bin->Hint(), "Κάδος απορριμάτων");
    EXPECT_TRUE(bin->ShowHint());
    EXPECT_FALSE(bin->Moving);
    EXPECT_EQ(bin->ClassName(), "TWastesBox");
    bench->Update();
    EXPECT_EQ(Shown(*bin), Lid::Closed);
    EXPECT_TRUE(host.Messages.empty());
}

TEST_F(WasteBoxTest, TheLidOpensWhileAFreeItemIsOverItAndClosesOnLeaveAndDrop)
{
    TWastesBox* bin = PutBin();
    TReagentContainer* box = Put<TNaClBox>(20, 20);
    bench->Update();

    Press(mbRight, 30, 30);
    MoveTo(mbRight, 60, 60);
    MoveTo(mbRight, CentreX(*bin), CentreY(*bin));
    EXPECT_EQ(Shown(*bin), Lid::Open);
    MoveTo(mbRight, CentreX(*bin) + 5, CentreY(*bin) + 5);
    EXPECT_EQ(Shown(*bin), Lid::Open);
    MoveTo(mbRight, 200, 100);
    EXPECT_EQ(Shown(*bin), Lid::Closed);

    TDeathWatch watch(box);
    MoveTo(mbRight, CentreX(*bin), CentreY(*bin));
    EXPECT_EQ(Shown(*bin), Lid::Open);
    Release(mbRight, CentreX(*bin), CentreY(*bin));
    EXPECT_TRUE(watch.Gone);
    EXPECT_EQ(Shown(*bin), Lid::Closed);
    EXPECT_EQ(bench->ControlCount(), 1);
}

TEST_F(WasteBoxTest, TheBinTakesExactlyTheFreeLabItems)
{
    TWastesBox* bin = PutBin();
    TReagentContainer* bottle = Put<TWaterBottle>(10, 10);
    TTestItem* tool = Adopt(new TTestItem(bench, ToolMouseRules), 200, 10);
    auto* plain = Put<TWastesBox>(300, 10);
    bench->Update();

    // Another bin is no lab item, and an engaged item may not go: refused
    // in every state, with the lid left shut.
    bottle->Partner = tool;
    for (TDragState state : {dsDragEnter, dsDragMove, dsDragLeave}) {
        EXPECT_FALSE(bin->DragOver(plain, 5, 5, state));
        EXPECT_FALSE(bin->DragOver(bottle, 5, 5, state));
        EXPECT_EQ(Shown(*bin), Lid::Closed);
    }
    bottle->Partner = nullptr;
    EXPECT_TRUE(bin->DragOver(bottle, 5, 5, dsDragEnter));
    EXPECT_EQ(Shown(*bin), Lid::Open);
    // Leaving with an accepted item closes the lid at once.
    EXPECT_TRUE(bin->DragOver(tool, 5, 5, dsDragMove));
    EXPECT_EQ(Shown(*bin), Lid::Open);
    // Leave still answers true for an item the bin would take, while it shuts the lid.
    EXPECT_TRUE(bin->DragOver(tool, 5, 5, dsDragLeave));
    EXPECT_EQ(Shown(*bin), Lid::Closed);
}

TEST_F(WasteBoxTest, ARepaintShowsTheClosedBinAgain)
{
    TWastesBox* bin = PutBin();
    TReagentContainer* box = Put<TSugarBox>(20, 20);
    bench->Update();
    ASSERT_TRUE(bin->DragOver(box, 5, 5, dsDragEnter));
    ASSERT_EQ(Shown(*bin), Lid::Open);
    // Painting draws the closed lid even with an item still over the bin, as no leave was sent.
    bin->Invalidate();
    bench->Update();
    EXPECT_EQ(Shown(*bin), Lid::Closed);
}

// The lid is drawn when it changes, not on every move over the bin: moves
// with the lid open change nothing on the bench, and after a repaint the
// next move over it opens the lid again.
TEST_F(WasteBoxTest, MovesOverTheOpenBinRedrawNothing)
{
    TWastesBox* bin = PutBin();
    TReagentContainer* box = Put<TSugarBox>(20, 20);
    bench->Update();
    ASSERT_TRUE(bin->DragOver(box, 5, 5, dsDragEnter));
    // Update returns the area it redrew and clears it, so the empty results below speak for the
    // moves alone.
    EXPECT_FALSE(bench->Update().IsEmpty());
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(bin->DragOver(box, 6 + i, 5, dsDragMove));
        EXPECT_TRUE(bench->Update().IsEmpty()) << "move " << i;
        EXPECT_EQ(Shown(*bin), Lid::Open);
    }
    bin->Invalidate();
    bench->Update();
    ASSERT_EQ(Shown(*bin), Lid::Closed);
    // The repaint shut the lid with the item still above it; this move must notice that and draw
    // it open, though no new enter comes.
    ASSERT_TRUE(bin->DragOver(box, 5, 5, dsDragMove));
    EXPECT_EQ(Shown(*bin), Lid::Open);
    ASSERT_TRUE(bin->DragOver(box, 5, 5, dsDragLeave));
    EXPECT_EQ(Shown(*bin), Lid::Closed);
    bench->Update();
    ASSERT_TRUE(bin->DragOver(box, 5, 5, dsDragLeave));
    EXPECT_TRUE(bench->Update().IsEmpty()) << "closed already";
}

TEST_F(WasteBoxTest, TheLeftButtonMovesTheBinAndAReleaseOfAnyButtonEndsTheMove)
{
    TWastesBox* bin = PutBin();
    const int left = bin->Left();
    const int top = bin->Top();
    // Added after the bin, so it starts in front and the press has to raise the bin.
    TTestItem* other = Put<TTestItem>(10, 10);
    ASSERT_NE(bench->ControlList().back(), bin);

    Press(mbLeft, left + 10, top + 20);
    EXPECT_TRUE(bin->Moving);
    EXPECT_EQ(bench->ControlList().back(), bin);
    EXPECT_EQ(bin->GrabX, 10);
    EXPECT_EQ(bin->GrabY, 20);
    MoveTo(mbLeft, left - 90, top - 80);
    // The bin goes where the pointer is, less the grab point: left - 90 - 10 and top - 80 - 20.
    EXPECT_EQ(bin->Left(), left - 100);
    EXPECT_EQ(bin->Top(), top - 100);
    Release(mbLeft, left - 100, top - 100);
    EXPECT_FALSE(bin->Moving);
    // The release moves it once more: left - 100 - 10 and top - 100 - 20.
    EXPECT_EQ(bin->Left(), left - 110);
    EXPECT_EQ(bin->Top(), top - 120);

    // Pressed with the left button, released with the right one.
    bin->MouseDown(mbLeft, ssLeft, 10, 10);
    // Called on the bin itself, so positions count from its corner: 15 - 10 and 12 - 10 shift it
    // by 5 and 2, from left - 110 to left - 105.
    bin->MouseUp(mbRight, 0, 15, 12);
    EXPECT_FALSE(bin->Moving);
    EXPECT_EQ(bin->Left(), left - 105);
    EXPECT_EQ(bin->Top(), top - 118);
    bin->MouseMove(0, 50, 50);
    EXPECT_EQ(bin->Left(), left - 105);
    EXPECT_EQ(other->Left(), 10);
}

TEST_F(WasteBoxTest, TheBinCannotBeDraggedAndIgnoresTheResetMessage)
{
    TWastesBox* bin = PutBin();
    const TRect bounds = bin->BoundsRect();
    Press(mbRight, bin->Left() + 10, bin->Top() + 10);
    EXPECT_FALSE(bench->DragPending());
    EXPECT_TRUE(bin->FocusRects().empty());
    MoveTo(mbRight, 20, 20);
    Release(mbRight, 20, 20);
    Press(mbMiddle, bin->Left() + 10, bin->Top() + 10);
    Release(mbMiddle, bin->Left() + 10, bin->Top() + 10);
    EXPECT_FALSE(bin->Moving);
    EXPECT_EQ(bin->BoundsRect(), bounds);

    bench->Update();
    bin->Perform(WM_USER, 0, 0);
    EXPECT_EQ(bin->BoundsRect(), bounds);
    EXPECT_EQ(Shown(*bin), Lid::Closed);
    EXPECT_TRUE(bin->Hint() == "Κάδος απορριμάτων" && bin->ShowHint());
}

TEST_F(WasteBoxTest, WithoutItsPictureTheBinIsARectangleThatStillTakesItems)
{
    // Must come before the bin is made, which is when it looks for its picture.
    TResourceRegistry::Instance().Hide("WASTEBOX2");
    TWastesBox* bin = PutBin();
    EXPECT_EQ(host.Messages, std::vector<std::string>{"WasteBox image not loaded"});
    EXPECT_EQ(bin->Picture, nullptr);
    EXPECT_EQ(bin->Width(), 64);
    EXPECT_EQ(bin->Height(), 64);
    EXPECT_TRUE(bin->ShowHint());
    bench->Update();
    const int x = bin->Left();
    const int y = bin->Top();
    // The plain bin is 64 by 64 with a black edge and white inside, so the far corner is 63
    // further on.
    EXPECT_EQ(bench->ImagePixel(x, y), clBlack);
    EXPECT_EQ(bench->ImagePixel(x + 63, y + 63), clBlack);
    EXPECT_EQ(bench->ImagePixel(x + 30, y + 30), clWhite);

    TReagentContainer* box = Put<TIodineBox>(20, 20);
    TDeathWatch watch(box);
    Drag(mbRight, 30, 30, x + 32, y + 32);
    EXPECT_TRUE(watch.Gone);
    bench->Update();
    // With no lid to draw, taking an item must leave the rectangle as it was.
    EXPECT_EQ(bench->ImagePixel(x, y), clBlack);
    EXPECT_EQ(bench->ImagePixel(x + 30, y + 30), clWhite);
}

TEST_F(WasteBoxTest, TheBinListsItsMoveFields)
{
    FieldNames names;
    PutBin()->InspectFields(names);
    // The vectors are compared in order, so the fields must also be reported in this order.
    EXPECT_EQ(names.Names, (std::vector<std::string>{"GrabX", "GrabY", "Moving"}));
}

} // namespace
