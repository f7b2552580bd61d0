// The tube as a receiver: taking a source, the rod or a paper strip; the
// timed pour; the mouse; creation and the reset message.
#include "tube/Tube.h"

#include "items/ItemChanges.h"
#include "items/Transfer.h"
#include "tools/Cylinder.h"
#include "tools/Paper.h"
#include "tools/Rod.h"
#include "tube/TubeSources.h"

#include <algorithm>

using namespace TubeContents;

namespace {

constexpr TPictureNames TubePictures{"Tube_Up", "Tube_Down", "Tube image not loaded"};

// The cylinder's drawing while it pours out.
constexpr std::uint8_t CylinderPouringOut = 5;

} // namespace

TTube::TTube(TComponent* AOwner) : TLabVessel(AOwner, TubePictures, VesselMouseRules)
{
    OnDragDrop = [this](TObject*, TObject* Source, int, int) { ItemDragDrop(Source); };
}

TTube::~TTube()
{
    // A tube thrown away gives its strip back, home and free. When the bench
    // itself goes (no owner any more), the strip goes with it.
    if (Paper != nullptr && Owner() != nullptr) {
        TPaper* strip = Paper;
        Paper = nullptr;
        strip->Perform(WM_USER, 0, 0);
        strip->ShowFromTube();
        strip->BringToFront();
    }
    FreeTimer(PourTimer);
    ForgetPourSound(this);
}

void TTube::VisitFields(TFieldVisitor& v)
{
    v.Field("Down", Down);
    v.Field("Material", Material);
    v.Field("Amount", Amount);
    v.Field("Liquid", Liquid);
    v.Field("Solid", Solid);
    v.Field("SolidTotal", SolidTotal);
    v.Field("PourMode", PourMode);
    v.Field("Settled", Settled);
    v.Field("GrabX", GrabX);
    v.Field("GrabY", GrabY);
    v.Field("Moving", Moving);
    VisitLink(v, "Partner", Partner);
    VisitLink(v, "Paper", Paper);
    v.Field("HomeLeft", HomeLeft);
    v.Field("HomeTop", HomeTop);
    v.Timer("Timer", PourTimer, [this] { StartTimer(); });
}

const char* TTube::FieldsProblem() const
{
    if (Material.Code > ccLastCode) return "an unknown contents code";
    if (PourMode != pmNothing && PourMode != pmSolid && PourMode != pmLiquid && PourMode != pmMixture)
        return "an unknown PourMode";
    if (Liquid + Solid > Capacity) return "more than the tube holds";
    if (Solid > SolidTotal) return "more solid than was ever poured in";
    return nullptr;
}

void TTube::FieldsLoaded()
{
    Amount = Liquid + Solid;
    LoadDownPicture();
    item_changes::Tell(this);
}

void TTube::Notification(TComponent* AComponent, TOperation Operation)
{
    TLabVessel::Notification(AComponent, Operation);
    if (Operation == opRemove) Paper.Forget(AComponent);
}

// ---- Taking items ----

void TTube::ItemDragOver(TObject* Source, int, int, TDragState, bool& Accept)
{
    Accept = false;
    if (Partner != nullptr || Source == this || Amount >= Capacity) return;
    if (const std::optional<TPourSource> source = PourSourceOf(Source)) {
        TLabVessel& vessel = *source->Vessel;
        Accept = vessel.Partner == nullptr && vessel.Amount > 0 && AcceptsSource(&vessel) &&
                 (!source->PoursSolid() || Paper == nullptr);
    } else if (auto* rod = dynamic_cast<TRod*>(Source)) {
        Accept = Amount > 0 && rod->Partner == nullptr && Paper == nullptr;
    } else if (auto* strip = dynamic_cast<TPaper*>(Source)) {
        Accept = strip->Partner == nullptr && TakesPaper(Material.Code) && Paper == nullptr;
    }
}

void TTube::ItemDragDrop(TObject* Source)
{
    if (auto* strip = dynamic_cast<TPaper*>(Source)) {
        Paper = strip;
        strip->Partner = this;
        InsertPaper();
        return;
    }
    if (Partner != nullptr) return;
    if (const std::optional<TPourSource> source = PourSourceOf(Source)) {
        Partner = source->Vessel;
        SetUpPour(*source->Vessel);
        source->Vessel->Partner = this;
    } else if (auto* rod = dynamic_cast<TRod*>(Source)) {
        Partner = rod;
        PlaceRod(*rod);
        rod->Partner = this;
    }
}

void TTube::SetUpPour(TLabVessel& Source)
{
    SetUpContents(&Source);
    Source.SetDown(true);
    if (auto* cylinder = dynamic_cast<TCylinder10ml*>(&Source)) cylinder->SetPourMode(CylinderPouringOut);
    // Tilted over the mouth, by its tilted height.
    Source.SetLeft(Left() + Width() / 2 - 5);
    Source.SetTop(Top() - Source.Height() - 1);
    StartTimer();
}

void TTube::PlaceRod(TRod& Rod)
{
    Rod.SetLeft(Left() + (Width() - Rod.Width()) / 2 + 3);
    Rod.SetTop(Top() + Height() - Rod.Height() - 5);
    // Behind everything, so the glass is drawn over it.
    Rod.SendToBack();
    Rod.SetStirring(true);
}

void TTube::InsertPaper()
{
    Material.Code = CodeWithPaper(Material.Code, Paper->HasPenInk, Paper->HasMarkerInk);
    item_changes::Tell(this);
    Paper->HideInTube();
    Redraw();
    StartTimer();
}

void TTube::ReleasePaper()
{
    TPaper* strip = Paper;
    strip->Perform(WM_USER, 0, 0);
    strip->ShowFromTube();
    strip->BringToFront();
    Paper = nullptr;
    Redraw();
    StopPouring();
}

// ---- The timed pour ----

void TTube::StartTimer()
{
    if (PourTimer == nullptr) PourTimer = MakeTimer(PourInterval, [this](TObject* Sender) { PourTick(Sender); });
    // A new source or strip: the ticks may have work again (a strip alone
    // gives them none).
    if (PourTimer != nullptr) PourTimer->SetAsleep(!TickHasWork());
}

void TTube::StopPouring()
{
    if (PourTimer != nullptr && Settled && Paper == nullptr) FreeTimer(PourTimer);
    // Also without a timer ("No more Timers"): the set-up's sound must end.
    StopPourSound(this);
}

void TTube::SetPourMode(std::uint8_t Mode)
{
    PourMode = Mode;
    if (Partner == nullptr) return;
    const char* sound = nullptr;
    if (Mode == pmSolid) sound = PourSolidSound;
    else if (Mode == pmLiquid) sound = PourLiquidSound;
    else if (Mode == pmMixture) {
        const std::optional<TPourSource> source = PourSourceOf(Partner);
        sound = source && !source->PoursSolid() ? PourLiquidSound : PourSolidSound;
    }
    if (sound == nullptr) return;
    StartPourSound(this, sound);
}

void TTube::PourTick(TObject*)
{
    const std::optional<TPourSource> source = PourSourceOf(Partner);
    switch (PourMode) {
    case pmSolid:
        if (source && source->PoursSolid()) PourStep(*source->Vessel);
        break;
    case pmLiquid:
        if (source && !source->PoursSolid()) PourStep(*source->Vessel);
        break;
    case pmMixture:
        if (source) PourStep(*source->Vessel);
        DissolveStep();
        break;
    default: break;
    }
    // A timer kept for a strip or a stirring rod, with nothing to pour or
    // dissolve, sleeps until StartTimer: only a new source or strip can give
    // its ticks work again.
    if (PourTimer != nullptr && !TickHasWork()) PourTimer->SetAsleep(true);
}

bool TTube::TickHasWork() const
{
    const std::optional<TPourSource> source = PourSourceOf(Partner);
    switch (PourMode) {
    case pmSolid: return source && source->PoursSolid();
    case pmLiquid: return source && !source->PoursSolid();
    case pmMixture: return source || DissolveHasWork();
    default: return false;
    }
}

void TTube::PourStep(TLabVessel& Source)
{
    const TPourSource source = *PourSourceOf(&Source);
    const TTransfer step = TransferStep(Amount, Source.Amount, source.Step, Capacity);
    // What the tube holds after the step. Amount is Liquid + Solid to the last
    // bit; a step that fills the tube leaves it exactly full, the poured part
    // taking the room the other leaves (30 - x + x rounds to 30 for any x in
    // 0..30, so the sum is exactly the capacity).
    Extended liquid = Liquid;
    Extended solid = Solid;
    Extended& poured = source.PoursSolid() ? solid : liquid;
    const Extended& other = source.PoursSolid() ? liquid : solid;
    poured = step.Receiver == Capacity ? Capacity - other : poured + step.Moved;
    const auto receive = [&] {
        if (source.PoursSolid()) {
            SetSolid(solid);
            // Never below the solid in the tube, whatever the full tube's rounding.
            SolidTotal = std::max(SolidTotal + step.Moved, solid);
            item_changes::Tell(this);
        } else {
            SetLiquid(liquid);
        }
    };
    // The tube redraws in SetAmount: before what it took in counts, except
    // on the step that fills it.
    const bool fills = step.Ends && step.Receiver == Capacity;
    if (step.SourceFirst) Source.SetAmount(step.Source);
    if (fills) receive();
    SetAmount(liquid + solid);
    if (!fills) receive();
    if (!step.SourceFirst) Source.SetAmount(step.Source);
    if (step.Ends) EndPour(Source);
}

void TTube::EndPour(TLabVessel& Source)
{
    Source.Perform(WM_USER, 0, 0);
    StopPouring();
    Partner = nullptr;
    ShowFinishedPour();
}

void TTube::ShowFinishedPour()
{
    // A mixture's picture lags one step behind during the pour; once the pour
    // is over it shows what the tube holds.
    if (PourMode == pmMixture) Redraw();
}

// ---- Mouse and reset ----

bool TTube::LeftPressWhenEngaged()
{
    // A click first lets go of the partner, then of the strip.
    if (Partner != nullptr) {
        Partner->Perform(WM_USER, 0, 0);
        StopPouring();
        Partner = nullptr;
        ShowFinishedPour();
        return true;
    }
    if (Paper != nullptr) {
        ReleasePaper();
        return true;
    }
    return false;
}

void TTube::ResetMessage()
{
    SetDown(false);
    ReturnHome();
    PourMode = pmNothing;
    Partner = nullptr;
}
