/*
 * Checks what the reagent boxes and bottles have in common by running the same expectations over a
 * table with one row per class, each row holding a factory, a type test and the values a new item
 * must show. Other tests send mouse input through the bench fixture, with a small receiver playing
 * the part of the tube. A pour links container and receiver through Partner on both sides and
 * tilts the container; WM_USER ends it by sending the container home upright. Hidden pictures live
 * in a registry shared by all items, so they have to be shown again before the next item is made.
 */
#include "containers/Bottles.h"
#include "containers/Boxes.h"

#include "tests/items/BenchFixture.h"
#include "tests/items/FieldNames.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// One row of the table. Amount is what a new item holds, and Message is expected when either of
// the two pictures cannot be loaded.
struct ContainerKind {
    const char* ClassName;
    // Returns a raw pointer to an item created with the given owner; the tests delete it
    // themselves when a loop needs a fresh bench.
    std::function<TReagentContainer*(TComponent*)> Make;
    std::function<bool(TObject*)> Is; // the receivers' test for this class
    const char* UpPicture;
    const char* DownPicture;
    const char* Message;
    const char* Hint;
    Extended Amount;
    TPoint UpSize;
    TPoint DownSize;
};

// Turns the class T into two plain functions, so the loops can create and recognise items without
// knowing their type. The type test uses dynamic_cast and would also accept a class derived from
// T.
template <class T>
ContainerKind Kind(const char* name, const char* up, const char* down, const char* message, const char* hint,
                   Extended amount, TPoint upSize, TPoint downSize)
{
    return {name,
            [](TComponent* owner) { return new T(owner); },
            [](TObject* o) { return dynamic_cast<T*>(o) != nullptr; },
            up,
            down,
            message,
            hint,
            amount,
            upSize,
            downSize};
}

const std::vector<ContainerKind>& Kinds()
{
    // Built once, at the first call, and then kept. The rows therefore have fixed addresses, which
    // EachClassMatchesOnlyItsOwnTest uses to tell whether two rows are the same.
    static const std::vector<ContainerKind> kinds{
        Kind<TNaClBox>("TNaClBox", "NaClBox_Up", "NaClBox_Down", "NaCl box image not loaded",
                       "Χλωριούχο νάτριο (αλάτι)", 60, {77, 58}, {70, 90}),
        Kind<TSugarBox>("TSugarBox", "SugarBox_Up", "SugarBox_Down", "Sugar box image not loaded", "Ζάχαρη", 60,
                        {77, 58}, {70, 90}),
        Kind<TIodineBox>("TIodineBox", "IodineBox_Up", "IodineBox_Down", "Iodine box image not loaded", "Ιώδιο", 60,
                         {77, 58}, {70, 90}),
        Kind<TCuSO4Box>("TCuSO4Box", "CuSO4Box_Up", "CuSO4Box_Down", "Copper Sulfate box image not loaded",
                        "Θειικός χαλκός (γαλαζόπετρα)", 60, {77, 58}, {70, 90}),
        Kind<TChalcBox>("TChalcBox", "ChalcBox_Up", "ChalcBox_Down", "Chalc box image not loaded",
                        "Κιμωλία (θρυμματισμένη)", 60, {77, 58}, {70, 90}),
        Kind<TWaterBottle>("TWaterBottle", "WaterBottle_Up", "WaterBottle_Down", "Water bottle image not loaded",
                           "Νερό", 250, {85, 142}, {154, 100}),
        Kind<TEthanolBottle>("TEthanolBottle", "EthanolBottle_Up", "EthanolBottle_Down",
                             "Ethanol bottle image not loaded", "Αιθανόλη (οινόπνευμα)", 250, {85, 142}, {154, 100}),
    };
    return kinds;
}

// A size is returned as a point, width in X and height in Y, so that a single comparison covers
// both.
TPoint SizeOf(const TControl& c)
{
    return {c.Width(), c.Height()};
}
TPoint SizeOf(const TBitmap& b)
{
    return {b.Width(), b.Height()};
}
TPoint PlaceOf(const TControl& c)
{
    return {c.Left(), c.Top()};
}

class ContainerTest : public BenchFixture {
protected:
    TReagentContainer* PutKind(const ContainerKind& kind, int left = 1, int top = 1)
    {
        return Adopt(kind.Make(bench), left, top);
    }
};

// A receiver in the manner of the tube: it accepts a free container that
// holds something, tilts it over its own mouth, links both ways, draws
// from it on its ticks and sends it home at a left press.
class TTestReceiver : public TLabVessel {
public:
    explicit TTestReceiver(TComponent* AOwner)
        : TLabVessel(AOwner, Pictures, VesselMouseRules)
    {
        // A source that is no reagent container becomes null in the cast, and Take ignores it.
        OnDragDrop = [this](TObject*, TObject* Source, int, int) { Take(dynamic_cast<TReagentContainer*>(Source)); };
    }
    static constexpr TPictureNames Pictures{"Tube_Up", "Tube_Down", "Tube image not loaded"};

    void VisitFields(TFieldVisitor&) override {}

    // One tick of pouring. Without a partner nothing happens, and the amount is not limited here,
    // so the caller must not draw more than is left.
    void Step(Extended d)
    {
        auto* source = dynamic_cast<TReagentContainer*>(Partner.get());
        if (source != nullptr) source->SetAmount(source->Amount - d);
    }

protected:
    void ItemDragOver(TObject* Source, int, int, TDragState, bool& Accept) override
    {
        auto* source = dynamic_cast<TReagentContainer*>(Source);
        // The null test comes before the fields of the source are read. A receiver that is already
        // linked, a container linked elsewhere and an empty container are all refused.
        Accept = Partner == nullptr && source != nullptr && source->Partner == nullptr && source->Amount > 0;
    }
    bool LeftPressWhenEngaged() override
    {
        if (Partner == nullptr) return false;
        // The message has to go out before Partner is cleared, because it is sent through that
        // pointer. The container clears its own link when it handles the message.
        Partner->Perform(WM_USER, 0, 0);
        Partner = nullptr;
        return true;
    }
    void ResetMessage() override {}

private:
    void Take(TReagentContainer* source)
    {
        // Repeats the check for a free receiver, so a second container cannot replace a link that
        // is still in use.
        if (source == nullptr || Partner != nullptr) return;
        Partner = source;
        // Tilting comes first because the lines below need the new height. A bottle over a
        // receiver at top 200 goes to 200 - 100 - 1 = 99; with the upright height of 142 it would
        // end up at 57.
        source->SetDown(true);
        source->SetLeft(Left() + Width() / 2 - 5);
        source->SetTop(Top() - source->Height() - 1);
        source->Partner = this;
    }
};

TEST_F(ContainerTest, ANewContainerIsFullUprightAndShowsItsHint)
{
    for (const ContainerKind& kind : Kinds()) {
        SCOPED_TRACE(kind.ClassName);
        TReagentContainer* c = PutKind(kind);
        EXPECT_EQ(c->ClassName(), kind.ClassName);
        EXPECT_EQ(c->Amount, kind.Amount);
        EXPECT_EQ(SizeOf(*c), kind.UpSize);
        EXPECT_EQ(SizeOf(*c->Buffer), kind.UpSize);
        EXPECT_TRUE(c->Picture->Transparent());
        EXPECT_EQ(c->Hint(), kind.Hint);
        EXPECT_TRUE(c->ShowHint());
        EXPECT_FALSE(c->Down);
        EXPECT_EQ(c->DropPhase, 1);
        EXPECT_EQ(c->Material, TMatterial{});
        EXPECT_EQ(c->Partner, nullptr);
        EXPECT_FALSE(c->Moving);
        // A container accepts no drops, so it must not have a drop handler.
        EXPECT_FALSE(c->OnDragDrop);
        EXPECT_TRUE(host.Messages.empty());
        delete c;
    }
}

TEST_F(ContainerTest, EachClassMatchesOnlyItsOwnTest)
{
    for (const ContainerKind& kind : Kinds()) {
        TReagentContainer* c = PutKind(kind);
        // Tries every test on every item. The expected answer is true only when both loops stand
        // on the same row, which is why addresses are compared.
        for (const ContainerKind& test : Kinds())
            EXPECT_EQ(test.Is(c), &test == &kind) << kind.ClassName << " tested as " << test.ClassName;
        delete c;
    }
}

TEST_F(ContainerTest, MissingPicturesShowTheClassMessageAndLeaveA64By64Item)
{
    for (const ContainerKind& kind : Kinds()) {
        SCOPED_TRACE(kind.ClassName);
        host.Messages.clear();
        // The upright picture is loaded in the constructor, so it has to be hidden before the item
        // is made. UnhideAll follows at once to keep the next row unaffected.
        TResourceRegistry::Instance().Hide(kind.UpPicture);
        TReagentContainer* c = PutKind(kind, 30, 40);
        TResourceRegistry::Instance().UnhideAll();
        EXPECT_EQ(host.Messages, std::vector<std::string>{kind.Message});
        EXPECT_EQ(SizeOf(*c), TPoint(64, 64));
        EXPECT_EQ(c->Picture, nullptr);
        EXPECT_EQ(c->Buffer, nullptr);
        // A receiver can still draw from it.
        c->SetAmount(kind.Amount - 1);
        EXPECT_EQ(c->Amount, kind.Amount - 1);
        delete c;

        // The second half hides only the tilted picture: the item is created normally and the
        // message appears when SetDown tries to load it. The place stays at (30, 40), so the 64 by
        // 64 bounds end at (94, 104).
        host.Messages.clear();
        TResourceRegistry::Instance().Hide(kind.DownPicture);
        c = PutKind(kind, 30, 40);
        c->SetDown(true);
        TResourceRegistry::Instance().UnhideAll();
        EXPECT_EQ(host.Messages, std::vector<std::string>{kind.Message});
        EXPECT_EQ(c->BoundsRect(), Rect(30, 40, 94, 104));
        delete c;
    }
}

TEST_F(ContainerTest, SetDownTiltsInPlaceAndTheResetMessageSendsItHomeUpright)
{
    for (const ContainerKind& kind : Kinds()) {
        SCOPED_TRACE(kind.ClassName);
        TReagentContainer* c = PutKind(kind, 120, 150);
        TReagentContainer* other = PutKind(kind, 300, 10);
        // Normally a right drag records the home. It is set by hand here because nothing has been
        // dragged.
        c->HomeLeft = 10;
        c->HomeTop = 20;
        c->SetDown(true);
        EXPECT_EQ(PlaceOf(*c), TPoint(120, 150));
        EXPECT_EQ(SizeOf(*c), kind.DownSize);
        EXPECT_EQ(SizeOf(*c->Buffer), kind.DownSize);
        c->Partner = other;
        c->SetAmount(kind.Amount / 2);
        c->Redraw();
        // Three tilted redraws have run by now, from SetDown, SetAmount and Redraw, taking the
        // phase from 1 to 2, 1 and 2 again. A reset that put it back to its starting value 1 would
        // be noticed.
        const int phase = c->DropPhase;
        // Turned off to show that going home does not switch the hint on again.
        c->SetShowHint(false);

        c->Perform(WM_USER, 0, 0);
        EXPECT_FALSE(c->Down);
        EXPECT_EQ(PlaceOf(*c), TPoint(10, 20));
        EXPECT_EQ(SizeOf(*c), kind.UpSize);
        EXPECT_EQ(c->Partner, nullptr);
        EXPECT_EQ(c->Amount, kind.Amount / 2);
        EXPECT_EQ(c->Hint(), kind.Hint);
        EXPECT_FALSE(c->ShowHint());
        EXPECT_EQ(c->DropPhase, phase);
        delete c;
        delete other;
    }
}

TEST_F(ContainerTest, ContainersRefuseEverythingDraggedOverThem)
{
    std::vector<TReagentContainer*> all;
    for (const ContainerKind& kind : Kinds()) all.push_back(PutKind(kind));
    // The two loops also pair each container with itself.
    for (TReagentContainer* target : all)
        for (TReagentContainer* source : all)
            for (TDragState state : {dsDragEnter, dsDragMove, dsDragLeave})
                EXPECT_FALSE(target->DragOver(source, 5, 5, state)) << target->ClassName() << " over " << source->ClassName();
}

TEST_F(ContainerTest, ABoxDraggedOntoABottleStaysWhereItWas)
{
    TReagentContainer* bottle = Put<TWaterBottle>(250, 100);
    TReagentContainer* box = Put<TNaClBox>(20, 20);
    // Starts inside the box, which covers (20, 20) to (97, 78). The bottle refuses the drop, so
    // the box keeps its place and the focus rectangle of the drag has to be gone.
    Drag(mbRight, 30, 30, CentreX(*bottle), CentreY(*bottle));
    EXPECT_EQ(PlaceOf(*box), TPoint(20, 20));
    EXPECT_TRUE(box->FocusRects().empty());
    EXPECT_EQ(box->Partner, nullptr);
    EXPECT_EQ(bottle->Partner, nullptr);
}

TEST_F(ContainerTest, TheHomeIsWhereTheLastRightDragBeganNotWhereALeftMoveEnded)
{
    TReagentContainer* box = Put<TSugarBox>(20, 20);
    Drag(mbRight, 30, 30, 200, 200); // refused: the box stays, home (20, 20)
    // The left drag moves the box by the distance the pointer travels, (100, 50), from (20, 20) to
    // (120, 70), and leaves the home as the right drag set it.
    Drag(mbLeft, 30, 30, 130, 80);
    ASSERT_EQ(PlaceOf(*box), TPoint(120, 70));
    EXPECT_EQ(TPoint(box->HomeLeft, box->HomeTop), TPoint(20, 20));
    box->Perform(WM_USER, 0, 0);
    EXPECT_EQ(PlaceOf(*box), TPoint(20, 20));
}

TEST_F(ContainerTest, APourThroughAReceiverTiltsLinksAndSendsHomeAgain)
{
    auto* receiver = Put<TTestReceiver>(250, 200);
    TReagentContainer* bottle = Put<TEthanolBottle>(20, 20);
    Drag(mbRight, 40, 40, CentreX(*receiver), CentreY(*receiver));

    EXPECT_TRUE(bottle->Down);
    EXPECT_EQ(SizeOf(*bottle), TPoint(154, 100));
    EXPECT_EQ(PlaceOf(*bottle), TPoint(250 + receiver->Width() / 2 - 5, 200 - 100 - 1));
    EXPECT_EQ(bottle->Partner, receiver);
    EXPECT_EQ(receiver->Partner, bottle);
    // The focus rectangle of the press is gone although the size changed.
    EXPECT_TRUE(bottle->FocusRects().empty());

    // A pouring bottle takes no clicks and no drags.
    const TPoint tilted = PlaceOf(*bottle);
    // Both drags begin inside the tilted bottle, so they do reach it and are refused because it is
    // linked.
    Drag(mbLeft, tilted.X + 60, tilted.Y + 50, 10, 10);
    Drag(mbRight, tilted.X + 60, tilted.Y + 50, 10, 10);
    EXPECT_EQ(PlaceOf(*bottle), tilted);
    EXPECT_TRUE(bottle->FocusRects().empty());

    receiver->Step(0.5L);
    EXPECT_EQ(bottle->Amount, 249.5L);
    // The press goes to the receiver, not the bottle. It sends WM_USER to its partner and then
    // drops its own link, which is why both Partner fields are checked below.
    Press(mbLeft, CentreX(*receiver), CentreY(*receiver));
    Release(mbLeft, CentreX(*receiver), CentreY(*receiver));
    EXPECT_FALSE(bottle->Down);
    EXPECT_EQ(PlaceOf(*bottle), TPoint(20, 20));
    EXPECT_EQ(SizeOf(*bottle), TPoint(85, 142));
    EXPECT_EQ(bottle->Partner, nullptr);
    EXPECT_EQ(receiver->Partner, nullptr);
    // Going home does not refill the bottle: what was poured stays poured.
    EXPECT_EQ(bottle->Amount, 249.5L);
}

TEST_F(ContainerTest, AnEmptyContainerHasNoHintButCanStillBeMovedAndThrownAway)
{
    auto* bin = PutBin<TRecordingBin>();
    TReagentContainer* box = Put<TChalcBox>(20, 20);
    box->SetAmount(0);
    // Emptying switches off the display of the hint but leaves its text in place.
    EXPECT_FALSE(box->ShowHint());
    EXPECT_EQ(box->Hint(), "Κιμωλία (θρυμματισμένη)");
    Drag(mbLeft, 30, 30, 60, 50);
    EXPECT_EQ(PlaceOf(*box), TPoint(50, 40));

    // The watch has to be set up while the box exists. The bin's record then shows that it was
    // reset exactly once with the item still alive, and after the drag `box` must not be used.
    TDeathWatch watch(box);
    bin->Watch = &watch;
    Drag(mbRight, 60, 50, CentreX(*bin), CentreY(*bin));
    EXPECT_TRUE(watch.Gone);
    EXPECT_EQ(bin->ItemAliveAtReset, std::vector<bool>{true});
}

TEST_F(ContainerTest, EveryFieldIsListedForInspection)
{
    TReagentContainer* box = Put<TCuSO4Box>();
    FieldNames names;
    box->InspectFields(names);
    // Compares the order as well as the names, so a field that is added, removed or moved in the
    // inspection has to be changed here too.
    EXPECT_EQ(names.Names, (std::vector<std::string>{"Down", "Material", "Amount", "DropPhase", "GrabX", "GrabY",
                                                     "Moving", "Partner", "HomeLeft", "HomeTop"}));
}

} // namespace
