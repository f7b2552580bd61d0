/*
 * Draws what is left in a solvent bottle over its picture and gives the two named bottles their
 * pictures and hints. Both constructors hand a constant traits record to the shared base, which
 * starts them full; DrawContents takes colour and level from Material and Amount and picks its
 * tables by Down.
 */
#include "containers/Bottles.h"

#include "containers/ContainerTables.h"

#include <span>

namespace {

constexpr TContainerTraits WaterBottleTraits{{"WaterBottle_Up", "WaterBottle_Down", "Water bottle image not loaded"}, "Νερό"};
constexpr TContainerTraits EthanolBottleTraits{{"EthanolBottle_Up", "EthanolBottle_Down", "Ethanol bottle image not loaded"},
                                               "Αιθανόλη (οινόπνευμα)"};

} // namespace

TLiquidBottle::TLiquidBottle(TComponent* AOwner, const TContainerTraits& traits)
    : TReagentContainer(AOwner, traits, FullAmount)
{
}

void TLiquidBottle::DrawContents(TCanvas& canvas)
{
    using namespace ContainerTables;
    const TColor liquid = Material.Color;
    const std::span<const TStepStroke> marks = Down ? std::span<const TStepStroke>(BottleMarksDown)
                                                    : std::span<const TStepStroke>(BottleMarksUp);
    // A full 250 at 5 to a row gives the 50 rows of the line tables; a change to either number
    // must be matched in the tables.
    DrawLevel(canvas, Down ? BottleLinesDown : BottleLinesUp, RoundLevel(Amount, 5.0L), liquid, [&](int i) {
        for (const TStepStroke& mark : marks) {
            if (mark.Step != i) continue;
            canvas.Pen.Color = clBlack;
            DrawStroke(canvas, mark.Stroke);
        }
    });
    if (Down) DrawStream(canvas, DropPhase, liquid, {BottleStreamShape1, BottleStreaks1}, {BottleStreamShape2, BottleStreaks2});
}

TWaterBottle::TWaterBottle(TComponent* AOwner) : TLiquidBottle(AOwner, WaterBottleTraits) {}
TEthanolBottle::TEthanolBottle(TComponent* AOwner) : TLiquidBottle(AOwner, EthanolBottleTraits) {}
