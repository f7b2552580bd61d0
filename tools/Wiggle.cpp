/*
 * Shifts a tool through a repeating cycle of small offsets while it is on and its partner passes
 * MovesWith. SetOn makes, wakes or frees the timer, and each tick applies the offset for Step,
 * then advances it. A reset only idles the timer, so SetOn meets both a missing and a sleeping
 * one.
 */
#include "tools/Wiggle.h"

TWiggleTool::TWiggleTool(TComponent* AOwner, const TWiggleTraits& traits, const char* onName, const char* stepName)
    : TLabItem(AOwner, ToolMouseRules), onName_(onName), stepName_(stepName)
{
    LoadPicture(traits.Picture, traits.Message);
}

TWiggleTool::~TWiggleTool()
{
    FreeTimer(MotionTimer);
}

void TWiggleTool::SetOn(bool Value)
{
    if (Value == On) return;
    On = Value;
    if (!On) FreeTimer(MotionTimer);
    else if (MotionTimer == nullptr)
        MakeMotionTimer();
    else MotionTimer->SetIdle(false);
}

void TWiggleTool::MakeMotionTimer()
{
    MotionTimer = MakeTimer(MotionInterval, [this](TObject* Sender) { MotionTick(Sender); });
}

void TWiggleTool::MotionTick(TObject*)
{
    if (!MovesWith(Partner)) return;
    // Step counts from 1: step 8 reads entry 7, then wraps to 1.
    const TWiggleStep& offset = WiggleOffsets[static_cast<std::size_t>(Step - 1)];
    SetBounds(Left() + offset.dx, Top() + offset.dy, Width(), Height());
    Step = Step == static_cast<int>(WiggleOffsets.size()) ? 1 : Step + 1;
}

void TWiggleTool::ResetMessage()
{
    // The timer stays for the next switch-on, idle meanwhile: without a
    // partner its ticks could do nothing, and it must not wake the host.
    if (MotionTimer != nullptr) MotionTimer->SetIdle(true);
    ReturnHome();
    Partner = nullptr;
    // Set directly, because SetOn(false) would free the timer kept above.
    On = false;
    Step = 1;
}

const char* TWiggleTool::FieldsProblem() const
{
    // MotionTick indexes the offsets with Step unchecked, so a value outside 1 to 8 must be
    // reported here.
    return Step >= 1 && Step <= static_cast<int>(WiggleOffsets.size()) ? nullptr : "a step outside the cycle";
}

void TWiggleTool::VisitFields(TFieldVisitor& v)
{
    v.Field(onName_, On);
    v.Field("GrabX", GrabX);
    v.Field("GrabY", GrabY);
    v.Field("Moving", Moving);
    v.Field(stepName_, Step);
    VisitLink(v, "Partner", Partner);
    v.Field("HomeLeft", HomeLeft);
    v.Field("HomeTop", HomeTop);
    v.Timer("Timer", MotionTimer, [this] { MakeMotionTimer(); });
}
