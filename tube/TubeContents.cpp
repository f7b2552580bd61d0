// The tube's contents: what it takes, what an addition makes, dissolving.
#include "tube/Tube.h"

#include "tube/TubeSources.h"

using namespace TubeContents;

void TTube::SetLiquid(Extended Value)
{
    if (Value != Liquid) Liquid = Value;
}

void TTube::SetSolid(Extended Value)
{
    if (Value != Solid) Solid = Value;
}

bool TTube::AcceptsSource(TLabItem* Source) const
{
    if (Amount <= 0) return true;
    const std::optional<TPourSource> source = PourSourceOf(Source);
    return source && source->Addition && Accepts(*source->Addition, Material.Code);
}

void TTube::SetUpContents(TLabItem* Source)
{
    const std::optional<TPourSource> source = PourSourceOf(Source);
    if (!source || !source->Addition) return;
    const TTransition* row = FindTransition(*source->Addition, Material.Code);
    if (row == nullptr) return;
    Material.Code = row->To;
    Material.Color = row->Color;
    SetHint(row->Hint);
    SetPourMode(row->PourMode);
    if (row->Unsettle) Settled = false;
}

void TTube::DissolveStep()
{
    const std::optional<TSaturation> saturation = SaturationOf(Material.Code);
    if (!saturation) return;
    constexpr Extended Bite = 0.05L;
    const Extended rho = saturation->Density;
    const Extended capacity = Liquid * 1.0L * saturation->S / 100;
    const Extended load = SolidTotal * rho;
    if (capacity > load) {
        // Everything can dissolve.
        if (Solid <= 0) {
            // Nothing left to take: a pending dissolve is over.
            if (!Settled) FinishDissolving();
            return;
        }
        Solid = Solid - Bite;
        Amount = Amount - Bite;
        // At exactly 0 there is nothing left either, so it finishes too.
        if (Solid > 0) {
            Redraw();
            return;
        }
        Solid = 0;
    } else {
        // Saturated: the excess stays undissolved.
        const Extended excess = load - capacity;
        // Solid may already stand at excess / rho, set by an earlier finish,
        // while Solid * rho rounds a hair above the excess: nothing to take then.
        if (Solid * rho <= excess || Solid <= excess / rho) {
            if (!Settled) FinishDissolving();
            return;
        }
        Solid = Solid - Bite;
        Amount = Amount - Bite;
        if (Solid * rho >= excess) {
            Redraw();
            return;
        }
        Solid = excess / rho;
    }
    FinishDissolving();
}

void TTube::FinishDissolving()
{
    Settled = true;
    if (Partner == nullptr) StopPouring();
    Redraw();
}
