// The graduated cylinder as a receiver of bottles and cylinders, and the
// common item behaviour it shares.
#include "tests/tools/ToolsFixture.h"

#include "containers/Boxes.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using Sounds = std::vector<std::string>;

class CylinderTest : public ToolsFixture {
protected:
    // The sound names played so far, "" for a stop.
    Sounds SoundLog() const
    {
        Sounds log;
        // A stop keeps its place in the list as "", so {"pourliq.wav", ""} reads as started once
        // and then stopped.
        for (const auto& call : host.Sounds) log.push_back(call.Stop ? "" : call.Name);
        return log;
    }
};

TEST_F(CylinderTest, ANewCylinderIsEmptyUprightAndIdle)
{
    TCylinder10ml* c = Cylinder();
    EXPECT_EQ(SizeOf(*c), TPoint(44, 105));
    // Fatal, because the next two lines read through the pointer.
    ASSERT_NE(c->Buffer, nullptr);
    EXPECT_EQ(c->Buffer->Width(), 44);
    EXPECT_EQ(c->Buffer->Height(), 105);
    EXPECT_TRUE(c->Picture->Transparent());
    EXPECT_FALSE(c->Down);
    EXPECT_EQ(c->PourMode, 0);
    EXPECT_EQ(c->Material, TMatterial{});
    EXPECT_EQ(c->Amount, 0);
    EXPECT_EQ(c->DropPhase, 1);
    EXPECT_EQ(c->FillTimer, nullptr);
    EXPECT_EQ(c->Partner, nullptr);
    EXPECT_FALSE(c->Moving);
    EXPECT_EQ(c->Hint(), "");
    EXPECT_TRUE(host.Messages.empty());
}

TEST_F(CylinderTest, EveryFieldIsListedForInspection)
{
    FieldNames names;
    Cylinder()->InspectFields(names);
    // The whole list is compared, so the order counts too, and a field added to or removed from
    // InspectFields must be changed here as well. The timer is listed as "Timer", although the
    // member is FillTimer.
    EXPECT_EQ(names.Names, (std::vector<std::string>{"Down", "PourMode", "Material", "Amount", "DropPhase", "GrabX",
                                                     "GrabY", "Moving", "Partner", "HomeLeft", "HomeTop",
                                                     "Timer"}));
}

TEST_F(CylinderTest, WhatACylinderAcceptsDependsOnItsOwnLiquidAndTheSource)
{
    // One pairing of receiver and source. The own amount decides before the own liquid: a cylinder
    // at 0 ml takes either liquid whatever its code, and one at 10 ml takes none. At 9.75 ml it
    // still accepts, though less than one 0.5 ml step fits.
    struct Case {
        const char* Name;
        std::uint8_t OwnCode;
        Extended OwnAmount;
        std::uint8_t SourceCode; // 1 water bottle, 2 ethanol bottle, 11/12 cylinder of water/ethanol
        Extended SourceAmount;
        bool Accepted;
    };
    const Case cases[] = {
        {"fresh, water bottle", 0, 0, 1, 250, true},
        {"fresh, ethanol bottle", 0, 0, 2, 250, true},
        {"fresh, cylinder of ethanol", 0, 0, 12, 4, true},
        {"fresh, empty bottle", 0, 0, 1, 0, false},
        {"fresh, empty cylinder", 0, 0, 11, 0, false},
        {"water, ethanol bottle", 1, 3, 2, 250, false},
        {"water, cylinder of ethanol", 1, 3, 12, 4, false},
        {"ethanol, water bottle", 2, 3, 1, 250, false},
        {"ethanol, cylinder of water", 2, 3, 11, 4, false},
        {"water, water bottle", 1, 3, 1, 250, true},
        {"emptied water, ethanol bottle", 1, 0, 2, 250, true},
        {"emptied ethanol, cylinder of water", 2, 0, 11, 4, true},
        {"full, water bottle", 1, 10, 1, 250, false},
        {"9.75 ml, water bottle", 1, 9.75L, 1, 250, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        TCylinder10ml* c = Cylinder(k.OwnCode, k.OwnAmount);
        TLabVessel* source = nullptr;
        if (k.SourceCode == 1) source = Water(k.SourceAmount);
        else if (k.SourceCode == 2) source = Ethanol(k.SourceAmount);
        else source = Cylinder(static_cast<std::uint8_t>(k.SourceCode - 10), k.SourceAmount, 10, 10);
        // Entering and moving must give the same answer. DragOver is only asked and nothing is
        // dropped, so the second question meets the same state as the first.
        for (TDragState state : {dsDragEnter, dsDragMove}) EXPECT_EQ(c->DragOver(source, 5, 5, state), k.Accepted);
        delete source;
        delete c;
    }
}

TEST_F(CylinderTest, ItRefusesItselfBoxesAndAnythingWithAPartner)
{
    TCylinder10ml* c = Cylinder();
    EXPECT_FALSE(c->DragOver(c, 5, 5, dsDragMove));
    EXPECT_FALSE(c->DragOver(Put<TNaClBox>(), 5, 5, dsDragMove));
    TWaterBottle* bottle = Water();
    TCylinder10ml* other = Cylinder(1, 5, 10, 10);
    // Only the bottle's side of the link is set, so the refusal must come from looking at the
    // source's Partner.
    bottle->Partner = other;
    EXPECT_FALSE(c->DragOver(bottle, 5, 5, dsDragMove));
    // Cleared so that the last refusal can come only from the receiver's own Partner.
    bottle->Partner = nullptr;
    // A cylinder that is itself receiving takes nothing more.
    c->Partner = other;
    EXPECT_FALSE(c->DragOver(bottle, 5, 5, dsDragMove));
}

TEST_F(CylinderTest, ABottleDroppedOnItTiltsOverTheMouthAndStartsTheFill)
{
    TCylinder10ml* c = Cylinder();
    TWaterBottle* bottle = Water();
    DropOn(*bottle, *c);
    EXPECT_EQ(c->Partner, bottle);
    EXPECT_EQ(bottle->Partner, c);
    EXPECT_TRUE(bottle->Down);
    // The cylinder stands at (300, 200) and is 44 wide, so the bottle goes to x = 300 + 22 - 5 =
    // 317. Lying it is 100 high, so y = 99 puts its lower edge just above the cylinder's top.
    EXPECT_EQ(PlaceOf(*bottle), TPoint(300 + 44 / 2 - 5, 200 - 100 - 1));
    // The liquid and its hint are set by the drop itself, while the amount is still 0.
    EXPECT_EQ(c->Material, PureSubstance(1));
    EXPECT_EQ(c->PourMode, 2);
    EXPECT_EQ(c->Hint(), "Νερό");
    // Nothing in it yet: the tooltip waits for the first step.
    EXPECT_FALSE(c->ShowHint());
    ASSERT_NE(c->FillTimer, nullptr);
    EXPECT_EQ(c->FillTimer->Interval(), 100u);
    EXPECT_EQ(host.CurrentSound, "pourliq.wav");
    // Fatal, because the next line indexes the list. The loop flag matters: the sound runs until
    // something stops it, so each way of ending a fill has to do so.
    ASSERT_EQ(host.Sounds.size(), 1u);
    EXPECT_EQ(host.Sounds[0].Flags, unsigned(SND_ASYNC | SND_LOOP));

    // The ethanol bottle names its own liquid.
    TCylinder10ml* d = Cylinder(0, 0, 400, 200);
    DropOn(*Ethanol(250, 20, 150), *d);
    EXPECT_EQ(d->Hint(), "Αιθανόλη");
    // One tick steps both fills, and with some liquid in them both cylinders now show their hint.
    Tick();
    EXPECT_TRUE(c->ShowHint());
    EXPECT_TRUE(d->ShowHint());
}

TEST_F(CylinderTest, AFillFromACylinderNamesItsLiquidAndTiltsTheSourceAsAGiver)
{
    TCylinder10ml* c = Cylinder();
    TCylinder10ml* source = Cylinder(2, 4, 100, 200);
    DropOn(*source, *c);
    EXPECT_EQ(c->Hint(), "Αιθανόλη");
    EXPECT_FALSE(c->ShowHint());
    EXPECT_TRUE(source->Down);
    // The giver is in mode 5 and the receiver in mode 2; the giver's mode starts no sound, as the
    // log below confirms.
    EXPECT_EQ(source->PourMode, 5);
    EXPECT_EQ(SizeOf(*source), TPoint(115, 47));
    // The same rule as for a bottle, with the lying cylinder's height of 47: x = 317 and y = 200 -
    // 47 - 1 = 152.
    EXPECT_EQ(PlaceOf(*source), TPoint(300 + 22 - 5, 200 - 47 - 1));
    EXPECT_EQ(c->Material, PureSubstance(2));
    // Only the receiver plays: one sound started.
    EXPECT_EQ(SoundLog(), Sounds{"pourliq.wav"});
}

// One fill step, by its four cases, from a bottle (0.5 ml) and a cylinder (0.25 ml).
TEST_F(CylinderTest, EachFillStepFollowsItsCase)
{
    // A and S are the amounts in the receiver and the source before the step. AfterA and AfterS
    // are the amounts after it, and Ends tells whether the step also finishes the fill.
    struct Case {
        const char* Name;
        bool FromCylinder;
        Extended A, S;
        Extended AfterA, AfterS;
        bool Ends;
    };
    // A step moves the full portion if it fits and the source has it, and otherwise the smaller of
    // the room and the rest. From 9.8 ml with 0.3 ml left, 0.2 moves and 0.1 stays. A full portion
    // that lands exactly on 10 or on dry doesn't end the fill; the next step does. Some expected
    // values are written as sums because 9.8 and 0.3 aren't exact in binary and the comparison
    // allows no tolerance.
    const Case cases[] = {
        {"1: room and enough, bottle", false, 2, 5, 2.5L, 4.5L, false},
        {"1: room and enough, cylinder", true, 2, 5, 2.25L, 4.75L, false},
        {"1: exactly to 10 and exactly dry", false, 9.5L, 0.5L, 10, 0, false},
        {"2: room, source short, bottle", false, 2, 0.25L, 2.25L, 0, true},
        {"2: room, source short, cylinder", true, 2, 0.125L, 2.125L, 0, true},
        {"3: 9.75 ml and a bottle", false, 9.75L, 250, 10, 249.75L, true},
        {"3: 9.875 ml and a cylinder", true, 9.875L, 4, 10, 3.875L, true},
        // Both limits at once: never over-filled; what finds no room stays.
        {"4: both limits, bottle", false, 9.8L, 0.3L, 10, 0.3L - (10 - 9.8L), true},
        {"4: both limits, cylinder", true, 9.9L, 0.125L, 10, 0.125L - (10 - 9.9L), true},
        {"4: both limits with room to spare", false, 9.6L, 0.3L, 9.6L + 0.3L, 0, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        // The cases share one host, so without this the sounds of earlier cases would still be in
        // the log.
        host.Sounds.clear();
        TCylinder10ml* c = Cylinder(1, k.A);
        // The cast gives both branches of the conditional a common pointer type.
        TLabVessel* source = k.FromCylinder ? static_cast<TLabVessel*>(Cylinder(1, k.S, 100, 200)) : Water(k.S, 150, 150);
        // Taken before the drop, which moves the source over the mouth; a finished fill must bring
        // it back to this spot.
        const TPoint home = PlaceOf(*source);
        DropOn(*source, *c);
        ASSERT_EQ(c->Partner, source);
        Tick();
        EXPECT_EQ(c->Amount, k.AfterA);
        EXPECT_EQ(source->Amount, k.AfterS);
        // The receiver stays in mode 2 even when the fill has ended. The mode alone therefore
        // doesn't show that a fill is running; Partner has to be checked with it.
        EXPECT_EQ(c->PourMode, 2);
        // Ending undoes the whole setup together: both partner links, the timer, the tilt and
        // place of the source, and the looping sound.
        if (k.Ends) {
            EXPECT_EQ(c->Partner, nullptr);
            EXPECT_EQ(source->Partner, nullptr);
            EXPECT_EQ(c->FillTimer, nullptr);
            EXPECT_FALSE(source->Down);
            EXPECT_EQ(PlaceOf(*source), home);
            EXPECT_EQ(SoundLog(), (Sounds{"pourliq.wav", ""}));
        } else {
            EXPECT_EQ(c->Partner, source);
            EXPECT_NE(c->FillTimer, nullptr);
            EXPECT_EQ(SoundLog(), Sounds{"pourliq.wav"});
        }
        // Removes both items so that the next case doesn't meet them at the same places.
        delete source;
        delete c;
    }
}

TEST_F(CylinderTest, AFullBottleFillsAnEmptyCylinderIn20TicksAndThe21stEndsIt)
{
    TCylinder10ml* c = Cylinder();
    TWaterBottle* bottle = Water();
    DropOn(*bottle, *c);
    // 19 steps of 0.5 ml make 9.5 ml. The 20th reaches 10 ml with a full portion, so the fill is
    // still on; the 21st finds no room, moves nothing and ends it.
    Tick(19);
    EXPECT_EQ(c->Amount, 9.5L);
    Tick();
    EXPECT_EQ(c->Amount, 10);
    EXPECT_EQ(bottle->Amount, 240);
    EXPECT_EQ(c->Partner, bottle);
    Tick();
    EXPECT_EQ(c->Amount, 10);
    EXPECT_EQ(bottle->Amount, 240);
    EXPECT_EQ(c->Partner, nullptr);
    EXPECT_EQ(host.CurrentSound, "");
    // Full, it accepts nothing more.
    EXPECT_FALSE(c->DragOver(bottle, 5, 5, dsDragMove));
}

TEST_F(CylinderTest, FourMillilitresPouredIntoAnEmptyCylinderEndOnThe17thTick)
{
    TCylinder10ml* c = Cylinder();
    TCylinder10ml* source = Cylinder(1, 4, 100, 200);
    DropOn(*source, *c);
    // A cylinder gives 0.25 ml a step, so 4 ml take 16 steps. The 17th finds the source dry, moves
    // nothing and ends the fill.
    Tick(16);
    EXPECT_EQ(c->Amount, 4);
    EXPECT_EQ(source->Amount, 0);
    EXPECT_EQ(c->Partner, source);
    Tick();
    EXPECT_EQ(c->Amount, 4);
    EXPECT_EQ(c->Partner, nullptr);
    EXPECT_EQ(source->Partner, nullptr);
    EXPECT_FALSE(source->Down);
    // Unlike the receiver, the giver goes back to mode 0. Being empty, it also shows no hint.
    EXPECT_EQ(source->PourMode, 0);
    EXPECT_FALSE(source->ShowHint());
}

TEST_F(CylinderTest, ALeftClickMidFillStopsItAtOnce)
{
    TCylinder10ml* c = Cylinder();
    TEthanolBottle* bottle = Ethanol(250, 150, 150);
    DropOn(*bottle, *c);
    Tick(3);
    Click(*c);
    // Three steps of 0.5 ml. What has been poured stays in the cylinder, and the click takes
    // nothing back.
    EXPECT_EQ(c->Amount, 1.5L);
    EXPECT_EQ(c->Partner, nullptr);
    EXPECT_EQ(c->FillTimer, nullptr);
    EXPECT_FALSE(bottle->Down);
    EXPECT_EQ(PlaceOf(*bottle), TPoint(150, 150));
    EXPECT_EQ(host.CurrentSound, "");
    // The click started no move.
    EXPECT_FALSE(c->Moving);
    EXPECT_EQ(PlaceOf(*c), TPoint(300, 200));
    // More ticks change neither amount, so the stopped fill has left no timer behind that still
    // steps it.
    Tick(5);
    EXPECT_EQ(c->Amount, 1.5L);
    EXPECT_EQ(bottle->Amount, 248.5L);
}

TEST_F(CylinderTest, WaterIsRefusedByACylinderOfEthanolAndAcceptedOnceItIsEmpty)
{
    // The smallest amounts are enough here: any liquid left in the cylinder makes it refuse the
    // other kind.
    TCylinder10ml* c = Cylinder(2, 0.5L);
    TWaterBottle* water = Water(250, 150, 150);
    DropOn(*water, *c);
    EXPECT_EQ(c->Partner, nullptr);
    EXPECT_FALSE(water->Down);

    // Poured out into another cylinder until empty.
    TCylinder10ml* other = Cylinder(0, 0, 420, 200);
    DropOn(*c, *other);
    // 0.5 ml leaves in two steps of 0.25 ml, and the third ends the fill. That last one is needed,
    // because a cylinder that still has a partner accepts nothing.
    Tick(3);
    ASSERT_EQ(c->Amount, 0);
    ASSERT_EQ(c->Partner, nullptr);

    DropOn(*water, *c);
    EXPECT_EQ(c->Partner, water);
    Tick();
    // The new liquid replaces the old one, which the cylinder had kept as its Material while
    // empty.
    EXPECT_EQ(c->Material, PureSubstance(1));
    EXPECT_EQ(c->Amount, 0.5L);
}

TEST_F(CylinderTest, WithoutATimerTheFillIsSetUpButNeverAdvancesAndAClickEndsItAndItsSound)
{
    TCylinder10ml* c = Cylinder();
    TWaterBottle* bottle = Water();
    // Sets the limit to the number of timers already alive, so the next one can't be created. It
    // has to come after the items are made and before the drop that asks for the timer.
    TTimerService::Instance().SetLimit(TTimerService::Instance().LiveCount());
    DropOn(*bottle, *c);
    EXPECT_EQ(host.Messages, std::vector<std::string>{"No more Timers"});
    EXPECT_EQ(c->FillTimer, nullptr);
    // The failed timer doesn't undo the drop: the link, the tilt and the sound are all in place,
    // and only the steps are missing.
    EXPECT_EQ(c->Partner, bottle);
    EXPECT_TRUE(bottle->Down);
    EXPECT_EQ(host.CurrentSound, "pourliq.wav");
    Tick(10);
    EXPECT_EQ(c->Amount, 0);
    // The click must end the fill by its Partner and not by its timer, which is null here.
    // Otherwise the bottle would stay tilted and the sound would go on looping.
    Click(*c);
    EXPECT_EQ(c->Partner, nullptr);
    EXPECT_FALSE(bottle->Down);
    EXPECT_EQ(host.CurrentSound, "");
}

TEST_F(CylinderTest, WhileGivingEveryPressIsIgnored)
{
    TCylinder10ml* receiver = Cylinder();
    TCylinder10ml* source = Cylinder(1, 5, 100, 200);
    DropOn(*source, *receiver);
    // Read after the drop, since the presses must land on the source where it now hangs; (60, 30)
    // lies inside its 115 x 47 area. Both buttons are tried.
    const TPoint tilted = PlaceOf(*source);
    Drag(mbLeft, tilted.X + 60, tilted.Y + 30, 10, 10);
    Drag(mbRight, tilted.X + 60, tilted.Y + 30, 10, 10);
    EXPECT_EQ(PlaceOf(*source), tilted);
    EXPECT_EQ(source->Partner, receiver);
    EXPECT_TRUE(source->FocusRects().empty());
}

TEST_F(CylinderTest, TheResetMessageUntiltsSendsHomeAndIdlesButKeepsTheLiquid)
{
    TCylinder10ml* c = Cylinder(1, 5, 120, 150);
    TCylinder10ml* receiver = Cylinder(0, 0, 300, 200);
    // A home away from the current place, (120, 150), so that the move back can be seen.
    c->HomeLeft = 10;
    c->HomeTop = 20;
    c->SetHint("Νερό");
    // The state of a giver is put together by hand, with the link set on this side only.
    c->Partner = receiver;
    c->SetDown(true);
    c->SetPourMode(5);
    // Kept to show that the reset message leaves the timer pointer as it was, whatever it held.
    TTimer* timer = c->FillTimer;
    c->Perform(WM_USER, 0, 0);
    EXPECT_FALSE(c->Down);
    EXPECT_EQ(SizeOf(*c), TPoint(44, 105));
    EXPECT_EQ(PlaceOf(*c), TPoint(10, 20));
    EXPECT_EQ(c->PourMode, 0);
    EXPECT_EQ(c->Partner, nullptr);
    EXPECT_EQ(c->Amount, 5);
    EXPECT_EQ(c->Material, PureSubstance(1));
    EXPECT_EQ(c->Hint(), "Νερό");
    EXPECT_EQ(c->FillTimer, timer);
}

TEST_F(CylinderTest, SetPourModeStartsTheSoundOnlyForReceivingWithAPartner)
{
    TCylinder10ml* c = Cylinder();
    // Without a partner, mode 2 is silent. Next, mode 5 is silent even with one, so it takes both
    // conditions together to start the sound.
    c->SetPourMode(2);
    EXPECT_TRUE(host.Sounds.empty());
    c->Partner = Water();
    c->SetPourMode(5);
    EXPECT_TRUE(host.Sounds.empty());
    c->SetPourMode(2);
    EXPECT_EQ(host.CurrentSound, "pourliq.wav");
    c->SetPourMode(2); // the same mode again starts it again
    EXPECT_EQ(SoundLog(), (Sounds{"pourliq.wav", "pourliq.wav"}));
}

TEST_F(CylinderTest, MissingPicturesLeaveA64By64CylinderThatStillFills)
{
    // Hidden only while the constructor runs. The names are shown again at once, so the bottle
    // made later loads its pictures normally.
    TResourceRegistry::Instance().Hide("Cylinder10ml_Up");
    TCylinder10ml* c = Cylinder(0, 0, 300, 200);
    TResourceRegistry::Instance().UnhideAll();
    EXPECT_EQ(host.Messages, std::vector<std::string>{"Cylinder10ml image not loaded"});
    EXPECT_EQ(SizeOf(*c), TPoint(64, 64));
    EXPECT_EQ(c->Picture, nullptr);
    EXPECT_EQ(c->Buffer, nullptr);
    TWaterBottle* bottle = Water();
    DropOn(*bottle, *c);
    // Two steps of 0.5 ml: filling depends on neither Picture nor Buffer.
    Tick(2);
    EXPECT_EQ(c->Amount, 1);
    // The tilt position follows the width the receiver really has: half of 64 gives x = 300 + 32 -
    // 5 = 327.
    EXPECT_EQ(PlaceOf(*bottle), TPoint(300 + 32 - 5, 200 - 100 - 1));
    // A picture switch does nothing without a picture.
    c->SetDown(true);
    EXPECT_EQ(SizeOf(*c), TPoint(64, 64));
    EXPECT_EQ(host.Messages.size(), 1u);

    host.Messages.clear();
    // The second way to lose the picture: this cylinder starts with a good one, and the switch to
    // lying fails to load.
    TCylinder10ml* d = Cylinder(1, 3, 100, 200);
    TResourceRegistry::Instance().Hide("Cylinder10ml_Down");
    d->SetDown(true);
    TResourceRegistry::Instance().UnhideAll();
    EXPECT_EQ(host.Messages, std::vector<std::string>{"Cylinder10ml image not loaded"});
    // The top left corner stays at (100, 200) and the size falls back to 64 x 64. The old picture
    // and buffer are dropped and not kept at the wrong size.
    EXPECT_EQ(d->BoundsRect(), Rect(100, 200, 164, 264));
    EXPECT_EQ(d->Picture, nullptr);
    EXPECT_EQ(d->Buffer, nullptr);
    // Changing the amount must also work with both bitmaps null.
    d->SetAmount(2);
    EXPECT_EQ(d->Amount, 2);
}

TEST_F(CylinderTest, ACylinderThrownIntoTheBinIsGoneAndTheBinHearsOfItFirst)
{
    auto* bin = PutBin<TRecordingBin>();
    TCylinder10ml* c = Cylinder(1, 5, 100, 100);
    // Tells whether the cylinder still exists without touching it. The drop destroys it, so c must
    // not be used after DropOn.
    TDeathWatch watch(c);
    bin->Watch = &watch;
    DropOn(*c, *bin);
    EXPECT_TRUE(watch.Gone);
    // One entry, true: the bin was told once, while the item was still alive. Deleting it first
    // would record false.
    EXPECT_EQ(bin->ItemAliveAtReset, std::vector<bool>{true});
}

// Random fills between bottles and cylinders, clicks and waits: the liquid
// is conserved, every amount stays within its limits, and a cylinder holds
// a fill timer exactly while it receives.
TEST_F(CylinderTest, RandomFillsKeepTheirInvariants)
{
    // A fixed seed gives the same sequence on each run, so a failure can be found again from its
    // step number.
    std::mt19937 random(20261216);
    std::vector<TLabVessel*> vessels{Water(30, 10, 150), Ethanol(30, 100, 150)};
    std::vector<TCylinder10ml*> cylinders;
    for (int i = 0; i < 3; ++i) {
        cylinders.push_back(Cylinder(0, 0, 220 + 60 * i, 200));
        vessels.push_back(cylinders.back());
    }
    // The two bottles start with 30 ml each and the cylinders with nothing. No action adds or
    // removes liquid, so this sum must hold after each step.
    Extended total = 60;
    for (int step = 0; step < 400; ++step) {
        // 0 tries a drop, 1 clicks, and 2 and 3 wait. A drop that DragOver refuses becomes a wait
        // too, which includes a cylinder picked as its own source.
        const int action = static_cast<int>(random() % 4);
        TLabVessel* a = vessels[random() % vessels.size()];
        TCylinder10ml* b = cylinders[random() % cylinders.size()];
        if (action == 0 && b->DragOver(a, 1, 1, dsDragMove)) {
            // A drop as the platform makes it: the target's drop, then the source's end of drag.
            b->DragDrop(a, 1, 1);
        } else if (action == 1) {
            Click(*b);
        } else {
            // Waits 0 to 4 ticks, so that drops and clicks also arrive in the middle of a fill.
            Tick(static_cast<int>(random() % 5));
        }
        Extended sum = 0;
        for (TLabVessel* v : vessels) sum += v->Amount;
        // Exact comparison works because each amount here stays a multiple of 0.25, which binary
        // floating point holds without rounding.
        ASSERT_EQ(sum, total) << "step " << step;
        for (TCylinder10ml* c : cylinders) {
            ASSERT_GE(c->Amount, 0);
            ASSERT_LE(c->Amount, 10);
            // Mode 2 outlasts a finished fill and a giver has a partner too, so it takes the three
            // conditions together to mean receiving. The equality below works both ways: no timer
            // is left over after a fill, and none is missing during one.
            const bool receiving = c->Partner != nullptr && c->PourMode == 2 && !c->Down;
            ASSERT_EQ(c->FillTimer != nullptr, receiving) << "step " << step;
            if (c->Partner != nullptr) {
                // The link must be mutual: a one-sided partner would block one vessel from
                // accepting or giving while the other is free.
                ASSERT_EQ(c->Partner->Partner, c) << "step " << step;
            }
        }
    }
}

} // namespace
