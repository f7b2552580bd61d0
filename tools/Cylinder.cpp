/*
 * A vessel that fills tick by tick from a water bottle, an ethanol bottle or another cylinder
 * dropped on it. The drop ties the two together through Partner, takes over the source's material
 * and starts FillTimer; each tick then moves one step until TransferStep reports the end, and
 * EndFill undoes the tie. PourMode tells the roles apart: 2 for the cylinder being filled, 5 for
 * one poured from, which draws the stream, and 0 after a reset.
 */
#include "tools/Cylinder.h"

#include "containers/Bottles.h"
#include "items/Transfer.h"
#include "tools/CylinderTables.h"

namespace {

constexpr TPictureNames CylinderPictures{"Cylinder10ml_Up", "Cylinder10ml_Down", "Cylinder10ml image not loaded"};

// The sources a cylinder fills from, in the order they are tried, with the
// millilitres one tick moves; 0 for anything else.
Extended StepFrom(const TObject* source)
{
    if (dynamic_cast<const TWaterBottle*>(source)) return 0.5L;
    if (dynamic_cast<const TEthanolBottle*>(source)) return 0.5L;
    if (dynamic_cast<const TCylinder10ml*>(source)) return 0.25L;
    // A null source ends here too, since a dynamic_cast of null gives null. FillTick counts on
    // that when the partner is gone.
    return 0;
}

// The cylinder's tooltip for what it holds.
const char* LiquidName(std::uint8_t code)
{
    if (code == mcWater) return "Νερό";
    if (code == mcEthanol) return "Αιθανόλη";
    return "";
}

} // namespace

TCylinder10ml::TCylinder10ml(TComponent* AOwner) : TLabVessel(AOwner, CylinderPictures, VesselMouseRules)
{
    OnDragDrop = [this](TObject*, TObject* Source, int, int) { ItemDragDrop(Source); };
}

TCylinder10ml::~TCylinder10ml()
{
    // The timer's callback holds this, so it must not outlive the cylinder.
    FreeTimer(FillTimer);
    ForgetPourSound(this);
}

void TCylinder10ml::SetPourMode(std::uint8_t Mode)
{
    if (Mode != PourMode) PourMode = Mode;
    // Outside the comparison above, because PourMode may still be 2 from the last fill, which
    // EndFill does not clear; the next one needs its sound all the same. Partner must be set
    // before the call.
    if (Partner != nullptr && PourMode == 2) StartPourSound(this, PourLiquidSound);
}

void TCylinder10ml::TakeMaterial(const TMatterial& Value)
{
    Material = Value;
    // The tooltip names what the cylinder holds, and shows only while it holds some.
    SetHint(LiquidName(Material.Code));
    SetShowHint(Amount > 0);
}

void TCylinder10ml::StartTimer()
{
    if (FillTimer == nullptr) FillTimer = MakeTimer(FillInterval, [this](TObject* Sender) { FillTick(Sender); });
}

void TCylinder10ml::StopTimer()
{
    // The sound stops with every end of a fill, also one whose timer could
    // not be made: nothing else would ever stop it.
    FreeTimer(FillTimer);
    StopPourSound(this);
}

void TCylinder10ml::FillTick(TObject*)
{
    if (PourMode != 2) return;
    auto* source = dynamic_cast<TLabVessel*>(Partner.get());
    const Extended step = StepFrom(source);
    if (step > 0) FillStep(*source, step);
}

void TCylinder10ml::FillStep(TLabVessel& source, Extended step)
{
    // One millilitre takes two ticks from a bottle and four from another cylinder. TransferStep
    // also decides which side is set first.
    const TTransfer t = TransferStep(Amount, source.Amount, step, Capacity);
    if (t.SourceFirst) {
        source.SetAmount(t.Source);
        SetAmount(t.Receiver);
    } else {
        SetAmount(t.Receiver);
        source.SetAmount(t.Source);
    }
    if (t.Ends) EndFill();
}

void TCylinder10ml::EndFill()
{
    // Needs a partner: LeftPressWhenEngaged checks for one, and FillTick gets this far only with a
    // step above 0. The message goes through Partner, so the link is cleared last.
    Partner->Perform(WM_USER, 0, 0);
    StopTimer();
    Partner = nullptr;
}

bool TCylinder10ml::LeftPressWhenEngaged()
{
    if (Partner == nullptr) return false;
    EndFill();
    return true;
}

void TCylinder10ml::ItemDragOver(TObject* Source, int, int, TDragState, bool& Accept)
{
    const auto* item = dynamic_cast<const TLabVessel*>(Source);
    // An empty cylinder takes any of the sources; one that holds something takes only more of the
    // same material, and only while there is room.
    Accept = Partner == nullptr && item != nullptr && item != this && Amount < Capacity && StepFrom(item) > 0 &&
             item->Partner == nullptr && item->Amount > 0 && (Amount <= 0 || item->Material.Code == Material.Code);
}

void TCylinder10ml::ItemDragDrop(TObject* Source)
{
    auto* source = dynamic_cast<TLabVessel*>(Source);
    if (Partner != nullptr || source == nullptr || StepFrom(source) == 0) return;
    // Set before SetPourMode below, which starts the sound only when there is a partner.
    Partner = source;
    TakeMaterial(source->Material);
    source->SetDown(true);
    source->SetLeft(Width() / 2 + Left() - 5);
    // Leaves one free pixel between the two: with this top at 300 and a source 80 high, the source
    // goes to 219 and ends at 298.
    source->SetTop(Top() - source->Height() - 1);
    if (Material.Phase == 2) {
        SetPourMode(2);
        if (auto* cylinder = dynamic_cast<TCylinder10ml*>(source)) cylinder->SetPourMode(5);
    }
    StartTimer();
    source->Partner = this;
}

void TCylinder10ml::ResetMessage()
{
    SetDown(false);
    ReturnHome();
    PourMode = 0;
    Partner = nullptr;
}

// ---- Drawing ----

void TCylinder10ml::Redraw()
{
    if (!Picture || !Buffer) return;
    // Settled before drawing, for DrawContents, which adds the stream only if the cylinder is also
    // tipped down.
    drawStream_ = PourMode == 5;
    if (PourMode == 2 || PourMode == 5 || (PourMode == 0 && Material.Phase == 2)) {
        TLabVessel::Redraw();
    } else if (PourMode == 0) {
        // Idle without a liquid: the picture over whatever the buffer holds.
        Buffer->Canvas()->Draw(0, 0, *Picture);
        Canvas()->Draw(0, 0, *Buffer);
    }
}

void TCylinder10ml::DrawContents(TCanvas& canvas)
{
    using namespace CylinderTables;
    ::DrawLevel(canvas, Down ? LevelLinesDown : LevelLinesUp, RoundLevel(Amount, 0.125L), Material.Color, [](int) {});
    if (drawStream_ && Down) DrawStream(canvas, DropPhase, Material.Color, {StreamShape1, Drops1}, {StreamShape2, Drops2});
}

const char* TCylinder10ml::FieldsProblem() const
{
    if (Amount > Capacity) return "more than the cylinder holds";
    // The modes that this code sets; a new one has to be added here and in Redraw, which draws
    // nothing for others.
    if (PourMode != 0 && PourMode != 2 && PourMode != 5) return "an unknown PourMode";
    if (DropPhase != 1 && DropPhase != 2) return "an unknown DropPhase";
    return nullptr;
}

void TCylinder10ml::VisitFields(TFieldVisitor& v)
{
    v.Field("Down", Down);
    v.Field("PourMode", PourMode);
    v.Field("Material", Material);
    v.Field("Amount", Amount);
    v.Field("DropPhase", DropPhase);
    v.Field("GrabX", GrabX);
    v.Field("GrabY", GrabY);
    v.Field("Moving", Moving);
    VisitLink(v, "Partner", Partner);
    v.Field("HomeLeft", HomeLeft);
    v.Field("HomeTop", HomeTop);
    // The visitor is handed StartTimer, so a timer it asks for has the same interval and callback
    // as one started by a drop.
    v.Timer("Timer", FillTimer, [this] { StartTimer(); });
}
