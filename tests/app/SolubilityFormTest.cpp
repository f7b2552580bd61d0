/*
 * Checks the laboratory window as a user meets it: its layout, the materials menu, the items each
 * entry makes, cleaning, embedding and item names. Most tests share a fixture that sets a headless
 * host, builds the form and shows it; they then act through a handler or a click and look at the
 * bench's list of children, where the newest item is last. The bench can be replaced during a
 * test, so the helpers ask the form for it on each call instead of keeping a pointer. Two tests
 * build their own forms, to cover embedding and start-up.
 */
#include "app/SolubilityForm.h"
#include "app/WasteBox.h"
#include "containers/Bottles.h"
#include "containers/Boxes.h"
#include "items/Matter.h"
#include "platform/Host.h"
#include "platform/Resources.h"
#include "platform/Timers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class LabWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The host comes first, as the form is built and shown under it; TearDown undoes the two
        // in reverse order.
        SetCurrentHost(&host);
        form = std::make_unique<TSolubilityForm>(nullptr);
        form->Loaded();
        form->DoShow();
    }
    void TearDown() override
    {
        form.reset();
        SetCurrentHost(nullptr);
    }

    TScrollBox* Bench() const { return form->ScrollBox; }
    // A copy in drawing order, back to front, so it can be walked while items come and go, though
    // a pointer in it may outlive its item.
    std::vector<TControl*> Children() const { return Bench()->ControlList(); }
    // Finds the bin by type and counts on to the end, so a second one is reported too. The
    // expectation does not stop the test, and the result is null when there is none.
    TWastesBox* Bin() const
    {
        TWastesBox* found = nullptr;
        int count = 0;
        for (TControl* c : Children()) {
            if (auto* bin = dynamic_cast<TWastesBox*>(c)) {
                found = bin;
                ++count;
            }
        }
        EXPECT_EQ(count, 1) << "every bench holds exactly one waste bin";
        return found;
    }
    // The last child is the topmost one, which is where a new item goes. The list must not be
    // empty.
    TControl* Front() const { return Children().back(); }

    HeadlessHost host;
    std::unique_ptr<TSolubilityForm> form;
};

// Tells a test when a control it created has been destroyed.
class Watcher : public TComponent {
public:
    Watcher() : TComponent(nullptr) {}
    // Kept for counting: the objects are being destroyed, so these pointers must not be followed.
    std::vector<TComponent*> Gone;

protected:
    void Notification(TComponent* c, TOperation op) override
    {
        if (op == opRemove) Gone.push_back(c);
    }
};

TEST_F(LabWindow, FormMatchesItsResource)
{
    EXPECT_EQ(form->Caption, "Ορβεντίλα");
    // The outer size exceeds the client size by 8 and 27: two frames of 4 across, and two frames
    // plus a caption of 19 down.
    EXPECT_EQ(form->Width(), 544);
    EXPECT_EQ(form->Height(), 375);
    EXPECT_EQ(form->FormClientWidth, 536);
    EXPECT_EQ(form->FormClientHeight, 348);
    EXPECT_EQ(form->Position, poScreenCenter); // inherited from the child form's resource
    EXPECT_FALSE(form->Embedded);
    EXPECT_EQ(form->EmbedParent, nullptr);

    // The bench begins where the 37 wide panel ends and runs to the client edge, 536 - 37 = 499
    // wide.
    EXPECT_EQ(Bench()->BoundsRect(), Rect(37, 0, 536, 348));
    EXPECT_EQ(Bench()->Color, clWhite);
    EXPECT_EQ(Bench()->BorderStyle, bsNone);
    EXPECT_TRUE(Bench()->AutoScroll);
    EXPECT_EQ(form->ScrollBoxPanel->BoundsRect(), Rect(0, 0, 37, 348));
    EXPECT_EQ(form->ScrollBoxPanel->BevelInner, bvRaised);
    EXPECT_EQ(form->ScrollBoxPanel->BevelOuter, bvNone);

    struct Button {
        TSpeedButton* button;
        TRect bounds;
        const char* hint;
        int glyphSize;
    };
    for (const Button& b : {Button{form->CleanSB, Rect(1, 1, 35, 35), "Καθάρισμα εργαστηρίου", 34},
                            Button{form->SubstancesSB, Rect(1, 37, 35, 71), "Υλικά εργαστηρίου", 32}}) {
        EXPECT_EQ(b.button->Parent(), form->ScrollBoxPanel);
        EXPECT_EQ(b.button->BoundsRect(), b.bounds);
        EXPECT_TRUE(b.button->Flat);
        EXPECT_EQ(b.button->Hint(), b.hint);
        EXPECT_TRUE(b.button->ShowHint());
        EXPECT_FALSE(b.button->ParentShowHint);
        EXPECT_EQ(b.button->Glyph.Width(), b.glyphSize);
        EXPECT_EQ(b.button->Glyph.Height(), b.glyphSize);
    }
    EXPECT_EQ(form->Bevel1->BoundsRect(), Rect(-3, 35, 57, 52));
    EXPECT_EQ(form->Bevel2->BoundsRect(), Rect(0, 71, 57, 80));
    EXPECT_EQ(form->Bevel1->Shape, bsTopLine);
    EXPECT_EQ(form->Bevel2->Shape, bsTopLine);
}

TEST_F(LabWindow, MaterialsMenuHasElevenEntriesInOrder)
{
    const std::vector<std::string> captions{
        "Δοκιμαστικός σωλήνας", "Ογκομετρικός κύλινδρος 10ml", "Ράβδος ανάδευσης", "-", "Νερό",
        "Αιθανόλη (οινόπνευμα)", "Χλωριούχο νάτριο (αλάτι)", "Ζάχαρη", "Ιώδιο", "Θειικός χαλκός (γαλαζόπετρα)",
        "Θρυμματισμένη κιμωλία"};
    const auto& items = form->Substancespopup->Items;
    ASSERT_EQ(items.size(), captions.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i]->Caption, captions[i]) << i;
        // A caption of a single dash marks the separator, which has no handler and no picture; the
        // other entries must have both.
        const bool separator = captions[i] == "-";
        EXPECT_EQ(items[i]->IsLine(), separator);
        EXPECT_EQ(static_cast<bool>(items[i]->OnClick), !separator) << captions[i];
        EXPECT_EQ(items[i]->Bitmap.Width(), separator ? 0 : 16) << captions[i];
        EXPECT_EQ(items[i]->Bitmap.Height(), separator ? 0 : 16) << captions[i];
    }
    EXPECT_EQ(items[3], form->N1);
    EXPECT_EQ(items[0], form->CMTube);
    EXPECT_EQ(items[10], form->CMChalc);
}

TEST_F(LabWindow, MenuOpensBesideThePanelLevelWithTheButton)
{
    for (const TPoint at : {TPoint{0, 0}, TPoint{240, 196}, TPoint{700, 10}}) {
        form->SetBounds(at.X, at.Y, form->Width(), form->Height());
        form->SubstancesSB->Click();
        ASSERT_FALSE(host.Popups.empty());
        const auto& popup = host.Popups.back();
        EXPECT_EQ(popup.Menu, form->Substancespopup);
        // Headless frame 4, caption 19: X adds the vertical frame, Y the horizontal one.
        EXPECT_EQ(popup.X, at.X + 4 + 37 + 2);
        // The two 37s differ: across it is the panel's width, down it is the top of the button. A
        // window at 240, 196 gives 240 + 4 + 37 + 2 = 283 and 196 + 4 + 19 + 37 + 2 = 258.
        EXPECT_EQ(popup.Y, at.Y + 4 + 19 + 37 + 2);
    }
}

TEST_F(LabWindow, FirstBinStandsInTheLowerRightCorner)
{
    TWastesBox* bin = Bin();
    ASSERT_NE(bin, nullptr);
    EXPECT_EQ(bin->Owner(), Bench());
    // The bench is 499 by 348 and the bin 100 by 120, so its corner is at 399, 228.
    EXPECT_EQ(bin->BoundsRect(), Rect(499 - 100, 348 - 120, 499, 348));
}

TEST_F(LabWindow, ResizingLeavesTheBinWhereItIs)
{
    const TRect before = Bin()->BoundsRect();
    form->FormClientWidth = 800;
    form->FormClientHeight = 600;
    form->Realign();
    EXPECT_EQ(Bench()->Width(), 800 - 37);
    EXPECT_EQ(Bin()->BoundsRect(), before);
}

// The form's handler for one menu entry, followed by the class and the substance record it must
// produce. In the table phase is 2 for the bottles and 3 for the boxes.
struct ReagentCase {
    void (TSolubilityForm::*click)(TObject*);
    std::string className;
    int code;
    int phase;
    TColor color;
    std::string name;
};

// LabWindow is already a Test, so only the parameter interface is added; TestWithParam would bring
// in a second Test base.
class Reagents : public LabWindow, public ::testing::WithParamInterface<ReagentCase> {};

TEST_P(Reagents, CreatedAtTopLeftWithTheirRecord)
{
    const ReagentCase& c = GetParam();
    (form.get()->*c.click)(nullptr);
    auto* item = dynamic_cast<TReagentContainer*>(Front());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->ClassName(), c.className);
    EXPECT_EQ(item->Owner(), Bench());
    EXPECT_EQ(item->Parent(), Bench());
    EXPECT_EQ(item->Left(), 1);
    EXPECT_EQ(item->Top(), 1);
    EXPECT_EQ(item->Material.Code, c.code);
    EXPECT_EQ(item->Material.Phase, c.phase);
    EXPECT_EQ(item->Material.Color, c.color);
    EXPECT_EQ(item->Material.Name, c.name);
}

INSTANTIATE_TEST_SUITE_P(
    LabWindow, Reagents,
    ::testing::Values(
        ReagentCase{&TSolubilityForm::CMWaterClick, "TWaterBottle", 1, 2, 0xFFFFFF, "Νερό"},
        ReagentCase{&TSolubilityForm::CMEthanolClick, "TEthanolBottle", 2, 2, 0xFFFFFF, "Αιθανόλη (οινόπνευμα)"},
        ReagentCase{&TSolubilityForm::CMIodineClick, "TIodineBox", 3, 3, RGB(80, 50, 50), "Ιώδιο"},
        ReagentCase{&TSolubilityForm::CMNaClClick, "TNaClBox", 4, 3, 0xFFFFFF, "Χλωριούχο νάτριο (αλάτι)"},
        ReagentCase{&TSolubilityForm::CMSugarClick, "TSugarBox", 5, 3, 0xFFFFFF, "Ζάχαρη"},
        ReagentCase{&TSolubilityForm::CMCuSO4Click, "TCuSO4Box", 6, 3, 0xFF0000, "Θειικός χαλκός (γαλαζόπετρα)"},
        // The chalk entry reads "Θρυμματισμένη κιμωλία" but the record's name is shorter.
        ReagentCase{&TSolubilityForm::CMChalcClick, "TChalcBox", 7, 3, 0xFFFFFF, "Κιμωλία"}));

TEST_F(LabWindow, MenuEntryCreatesItsItem)
{
    // Goes through the menu entry, so the link from entry to handler is tested as well.
    form->CMSugar->Click();
    EXPECT_NE(dynamic_cast<TSugarBox*>(Front()), nullptr);
    form->CMWater->Click();
    EXPECT_NE(dynamic_cast<TWaterBottle*>(Front()), nullptr);
}

TEST_F(LabWindow, SameEntryTwicePutsTheSecondOnTop)
{
    form->CMNaClClick(nullptr);
    TControl* first = Front();
    form->CMNaClClick(nullptr);
    TControl* second = Front();
    EXPECT_NE(first, second);
    EXPECT_EQ(first->BoundsRect(), second->BoundsRect());
    EXPECT_EQ(Bench()->ControlAt(5, 5), second);
}

TEST_F(LabWindow, ItemCreatedWhileScrolledLandsInTheVisibleTopLeft)
{
    form->CMWaterClick(nullptr);
    TControl* far = Front();
    far->SetBounds(900, 700, far->Width(), far->Height()); // grows the scroll range
    // Positions count from the visible corner, so an item made after this scroll is still at 1, 1
    // and not at 301, 201.
    Bench()->ScrollTo(300, 200);
    ASSERT_EQ(Bench()->HorzScrollBar().Position, 300);
    form->CMIodineClick(nullptr);
    EXPECT_EQ(Front()->Left(), 1);
    EXPECT_EQ(Front()->Top(), 1);
    EXPECT_EQ(Bench()->ControlAt(2, 2), Front());
}

TEST_F(LabWindow, CleaningStopsSoundAndLeavesOneNewBinAtTheCurrentSize)
{
    form->CMNaClClick(nullptr);
    form->CMWaterClick(nullptr);
    Watcher watcher;
    for (TControl* c : Children()) c->FreeNotification(&watcher);
    const std::size_t watched = Children().size();
    form->FormClientWidth = 700;
    form->FormClientHeight = 500;
    form->Realign();
    // A looping sound does not end by itself, so the silence checked below must come from the
    // cleaning.
    PlaySound("pourliq.wav", 0, SND_ASYNC | SND_LOOP);

    form->CleanSB->Click();

    EXPECT_EQ(host.CurrentSound, "");
    ASSERT_FALSE(host.Sounds.empty());
    EXPECT_TRUE(host.Sounds.back().Stop);
    EXPECT_EQ(watcher.Gone.size(), watched) << "every item and the old bin are destroyed";
    ASSERT_NE(Bench(), nullptr);
    EXPECT_EQ(Bench()->Parent(), form.get());
    EXPECT_EQ(Bench()->BoundsRect(), Rect(37, 0, 700, 500));
    EXPECT_EQ(Bench()->Color, clWhite);
    ASSERT_EQ(Children().size(), 1u);
    // 700 - 37 leaves a bench 663 wide, and the new bin goes to its corner at 563, 380, not to the
    // old bin's place.
    EXPECT_EQ(Bin()->BoundsRect(), Rect(663 - 100, 500 - 120, 663, 500));
}

TEST_F(LabWindow, CleaningDestroysTimersWithTheirItems)
{
    // An item's timer belongs to the item; none may fire after a cleaning.
    form->CMNaClClick(nullptr);
    int ticks = 0;
    auto* timer = new TTimer(Front());
    timer->SetInterval(100);
    timer->OnTimer = [&ticks](TObject*) { ++ticks; };
    // Counted with the new timer running, so the loss of exactly one is that timer.
    const int live = TTimerService::Instance().LiveCount();
    form->CleanSBClick(nullptr);
    EXPECT_EQ(TTimerService::Instance().LiveCount(), live - 1);
    TTimerService::Instance().Advance(1000);
    EXPECT_EQ(ticks, 0);
}

TEST_F(LabWindow, CleaningTwiceInARowStillLeavesOneBin)
{
    form->CleanSBClick(nullptr);
    form->CleanSBClick(nullptr);
    EXPECT_EQ(Children().size(), 1u);
    EXPECT_NE(Bin(), nullptr);
}

TEST(ChildForm, EmbeddingOnlyWhenAsked)
{
    TForm host(nullptr);
    TSolubilityForm plain(nullptr);
    plain.Loaded();
    EXPECT_EQ(plain.Parent(), nullptr);
    TCreateParams params;
    plain.CreateParams(params);
    EXPECT_EQ(params.Style & WS_CHILD, 0u);

    TSolubilityForm embedded(nullptr);
    // These two must be set before Loaded, which is where the form takes its parent and drops its
    // border.
    embedded.Embedded = true;
    embedded.EmbedParent = &host;
    embedded.Loaded();
    EXPECT_EQ(embedded.Parent(), &host);
    EXPECT_EQ(embedded.Align, alClient);
    EXPECT_EQ(embedded.BorderStyle, bsNone);
    EXPECT_EQ(embedded.BorderIcons, 0u);
    EXPECT_EQ(embedded.Position, poDefault);
    embedded.CreateParams(params);
    EXPECT_NE(params.Style & WS_CHILD, 0u);
    embedded.SetParent(nullptr);

    // This form gives no activation of its own, so the call throws; closing is allowed without
    // further work.
    EXPECT_THROW(plain.EmbeddedActivate(), EAbstractError);
    EXPECT_TRUE(plain.EmbeddedCanClose());
}

TEST(ProgramStart, CreatesTheLabWindowAsMainForm)
{
    HeadlessHost host;
    SetCurrentHost(&host);
    {
        // The inner block ends the application, and with it the form it owns, before the host is
        // taken away.
        TApplication app;
        Application = &app;
        Application->Initialize();
        Application->Title = "Ορβεντίλα";
        TSolubilityForm* SolubilityForm = nullptr;
        Application->CreateForm(SolubilityForm);
        EXPECT_EQ(Application->MainForm, SolubilityForm);
        EXPECT_EQ(SolubilityForm->Owner(), &app);
        Application->Run(); // the headless loop returns at once
        // Cleared before app goes out of scope, so that the global is not left pointing at a dead
        // object.
        Application = nullptr;
    }
    SetCurrentHost(nullptr);
}

} // namespace

namespace {

TEST_F(LabWindow, ItemsAreNamedPerKindInOrderOfArrivalNeverReused)
{
    EXPECT_EQ(form->ShortNames.NameOf(*Bin()), "Κάδος");
    form->CMTubeClick(nullptr);
    TControl* tube1 = Front();
    form->CMWaterClick(nullptr);
    TControl* water1 = Front();
    form->CMTubeClick(nullptr);
    TControl* tube2 = Front();
    EXPECT_EQ(form->ShortNames.NameOf(*tube1), "Σωλήνας 1");
    EXPECT_EQ(form->ShortNames.NameOf(*water1), "Μπουκάλι νερού 1");
    EXPECT_EQ(form->ShortNames.NameOf(*tube2), "Σωλήνας 2");

    delete tube1; // thrown away: its number is not given again
    form->CMTubeClick(nullptr);
    EXPECT_EQ(form->ShortNames.NameOf(*Front()), "Σωλήνας 3");
    EXPECT_EQ(form->ShortNames.NumberOf(*Front()), 3);

    form->CleanSBClick(nullptr); // a new bench starts counting again
    form->CMTubeClick(nullptr);
    EXPECT_EQ(form->ShortNames.NameOf(*Front()), "Σωλήνας 1");
}

TEST_F(LabWindow, ABenchFromAFileKeepsTheNumbersItAdopts)
{
    TControl* adopted = nullptr;
    ASSERT_TRUE(form->ReplaceBench(
        [](TScrollBox& bench) {
            TSolubilityForm::MakeItem("TTube", bench);
            TSolubilityForm::MakeItem("TTube", bench);
            return true;
        },
        [&] {
            // The second callback runs once the filled bench is in place, so Bench() is already
            // the new one here.
            adopted = Bench()->ControlList()[1];
            form->ShortNames.Adopt(*adopted, 7);
        }));
    // Adopting 7 moves the count past it: the tube without a number of its own gets 8, and the
    // next one made gets 9.
    EXPECT_EQ(form->ShortNames.NameOf(*Bench()->ControlList()[0]), "Σωλήνας 8");
    EXPECT_EQ(form->ShortNames.NameOf(*adopted), "Σωλήνας 7");
    form->CMTubeClick(nullptr);
    EXPECT_EQ(form->ShortNames.NameOf(*Front()), "Σωλήνας 9");
}

} // namespace
