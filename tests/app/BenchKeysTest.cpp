// The keyboard on the bench: every key in every state, the pick-up's target
// list, and the mouse coming in between.
#include "app/SolubilityForm.h"
#include "app/Texts.h"
#include "app/WasteBox.h"
#include "containers/Bottles.h"
#include "containers/Boxes.h"
#include "platform/Host.h"
#include "platform/Resources.h"
#include "platform/Timers.h"
#include "tools/Cylinder.h"
#include "tube/Tube.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Tells whether a component has been destroyed without touching its pointer. It asks the watched
// component for a free notification and sets Yes on a removal. The notification's component is not
// compared, so use one instance for each item watched.
class Gone : public TComponent {
public:
    explicit Gone(TComponent* watched) : TComponent(nullptr) { FreeNotification(watched); }
    bool Yes = false;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override
    {
        TComponent::Notification(AComponent, Operation);
        if (Operation == opRemove) Yes = true;
    }
};

class Keys : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetCurrentHost(&host);
        // Hidden resources and running timers live in process-wide singletons, so they are put
        // back before each test builds its form.
        TResourceRegistry::Instance().UnhideAll();
        TTimerService::Instance().Reset();
        form = std::make_unique<TSolubilityForm>(nullptr);
        form->Loaded();
        form->DoShow();
    }
    // The form is destroyed while the host is still current; the host member itself lives until
    // the fixture ends.
    void TearDown() override
    {
        form.reset();
        SetCurrentHost(nullptr);
    }

    TScrollBox& Bench() const { return *form->ScrollBox; }
    TBenchKeys& K() const { return form->BenchKeys; }
    // Adds an item by calling the form's own menu handler, then places it. The new item is
    // expected at the back of the control list. T must be the type the handler creates, as a
    // failed cast gives null and the next line uses it.
    template <class T>
    T* Make(void (TSolubilityForm::*click)(TObject*), int left, int top)
    {
        (form.get()->*click)(form.get());
        auto* item = dynamic_cast<T*>(Bench().ControlList().back());
        item->SetLeft(left);
        item->SetTop(top);
        return item;
    }
    // Searches the list on each call, so it also finds the right bin after the bench has been
    // cleaned. Returns null when there is none.
    TWastesBox* Bin() const
    {
        for (TControl* c : Bench().ControlList())
            if (auto* bin = dynamic_cast<TWastesBox*>(c)) return bin;
        return nullptr;
    }
    bool Key(TKey key, TShiftState shift = 0) { return form->KeyDown(key, shift); }
    void Focus(TControl* item)
    {
        // Walks with real Tab presses, at most ten, and presses none if the item already has the
        // focus. The assertion ends only this helper, not the calling test.
        for (int i = 0; i < 10 && K().Focused() != item; ++i) Key(TKey::Tab);
        ASSERT_EQ(K().Focused(), item);
    }
    // Whether the control shows the focus mark.
    static bool Marked(TControl* c)
    {
        auto* g = dynamic_cast<TGraphicControl*>(c);
        if (g == nullptr) return false;
        // Focus rectangles elsewhere on the control are ignored; only one whose corner is at 1,1
        // counts as the mark.
        for (const TRect& r : g->FocusRects())
            if (r.Left == 1 && r.Top == 1) return true;
        return false;
    }
    // Plays a right-button drag from the middle of one item to the middle of the other, in the
    // bench's coordinates. Whatever lies on top at those two points gets the mouse, so neither
    // centre may be covered.
    void Pour(TControl* source, TControl* target)
    {
        const TPoint s{source->Left() + source->Width() / 2, source->Top() + source->Height() / 2};
        const TPoint t{target->Left() + target->Width() / 2, target->Top() + target->Height() / 2};
        Bench().MouseDown(mbRight, ssRight, s.X, s.Y);
        Bench().MouseMove(ssRight, t.X, t.Y);
        Bench().MouseUp(mbRight, 0, t.X, t.Y);
    }

    HeadlessHost host;
    std::unique_ptr<TSolubilityForm> form;
};

// --- each key in each state ---------------------------------------------------

enum class State { NothingFocused, BottleFocused, BottlePickedUp, TubePouring };

// What a check may look at after the key. A key can destroy the bottle, so a check must ask
// BottleGone before it follows the Bottle pointer.
struct World {
    TTube* Tube;
    TWaterBottle* Bottle;
    TWastesBox* Bin;
    Gone* BottleGone;
    Gone* TubeGone;
    HeadlessHost* Host;
    TBenchKeys* Keys;
};

// One row of the table: bring the bench to Start, press Key with Shift, then run Check. Check is a
// std::function so that plain lambdas and those returned by Moved or StillPicked both fit.
struct KeyCase {
    const char* Name;
    State Start;
    TKey Key;
    TShiftState Shift;
    std::function<void(const World&)> Check;
};

// Lets the test framework print a failing row by its name instead of dumping its bytes.
std::ostream& operator<<(std::ostream& os, const KeyCase& c)
{
    return os << c.Name;
}

// The positions are those EachKey gives the items: the tube at 100 and the bottle at 250, both 100
// from the top.
const auto Nothing = [](const World& w) {
    EXPECT_EQ(w.Keys->Focused(), nullptr);
    EXPECT_EQ(w.Keys->PickedUp(), nullptr);
    EXPECT_EQ(w.Tube->Left(), 100);
    EXPECT_EQ(w.Bottle->Left(), 250);
};
const auto Help = [](const World& w) {
    ASSERT_EQ(w.Host->Messages.size(), 1u);
    EXPECT_EQ(w.Host->Messages[0], apptexts::KeyHelp);
};
// Builds a check for a shift from the bottle's start at 250,100. The offsets are captured by copy
// because the returned lambda outlives this call. Moved(0, 0) serves as "did not move and kept the
// focus".
const auto Moved = [](int dx, int dy) {
    return [dx, dy](const World& w) {
        EXPECT_EQ(w.Bottle->Left(), 250 + dx);
        EXPECT_EQ(w.Bottle->Top(), 100 + dy);
        EXPECT_EQ(w.Keys->Focused(), w.Bottle);
    };
};
// The bottle has two targets, the tube first and then the bin. One Tab leads to the bin, and so
// does one Shift+Tab by wrapping round. The bottle itself stays at 250 while it is carried.
const auto StillPicked = [](bool onBin) {
    return [onBin](const World& w) {
        EXPECT_EQ(w.Keys->PickedUp(), w.Bottle);
        // The cast gives both branches of the conditional a common pointer type.
        EXPECT_EQ(w.Keys->Target(), onBin ? static_cast<TControl*>(w.Bin) : w.Tube);
        EXPECT_EQ(w.Bottle->Left(), 250);
        EXPECT_EQ(w.Bottle->Partner, nullptr);
    };
};
// A pour links both items through Partner, so both ends are checked. The focus stays on the bottle
// that was poured, not on its target.
const auto Poured = [](const World& w) {
    EXPECT_EQ(w.Keys->PickedUp(), nullptr);
    EXPECT_EQ(w.Bottle->Partner, w.Tube);
    EXPECT_EQ(w.Tube->Partner, w.Bottle);
    EXPECT_EQ(w.Keys->Focused(), w.Bottle);
};
const auto StillPouring = [](const World& w) {
    EXPECT_EQ(w.Tube->Partner, w.Bottle);
    EXPECT_FALSE(w.TubeGone->Yes);
    EXPECT_EQ(w.Keys->PickedUp(), nullptr);
};
// An arrow or Enter on a pouring tube only ends the pour: both links are cleared and the tube is
// still at 100, so the same key press does not move it as well.
const auto Stopped = [](const World& w) {
    EXPECT_EQ(w.Tube->Partner, nullptr);
    EXPECT_EQ(w.Bottle->Partner, nullptr);
    EXPECT_EQ(w.Tube->Left(), 100);
    EXPECT_EQ(w.Keys->Focused(), w.Tube);
};

// clang-format off
const KeyCase KeyCases[] = {
    {"NoFocusTab", State::NothingFocused, TKey::Tab, 0, [](const World& w) { EXPECT_EQ(w.Keys->Focused(), w.Tube); }},
    {"NoFocusShiftTab", State::NothingFocused, TKey::Tab, ssShift, [](const World& w) { EXPECT_EQ(w.Keys->Focused(), w.Bin); }},
    {"NoFocusLeft", State::NothingFocused, TKey::Left, 0, Nothing},
    {"NoFocusRight", State::NothingFocused, TKey::Right, ssShift, Nothing},
    {"NoFocusUp", State::NothingFocused, TKey::Up, 0, Nothing},
    {"NoFocusDown", State::NothingFocused, TKey::Down, 0, Nothing},
    {"NoFocusEnter", State::NothingFocused, TKey::Enter, 0, Nothing},
    {"NoFocusSpace", State::NothingFocused, TKey::Space, 0, Nothing},
    {"NoFocusEscape", State::NothingFocused, TKey::Escape, 0, Nothing},
    {"NoFocusDelete", State::NothingFocused, TKey::Delete, 0, [](const World& w) { Nothing(w); EXPECT_FALSE(w.BottleGone->Yes); }},
    {"NoFocusF1", State::NothingFocused, TKey::F1, 0, Help},

    {"FocusTab", State::BottleFocused, TKey::Tab, 0, [](const World& w) { EXPECT_EQ(w.Keys->Focused(), w.Bin); }},
    {"FocusShiftTab", State::BottleFocused, TKey::Tab, ssShift, [](const World& w) { EXPECT_EQ(w.Keys->Focused(), w.Tube); }},
    {"FocusLeft", State::BottleFocused, TKey::Left, 0, Moved(-TBenchKeys::Step, 0)},
    {"FocusShiftRight", State::BottleFocused, TKey::Right, ssShift, Moved(TBenchKeys::ShiftStep, 0)},
    {"FocusUp", State::BottleFocused, TKey::Up, 0, Moved(0, -TBenchKeys::Step)},
    {"FocusShiftDown", State::BottleFocused, TKey::Down, ssShift, Moved(0, TBenchKeys::ShiftStep)},
    {"FocusEnter", State::BottleFocused, TKey::Enter, 0, [](const World& w) { Moved(0, 0)(w); EXPECT_FALSE(w.Bottle->Moving); }},
    {"FocusSpace", State::BottleFocused, TKey::Space, 0, [](const World& w) {
        EXPECT_EQ(w.Keys->PickedUp(), w.Bottle);
        // The bottle is not offered to itself, and the targets come in left-to-right order with
        // the first one chosen.
        EXPECT_EQ(w.Keys->Targets(), (std::vector<TControl*>{w.Tube, w.Bin}));
        EXPECT_EQ(w.Keys->Target(), w.Tube);
    }},
    {"FocusEscape", State::BottleFocused, TKey::Escape, 0, Nothing},
    {"FocusDelete", State::BottleFocused, TKey::Delete, 0, [](const World& w) {
        EXPECT_TRUE(w.BottleGone->Yes);
        // The focus passes to the next item in order, the same one that Tab would have reached
        // from the bottle.
        EXPECT_EQ(w.Keys->Focused(), w.Bin);
    }},
    {"FocusF1", State::BottleFocused, TKey::F1, 0, [](const World& w) { Help(w); EXPECT_EQ(w.Keys->Focused(), w.Bottle); }},

    {"PickedTab", State::BottlePickedUp, TKey::Tab, 0, StillPicked(true)},
    {"PickedShiftTab", State::BottlePickedUp, TKey::Tab, ssShift, StillPicked(true)},
    {"PickedLeft", State::BottlePickedUp, TKey::Left, 0, StillPicked(false)},
    {"PickedRight", State::BottlePickedUp, TKey::Right, ssShift, StillPicked(false)},
    {"PickedUp", State::BottlePickedUp, TKey::Up, 0, StillPicked(false)},
    {"PickedDown", State::BottlePickedUp, TKey::Down, 0, StillPicked(false)},
    {"PickedEnter", State::BottlePickedUp, TKey::Enter, 0, Poured},
    {"PickedSpace", State::BottlePickedUp, TKey::Space, 0, Poured},
    {"PickedEscape", State::BottlePickedUp, TKey::Escape, 0, [](const World& w) {
        EXPECT_EQ(w.Keys->PickedUp(), nullptr);
        EXPECT_EQ(w.Keys->Focused(), w.Bottle);
        EXPECT_EQ(w.Bottle->Partner, nullptr);
        EXPECT_EQ(w.Bottle->Left(), 250);
        // Cancelling must also release the simulated mouse button and the drag. Either one left
        // behind would disturb the next real mouse input.
        EXPECT_EQ(w.Bottle->Bench()->Buttons(), 0u);
        EXPECT_EQ(w.Bottle->Bench()->DragSource(), nullptr);
    }},
    {"PickedDelete", State::BottlePickedUp, TKey::Delete, 0, [](const World& w) {
        // Delete is ignored while an item is carried, so the bottle survives and its target does
        // not change.
        StillPicked(false)(w);
        EXPECT_FALSE(w.BottleGone->Yes);
    }},
    {"PickedF1", State::BottlePickedUp, TKey::F1, 0, [](const World& w) {
        Help(w);
        StillPicked(false)(w);
    }},

    {"PouringTab", State::TubePouring, TKey::Tab, 0, [](const World& w) { StillPouring(w); EXPECT_NE(w.Keys->Focused(), w.Tube); }},
    {"PouringShiftTab", State::TubePouring, TKey::Tab, ssShift, [](const World& w) { StillPouring(w); EXPECT_NE(w.Keys->Focused(), w.Tube); }},
    {"PouringLeft", State::TubePouring, TKey::Left, 0, Stopped},
    {"PouringRight", State::TubePouring, TKey::Right, 0, Stopped},
    {"PouringUp", State::TubePouring, TKey::Up, ssShift, Stopped},
    {"PouringDown", State::TubePouring, TKey::Down, 0, Stopped},
    {"PouringEnter", State::TubePouring, TKey::Enter, 0, Stopped},
    {"PouringSpace", State::TubePouring, TKey::Space, 0, [](const World& w) { StillPouring(w); EXPECT_EQ(w.Keys->Focused(), w.Tube); }},
    {"PouringEscape", State::TubePouring, TKey::Escape, 0, [](const World& w) { StillPouring(w); EXPECT_EQ(w.Keys->Focused(), nullptr); }},
    {"PouringDelete", State::TubePouring, TKey::Delete, 0, [](const World& w) { StillPouring(w); EXPECT_EQ(w.Keys->Focused(), w.Tube); }},
    {"PouringF1", State::TubePouring, TKey::F1, 0, [](const World& w) { Help(w); StillPouring(w); }},
};
// clang-format on

class EachKey : public Keys, public ::testing::WithParamInterface<KeyCase> {};

// Runs one row on a bench with a tube, a water bottle and the bin, which makes the focus order
// tube, bottle, bin.
TEST_P(EachKey, DoesWhatTheTableSays)
{
    const KeyCase& c = GetParam();
    auto* tube = Make<TTube>(&TSolubilityForm::CMTubeClick, 100, 100);
    auto* bottle = Make<TWaterBottle>(&TSolubilityForm::CMWaterClick, 250, 100);
    // The watchers are set up before the key is pressed, since a removal that has already happened
    // could not be noticed.
    Gone bottleGone(bottle);
    Gone tubeGone(tube);
    const World w{tube, bottle, Bin(), &bottleGone, &tubeGone, &host, &K()};
    switch (c.Start) {
    case State::NothingFocused: break;
    case State::BottleFocused: Focus(bottle); break;
    case State::BottlePickedUp:
        Focus(bottle);
        ASSERT_TRUE(Key(TKey::Space));
        ASSERT_EQ(K().PickedUp(), bottle);
        break;
    case State::TubePouring:
        Pour(bottle, tube);
        // Timer time moves only when told to, so the pour is given 300 to get going before the
        // link is checked. Tabbing to the tube afterwards does not interrupt it, as the PouringTab
        // row shows.
        TTimerService::Instance().Advance(300);
        ASSERT_EQ(tube->Partner, bottle);
        Focus(tube);
        break;
    }
    Key(c.Key, c.Shift);
    c.Check(w);
    // Whatever happened, the mark is on the focused item or the chosen target, and only there.
    Bench().Update();
    // While an item is carried the mark belongs to the target, otherwise to the focused item. With
    // no focus this is null, and then no item may show a mark.
    TControl* marked = K().PickedUp() != nullptr ? K().Target() : K().Focused();
    // Goes through the bench's present list and not through World, so a bottle deleted by the key
    // is never touched.
    for (TControl* item : Bench().ControlList()) EXPECT_EQ(Marked(item), item == marked) << item->ClassName();
}

// The row's name becomes part of the test's name, so it must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Table, EachKey, ::testing::ValuesIn(KeyCases),
                         [](const auto& param) { return std::string(param.param.Name); });

// --- the pick-up ----------------------------------------------------------------

TEST_F(Keys, PickingUpOffersExactlyTheItemsThatWouldTakeIt)
{
    auto* bottle = Make<TWaterBottle>(&TSolubilityForm::CMWaterClick, 10, 120);
    auto* empty = Make<TTube>(&TSolubilityForm::CMTubeClick, 90, 120);
    auto* full = Make<TTube>(&TSolubilityForm::CMTubeClick, 150, 120);
    // Filled to the brim directly, so this tube differs from the empty one only in having no room
    // left.
    full->Amount = TTube::Capacity; // refuses more
    auto* cylinder = Make<TCylinder10ml>(&TSolubilityForm::CMCylinder10mlClick, 210, 120);
    auto* box = Make<TSugarBox>(&TSolubilityForm::CMSugarClick, 290, 120);
    (void)box;
    Focus(bottle);
    ASSERT_TRUE(Key(TKey::Space));
    // The full tube and the sugar box are left out; the others are listed from left to right.
    EXPECT_EQ(K().Targets(), (std::vector<TControl*>{empty, cylinder, Bin()}));
    // Tab walks only those, round.
    std::vector<TControl*> walked;
    // Four steps over three targets, so the last one shows the walk coming back to the first. At
    // each step the bench's own drag target and cursor must agree with the keyboard's choice.
    for (int i = 0; i < 4; ++i) {
        walked.push_back(K().Target());
        EXPECT_EQ(Bench().DragTarget(), K().Target());
        EXPECT_EQ(Bench().Cursor(), crDrag);
        Key(TKey::Tab);
    }
    EXPECT_EQ(walked, (std::vector<TControl*>{empty, cylinder, Bin(), empty}));
}

TEST_F(Keys, NothingToTakeItPutsItBackAtOnce)
{
    auto* box = Make<TSugarBox>(&TSolubilityForm::CMSugarClick, 10, 120);
    // Only the bin would: hide it, and nothing would.
    Bin()->Hide();
    Focus(box);
    Key(TKey::Space);
    EXPECT_EQ(K().PickedUp(), nullptr);
    EXPECT_TRUE(K().Targets().empty());
    // A pick-up that finds no taker has to undo its own start: no drag source, no button held, and
    // the focus still on the box.
    EXPECT_EQ(Bench().DragSource(), nullptr);
    EXPECT_EQ(Bench().Buttons(), 0u);
    EXPECT_EQ(K().Focused(), box);
}

TEST_F(Keys, ThrowingAwayThroughAPickUpMovesTheFocusOn)
{
    auto* tube = Make<TTube>(&TSolubilityForm::CMTubeClick, 10, 120);
    auto* bottle = Make<TWaterBottle>(&TSolubilityForm::CMWaterClick, 200, 120);
    Gone gone(tube);
    Focus(tube);
    Key(TKey::Space);
    // The bottle does not take a tube, so the bin is the only target and Enter throws the tube
    // away at once.
    ASSERT_EQ(K().Targets(), (std::vector<TControl*>{Bin()}));
    Key(TKey::Enter);
    EXPECT_TRUE(gone.Yes);
    // The tube no longer exists, so the focus must not stay on it; it passes to the bottle, which
    // comes next from the left.
    EXPECT_EQ(K().Focused(), bottle);
    EXPECT_EQ(Bench().Buttons(), 0u);
}

// --- the mouse in between ---------------------------------------------------------

TEST_F(Keys, AMousePressPutsThePickedUpItemBackAndThenActs)
{
    auto* tube = Make<TTube>(&TSolubilityForm::CMTubeClick, 100, 100);
    auto* bottle = Make<TWaterBottle>(&TSolubilityForm::CMWaterClick, 250, 100);
    Focus(bottle);
    Key(TKey::Space);
    ASSERT_EQ(K().PickedUp(), bottle);
    // Moves of the mouse do not steer the keyboard's pour.
    Bench().MouseMove(0, 300, 300);
    // The pointer at 300,300 is away from the tube, so a move that got through would have changed
    // the drag target.
    EXPECT_EQ(Bench().DragTarget(), tube);
    // A press on the tube: the pick-up ends and the press moves the tube.
    Bench().MouseDown(mbLeft, ssLeft, 110, 110);
    EXPECT_EQ(Bench().DragSource(), nullptr);
    Bench().MouseMove(ssLeft, 130, 110);
    Bench().MouseUp(mbLeft, 0, 130, 110);
    // The hand moved from 110 to 130, so the tube goes 20 to the right, from 100 to 120. The
    // bottle has no partner, so the press did not complete the keyboard's pour.
    EXPECT_EQ(tube->Left(), 120);
    EXPECT_EQ(bottle->Partner, nullptr);
    EXPECT_EQ(K().PickedUp(), nullptr);
    EXPECT_EQ(Bench().Buttons(), 0u);
    // And the keyboard goes on.
    Key(TKey::Space);
    // The mouse press ended the pick-up but did not take the focus from the bottle, so Space lifts
    // it again without another Tab.
    EXPECT_EQ(K().PickedUp(), bottle);
    Key(TKey::Enter);
    EXPECT_EQ(bottle->Partner, tube);
}

TEST_F(Keys, KeysWaitWhileTheMouseHoldsAnItem)
{
    auto* tube = Make<TTube>(&TSolubilityForm::CMTubeClick, 100, 100);
    Focus(tube);
    Bench().MouseDown(mbRight, ssRight, 110, 110);
    // False means the key was not handled. Both would start a gesture of their own, which cannot
    // run while the mouse holds the tube.
    EXPECT_FALSE(Key(TKey::Space));
    EXPECT_FALSE(Key(TKey::Left));
    EXPECT_EQ(K().PickedUp(), nullptr);
    // Escape still ends the mouse's drag, as it always did.
    Bench().MouseMove(ssRight, 200, 200);
    EXPECT_TRUE(Key(TKey::Escape));
    EXPECT_EQ(Bench().DragSource(), nullptr);
    // The hand's release still arrives after Escape has ended the drag; it must clear the button
    // without starting anything.
    Bench().MouseUp(mbRight, 0, 200, 200);
    EXPECT_EQ(Bench().Buttons(), 0u);
}

TEST_F(Keys, TheFocusedItemThrownAwayByTheMouseLeavesNoFocus)
{
    auto* tube = Make<TTube>(&TSolubilityForm::CMTubeClick, 100, 100);
    Focus(tube);
    Pour(tube, Bin());
    // Unlike Delete or a pick-up into the bin, a removal by mouse does not pass the focus on. The
    // next Tab starts again from the first item.
    EXPECT_EQ(K().Focused(), nullptr);
    EXPECT_TRUE(Key(TKey::Tab));
    EXPECT_EQ(K().Focused(), Bench().ControlList().front());
}

TEST_F(Keys, ANewBenchStartsWithoutFocusOrPickUp)
{
    auto* tube = Make<TTube>(&TSolubilityForm::CMTubeClick, 100, 100);
    Make<TWaterBottle>(&TSolubilityForm::CMWaterClick, 250, 100);
    Focus(tube);
    Key(TKey::Tab);
    Key(TKey::Space);
    ASSERT_NE(K().PickedUp(), nullptr);
    // The bench is cleaned while the bottle is carried, so focus, pick-up and drag all refer to
    // items that are about to go.
    form->CleanSBClick(form.get());
    EXPECT_EQ(K().Focused(), nullptr);
    EXPECT_EQ(K().PickedUp(), nullptr);
    EXPECT_TRUE(Key(TKey::Tab));
    EXPECT_EQ(K().Focused(), Bin());
    // The new bench hears the host's mouse as usual.
    Bench().MouseDown(mbLeft, ssLeft, Bin()->Left() + 5, Bin()->Top() + 5);
    // Capture goes to the bin only if no button or drag from the interrupted pick-up is left on
    // the bench.
    EXPECT_EQ(Bench().Capture(), Bin());
    Bench().MouseUp(mbLeft, 0, Bin()->Left() + 5, Bin()->Top() + 5);
}

TEST_F(Keys, AnItemCoveredWhollyByAnotherCannotBeTakenByKeysEither)
{
    auto* tube = Make<TTube>(&TSolubilityForm::CMTubeClick, 100, 100);
    Focus(tube);
    // Made after the focus is set and put at the same place with the same size, so it hides the
    // focused tube completely.
    auto* front = Make<TTube>(&TSolubilityForm::CMTubeClick, 100, 100);
    ASSERT_EQ(K().Focused(), tube);
    // Keys act through a mouse gesture at a visible point of the item. With no such point there is
    // nothing to press, so the arrow is refused and neither tube moves.
    ASSERT_EQ(TBenchKeys::PointOn(Bench(), *tube), std::nullopt);
    EXPECT_FALSE(Key(TKey::Left));
    EXPECT_EQ(tube->Left(), 100);
    EXPECT_EQ(front->Left(), 100);
}

TEST_F(Keys, FocusOrderIsLeftToRightThenTopToBottom)
{
    auto* a = Make<TTube>(&TSolubilityForm::CMTubeClick, 200, 10);
    auto* b = Make<TTube>(&TSolubilityForm::CMTubeClick, 10, 150);
    auto* c = Make<TTube>(&TSolubilityForm::CMTubeClick, 10, 10);
    // The two tubes at 10 share a left edge, so their tops decide: 10 comes before 150. The tube
    // at 200 follows, then the bin. The order of creation plays no part.
    EXPECT_EQ(TBenchKeys::FocusOrder(Bench()), (std::vector<TControl*>{c, b, a, Bin()}));
}

} // namespace

namespace {

// The bench's inputs in order, each with whether the keyboard made it.
struct ToldInput {
    TBenchInput::TKind Kind;
    bool Keyboard;
    // Comparing field by field lets whole lists of inputs be checked with one expectation.
    bool operator==(const ToldInput&) const = default;
};

} // namespace

TEST_F(Keys, TheInputsAKeyMakesAreTheKeyboardsAndTheHandsAreNot)
{
    Make<TTube>(&TSolubilityForm::CMTubeClick, 100, 100);
    auto* bottle = Make<TWaterBottle>(&TSolubilityForm::CMWaterClick, 250, 100);
    Focus(bottle);
    std::vector<ToldInput> told;
    // The form's own listener is kept and called from the replacement, so the bench goes on
    // working as usual while the inputs are recorded.
    const auto listener = Bench().OnInput;
    Bench().OnInput = [&](const TBenchInput& input, bool after) {
        // The listener is also called with after set; skipping those calls records each input
        // once. Gesturing is read at that moment because it holds only while a key is making
        // inputs.
        if (!after) told.push_back({input.Kind, K().Gesturing()});
        listener(input, after);
    };
    using enum TBenchInput::TKind;
    Key(TKey::Space);
    ASSERT_EQ(K().PickedUp(), bottle);
    ASSERT_GE(told.size(), 3u) << "a right press and moves over the items";
    for (const ToldInput& t : told) EXPECT_TRUE(t.Keyboard);
    // If the flag stayed up after the key, the hand's inputs below would be taken for the
    // keyboard's.
    EXPECT_FALSE(K().Gesturing()) << "once the key is over";

    // The hand's move is held back; its press puts the bottle back (the
    // keyboard's Escape and release) and then is the hand's own.
    told.clear();
    Bench().MouseMove(0, 300, 300);
    Bench().MouseDown(mbLeft, ssLeft, 110, 110);
    Bench().MouseMove(ssLeft, 130, 110);
    Bench().MouseUp(mbLeft, 0, 130, 110);
    // Five entries for four calls: the first move is missing because it was held back, and the
    // press is preceded by the keyboard's Escape and Up. Those two must come first, so that the
    // hand's Down finds no button held.
    EXPECT_EQ(told, (std::vector<ToldInput>{{Escape, true}, {Up, true}, {Down, false}, {Move, false}, {Up, false}}));
    EXPECT_EQ(K().PickedUp(), nullptr);
}
