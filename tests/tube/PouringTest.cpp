// The tube as a receiver, through the bench: drops, the timed pour, its
// ends, sounds, the rod and the strip, failures.
#include "tests/tube/TubeFixture.h"

#include <gtest/gtest.h>

namespace {

constexpr unsigned LoopAsync = SND_ASYNC | SND_LOOP;

class PouringTest : public TubeFixture {
protected:
    bool Accepts(TTube& tube, TObject* item)
    {
        bool accept = true;
        tube.OnDragOver(&tube, item, 5, 5, dsDragMove, accept);
        return accept;
    }

    void ExpectSound(const char* name)
    {
        ASSERT_FALSE(host.Sounds.empty());
        EXPECT_EQ(host.Sounds.back().Name, name);
        EXPECT_EQ(host.Sounds.back().Flags, LoopAsync);
        EXPECT_FALSE(host.Sounds.back().Stop);
    }

    void ExpectSilence()
    {
        ASSERT_FALSE(host.Sounds.empty());
        EXPECT_TRUE(host.Sounds.back().Stop);
        EXPECT_EQ(host.Sounds.back().Flags, static_cast<unsigned>(SND_SYNC));
        EXPECT_EQ(host.CurrentSound, "");
    }

    // The source is back where it was dragged from, upright and free.
    static void ExpectHome(const TLabVessel& source, int left = 1, int top = 1)
    {
        EXPECT_EQ(source.Partner, nullptr);
        EXPECT_FALSE(source.Down);
        EXPECT_EQ(source.Left(), left);
        EXPECT_EQ(source.Top(), top);
    }
};

TEST_F(PouringTest, ADropTiltsTheSourceOverTheMouthLinksBothAndStartsTimerAndSound)
{
    struct Case {
        const SourceKind* Kind;
        std::uint8_t Code, Mode; // what the tube held before
        const char* Sound;
        int NewMode;
    };
    const Case cases[] = {
        {&Boxes()[0], 0, 0, "poursol.wav", 1},      {&WaterBottle, 0, 0, "pourliq.wav", 2},
        {&EthanolBottle, 0, 0, "pourliq.wav", 2},   {&WaterCylinder, 0, 0, "pourliq.wav", 2},
        {&Boxes()[2], mcEthanol, 2, "poursol.wav", 7}, {&WaterBottle, mcNaCl, 1, "pourliq.wav", 7},
        {&EthanolCylinder, mcIodine, 1, "pourliq.wav", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Kind->Name);
        host.Sounds.clear();
        TTube* tube = PutTube(200, 180);
        Fill(*tube, c.Code, c.Mode, c.Mode == 1 ? 2 : 0, c.Mode == 2 ? 2 : 0);
        TLabVessel* source = PutSource(*c.Kind);
        DragOnto(*source, *tube);
        EXPECT_EQ(tube->Partner, source);
        EXPECT_EQ(source->Partner, tube);
        EXPECT_TRUE(source->Down);
        EXPECT_EQ(source->Left(), 200 + 24 / 2 - 5);
        EXPECT_EQ(source->Top(), 180 - source->Height() - 1);
        EXPECT_EQ(tube->PourMode, c.NewMode);
        ASSERT_NE(tube->PourTimer, nullptr);
        EXPECT_EQ(tube->PourTimer->Interval(), 100u);
        ExpectSound(c.Sound);
        if (auto* cylinder = dynamic_cast<TCylinder10ml*>(source)) {
            EXPECT_EQ(cylinder->PourMode, 5);
        }
        LeftClick(*tube);
        delete tube;
        delete source;
    }
}

TEST_F(PouringTest, WhatADragOverRefuses)
{
    TTube* tube = PutTube();
    TLabVessel* box = PutSource(Boxes()[0]);
    TLabVessel* bottle = PutSource(WaterBottle, -1, 100, 1);
    auto* rod = Put<TRod>(300, 1);
    auto* strip = Put<TPaper>(330, 1);

    // Empty: every source and the strip, not the rod, not itself.
    EXPECT_TRUE(Accepts(*tube, box));
    EXPECT_TRUE(Accepts(*tube, bottle));
    EXPECT_TRUE(Accepts(*tube, strip));
    EXPECT_FALSE(Accepts(*tube, rod));
    EXPECT_FALSE(Accepts(*tube, tube));

    // An empty source, a linked source.
    box->Amount = 0;
    EXPECT_FALSE(Accepts(*tube, box));
    box->Amount = 60;
    box->Partner = bottle;
    EXPECT_FALSE(Accepts(*tube, box));
    box->Partner = nullptr;

    // Holding water: the rod too; with a strip inside, no box and no rod, a bottle still.
    Fill(*tube, mcWater, 2, 0, 5);
    EXPECT_TRUE(Accepts(*tube, rod));
    DragOnto(*strip, *tube);
    ASSERT_EQ(tube->Paper, strip);
    EXPECT_FALSE(Accepts(*tube, box));
    EXPECT_FALSE(Accepts(*tube, rod));
    EXPECT_TRUE(Accepts(*tube, bottle));
    auto* secondStrip = Put<TPaper>(360, 1);
    EXPECT_FALSE(Accepts(*tube, secondStrip));

    // Linked to a partner: nothing.
    tube->Partner = bottle;
    EXPECT_FALSE(Accepts(*tube, bottle));
    tube->Partner = nullptr;

    // Full: nothing at all.
    LeftClick(*tube);
    ASSERT_EQ(tube->Paper, nullptr);
    Fill(*tube, mcWater, 2, 0, 30);
    for (TObject* item : std::initializer_list<TObject*>{box, bottle, rod, strip})
        EXPECT_FALSE(Accepts(*tube, item));

    // A strip only into nothing, water or ethanol.
    Fill(*tube, 8, 7, 1, 5);
    EXPECT_FALSE(Accepts(*tube, strip));
}

struct StepCase {
    const SourceKind* Kind;
    Extended A0, S0;
    Extended A, S, Received;
    bool Ends;
};

TEST_F(PouringTest, TheFourCasesOfAStep)
{
    const StepCase cases[] = {
        // A normal step; the source runs empty; the tube fills up; both at once.
        {&Boxes()[0], 5, 60, 5 + 0.1L, 60 - 0.1L, 0.1L, false},
        {&Boxes()[0], 5, 0.05L, 5 + 0.05L, 0, 0.05L, true},
        {&Boxes()[0], 29.95L, 60, 30, 60 - (30 - 29.95L), 30 - 29.95L, true},
        // Both at once with room to spare: all of the source goes in, and the
        // tube holds what it holds (it used to count as full).
        {&Boxes()[0], 29.95L, 0.03L, 29.95L + 0.03L, 0, 0.03L, true},
        {&WaterBottle, 5, 250, 5.5L, 249.5L, 0.5L, false},
        {&WaterBottle, 5, 0.3L, 5 + 0.3L, 0, 0.3L, true},
        {&WaterBottle, 29.8L, 250, 30, 250 - (30 - 29.8L), 30 - 29.8L, true},
        {&WaterBottle, 29.7L, 0.2L, 29.7L + 0.2L, 0, 0.2L, true},
        {&WaterCylinder, 5, 10, 5.25L, 9.75L, 0.25L, false},
        // Both at once with too little room: the tube is filled, the rest stays.
        {&WaterCylinder, 29.9L, 0.2L, 30, 0.2L - (30 - 29.9L), 30 - 29.9L, true},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.Kind->Name + " A0=" + std::to_string(static_cast<double>(c.A0)) +
                     " S0=" + std::to_string(static_cast<double>(c.S0)));
        TTube* tube = PutTube();
        const bool solid = c.Kind->Code == mcNaCl;
        if (solid) Fill(*tube, mcNaCl, 1, c.A0, 0);
        else Fill(*tube, mcWater, 2, 0, c.A0);
        TLabVessel* source = PutSource(*c.Kind, c.S0);
        DragOnto(*source, *tube);
        ASSERT_EQ(tube->Partner, source);
        Ticks(1);
        EXPECT_EQ(tube->Amount, c.A);
        EXPECT_EQ(source->Amount, c.S);
        EXPECT_EQ(solid ? tube->Solid : tube->Liquid, c.A0 + c.Received);
        if (solid) {
            EXPECT_EQ(tube->SolidTotal, c.A0 + c.Received);
        }
        EXPECT_EQ(tube->Partner == nullptr, c.Ends);
        if (c.Ends) {
            ExpectHome(*source);
            ExpectSilence();
            EXPECT_EQ(tube->PourTimer, nullptr);
        }
        EXPECT_TRUE(tube->ShowHint());
        delete tube;
        delete source;
    }
}

TEST_F(PouringTest, AFullBoxFillsAnEmptyTubeToExactlyThirtyAndGoesHome)
{
    TTube* tube = PutTube();
    TLabVessel* box = PutSource(Boxes()[1]);
    DragOnto(*box, *tube);
    EXPECT_EQ(tube->Hint(), "Ζάχαρη");
    int ticks = 0;
    while (tube->Partner != nullptr && ticks < 1000) {
        Ticks(1);
        ++ticks;
    }
    EXPECT_NEAR(ticks, 300, 1);
    EXPECT_EQ(tube->Amount, 30);
    EXPECT_NEAR(static_cast<double>(box->Amount), 30, 1e-9);
    EXPECT_NEAR(static_cast<double>(tube->Solid + box->Amount), 60, 1e-9);
    ExpectHome(*box);
    ExpectSilence();
    EXPECT_EQ(tube->PourTimer, nullptr);
    EXPECT_EQ(TTimerService::Instance().LiveCount(), 0);
}

TEST_F(PouringTest, ASourceHoldingOneStepEmptiesThenEndsOnTheNextTick)
{
    TTube* tube = PutTube();
    TLabVessel* bottle = PutSource(WaterBottle, 0.5L);
    DragOnto(*bottle, *tube);
    Ticks(1);
    EXPECT_EQ(bottle->Amount, 0);
    EXPECT_EQ(tube->Amount, 0.5L);
    EXPECT_EQ(tube->Partner, bottle);
    Ticks(1);
    EXPECT_EQ(tube->Partner, nullptr);
    EXPECT_EQ(tube->Amount, 0.5L);
    EXPECT_EQ(tube->Liquid, 0.5L);
    ExpectHome(*bottle);
    EXPECT_FALSE(bottle->ShowHint());
}

TEST_F(PouringTest, AClickOnTheTubeEndsThePourWithoutMovingIt)
{
    TTube* tube = PutTube();
    TLabVessel* bottle = PutSource(EthanolBottle);
    DragOnto(*bottle, *tube);
    Ticks(3);
    EXPECT_EQ(tube->Liquid, 1.5L);
    LeftClick(*tube);
    ExpectHome(*bottle);
    ExpectSilence();
    EXPECT_EQ(tube->Partner, nullptr);
    EXPECT_EQ(tube->PourTimer, nullptr);
    EXPECT_FALSE(tube->Moving);
    EXPECT_EQ(tube->Left(), 200);
    Ticks(5);
    EXPECT_EQ(tube->Liquid, 1.5L);
    EXPECT_EQ(tube->Hint(), "Αιθανόλη");
}

TEST_F(PouringTest, SaltKeepsDissolvingAfterTheBottleHasGoneHome)
{
    TTube* tube = PutTube();
    TLabVessel* box = PutSource(Boxes()[0], 2);
    DragOnto(*box, *tube);
    Ticks(20);
    ASSERT_EQ(tube->Partner, nullptr);
    ASSERT_EQ(tube->Solid, 2);
    TLabVessel* bottle = PutSource(WaterBottle);
    DragOnto(*bottle, *tube);
    EXPECT_EQ(tube->Material.Code, 8);
    EXPECT_FALSE(tube->Settled);
    Ticks(30);
    LeftClick(*tube);
    ExpectSilence();
    EXPECT_FALSE(tube->Settled);
    ASSERT_NE(tube->PourTimer, nullptr);
    const std::size_t soundsAtClick = host.Sounds.size();
    int ticks = 0;
    while (tube->PourTimer != nullptr && ticks < 1000) {
        Ticks(1);
        ++ticks;
    }
    // 15 ml of water hold 5.4 g, more than the 4.32 g of salt: all of it goes.
    EXPECT_EQ(tube->Liquid, 15);
    EXPECT_EQ(tube->Solid, 0);
    EXPECT_TRUE(tube->Settled);
    EXPECT_EQ(tube->Amount, 15);
    // The sound stopped at the click; settling has nothing more to say.
    EXPECT_EQ(host.Sounds.size(), soundsAtClick);
}

TEST_F(PouringTest, APourCutShortBeforeItsFirstTickStillSettles)
{
    TTube* tube = PutTube();
    Fill(*tube, mcNaCl, 1, 3, 0);
    TLabVessel* bottle = PutSource(WaterBottle);
    DragOnto(*bottle, *tube);
    ASSERT_FALSE(tube->Settled);
    LeftClick(*tube);
    Ticks(1);
    // No water went in, so nothing can dissolve: the timer must not tick on forever.
    EXPECT_TRUE(tube->Settled);
    EXPECT_EQ(tube->PourTimer, nullptr);
    EXPECT_EQ(tube->Solid, 3);
}

TEST_F(PouringTest, TwoTubesPourAtOnceAndTheSoundFollowsWhatStillRuns)
{
    TTube* first = PutTube(150, 150);
    TTube* second = PutTube(300, 150);
    TLabVessel* box = PutSource(Boxes()[4], 0.3L);
    TLabVessel* bottle = PutSource(WaterBottle, -1, 100, 1);
    DragOnto(*box, *first);
    ExpectSound("poursol.wav");
    DragOnto(*bottle, *second);
    ExpectSound("pourliq.wav");
    Ticks(2);
    EXPECT_NEAR(static_cast<double>(first->Amount), 0.2, 1e-12);
    EXPECT_EQ(second->Amount, 1);
    Ticks(2);
    // The box ran empty; the bottle still pours, and is still heard.
    EXPECT_EQ(first->Partner, nullptr);
    ExpectSound("pourliq.wav");
    EXPECT_EQ(second->Partner, bottle);
    Ticks(2);
    EXPECT_EQ(second->Amount, 3);
    LeftClick(*second);
    ExpectSilence();
}

TEST_F(PouringTest, WithoutItsPictureATubeIsARectangleThatStillPours)
{
    TResourceRegistry::Instance().Hide("Tube_Up");
    TTube* tube = PutTube();
    EXPECT_EQ(host.Messages, std::vector<std::string>{"Tube image not loaded"});
    EXPECT_FALSE(tube->Picture);
    EXPECT_FALSE(tube->Buffer);
    EXPECT_EQ(tube->Width(), 64);
    EXPECT_EQ(tube->Height(), 64);
    TLabVessel* bottle = PutSource(WaterBottle);
    DragOnto(*bottle, *tube);
    EXPECT_EQ(bottle->Left(), tube->Left() + 32 - 5);
    Ticks(4);
    EXPECT_EQ(tube->Liquid, 2);
    EXPECT_EQ(tube->Hint(), "Νερό");
}

TEST_F(PouringTest, WithoutATimerNothingMovesAndAClickEndsTheSoundToo)
{
    TTube* tube = PutTube();
    TLabVessel* bottle = PutSource(WaterBottle);
    TTimerService::Instance().SetLimit(TTimerService::Instance().LiveCount());
    DragOnto(*bottle, *tube);
    EXPECT_EQ(host.Messages, std::vector<std::string>{"No more Timers"});
    EXPECT_TRUE(bottle->Down);
    EXPECT_EQ(tube->Partner, bottle);
    ExpectSound("pourliq.wav");
    Ticks(10);
    EXPECT_EQ(tube->Amount, 0);
    LeftClick(*tube);
    ExpectHome(*bottle);
    ExpectSilence();
}

TEST_F(PouringTest, TheResetMessageSendsTheTubeHomeWithoutSound)
{
    TTube* tube = PutTube(200, 150);
    Fill(*tube, mcWater, 2, 0, 4);
    tube->HomeLeft = 20;
    tube->HomeTop = 30;
    tube->Partner = Put<TRod>(300, 1);
    host.Sounds.clear();
    tube->Perform(WM_USER, 0, 0);
    EXPECT_EQ(tube->Left(), 20);
    EXPECT_EQ(tube->Top(), 30);
    EXPECT_EQ(tube->PourMode, 0);
    EXPECT_EQ(tube->Partner, nullptr);
    EXPECT_TRUE(host.Sounds.empty());
}

TEST_F(PouringTest, TheRodStandsBehindTheTubeAndAClickSendsItHome)
{
    TTube* tube = PutTube(200, 150);
    Fill(*tube, 8, 7, 1, 10);
    auto* rod = Put<TRod>(300, 10);
    rod->HomeLeft = 300;
    rod->HomeTop = 10;
    DragOnto(*rod, *tube);
    ASSERT_EQ(tube->Partner, rod);
    EXPECT_EQ(rod->Partner, tube);
    EXPECT_EQ(rod->Left(), 200 + (24 - rod->Width()) / 2 + 3);
    EXPECT_EQ(rod->Top(), 150 + 137 - rod->Height() - 5);
    EXPECT_EQ(bench->Controls(0), rod);
    EXPECT_TRUE(rod->Stirring);
    // Stirring neither pours nor dissolves by itself.
    EXPECT_EQ(tube->PourTimer, nullptr);
    LeftClick(*tube);
    EXPECT_EQ(tube->Partner, nullptr);
    EXPECT_EQ(rod->Partner, nullptr);
    EXPECT_EQ(rod->Left(), 300);
    EXPECT_EQ(rod->Top(), 10);
}

TEST_F(PouringTest, AStripStaysInUntilAClickAfterTheBottleHasBeenLetGo)
{
    TTube* tube = PutTube();
    auto* strip = Put<TPaper>(330, 10);
    strip->HasPenInk = true;
    DragOnto(*strip, *tube);
    ASSERT_EQ(tube->Paper, strip);
    EXPECT_EQ(strip->Partner, tube);
    EXPECT_FALSE(strip->Visible());
    EXPECT_EQ(tube->Material.Code, 10);
    ASSERT_NE(tube->PourTimer, nullptr);
    Ticks(5);
    EXPECT_EQ(tube->Amount, 0);

    TLabVessel* bottle = PutSource(WaterBottle);
    DragOnto(*bottle, *tube);
    EXPECT_EQ(tube->Material.Code, 20);
    EXPECT_EQ(tube->Hint(), "Νερό, Μελάνι από στυλό");
    Ticks(2);
    LeftClick(*tube);
    ExpectHome(*bottle);
    // The strip keeps the timer.
    EXPECT_EQ(tube->Paper, strip);
    EXPECT_NE(tube->PourTimer, nullptr);

    LeftClick(*tube);
    EXPECT_EQ(tube->Paper, nullptr);
    EXPECT_EQ(strip->Partner, nullptr);
    EXPECT_TRUE(strip->Visible());
    EXPECT_EQ(strip->Left(), strip->HomeLeft);
    EXPECT_EQ(bench->Controls(bench->ControlCount() - 1), strip);
    EXPECT_EQ(tube->PourTimer, nullptr);
    EXPECT_EQ(tube->Material.Code, 20);
    // An inked tube takes no strip any more.
    EXPECT_FALSE(Accepts(*tube, strip));
}

TEST_F(PouringTest, ATubeThrownAwayGivesItsStripBack)
{
    PutBin();
    TTube* tube = PutTube(100, 100);
    auto* strip = Put<TPaper>(330, 10);
    strip->HomeLeft = 330;
    strip->HomeTop = 10;
    DragOnto(*strip, *tube);
    ASSERT_EQ(tube->Paper, strip);
    TDeathWatch watch(tube);
    TWastesBox* bin = dynamic_cast<TWastesBox*>(bench->Controls(0));
    ASSERT_NE(bin, nullptr);
    DragOnto(*tube, *bin);
    ASSERT_TRUE(watch.Gone);
    EXPECT_EQ(strip->Partner, nullptr);
    EXPECT_TRUE(strip->Visible());
    EXPECT_EQ(strip->Left(), 330);
    EXPECT_EQ(strip->Top(), 10);
    EXPECT_EQ(TTimerService::Instance().LiveCount(), 0);
    // It can go into another tube.
    TTube* other = PutTube(200, 150);
    DragOnto(*strip, *other);
    EXPECT_EQ(other->Paper, strip);
}

TEST_F(PouringTest, ACylinderPoursAQuarterPerTickAndGoesHomeUpright)
{
    TTube* tube = PutTube();
    Fill(*tube, mcSugar, 1, 1, 0);
    auto* cylinder = static_cast<TCylinder10ml*>(PutSource(WaterCylinder, 0.6L));
    DragOnto(*cylinder, *tube);
    EXPECT_EQ(tube->Material.Code, 12);
    EXPECT_EQ(cylinder->PourMode, 5);
    EXPECT_EQ(cylinder->Width(), 115);
    Ticks(1);
    EXPECT_EQ(tube->Liquid, 0.25L);
    EXPECT_EQ(cylinder->Amount, 0.6L - 0.25L);
    Ticks(2);
    EXPECT_EQ(tube->Partner, nullptr);
    EXPECT_FALSE(cylinder->Down);
    EXPECT_EQ(cylinder->Width(), 44);
    EXPECT_EQ(cylinder->Amount, 0);
}

TEST_F(PouringTest, ARightDragMovesNoTubeThatIsLinkedButOneHoldingAStrip)
{
    TTube* tube = PutTube(200, 150);
    auto* strip = Put<TPaper>(330, 10);
    DragOnto(*strip, *tube);
    Drag(mbRight, CentreX(*tube), CentreY(*tube), 100, 60);
    EXPECT_EQ(tube->HomeLeft, 200);

    TTube* linked = PutTube(300, 150);
    TLabVessel* bottle = PutSource(WaterBottle);
    DragOnto(*bottle, *linked);
    ASSERT_EQ(linked->Partner, bottle);
    Press(mbRight, CentreX(*linked), CentreY(*linked));
    EXPECT_FALSE(linked->Dragging());
    Release(mbRight, CentreX(*linked), CentreY(*linked));
}

} // namespace

namespace {

// The tube's last frame, pixel by pixel.
std::vector<TColor> Frame(const TTube& tube)
{
    std::vector<TColor> pixels;
    for (int y = 0; y < tube.Buffer->Height(); ++y)
        for (int x = 0; x < tube.Buffer->Width(); ++x) pixels.push_back(tube.Buffer->Pixel(x, y));
    return pixels;
}

} // namespace

// During a pour a mixture's picture is one step behind; once the pour ends,
// by itself or by a click, the tube shows what it holds.
TEST_F(PouringTest, AMixtureShowsWhatItHoldsOnceThePourHasEnded)
{
    struct Case {
        const char* Name;
        std::uint8_t Code; // the solid under the liquid
        bool Click;        // ended by a click rather than by an empty source
    };
    const Case cases[] = {
        {"ethanol onto chalk, source runs out", mcChalc, false},
        {"ethanol onto chalk, clicked", mcChalc, true},
        {"ethanol onto salt, source runs out", mcNaCl, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TTube* tube = PutTube();
        Fill(*tube, c.Code, 1, 1, 0);
        TLabVessel* bottle = PutSource(EthanolBottle, c.Click ? 10 : 1);
        DragOnto(*bottle, *tube);
        ASSERT_EQ(tube->Partner, bottle);
        Ticks(c.Click ? 3 : 4);
        if (c.Click) LeftClick(*tube);
        ASSERT_EQ(tube->Partner, nullptr);
        const std::vector<TColor> shown = Frame(*tube);
        tube->Redraw();
        EXPECT_EQ(shown, Frame(*tube));
        delete tube;
        delete bottle;
    }
}

// A timer kept with nothing to pour or dissolve (for a strip, or while the rod
// stirs a settled solution) sleeps: it wakes no host, and the next source
// wakes it on the beat it always had, as if it had ticked all along.
TEST_F(PouringTest, AKeptTimerWithNothingToDoSleepsUntilTheNextSource)
{
    struct Case {
        const char* Name;
        // Leaves the tube with a kept timer; gives the rod standing in it, if any.
        std::function<TRod*(TTube&)> Rest;
    };
    const auto pourIn = [this](TTube& tube, TLabVessel* source) {
        DragOnto(*source, tube);
        for (int i = 0; i < 1000 && tube.Partner != nullptr; ++i) Ticks(1);
    };
    const Case cases[] = {
        {"a strip in an empty tube",
         [this](TTube& tube) {
             DragOnto(*Put<TPaper>(330, 10), tube);
             return nullptr;
         }},
        {"a strip after a water pour",
         [&](TTube& tube) {
             DragOnto(*Put<TPaper>(330, 10), tube);
             pourIn(tube, PutSource(WaterBottle, 2, 1, 1));
             return nullptr;
         }},
        {"the rod in settled salt water",
         [&](TTube& tube) {
             pourIn(tube, PutSource(Boxes()[0], 1, 1, 1));
             pourIn(tube, PutSource(WaterBottle, 5, 1, 1));
             EXPECT_FALSE(tube.Settled);
             auto* rod = Put<TRod>(300, 10);
             DragOnto(*rod, tube);
             EXPECT_EQ(tube.Partner, rod);
             Ticks(100);
             EXPECT_TRUE(tube.Settled);
             return rod;
         }},
    };
    TTimerService& service = TTimerService::Instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TTube* tube = PutTube(200, 150);
        const TRod* rod = c.Rest(*tube);
        ASSERT_NE(tube->PourTimer, nullptr);
        EXPECT_TRUE(tube->PourTimer->Asleep());
        // Only the stirring rod's timer still wakes the host.
        if (rod == nullptr) EXPECT_FALSE(service.NextDue().has_value());
        else EXPECT_EQ(service.NextDue(), service.Now() + rod->MotionTimer->DueIn());
        // As a file keeps it: a whole tick away, as if it had just ticked.
        EXPECT_EQ(tube->PourTimer->DueIn(), 100);

        const Extended amount = tube->Amount;
        service.Advance(12345);
        EXPECT_EQ(tube->Amount, amount);
        if (rod != nullptr) {
            // The click that takes the rod out ends the timer too.
            LeftClick(*tube);
            EXPECT_EQ(tube->PourTimer, nullptr);
        } else {
            TLabVessel* bottle = PutSource(WaterBottle, 3, 1, 1);
            DragOnto(*bottle, *tube);
            ASSERT_EQ(tube->Partner, bottle);
            EXPECT_FALSE(tube->PourTimer->Asleep());
            // On the old beat: 12345 ms later is 55 ms before the next one.
            EXPECT_EQ(service.NextDue(), service.Now() + 55);
            service.Advance(54);
            EXPECT_EQ(tube->Amount, amount);
            service.Advance(1);
            EXPECT_GT(tube->Amount, amount);
        }
        const std::vector<TControl*> items = bench->ControlList();
        for (TControl* item : items) delete item;
    }
}
