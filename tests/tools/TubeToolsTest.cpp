// The tools with the real test tube: the rod stirring in it, the cylinder
// pouring into it, and the ink test from pen to strip to tube and back.
#include "tests/tools/ToolsFixture.h"

#include "tools/Paper.h"
#include "tools/Rod.h"
#include "tools/WritingTools.h"
#include "tube/Tube.h"
#include "tube/TubeTables.h"

#include <gtest/gtest.h>

namespace {

const TPoint AfterStep[8] = {{-1, -1}, {-2, -1}, {-3, -1}, {-4, 0}, {-3, 1}, {-2, 1}, {-1, 1}, {0, 0}};

class TubeToolsTest : public ToolsFixture {
protected:
    // A tube of `liquid` ml of water, as if poured earlier.
    TTube* WaterTube(Extended liquid, int left = 200, int top = 150)
    {
        TTube* tube = Put<TTube>(left, top);
        if (liquid > 0) {
            tube->Material = PureSubstance(1);
            tube->PourMode = 2;
            tube->Liquid = liquid;
            tube->SetAmount(liquid);
        }
        return tube;
    }
    static void Ticks50(int n) { TTimerService::Instance().Advance(50 * static_cast<std::int64_t>(n)); }
};

TEST_F(TubeToolsTest, TheRodStirsThroughTheWiggleAndStandsWhereThePutItAfterEightTicks)
{
    TTube* tube = WaterTube(5);
    TRod* rod = Put<TRod>(400, 10);
    DropOn(*rod, *tube);
    ASSERT_EQ(rod->Partner, tube);
    EXPECT_TRUE(rod->Stirring);
    ASSERT_NE(rod->MotionTimer, nullptr);
    EXPECT_EQ(rod->MotionTimer->Interval(), 50u);
    // Behind the tube: the glass is drawn over it.
    EXPECT_EQ(bench->Controls(0), rod);
    const TPoint start = PlaceOf(*rod);
    EXPECT_EQ(start, TPoint(200 + (tube->Width() - 7) / 2 + 3, 150 + tube->Height() - 250 - 5));
    for (int tick = 1; tick <= 8; ++tick) {
        Ticks50(1);
        const TPoint off = AfterStep[tick - 1];
        EXPECT_EQ(PlaceOf(*rod), TPoint(start.X + off.X, start.Y + off.Y)) << "tick " << tick;
    }
    EXPECT_EQ(rod->StirStep, 1);
    // Stirring changes nothing in the tube.
    EXPECT_EQ(tube->Liquid, 5);
    EXPECT_EQ(tube->Material.Code, 1);
}

TEST_F(TubeToolsTest, StirringAgainAfterAResetStartsAtStepOneWithTheSameTimer)
{
    TTube* tube = WaterTube(5);
    TRod* rod = Put<TRod>(400, 10);
    rod->HomeLeft = 400;
    rod->HomeTop = 10;
    DropOn(*rod, *tube);
    Ticks50(3);
    EXPECT_EQ(rod->StirStep, 4);
    TTimer* timer = rod->MotionTimer;
    Click(*tube);
    EXPECT_EQ(PlaceOf(*rod), TPoint(400, 10));
    EXPECT_FALSE(rod->Stirring);
    EXPECT_EQ(rod->StirStep, 1);
    EXPECT_EQ(rod->MotionTimer, timer);
    Ticks50(4);
    EXPECT_EQ(PlaceOf(*rod), TPoint(400, 10));

    DropOn(*rod, *tube);
    EXPECT_EQ(rod->MotionTimer, timer);
    const TPoint start = PlaceOf(*rod);
    Ticks50(4);
    EXPECT_EQ(PlaceOf(*rod), TPoint(start.X - 4, start.Y));
}

TEST_F(TubeToolsTest, ARodInATubeIgnoresPressesOnItself)
{
    TTube* tube = WaterTube(5);
    TRod* rod = Put<TRod>(400, 10);
    DropOn(*rod, *tube);
    const TPoint placed = PlaceOf(*rod);
    // The rod stands out above the tube's mouth.
    const int x = rod->Left() + 3;
    const int y = rod->Top() + 10;
    ASSERT_LT(y, tube->Top());
    Drag(mbLeft, x, y, x + 50, y + 20);
    Drag(mbRight, x, y, 10, 10);
    EXPECT_EQ(PlaceOf(*rod), placed);
    EXPECT_EQ(rod->Partner, tube);
    EXPECT_TRUE(rod->FocusRects().empty());
}

TEST_F(TubeToolsTest, TheRodRefusesToStandInAnEmptyTubeOrOneWithAStrip)
{
    TTube* empty = WaterTube(0);
    TRod* rod = Put<TRod>(400, 10);
    EXPECT_FALSE(empty->DragOver(rod, 3, 3, dsDragMove));
    TTube* withStrip = WaterTube(5, 100, 150);
    DropOn(*Put<TPaper>(300, 10), *withStrip);
    ASSERT_NE(withStrip->Paper, nullptr);
    EXPECT_FALSE(withStrip->DragOver(rod, 3, 3, dsDragMove));
}

TEST_F(TubeToolsTest, ARodMovesOnlyWithATube)
{
    TRod* rod = Put<TRod>(400, 10);
    rod->Partner = Put<TPaper>(300, 10);
    rod->SetStirring(true);
    Ticks50(3);
    EXPECT_EQ(PlaceOf(*rod), TPoint(400, 10));
    EXPECT_EQ(rod->StirStep, 1);
}

TEST_F(TubeToolsTest, WithoutATimerTheRodStandsStillAndTheTubeStillSendsItHome)
{
    TTube* tube = WaterTube(5);
    TRod* rod = Put<TRod>(400, 10);
    rod->HomeLeft = 400;
    rod->HomeTop = 10;
    TTimerService::Instance().SetLimit(TTimerService::Instance().LiveCount());
    DropOn(*rod, *tube);
    EXPECT_EQ(host.Messages, std::vector<std::string>{"No more Timers"});
    EXPECT_TRUE(rod->Stirring);
    const TPoint placed = PlaceOf(*rod);
    Ticks50(5);
    EXPECT_EQ(PlaceOf(*rod), placed);
    Click(*tube);
    EXPECT_EQ(PlaceOf(*rod), TPoint(400, 10));
    EXPECT_EQ(rod->Partner, nullptr);
}

TEST_F(TubeToolsTest, ACylinderPouringIntoATubeAlternatesItsStreamEveryTick)
{
    TTube* tube = WaterTube(0);
    TCylinder10ml* c = Cylinder(1, 2, 40, 200);
    DropOn(*c, *tube);
    ASSERT_EQ(c->Partner, tube);
    EXPECT_TRUE(c->Down);
    EXPECT_EQ(c->PourMode, 5);
    EXPECT_EQ(PlaceOf(*c), TPoint(200 + tube->Width() / 2 - 5, 150 - 47 - 1));
    EXPECT_EQ(host.CurrentSound, "pourliq.wav");
    for (int tick = 1; tick <= 4; ++tick) {
        const int phase = c->DropPhase;
        Tick();
        EXPECT_EQ(c->DropPhase, 3 - phase) << "tick " << tick;
        EXPECT_EQ(c->Amount, 2 - 0.25L * tick);
        // The stream's first shape reaches (2, 46), the second does not.
        EXPECT_EQ(c->Buffer->Pixel(2, 46) != clWhite, phase == 1) << "tick " << tick;
    }
    EXPECT_EQ(tube->Liquid, 1);
    // Presses on a pouring cylinder are ignored; a click on the tube ends it.
    Click(*c);
    EXPECT_EQ(c->Partner, tube);
    Click(*tube);
    EXPECT_EQ(c->Partner, nullptr);
    EXPECT_FALSE(c->Down);
    EXPECT_EQ(c->PourMode, 0);
    EXPECT_EQ(PlaceOf(*c), TPoint(40, 200));
    EXPECT_EQ(host.CurrentSound, "");
}

TEST_F(TubeToolsTest, ACylinderFilledFromABottleEmptiesIntoATube)
{
    TTube* tube = WaterTube(0, 400, 180);
    TCylinder10ml* c = Cylinder();
    DropOn(*Ethanol(250, 150, 150), *c);
    Tick(5);
    Click(*c);
    ASSERT_EQ(c->Amount, 2.5L);
    DropOn(*c, *tube);
    EXPECT_EQ(tube->Material.Code, 2);
    Tick(11);
    EXPECT_EQ(tube->Liquid, 2.5L);
    EXPECT_EQ(c->Amount, 0);
    EXPECT_EQ(c->Partner, nullptr);
    EXPECT_FALSE(c->ShowHint());
    EXPECT_EQ(c->Hint(), "Αιθανόλη");
}

// The strip in the tube: copied into the mouth of an empty tube, laid over
// the liquid with AND (white lets the liquid through) in a tube of water.
TEST_F(TubeToolsTest, TheStripIsDrawnStandingInTheTube)
{
    for (Extended water : {Extended(0), Extended(5)}) {
        SCOPED_TRACE(static_cast<double>(water));
        TTube* tube = WaterTube(water);
        tube->Picture = std::make_unique<TBitmap>(tube->Width(), tube->Height());
        tube->Picture->SetTransparent(true);
        tube->Redraw();
        const TBitmap without = *tube->Buffer;

        TPaper* strip = Put<TPaper>(400, 10);
        TPen* pen = Put<TPen>(300, 10);
        DropOn(*pen, *strip);
        Click(*pen);
        strip->PaintIfNeeded();
        const TBitmap look = *strip->Picture;
        DropOn(*strip, *tube);
        ASSERT_EQ(tube->Paper, strip);

        TBitmap expected = without;
        using namespace TubeTables;
        for (int y = PaperTop; y < PaperBottom; ++y)
            for (int x = PaperLeft; x < PaperRight; ++x) {
                const TColor s = look.Pixel(x - PaperLeft, y - PaperTop);
                expected.SetPixel(x, y, water > 0 ? (without.Pixel(x, y) & s) : s);
            }
        EXPECT_EQ(Differences(*tube->Buffer, expected), "");
        delete strip;
        delete pen;
        delete tube;
    }
}

// The whole ink test: a marker writes on a strip, the strip goes into an
// empty tube, water is poured onto it, and the strip comes back.
TEST_F(TubeToolsTest, AFullInkTestWithTheMarker)
{
    TTube* tube = WaterTube(0, 200, 180);
    TPaper* strip = Put<TPaper>(400, 10);
    strip->HomeLeft = 400;
    strip->HomeTop = 10;
    TMarker* marker = Put<TMarker>(300, 10);
    DropOn(*marker, *strip);
    Ticks50(4);
    Click(*marker);
    ASSERT_TRUE(strip->HasMarkerInk);

    DropOn(*strip, *tube);
    EXPECT_FALSE(strip->Visible());
    EXPECT_EQ(strip->Partner, tube);
    EXPECT_EQ(tube->Material.Code, 11);

    TWaterBottle* bottle = Water(250, 20, 20);
    DropOn(*bottle, *tube);
    EXPECT_EQ(tube->Material.Code, 22);
    EXPECT_EQ(tube->Hint(), "Νερό, Μελάνι από μαρκαδόρο");
    Tick(4);
    Click(*tube); // the bottle goes home
    Click(*tube); // then the strip comes out
    EXPECT_TRUE(strip->Visible());
    EXPECT_EQ(strip->Partner, nullptr);
    EXPECT_EQ(PlaceOf(*strip), TPoint(400, 10));
    EXPECT_EQ(bench->Controls(bench->ControlCount() - 1), strip);
    strip->PaintIfNeeded();
    TColor dot = clWhite;
    ASSERT_TRUE(strip->SurfacePixel(5, 65, dot));
    EXPECT_EQ(dot, clBlack);
    EXPECT_EQ(tube->Liquid, 2);
    // The strip can be used again, but the inked tube takes it no more.
    EXPECT_FALSE(tube->DragOver(strip, 3, 3, dsDragMove));
    EXPECT_TRUE(strip->DragOver(marker, 3, 3, dsDragMove));
}

} // namespace
