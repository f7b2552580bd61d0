// One frame of every item class in each of its drawing states: the item's
// drawing and the bench's composition, then the same with the Qt host's
// conversion of what changed; each against a fill and copy of the item's size.
#include "Lab.h"

#include "containers/Bottles.h"
#include "containers/Boxes.h"
#include "frontend/qt/Pictures.h"
#include "tools/Cylinder.h"
#include "tools/Paper.h"
#include "tools/Rod.h"
#include "tools/WritingTools.h"
#include "tube/Tube.h"

#include <QImage>

#include <string>

namespace {

using Frame = std::function<void()>;
// Makes the item in its state on the lab's bench; returns it and what one
// frame of it does before the bench composes.
using Setup = std::function<std::pair<TControl*, Frame>(Lab&)>;

// One named drawing state. RunFrame calls Make on a fresh Lab, so a state set up for one case
// can't leak into the next.
struct FrameCase {
    std::string Name;
    Setup Make;
};

// The arguments are captured by value because the returned Setup runs long after this call has
// ended. The frame it hands back holds a bare pointer to the item, so it may be called only while
// the lab lives.
template <class T>
Setup Vessel(Extended amount, bool down, int phase)
{
    return [=](Lab& lab) -> std::pair<TControl*, Frame> {
        T* item = lab.Create<T>();
        item->SetAmount(amount);
        item->SetDown(down);
        item->DropPhase = phase;
        return {item, [item] { item->Redraw(); }};
    };
}

// Five states from one full amount: upright at full, half and zero, then tilted at full in drop
// phase 1 and at half in phase 2, so both phases get drawn.
template <class T>
void AddReagent(std::vector<FrameCase>& cases, const std::string& name, Extended full)
{
    cases.push_back({name + "/up_full", Vessel<T>(full, false, 1)});
    cases.push_back({name + "/up_half", Vessel<T>(full / 2, false, 1)});
    cases.push_back({name + "/up_empty", Vessel<T>(0, false, 1)});
    cases.push_back({name + "/down_full_1", Vessel<T>(full, true, 1)});
    cases.push_back({name + "/down_half_2", Vessel<T>(full / 2, true, 2)});
}

// Writes the tube's fields directly, so the sums must be kept here: Amount is liquid plus solid,
// 15 + 4 = 19 for the mixture case, and SolidTotal equals the solid put in.
Setup Tube(std::uint8_t mode, Extended liquid, Extended solid, bool paper)
{
    return [=](Lab& lab) -> std::pair<TControl*, Frame> {
        TTube* tube = lab.Create<TTube>();
        tube->Material = PureSubstance(1);
        tube->Liquid = liquid;
        tube->Solid = solid;
        tube->SolidTotal = solid;
        tube->Amount = liquid + solid;
        tube->PourMode = mode;
        if (paper) {
            // The strip is inked, drawn and hidden once during setup; the frame then redraws the
            // tube alone, with Paper pointing at the strip.
            TPaper* strip = lab.Create<TPaper>();
            strip->HasPenInk = true;
            strip->DrawStrip();
            tube->Paper = strip;
            strip->HideInTube();
        }
        return {tube, [tube] { tube->Redraw(); }};
    };
}

Setup Cylinder(Extended amount, std::uint8_t mode, bool down, int phase)
{
    return [=](Lab& lab) -> std::pair<TControl*, Frame> {
        TCylinder10ml* cylinder = lab.Create<TCylinder10ml>();
        // An empty cylinder keeps the material its constructor gave it.
        if (amount > 0) cylinder->Material = PureSubstance(1);
        cylinder->SetAmount(amount);
        cylinder->SetDown(down);
        cylinder->PourMode = mode;
        cylinder->DropPhase = phase;
        return {cylinder, [cylinder] { cylinder->Redraw(); }};
    };
}

// Rod, pen and marker: a repaint of the picture, and one step of the wiggle.
template <class T>
void AddWiggler(std::vector<FrameCase>& cases, const std::string& name)
{
    cases.push_back({name + "/paint", [](Lab& lab) -> std::pair<TControl*, Frame> {
                         T* item = lab.Create<T>();
                         return {item, [item] { item->Invalidate(); }};
                     }});
    cases.push_back({name + "/wiggle", [](Lab& lab) -> std::pair<TControl*, Frame> {
                         T* item = lab.Create<T>();
                         // Moved off the starting column so that the wiggle swings between 20 and
                         // 21.
                         item->SetLeft(20);
                         // The step counter lives inside the lambda, hence mutable: even steps go
                         // right, odd ones back, so the item moves on each frame and never drifts.
                         return {item, [item, step = 0]() mutable {
                                     item->SetLeft(item->Left() + (step++ % 2 == 0 ? 1 : -1));
                                 }};
                     }});
}

Setup Paper(bool pen, bool marker)
{
    return [=](Lab& lab) -> std::pair<TControl*, Frame> {
        TPaper* strip = lab.Create<TPaper>();
        strip->HasPenInk = pen;
        strip->HasMarkerInk = marker;
        return {strip, [strip] { strip->DrawStrip(); }};
    };
}

// The bin under a free box dragged over it: the lid held open on every move,
// or opened and closed in turn; and a plain repaint.
Setup Bin(int kind)
{
    // Uses the bin the lab already has. The box is new and has no Partner, which BinDragOver
    // requires before it touches the lid.
    return [=](Lab& lab) -> std::pair<TControl*, Frame> {
        TWastesBox* bin = lab.bin;
        TNaClBox* box = lab.Create<TNaClBox>();
        // Only a lid not yet open is copied. After the first frame ShowLid finds it open and
        // returns early, until a repaint resets its state, so this case mostly times a drag that
        // changes nothing.
        if (kind == 0) return {bin, [bin, box] { bin->DragOver(box, 50, 60, dsDragMove); }};
        if (kind == 1)
            return {bin, [bin, box, step = 0]() mutable {
                        // Enter opens and leave closes, so each frame finds the other half showing
                        // and has to copy.
                        bin->DragOver(box, 50, 60, step++ % 2 == 0 ? dsDragEnter : dsDragLeave);
                    }};
        return {bin, [bin] { bin->Invalidate(); }};
    };
}

std::vector<FrameCase> Cases()
{
    std::vector<FrameCase> cases;
    AddReagent<TNaClBox>(cases, "TNaClBox", TReagentBox::FullAmount);
    AddReagent<TSugarBox>(cases, "TSugarBox", TReagentBox::FullAmount);
    AddReagent<TIodineBox>(cases, "TIodineBox", TReagentBox::FullAmount);
    AddReagent<TCuSO4Box>(cases, "TCuSO4Box", TReagentBox::FullAmount);
    AddReagent<TChalcBox>(cases, "TChalcBox", TReagentBox::FullAmount);
    AddReagent<TWaterBottle>(cases, "TWaterBottle", TLiquidBottle::FullAmount);
    AddReagent<TEthanolBottle>(cases, "TEthanolBottle", TLiquidBottle::FullAmount);
    using namespace TubeContents;
    cases.push_back({"TTube/empty", Tube(pmNothing, 0, 0, false)});
    cases.push_back({"TTube/solid", Tube(pmSolid, 0, 6, false)});
    cases.push_back({"TTube/liquid", Tube(pmLiquid, 20, 0, false)});
    cases.push_back({"TTube/mixture", Tube(pmMixture, 15, 4, false)});
    cases.push_back({"TTube/paper", Tube(pmLiquid, 10, 0, true)});
    cases.push_back({"TCylinder10ml/up_empty", Cylinder(0, 0, false, 1)});
    cases.push_back({"TCylinder10ml/up_half", Cylinder(5, 0, false, 1)});
    cases.push_back({"TCylinder10ml/filling", Cylinder(7, 2, false, 1)});
    cases.push_back({"TCylinder10ml/pouring_1", Cylinder(6, 5, true, 1)});
    cases.push_back({"TCylinder10ml/pouring_2", Cylinder(3, 5, true, 2)});
    AddWiggler<TRod>(cases, "TRod");
    AddWiggler<TPen>(cases, "TPen");
    AddWiggler<TMarker>(cases, "TMarker");
    cases.push_back({"TPaper/plain", Paper(false, false)});
    cases.push_back({"TPaper/pen", Paper(true, false)});
    cases.push_back({"TPaper/marker", Paper(false, true)});
    cases.push_back({"TWastesBox/lid_open", Bin(0)});
    cases.push_back({"TWastesBox/lid_toggle", Bin(1)});
    cases.push_back({"TWastesBox/paint", Bin(2)});
    return cases;
}

// Times one frame together with the bench's composition, and with host set also the conversion of
// the changed rectangle. Setup stays outside the timed part.
void RunFrame(benchmark::State& state, const FrameCase& c, bool host)
{
    // Declared first and so destroyed last, after the frame that points into its bench.
    Lab lab;
    auto [item, frame] = c.Make(lab);
    TScrollBox& bench = *lab.bench;
    // Composes the new item now; otherwise the first timed frame would pay for it.
    bench.Update();
    QImage shown(bench.ClientAreaWidth(), bench.ClientAreaHeight(), QImage::Format_RGB32);
    // Starts the image as a full copy of the bench, so that converting just the changed rectangle
    // keeps it complete.
    CopyRect(bench.Image(), Rect(0, 0, shown.width(), shown.height()), shown);
    // The yardstick is the item's whole size, even when a frame changes less, as a one-pixel
    // wiggle or a still lid does.
    const int width = item->Width();
    const int height = item->Height();
    RunAgainstCopy(state, width, height, [&] {
        frame();
        const TRect changed = bench.Update();
        if (host) CopyRect(bench.Image(), changed, shown);
    });
}

// The host's conversion of a whole bench frame into its image.
void HostConversion(benchmark::State& state)
{
    Lab lab;
    lab.Create<TWaterBottle>()->SetLeft(120);
    lab.Create<TTube>()->SetLeft(240);
    TScrollBox& bench = *lab.bench;
    // Nothing on the bench changes after this, so the loop times the conversion alone.
    bench.Update();
    const TBitmap& image = bench.Image();
    QImage shown(image.Width(), image.Height(), QImage::Format_RGB32);
    RunAgainstCopy(state, image.Width(), image.Height(),
                   [&] { CopyRect(image, Rect(0, 0, image.Width(), image.Height()), shown); });
}

// The initialiser runs before main, which is when the cases must be registered; the bool exists
// just to give it something to initialise.
[[maybe_unused]] const bool registered = [] {
    for (const FrameCase& c : Cases()) {
        // The case is copied into the lambda, since the vector from Cases() is gone by the time
        // the benchmarks run.
        benchmark::RegisterBenchmark(("Frame/" + c.Name).c_str(), [c](benchmark::State& s) { RunFrame(s, c, false); });
        benchmark::RegisterBenchmark(("FrameHost/" + c.Name).c_str(), [c](benchmark::State& s) { RunFrame(s, c, true); });
    }
    benchmark::RegisterBenchmark("HostConversion/bench", HostConversion);
    return true;
}();

} // namespace
