// The tube's contents: what it takes, what an addition makes, dissolving.
#include "tube/Tube.h"

#include "items/ItemChanges.h"
#include "items/Transfer.h"
#include "tube/TubeSources.h"

using namespace TubeContents;

void TTube::SetLiquid(Extended Value)
{
    if (Value == Liquid) return;
    Liquid = Value;
    item_changes::Tell(this);
}

void TTube::SetSolid(Extended Value)
{
    if (Value == Solid) return;
    Solid = Value;
    item_changes::Tell(this);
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
    item_changes::Tell(this);
    SetHint(row->Hint);
    SetPourMode(row->PourMode);
    if (row->Unsettle) Settled = false;
}

namespace {

constexpr Extended Bite = 0.05L;

// Capacity C and load M of a dissolving pair, in grams.
struct TLoad {
    Extended Capacity, Load, Density;
    bool Saturated() const { return !(Capacity > Load); }
    Extended Excess() const { return Load - Capacity; }
};

std::optional<TLoad> LoadOf(std::uint8_t code, Extended liquid, Extended solidTotal)
{
    const std::optional<TSaturation> saturation = SaturationOf(code);
    if (!saturation) return std::nullopt;
    return TLoad{liquid * 1.0L * saturation->S / 100, solidTotal * saturation->Density, saturation->Density};
}

// Nothing more dissolves: no solid left, or (saturated) no more than the
// excess lies undissolved. Solid may already stand at excess / rho, set by an
// earlier finish, while Solid * rho rounds a hair above the excess.
bool NothingToTake(const TLoad& load, Extended solid)
{
    if (!load.Saturated()) return solid <= 0;
    const Extended excess = load.Excess();
    return solid * load.Density <= excess || solid <= excess / load.Density;
}

} // namespace

bool TTube::CanDissolve() const
{
    const std::optional<TLoad> load = LoadOf(Material.Code, Liquid, SolidTotal);
    return load && !NothingToTake(*load, Solid);
}

bool TTube::DissolveHasWork() const
{
    // What DissolveStep does nothing for: no dissolving pair, or a settled one
    // with nothing to take.
    const std::optional<TLoad> load = LoadOf(Material.Code, Liquid, SolidTotal);
    return load && (!Settled || !NothingToTake(*load, Solid));
}

void TTube::DissolveStep()
{
    const std::optional<TLoad> load = LoadOf(Material.Code, Liquid, SolidTotal);
    if (!load) return;
    if (NothingToTake(*load, Solid)) {
        // A pending dissolve is over.
        if (!Settled) FinishDissolving();
        return;
    }
    // Amount follows Solid: it loses exactly what dissolved.
    Solid = Solid - Bite;
    item_changes::Tell(this);
    if (!load->Saturated()) {
        // Everything can dissolve. A residue far below a bite, which rounding
        // leaves (0.3 less six bites is 7e-21), is dissolved with this bite.
        if (Solid > TransferTolerance) {
            Amount = Liquid + Solid;
            Redraw();
            return;
        }
        Solid = 0;
    } else {
        // Saturated: the excess stays undissolved.
        if (Solid * load->Density >= load->Excess()) {
            Amount = Liquid + Solid;
            Redraw();
            return;
        }
        Solid = load->Excess() / load->Density;
    }
    Amount = Liquid + Solid;
    FinishDissolving();
}

void TTube::FinishDissolving()
{
    Settled = true;
    if (Partner == nullptr) StopPouring();
    Redraw();
}
