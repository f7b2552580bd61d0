// The items' spoken descriptions: a table of what an item holds and what is said.
#include "app/Describe.h"
#include "app/SolubilityForm.h"
#include "app/WasteBox.h"
#include "containers/Bottles.h"
#include "containers/Boxes.h"
#include "platform/Host.h"
#include "platform/Resources.h"
#include "platform/Timers.h"
#include "tools/Cylinder.h"
#include "tools/Paper.h"
#include "tube/Tube.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

// One row of the table: Make is the form's handler that puts a fresh item on the bench, Fill then
// sets that item's state, and Said is the whole text expected. Name becomes part of the test's
// name, so it must be unique and hold only letters, digits or underscores.
struct DescribeCase {
    const char* Name;
    void (TSolubilityForm::*Make)(TObject*);
    std::function<void(TControl&)> Fill;
    const char* Said;
};

// GoogleTest finds this by the argument's type and names the row with it; otherwise it would print
// the struct's raw bytes.
std::ostream& operator<<(std::ostream& os, const DescribeCase& c)
{
    return os << c.Name;
}

// Gives a tube its contents directly, with no pouring. The cast to a reference throws
// std::bad_cast if a row pairs this with an item that is not a tube.
void Tube(TControl& c, const char* hint, Extended liquid, Extended solid, bool settled = true)
{
    auto& tube = dynamic_cast<TTube&>(c);
    tube.SetHint(hint);
    tube.Liquid = liquid;
    tube.Solid = solid;
    tube.Amount = liquid + solid;
    // Decides between solid that stays and solid that is still dissolving. Only the SomeDissolving
    // row passes false.
    tube.Settled = settled;
}

void Holding(TControl& c, Extended amount)
{
    dynamic_cast<TLabVessel&>(c).Amount = amount;
}

const auto AsMade = [](TControl&) {};

// clang-format off
const DescribeCase Cases[] = {
    {"EmptyTube", &TSolubilityForm::CMTubeClick, AsMade, "Σωλήνας 1: άδειος"},
    {"WholeMillilitres", &TSolubilityForm::CMTubeClick, [](TControl& c) { Tube(c, "Νερό", 6, 0); }, "Σωλήνας 1: Νερό — 6 ml υγρό"},
    {"RoundedMillilitres", &TSolubilityForm::CMTubeClick, [](TControl& c) { Tube(c, "Νερό", 6.5L, 0); }, "Σωλήνας 1: Νερό — περίπου 6 ml υγρό"},
    {"RoundedUp", &TSolubilityForm::CMTubeClick, [](TControl& c) { Tube(c, "Νερό", 7.6L, 0); }, "Σωλήνας 1: Νερό — περίπου 8 ml υγρό"},
    {"Drops", &TSolubilityForm::CMTubeClick, [](TControl& c) { Tube(c, "Αιθανόλη", 0.25L, 0); }, "Σωλήνας 1: Αιθανόλη — λίγες σταγόνες υγρό"},
    {"LittleUndissolved", &TSolubilityForm::CMTubeClick, [](TControl& c) { Tube(c, "Νερό, Χλωριούχο νάτριο", 6, 0.5L); },
     "Σωλήνας 1: Νερό, Χλωριούχο νάτριο — 6 ml υγρό, λίγο αδιάλυτο στερεό"},
    {"OneMillilitreIsLittle", &TSolubilityForm::CMTubeClick, [](TControl& c) { Tube(c, "Νερό, Κιμωλία", 3, 1); },
     "Σωλήνας 1: Νερό, Κιμωλία — 3 ml υγρό, λίγο αδιάλυτο στερεό"},
    {"SomeDissolving", &TSolubilityForm::CMTubeClick, [](TControl& c) { Tube(c, "Νερό, Ζάχαρη", 10, 3, false); },
     "Σωλήνας 1: Νερό, Ζάχαρη — 10 ml υγρό, αρκετό στερεό που διαλύεται"},
    {"MuchSolidOnly", &TSolubilityForm::CMTubeClick, [](TControl& c) { Tube(c, "Ζάχαρη", 0, 10); }, "Σωλήνας 1: Ζάχαρη — πολύ στερεό"},
    {"FullBottle", &TSolubilityForm::CMWaterClick, AsMade, "Μπουκάλι νερού 1: Νερό — γεμάτο"},
    {"NearlyFullBottle", &TSolubilityForm::CMWaterClick, [](TControl& c) { Holding(c, 249.5L); }, "Μπουκάλι νερού 1: Νερό — σχεδόν γεμάτο"},
    {"ThreeQuartersIsNearlyFull", &TSolubilityForm::CMEthanolClick, [](TControl& c) { Holding(c, 187.5L); },
     "Μπουκάλι αιθανόλης 1: Αιθανόλη (οινόπνευμα) — σχεδόν γεμάτο"},
    {"HalfBottle", &TSolubilityForm::CMWaterClick, [](TControl& c) { Holding(c, 125); }, "Μπουκάλι νερού 1: Νερό — μισογεμάτο"},
    {"QuarterIsHalfFull", &TSolubilityForm::CMWaterClick, [](TControl& c) { Holding(c, 62.5L); }, "Μπουκάλι νερού 1: Νερό — μισογεμάτο"},
    {"NearlyEmptyBox", &TSolubilityForm::CMNaClClick, [](TControl& c) { Holding(c, 14.5L); },
     "Κουτί αλατιού 1: Χλωριούχο νάτριο (αλάτι) — σχεδόν άδειο"},
    {"EmptyBox", &TSolubilityForm::CMSugarClick, [](TControl& c) { Holding(c, 0); }, "Κουτί ζάχαρης 1: Ζάχαρη — άδειο"},
    {"EmptyCylinder", &TSolubilityForm::CMCylinder10mlClick, AsMade, "Κύλινδρος 1: άδειος"},
    {"CylinderInMillilitres", &TSolubilityForm::CMCylinder10mlClick,
     [](TControl& c) { Holding(c, 4.75L); c.SetHint("Νερό"); }, "Κύλινδρος 1: Νερό — περίπου 5 ml"},
    {"Rod", &TSolubilityForm::CMRodClick, AsMade, "Ράβδος 1"},
    {"CleanPaper", &TSolubilityForm::CMPaperClick, AsMade, "Χαρτί 1"},
    {"InkedPaper", &TSolubilityForm::CMPaperClick,
     [](TControl& c) { dynamic_cast<TPaper&>(c).HasPenInk = true; dynamic_cast<TPaper&>(c).HasMarkerInk = true; },
     "Χαρτί 1: με μελάνι από στυλό, με μελάνι από μαρκαδόρο"},
};
// clang-format on

class Describe : public ::testing::TestWithParam<DescribeCase> {
protected:
    // The registry and the timer service are shared by the whole process, so what an earlier test
    // hid or left running is undone before the form is built.
    void SetUp() override
    {
        SetCurrentHost(&host);
        TResourceRegistry::Instance().UnhideAll();
        TTimerService::Instance().Reset();
        form = std::make_unique<TSolubilityForm>(nullptr);
        form->Loaded();
        form->DoShow();
    }
    void TearDown() override
    {
        // The form must go while its host is still current; leaving it to the member's destructor
        // would be after the next line.
        form.reset();
        SetCurrentHost(nullptr);
    }
    HeadlessHost host;
    std::unique_ptr<TSolubilityForm> form;
};

TEST_P(Describe, SaysWhatTheItemHolds)
{
    const DescribeCase& c = GetParam();
    (form.get()->*c.Make)(form.get());
    // The newest item is last in the list, after the bin that the form put there itself.
    TControl& item = *form->ScrollBox->ControlList().back();
    c.Fill(item);
    EXPECT_EQ(DescribeItem(item, form->ShortNames), c.Said);
}

INSTANTIATE_TEST_SUITE_P(Table, Describe, ::testing::ValuesIn(Cases),
                         [](const auto& param) { return std::string(param.param.Name); });

// A plain test on the parameterised fixture: it runs once and must not call GetParam, which has no
// value here.
TEST_F(Describe, TheBinAndAPourInProgress)
{
    form->CMTubeClick(form.get());
    auto& tube = dynamic_cast<TTube&>(*form->ScrollBox->ControlList().back());
    // New items land on the same spot, so both are moved apart to let the mouse reach each.
    tube.SetLeft(100);
    tube.SetTop(100);
    form->CMWaterClick(form.get());
    auto& bottle = dynamic_cast<TWaterBottle&>(*form->ScrollBox->ControlList().back());
    bottle.SetLeft(250);
    bottle.SetTop(100);
    TScrollBox& bench = *form->ScrollBox;
    const int sx = bottle.Left() + bottle.Width() / 2, sy = bottle.Top() + bottle.Height() / 2;
    const int tx = tube.Left() + tube.Width() / 2, ty = tube.Top() + tube.Height() / 2;
    // Drags the bottle onto the tube with the right button, from centre to centre in bench
    // coordinates, and leaves it there.
    bench.MouseDown(mbRight, ssRight, sx, sy);
    bench.MouseMove(ssRight, tx, ty);
    bench.MouseUp(mbRight, 0, tx, ty);
    // The pour runs on timers, so its time is played by hand. By then 5 ml are in the tube and the
    // two items are partners, which adds the closing words to both descriptions.
    TTimerService::Instance().Advance(1000);
    ASSERT_EQ(tube.Partner, &bottle);
    EXPECT_EQ(DescribeItem(tube, form->ShortNames), "Σωλήνας 1: Νερό — 5 ml υγρό · μαζί με: Μπουκάλι νερού 1");
    EXPECT_EQ(DescribeItem(bottle, form->ShortNames), "Μπουκάλι νερού 1: Νερό — σχεδόν γεμάτο · μαζί με: Σωλήνας 1");
    for (TControl* c : bench.ControlList())
        if (dynamic_cast<TWastesBox*>(c)) {
            EXPECT_EQ(DescribeItem(*c, form->ShortNames), "Κάδος");
        }
}

} // namespace
