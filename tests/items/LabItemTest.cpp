/*
 * Checks the behaviour that bench items share, through a small test item placed on a headless
 * bench. Most tests send mouse events to the bench, which passes them on to the item under the
 * pointer, and then read the item's position, home, partner and focus rectangle. The mouse rules
 * given at creation stand for the kinds of item: box, tube and rod. Messages and sounds are
 * recorded by the host, and timers move only when a test advances the service, so nothing here
 * waits for real time.
 */
#include "items/LabItem.h"

#include "tests/items/BenchFixture.h"
#include "tests/items/TestItem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The items made here are owned by the bench and go with it in TearDown. Tests that loop over
// cases delete theirs earlier, so that the next case does not press on a leftover.
class LabItemTest : public BenchFixture {
protected:
    TTestItem* PutItem(const TMouseRules& rules = ReagentMouseRules, int left = 1, int top = 1)
    {
        return Adopt(new TTestItem(bench, rules), left, top);
    }
};

// ---- Pictures and the 64 x 64 fallback ----

TEST_F(LabItemTest, AMissingPictureLeavesAUsable64By64Rectangle)
{
    // Hidden before the item is made, since creation already loads the upright picture and reports
    // the failure.
    TResourceRegistry::Instance().Hide("NaClBox_Up");
    TTestItem* item = PutItem();
    EXPECT_EQ(host.Messages, std::vector<std::string>{"Test item image not loaded"});
    EXPECT_EQ(item->Picture, nullptr);
    EXPECT_EQ(item->Buffer, nullptr);
    EXPECT_EQ(item->Width(), 64);
    EXPECT_EQ(item->Height(), 64);

    // Painted with whatever pen and brush the canvas holds.
    item->Canvas()->Pen.Color = clRed;
    // Pen and brush get different colours so that the outline and the filling can be told apart
    // below.
    item->Canvas()->Brush.Color = clBlue;
    item->Invalidate();
    bench->Update();
    // The item stands at (1, 1), so its 64 pixels run from 1 to 64: both corners belong to the red
    // outline, and (65, 65) is already bare bench.
    EXPECT_EQ(bench->ImagePixel(1, 1), clRed);
    EXPECT_EQ(bench->ImagePixel(64, 64), clRed);
    EXPECT_EQ(bench->ImagePixel(30, 30), clBlue);
    EXPECT_EQ(bench->ImagePixel(65, 65), clWhite);

    // It never touches its bitmaps again, and everything else still works.
    TResourceRegistry::Instance().UnhideAll();
    // The pictures could be loaded again by now, yet SetDown must only change the state: no
    // bitmap, no new size and no second message.
    item->SetDown(true);
    EXPECT_TRUE(item->Down);
    EXPECT_EQ(item->Picture, nullptr);
    EXPECT_EQ(item->Width(), 64);
    EXPECT_EQ(item->Height(), 64);
    item->SetAmount(5);
    EXPECT_EQ(item->Amount, 5);
    EXPECT_TRUE(item->ShowHint());
    EXPECT_EQ(host.Messages.size(), 1u);
}

TEST_F(LabItemTest, SetDownSwitchesPictureKeepingTheTopLeftCorner)
{
    TTestItem* item = PutItem(ReagentMouseRules, 40, 30);
    ASSERT_EQ(item->Width(), 77);
    ASSERT_EQ(item->Height(), 58);

    item->SetDown(true);
    // The tilted picture is 70 x 90 and the upright one 77 x 58; left and top stay while width,
    // height and buffer follow the picture.
    EXPECT_EQ(item->BoundsRect(), Rect(40, 30, 40 + 70, 30 + 90));
    EXPECT_EQ(item->Buffer->Width(), 70);
    EXPECT_EQ(item->Buffer->Height(), 90);
    EXPECT_TRUE(item->Picture->Transparent());
    EXPECT_EQ(item->Redraws, 1);

    // The same value again loads nothing (a hidden picture would be noticed).
    TResourceRegistry::Instance().Hide("NaClBox_Down");
    item->SetDown(true);
    EXPECT_TRUE(host.Messages.empty());
    EXPECT_EQ(item->Redraws, 1);

    item->SetDown(false);
    EXPECT_EQ(item->BoundsRect(), Rect(40, 30, 40 + 77, 30 + 58));
    EXPECT_EQ(item->Buffer->Width(), 77);
    EXPECT_EQ(item->Redraws, 2);
}

TEST_F(LabItemTest, AMissingDownPictureFallsBackAtSetDown)
{
    TResourceRegistry::Instance().Hide("NaClBox_Down");
    // Creation succeeds because only the upright picture is loaded at that point.
    TTestItem* item = PutItem(ReagentMouseRules, 40, 30);
    ASSERT_NE(item->Picture, nullptr);
    item->SetDown(true);
    EXPECT_EQ(host.Messages, std::vector<std::string>{"Test item image not loaded"});
    EXPECT_TRUE(item->Down);
    EXPECT_EQ(item->Picture, nullptr);
    EXPECT_EQ(item->Buffer, nullptr);
    // The fallback keeps the corner too: 40 + 64 = 104 and 30 + 64 = 94.
    EXPECT_EQ(item->BoundsRect(), Rect(40, 30, 104, 94));
    item->SetDown(false);
    EXPECT_FALSE(item->Down);
    // Still 64 although the upright picture is available: once an item has fallen back it does not
    // return to pictures, and it does not complain again.
    EXPECT_EQ(item->Width(), 64);
    EXPECT_EQ(host.Messages.size(), 1u);
}

// ---- SetAmount and Redraw ----

TEST_F(LabItemTest, SetAmountRedrawsOnlyOnAChangeButAlwaysSetsTheHint)
{
    TTestItem* item = PutItem();
    item->SetAmount(3);
    EXPECT_EQ(item->Redraws, 1);
    EXPECT_TRUE(item->ShowHint());

    // Switched off by hand, so that only SetAmount can bring it back. The same amount must do so
    // without another redraw.
    item->SetShowHint(false);
    item->SetAmount(3);
    EXPECT_EQ(item->Redraws, 1);
    EXPECT_TRUE(item->ShowHint());

    item->SetAmount(0);
    EXPECT_EQ(item->Redraws, 2);
    EXPECT_FALSE(item->ShowHint());
    // The reverse: an empty item loses its hint even when the amount was zero already.
    item->SetShowHint(true);
    item->SetAmount(0);
    EXPECT_FALSE(item->ShowHint());
    EXPECT_EQ(item->Redraws, 2);
}

TEST_F(LabItemTest, SetAmountComparesTheFullExtendedValue)
{
    TTestItem* item = PutItem();
    item->SetAmount(0.1L);
    const int before = item->Redraws;
    // Equal as doubles, different as extended values.
    const Extended fromDouble = static_cast<Extended>(0.1);
    // Makes sure the two values differ only beyond double precision. A comparison narrowed to
    // double would take them for equal and skip the redraw. The test needs an Extended that is
    // wider than double.
    ASSERT_EQ(static_cast<double>(fromDouble), static_cast<double>(0.1L));
    item->SetAmount(fromDouble);
    EXPECT_EQ(item->Redraws, before + 1);
    EXPECT_EQ(item->Amount, fromDouble);
}

TEST_F(LabItemTest, RedrawComposesContentsUnderThePictureAndShowsItAtOnce)
{
    TTestItem* item = PutItem();
    // A picture that is white (transparent) but for one black pixel over
    // the contents and one outside them.
    item->Picture = std::make_unique<TBitmap>(20, 20);
    item->Picture->SetPixel(2, 2, clBlack);
    item->Picture->SetPixel(15, 15, clBlack);
    item->Picture->SetTransparent(true);
    item->Buffer = std::make_unique<TBitmap>(20, 20);
    // Filled with blue so that anything left over from the old frame would show.
    item->Buffer->Canvas()->Brush.Color = clBlue;
    item->Buffer->Canvas()->FillRect(Rect(0, 0, 20, 20));

    item->Redraw();
    const TBitmap& frame = *item->Buffer;
    // (1, 1) is contents seen through the transparent white, (2, 2) is the picture lying over the
    // contents, (15, 15) is the picture alone, and (12, 12) is white because the old blue was
    // wiped before composing.
    EXPECT_EQ(frame.Pixel(1, 1), clRed);
    EXPECT_EQ(frame.Pixel(2, 2), clBlack);
    EXPECT_EQ(frame.Pixel(15, 15), clBlack);
    EXPECT_EQ(frame.Pixel(12, 12), clWhite);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            TColor shown = 0;
            // Read without a call to bench->Update(), so the frame must have reached the screen
            // within Redraw itself.
            ASSERT_TRUE(item->SurfacePixel(x, y, shown)) << x << "," << y;
            EXPECT_EQ(shown, frame.Pixel(x, y)) << x << "," << y;
        }
}

// ---- Moving with the left button ----

struct MoveCase {
    const char* Name;
    TMouseRules Rules;
    // A rod goes to its home on the press, here the initial (0, 0); the others stay where they
    // are.
    TPoint AfterPress;  // where the item stands right after the press
    // A box leaves its home alone when moved with the left button; the tube and the rod take the
    // place where they are let go.
    TPoint HomeAfterMove;
};

TEST_F(LabItemTest, LeftButtonMovesFollowTheMouseWithEachClassHomeRule)
{
    const MoveCase cases[] = {
        {"box", ReagentMouseRules, {40, 30}, {0, 0}},
        {"tube", VesselMouseRules, {40, 30}, {70, 50}},
        {"rod", ToolMouseRules, {0, 0}, {70, 50}},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTestItem* item = PutItem(c.Rules, 40, 30);
        // The item stands at (40, 30), so the grab point is 45 - 40 = 5 and 36 - 30 = 6. From then
        // on the corner is the mouse position less the grab point: (60, 46) gives (55, 40), and
        // the release at (75, 56) gives (70, 50). This holds for the rod as well, although the
        // press itself moves it.
        Press(mbLeft, 45, 36);
        EXPECT_TRUE(item->Moving);
        EXPECT_EQ(item->GrabX, 5);
        EXPECT_EQ(item->GrabY, 6);
        EXPECT_EQ(TPoint(item->Left(), item->Top()), c.AfterPress);
        MoveTo(mbLeft, 60, 46);
        EXPECT_EQ(TPoint(item->Left(), item->Top()), TPoint(55, 40));
        Release(mbLeft, 75, 56);
        EXPECT_FALSE(item->Moving);
        EXPECT_EQ(TPoint(item->Left(), item->Top()), TPoint(70, 50));
        EXPECT_EQ(TPoint(item->HomeLeft, item->HomeTop), c.HomeAfterMove);
        delete item;
    }
}

TEST_F(LabItemTest, ALeftPressBringsTheItemToTheFront)
{
    TTestItem* back = PutItem(ReagentMouseRules, 10, 10);
    TTestItem* front = PutItem(ReagentMouseRules, 200, 200);
    // The last control in the list is the one in front.
    ASSERT_EQ(bench->ControlList().back(), front);
    Press(mbLeft, 15, 15);
    Release(mbLeft, 15, 15);
    EXPECT_EQ(bench->ControlList().back(), back);
}

TEST_F(LabItemTest, ARightPressSavesHomeOnlyWhereTheClassSaysAndTheFocusRectangleComesAndGoes)
{
    struct Case {
        const char* Name;
        TMouseRules Rules;
        // (0, 0) is the initial home, so for the rod it shows that nothing was saved.
        TPoint Home;
    };
    const Case cases[] = {
        {"box", ReagentMouseRules, {40, 30}},
        {"tube", VesselMouseRules, {40, 30}},
        {"rod", ToolMouseRules, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TTestItem* item = PutItem(c.Rules, 40, 30);
        Press(mbRight, 50, 40);
        EXPECT_TRUE(bench->DragPending());
        // The rectangle is in the item's own coordinates and covers all of its 77 x 58 pixels.
        EXPECT_EQ(item->FocusRects(), std::vector<TRect>{Rect(0, 0, 77, 58)});
        EXPECT_EQ(TPoint(item->HomeLeft, item->HomeTop), c.Home);
        // Released before the threshold: the drag ends with no target.
        Release(mbRight, 50, 40);
        EXPECT_TRUE(item->FocusRects().empty());
        EXPECT_EQ(TPoint(item->Left(), item->Top()), TPoint(40, 30));
        EXPECT_FALSE(item->Moving);
        delete item;
    }
}

TEST_F(LabItemTest, ATiltedVesselIgnoresEveryPress)
{
    for (const TMouseRules& rules : {ReagentMouseRules, VesselMouseRules}) {
        TTestItem* item = PutItem(rules, 40, 30);
        // Set directly and not through SetDown, so the item keeps its upright size and the press
        // surely lands on it.
        item->Down = true;
        Press(mbLeft, 45, 35);
        EXPECT_FALSE(item->Moving);
        Release(mbLeft, 45, 35);
        Press(mbRight, 45, 35);
        EXPECT_FALSE(bench->DragPending());
        EXPECT_TRUE(item->FocusRects().empty());
        // Box and tube do save their home on a right press when upright, so the untouched (0, 0)
        // shows that the press was dropped before that step.
        EXPECT_EQ(TPoint(item->HomeLeft, item->HomeTop), TPoint(0, 0));
        Release(mbRight, 45, 35);
        delete item;
    }
}

TEST_F(LabItemTest, AnEngagedItemIgnoresTheLeftPressAndDragsOnlyWhereTheClassAllows)
{
    struct Case {
        const char* Name;
        TMouseRules Rules;
        // Whether a right press may still begin a drag while the item has a partner. The left
        // press is refused for all three kinds.
        bool Drags;
    };
    const Case cases[] = {
        {"box", ReagentMouseRules, true},
        {"tube", VesselMouseRules, false},
        {"rod", ToolMouseRules, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TTestItem* other = PutItem(ReagentMouseRules, 300, 200);
        TTestItem* item = PutItem(c.Rules, 40, 30);
        item->Partner = other;
        Press(mbLeft, 45, 35);
        EXPECT_FALSE(item->Moving);
        EXPECT_EQ(TPoint(item->Left(), item->Top()), TPoint(40, 30));
        Release(mbLeft, 45, 35);
        Press(mbRight, 45, 35);
        EXPECT_EQ(bench->DragPending(), c.Drags);
        Release(mbRight, 45, 35);
        EXPECT_TRUE(item->FocusRects().empty());
        delete item;
        delete other;
    }
}

TEST_F(LabItemTest, AMoveStopsFollowingOnceTheItemIsEngagedOrTilted)
{
    // Tools stop following when they get a partner, vessels when tilted.
    for (const TMouseRules& rules : {ToolMouseRules, VesselMouseRules}) {
        TTestItem* other = PutItem(ReagentMouseRules, 300, 200);
        TTestItem* item = PutItem(rules, 40, 30);
        // A rod jumps home on the press, so home is set to where the item stands. After that, any
        // change of position could only come from following the mouse.
        item->HomeLeft = 40;
        item->HomeTop = 30;
        Press(mbLeft, 45, 35);
        // The state changes between press and move, as when something else engages or tilts the
        // item while the button is held.
        if (rules.IgnoreWhileDown) item->Down = true;
        else item->Partner = other;
        MoveTo(mbLeft, 80, 80);
        Release(mbLeft, 90, 90);
        // Neither the move nor the release at (90, 90) may shift the item or save a new home.
        EXPECT_EQ(TPoint(item->Left(), item->Top()), TPoint(40, 30));
        EXPECT_EQ(TPoint(item->HomeLeft, item->HomeTop), TPoint(40, 30));
        // Not left following the mouse once it is free again.
        EXPECT_FALSE(item->Moving);
        delete item;
        delete other;
    }
}

TEST_F(LabItemTest, TheMiddleButtonDoesNothing)
{
    TTestItem* item = PutItem(VesselMouseRules, 40, 30);
    Press(mbMiddle, 45, 35);
    EXPECT_FALSE(item->Moving);
    EXPECT_FALSE(bench->DragPending());
    MoveTo(mbMiddle, 80, 80);
    Release(mbMiddle, 80, 80);
    EXPECT_EQ(TPoint(item->Left(), item->Top()), TPoint(40, 30));
    EXPECT_TRUE(item->FocusRects().empty());
}

// ---- Dragging with the right button ----

TEST_F(LabItemTest, ADragRefusedEverywhereLeavesTheItemWhereItWas)
{
    TTestItem* other = PutItem(ReagentMouseRules, 250, 150);
    TTestItem* item = PutItem(ReagentMouseRules, 40, 30);
    // The other item accepts no drop, so the drag ends without a target. The dragged item itself
    // does not travel with the mouse during a right drag.
    Drag(mbRight, 45, 35, CentreX(*other), CentreY(*other));
    EXPECT_FALSE(bench->DragActive());
    EXPECT_EQ(TPoint(item->Left(), item->Top()), TPoint(40, 30));
    EXPECT_TRUE(item->FocusRects().empty());
    EXPECT_EQ(TPoint(other->Left(), other->Top()), TPoint(250, 150));
    EXPECT_EQ(item->Resets + other->Resets, 0);

    // Dropped on the empty bench, and cancelled with Escape: the same.
    Drag(mbRight, 45, 35, 200, 300);
    EXPECT_TRUE(item->FocusRects().empty());
    Press(mbRight, 45, 35);
    MoveTo(mbRight, 80, 80);
    ASSERT_TRUE(bench->DragActive());
    // Escape ends the drag while the button is still held, so the release that follows must find
    // nothing left to finish.
    bench->KeyEscape();
    Release(mbRight, 80, 80);
    EXPECT_TRUE(item->FocusRects().empty());
    EXPECT_EQ(TPoint(item->Left(), item->Top()), TPoint(40, 30));
}

TEST_F(LabItemTest, AnItemDroppedOnTheBinIsGoneAfterTheBinGotTheResetMessage)
{
    auto* bin = PutBin<TRecordingBin>();
    TTestItem* item = PutItem(ToolMouseRules, 40, 30);
    // Made after the item and on the stack, so it outlives the item's removal and can still be
    // asked about it.
    TDeathWatch watch(item);
    bin->Watch = &watch;
    Drag(mbRight, 45, 35, CentreX(*bin), CentreY(*bin));
    EXPECT_TRUE(watch.Gone);
    // One entry that is true: the bin got the reset message exactly once, and the item still
    // existed then. Deleting the item first would leave whoever handles that message with a dead
    // pointer.
    EXPECT_EQ(bin->ItemAliveAtReset, std::vector<bool>{true});
    EXPECT_EQ(bench->ControlCount(), 1);
    // Paints once more, which would go wrong if the bench still held on to the removed item.
    bench->Update();
}

TEST_F(LabItemTest, AnEngagedItemCannotReachTheBin)
{
    TWastesBox* bin = PutBin();
    TTestItem* other = PutItem(ReagentMouseRules, 300, 10);
    // Box rules are used on purpose: an engaged box may still begin a drag, so the refusal has to
    // come at the drop and not at the press.
    TTestItem* item = PutItem(ReagentMouseRules, 40, 30);
    item->Partner = other;
    TDeathWatch watch(item);
    Drag(mbRight, 45, 35, CentreX(*bin), CentreY(*bin));
    EXPECT_FALSE(watch.Gone);
    EXPECT_TRUE(item->FocusRects().empty());
}

// ---- Partners, the reset message, timers, sounds ----

TEST_F(LabItemTest, TheResetMessageRunsTheClassResetAndOtherMessagesDoNot)
{
    TTestItem* item = PutItem(ReagentMouseRules, 40, 30);
    TTestItem* other = PutItem(ReagentMouseRules, 300, 10);
    item->HomeLeft = 5;
    item->HomeTop = 6;
    item->Partner = other;
    item->SetDown(true);
    // A neighbouring message number must not set off the reset.
    item->Perform(WM_USER + 1, 0, 0);
    EXPECT_EQ(item->Resets, 0);
    item->Perform(WM_USER, 0, 0);
    EXPECT_EQ(item->Resets, 1);
    EXPECT_FALSE(item->Down);
    // A reset both rights the item and sends it home: corner (5, 6) with the upright size, 77 x
    // 58.
    EXPECT_EQ(item->BoundsRect(), Rect(5, 6, 5 + 77, 6 + 58));
    EXPECT_EQ(item->Partner, nullptr);
}

TEST_F(LabItemTest, APartnerLinkIsClearedWhenThePartnerGoes)
{
    TTestItem* a = PutItem();
    TTestItem* b = PutItem();
    a->Partner = b;
    b->Partner = a;
    delete b;
    EXPECT_EQ(a->Partner, nullptr);

    // A link that was ended and made again still clears, in both directions.
    TTestItem* c = PutItem();
    a->Partner = c;
    c->Partner = a;
    // Only a's link is ended here while c still points back at a. Ending it must not cost c its
    // notice of a's destruction, or c would keep a dead pointer.
    a->Partner = nullptr;
    a->Partner = c;
    delete a;
    EXPECT_EQ(c->Partner, nullptr);
}

TEST_F(LabItemTest, APartnerThrownAwayLeavesNoDanglingLink)
{
    // A strip standing in a tube keeps the tube as its partner while the
    // tube itself is free and may go into the bin.
    TWastesBox* bin = PutBin();
    TTestItem* strip = PutItem(ToolMouseRules, 300, 10);
    TTestItem* tube = PutItem(VesselMouseRules, 40, 30);
    // The link goes one way only. The tube has no partner of its own, so the bin accepts it, and
    // the strip must learn of its end all the same.
    strip->Partner = tube;
    Drag(mbRight, 45, 35, CentreX(*bin), CentreY(*bin));
    EXPECT_EQ(strip->Partner, nullptr);
}

TEST_F(LabItemTest, TimersTickForTheirItemOrReportThatNoneIsLeft)
{
    TTestItem* item = PutItem();
    int ticks = 0;
    TTimer* timer = item->MakeTimer(100, [&](TObject*) { ++ticks; });
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->Interval(), 100u);
    EXPECT_EQ(timer->Owner(), item);
    // 250 ms at an interval of 100 ms gives ticks at 100 and 200, so two.
    TTimerService::Instance().Advance(250);
    EXPECT_EQ(ticks, 2);

    // With the limit at the number of timers now alive, the next request must fail: null comes
    // back and the user gets a message.
    TTimerService::Instance().SetLimit(TTimerService::Instance().LiveCount());
    TTimer* none = item->MakeTimer(50, [&](TObject*) { ++ticks; });
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(host.Messages, std::vector<std::string>{"No more Timers"});

    // FreeTimer also clears the caller's pointer, which is why the second call below finds null
    // and does nothing.
    TTestItem::FreeTimer(timer);
    EXPECT_EQ(timer, nullptr);
    TTimerService::Instance().Advance(500);
    EXPECT_EQ(ticks, 2);
    TTestItem::FreeTimer(timer);
}

TEST_F(LabItemTest, PourSoundsLoopInTheBackgroundAndStopSynchronously)
{
    // Only the address matters: it identifies the pour that owns the sound.
    const int pour = 0;
    StartPourSound(&pour, PourSolidSound);
    // The same owner starts again, which replaces its sound. One stop is therefore enough for
    // silence.
    StartPourSound(&pour, PourLiquidSound);
    StopPourSound(&pour);
    ASSERT_EQ(host.Sounds.size(), 3u);
    EXPECT_EQ(host.Sounds[0].Name, "poursol.wav");
    // 9 is SND_ASYNC (1) together with SND_LOOP (8).
    EXPECT_EQ(host.Sounds[0].Flags, 9u);
    EXPECT_EQ(host.Sounds[1].Name, "pourliq.wav");
    EXPECT_EQ(host.Sounds[1].Flags, SND_ASYNC | SND_LOOP);
    EXPECT_TRUE(host.Sounds[2].Stop);
    EXPECT_EQ(host.Sounds[2].Flags, SND_SYNC);
    EXPECT_TRUE(host.CurrentSound.empty());
}

// What is heard always follows what runs: the latest pour still running
// plays, and silence comes only when none runs.
TEST_F(LabItemTest, ThePourSoundFollowsEveryPourThatStillRuns)
{
    struct Step {
        char Op; // s: start, t: stop, f: forget
        int Owner;
        // Read only when Op is s.
        const char* File;
    };
    struct Case {
        const char* Name;
        std::vector<Step> Steps;
        std::vector<std::string> Heard; // every call, "stop" for silence
    };
    const char* sol = PourSolidSound;
    const char* liq = PourLiquidSound;
    // Heard lists the calls made to the host, not the state after each step. When the newer pour
    // ends first, the older one's file is played again. When both use the same file, ending one
    // makes no call, since the right sound is already playing. Starting 1 again makes it the
    // latest, so stopping it returns to 2. Forgetting makes no call by itself, and the forgotten
    // pour does not come back when another stops.
    const Case cases[] = {
        {"the older ends first", {{'s', 1, sol}, {'s', 2, liq}, {'t', 1, ""}, {'t', 2, ""}},
         {"poursol.wav", "pourliq.wav", "stop"}},
        {"the newer ends first", {{'s', 1, sol}, {'s', 2, liq}, {'t', 2, ""}, {'t', 1, ""}},
         {"poursol.wav", "pourliq.wav", "poursol.wav", "stop"}},
        {"the same sound plays on", {{'s', 1, liq}, {'s', 2, liq}, {'t', 2, ""}, {'t', 1, ""}},
         {"pourliq.wav", "pourliq.wav", "stop"}},
        {"a stop without a sound says nothing", {{'t', 1, ""}, {'s', 1, sol}, {'t', 2, ""}, {'t', 1, ""}, {'t', 1, ""}},
         {"poursol.wav", "stop"}},
        {"starting again plays again", {{'s', 1, sol}, {'s', 2, liq}, {'s', 1, sol}, {'t', 1, ""}, {'t', 2, ""}},
         {"poursol.wav", "pourliq.wav", "poursol.wav", "pourliq.wav", "stop"}},
        {"a forgotten pour is silent", {{'s', 1, sol}, {'s', 2, liq}, {'f', 2, ""}, {'t', 1, ""}},
         {"poursol.wav", "pourliq.wav", "stop"}},
    };
    // Distinct addresses to serve as owners; the steps use indices 1 and 2.
    const int owners[3] = {};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Calls from the case before must not be counted in this one.
        host.Sounds.clear();
        for (const Step& step : c.Steps) {
            const void* owner = &owners[step.Owner];
            if (step.Op == 's') StartPourSound(owner, step.File);
            else if (step.Op == 't') StopPourSound(owner);
            else ForgetPourSound(owner);
        }
        std::vector<std::string> heard;
        for (const auto& call : host.Sounds) heard.push_back(call.Stop ? "stop" : call.Name);
        EXPECT_EQ(heard, c.Heard);
        // An owner left registered would go on counting as a running pour and change what the next
        // case hears.
        for (const int& owner : owners) EXPECT_FALSE(HasPourSound(&owner));
    }
}

} // namespace
