/*
 * Draws the powder left in a reagent box and sets the five named boxes apart by constant traits
 * records. An upright box gets level rows with grains at fixed steps; a tilted one gets a fan of
 * lines with grains set again on top, and then the falling stream.
 */
#include "containers/Boxes.h"

#include "containers/ContainerTables.h"

#include <algorithm>

namespace {

constexpr TContainerTraits NaClBoxTraits{{"NaClBox_Up", "NaClBox_Down", "NaCl box image not loaded"}, "Χλωριούχο νάτριο (αλάτι)"};
constexpr TContainerTraits SugarBoxTraits{{"SugarBox_Up", "SugarBox_Down", "Sugar box image not loaded"}, "Ζάχαρη"};
constexpr TContainerTraits IodineBoxTraits{{"IodineBox_Up", "IodineBox_Down", "Iodine box image not loaded"}, "Ιώδιο"};
constexpr TContainerTraits CuSO4BoxTraits{{"CuSO4Box_Up", "CuSO4Box_Down", "Copper Sulfate box image not loaded"},
                                          "Θειικός χαλκός (γαλαζόπετρα)"};
constexpr TContainerTraits ChalcBoxTraits{{"ChalcBox_Up", "ChalcBox_Down", "Chalc box image not loaded"}, "Κιμωλία (θρυμματισμένη)"};

// One black pixel, drawn as a line that leaves out its end point.
void Grain(TCanvas& canvas, int x, int y)
{
    canvas.MoveTo(x, y);
    canvas.LineTo(x + 1, y);
}

} // namespace

TReagentBox::TReagentBox(TComponent* AOwner, const TContainerTraits& traits)
    : TReagentContainer(AOwner, traits, FullAmount)
{
}

void TReagentBox::DrawContents(TCanvas& canvas)
{
    using namespace ContainerTables;
    const TColor powder = Material.Color;
    if (!Down) {
        // The grains lie on the row drawn just before, which no later row covers.
        DrawLevel(canvas, BoxLinesUp, RoundLevel(Amount, 3.0L), powder, [&](int d) {
            canvas.Pen.Color = clBlack;
            // From step 3 on the row of step d lies at y = 55 - d, so grains at 56 - d sit one row
            // lower: step 10 draws row 45 and puts its grains on row 46, drawn at step 9.
            if (d == 2 || d == 10 || d == 18)
                for (int x : GrainColumnsA) Grain(canvas, x, 56 - d);
            if (d == 6 || d == 14)
                for (int x : GrainColumnsB) Grain(canvas, x, 56 - d);
        });
        return;
    }
    // At a listed step every grain listed so far is set again; later lines
    // may cover some of them.
    DrawLevel(canvas, BoxLinesDown, RoundLevel(Amount, 1.5L), powder, [&](int d) {
        canvas.Pen.Color = clBlack;
        const bool listed = std::any_of(TiltGrains.begin(), TiltGrains.end(),
                                        [d](const TTiltGrainRow& row) { return row.Step == d; });
        if (!listed) return;
        for (const TTiltGrainRow& row : TiltGrains) {
            // The rows of TiltGrains must stay in ascending Step order for this break. Step 14
            // sets the rows from 4 to 14, seven rows with eight pixels.
            if (row.Step > d) break;
            for (int k = 0; k < row.Count; ++k) canvas.SetPixel(row.Pixels[k].X, row.Pixels[k].Y, clBlack);
        }
    });
    // A powder stream has a shape but no streaks, so both streak lists are empty.
    DrawStream(canvas, DropPhase, powder, {BoxStreamShape1, {}}, {BoxStreamShape2, {}});
}

TNaClBox::TNaClBox(TComponent* AOwner) : TReagentBox(AOwner, NaClBoxTraits) {}
TSugarBox::TSugarBox(TComponent* AOwner) : TReagentBox(AOwner, SugarBoxTraits) {}
TIodineBox::TIodineBox(TComponent* AOwner) : TReagentBox(AOwner, IodineBoxTraits) {}
TCuSO4Box::TCuSO4Box(TComponent* AOwner) : TReagentBox(AOwner, CuSO4BoxTraits) {}
TChalcBox::TChalcBox(TComponent* AOwner) : TReagentBox(AOwner, ChalcBoxTraits) {}
