// The bench's input: the mouse routed to the child under it, capture while
// a button is held, and drag and drop from BeginDrag to the drop.
#include "platform/Bench.h"
#include "platform/Timers.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The buttons whose press captures the mouse.
constexpr TShiftState CaptureButtons = ssLeft | ssRight;

} // namespace

// Registers a local control pointer of a running dispatch: it becomes null
// when its control leaves the bench.
class TScrollBox::Watch {
public:
    Watch(TScrollBox& bench, TControl*& p) : bench_(bench), alive_(bench.alive_), p_(p)
    {
        bench_.watches_.push_back(&p_);
    }
    ~Watch()
    {
        // A handler may have destroyed the bench while this watch was on the stack. The shared
        // flag outlives the bench, so it is tested before bench_ is touched.
        if (!*alive_) return;
        auto& w = bench_.watches_;
        w.erase(std::find(w.begin(), w.end(), &p_));
    }
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

private:
    TScrollBox& bench_;
    std::shared_ptr<bool> alive_;
    TControl*& p_;
};

// Drops each reference the input state holds to c. A departing source ends the drag without an
// EndDrag call, whereas a departing target merely leaves the drag with nothing under it until the
// next step.
void TScrollBox::ForgetInput(TControl* c)
{
    if (capture_ == c) {
        capture_ = nullptr;
        delivered_ = 0;
    }
    if (drag_) {
        if (drag_->Source == c) {
            // Copied first, because reset frees the state that holds it and EndPress still needs
            // the button.
            const TShiftState button = drag_->Button;
            drag_.reset();
            EndPress(button);
        } else if (drag_->Target == c) {
            drag_->Target = nullptr;
            drag_->Accepted = false;
        }
    }
    for (TControl** p : watches_)
        if (*p == c) *p = nullptr;
}

TControl* TScrollBox::ControlAt(int x, int y) const
{
    const TShownBounds& shown = ShownBounds();
    // Walks from the last control to the first, so the later one wins where two overlap. Right and
    // bottom are exclusive: bounds of 10 to 20 hit at 10 through 19.
    for (std::size_t i = shown.Size(); i-- > 0;)
        if (x >= shown.Left[i] && x < shown.Right[i] && y >= shown.Top[i] && y < shown.Bottom[i]) return ControlList()[i];
    return nullptr;
}

bool TScrollBox::DragActive() const
{
    return drag_ && drag_->Active;
}

bool TScrollBox::DragPending() const
{
    return drag_ && !drag_->Active;
}

TControl* TScrollBox::DragSource() const
{
    return drag_ ? drag_->Source : nullptr;
}

TControl* TScrollBox::DragTarget() const
{
    return drag_ ? drag_->Target : nullptr;
}

TCursor TScrollBox::Cursor() const
{
    if (!drag_ || !drag_->Active) return crDefault;
    return drag_->Target != nullptr && drag_->Accepted ? crDrag : crNoDrop;
}

void TScrollBox::StartDrag(TControl* source, bool immediate, int threshold)
{
    // A control that is not a direct child, or a second start while a drag exists, pending or
    // active, is ignored.
    if (source == nullptr || source->Parent() != this || drag_) return;
    drag_ = std::make_unique<DragState>();
    drag_->Source = source;
    drag_->Start = mouse_;
    drag_->Last = mouse_;
    drag_->Threshold = threshold < 0 ? DefaultDragThreshold : threshold;
    // The button of the last delivered press is taken as the dragging one; EndPress later removes
    // it from the releases still owed.
    drag_->Button = lastPress_;
    if (immediate) {
        drag_->Active = true;
        DragTo(mouse_.X, mouse_.Y);
    }
}

// One step of a running drag: ask the control under the cursor.
void TScrollBox::DragTo(int x, int y)
{
    const std::shared_ptr<bool> alive = alive_;
    // Kept to recognise this drag after each handler call: a handler may end the drag or destroy
    // the bench, and then nothing here may be used any more.
    DragState* const drag = drag_.get();
    drag->Last = {x, y};
    TControl* under = ControlAt(x, y);
    if (drag->Target != nullptr && drag->Target != under) {
        TControl* leaving = drag->Target;
        // Cleared before the leave call, so that a nested step or a finish started by the handler
        // does not send the same control a second leave.
        drag->Target = nullptr;
        drag->Accepted = false;
        leaving->DragOver(drag->Source, x - leaving->Left(), y - leaving->Top(), dsDragLeave);
        if (!*alive || drag_.get() != drag) return;
        under = ControlAt(x, y); // the leave handler may have changed the bench
    }
    if (under == nullptr) return;
    const TDragState state = drag->Target == under ? dsDragMove : dsDragEnter;
    drag->Target = under;
    const bool accepted = under->DragOver(drag->Source, x - under->Left(), y - under->Top(), state);
    // If the handler removed the control, ForgetInput has already cleared Target, and the answer
    // of a control that is gone must not be stored.
    if (!*alive || drag_.get() != drag || drag->Target != under) return;
    drag->Accepted = accepted;
}

// Ends the drag: a drop on an accepting target, or no target at all.
void TScrollBox::FinishDrag(bool drop, int x, int y)
{
    const std::shared_ptr<bool> alive = alive_;
    TControl* source = drag_->Source;
    TControl* target = drag_->Target;
    const bool accepted = drag_->Accepted;
    const TShiftState button = drag_->Button;
    // The state is copied out and dropped before any handler runs, so handlers see no drag in
    // progress and may start a new one.
    drag_.reset();
    EndPress(button);
    Watch watchSource(*this, source);
    Watch watchTarget(*this, target);
    if (drop && target != nullptr && accepted) {
        // Worked out before DragDrop, since that handler may move the target or remove it; in the
        // latter case the watch nulls target and EndDrag reports no target at (0, 0).
        const int tx = x - target->Left();
        const int ty = y - target->Top();
        target->DragDrop(source, tx, ty);
        if (!*alive || source == nullptr) return;
        source->EndDrag(target, target != nullptr ? tx : 0, target != nullptr ? ty : 0);
        return;
    }
    if (target != nullptr) {
        target->DragOver(source, x - target->Left(), y - target->Top(), dsDragLeave);
        if (!*alive || source == nullptr) return;
    }
    source->EndDrag(nullptr, 0, 0);
}

// The rest of the press is ignored, but for the releases owed to the
// capturing control: an item moved with the left button while another
// button dragged must still see the left release that ends its move.
void TScrollBox::EndPress(TShiftState dragButton)
{
    // Say left and right are both delivered and the right one drags. Its release leaves delivered_
    // at ssLeft and swallow_ true with the capture kept, so the later left release is still owed
    // and reaches the capturing control.
    delivered_ &= ~dragButton;
    swallow_ = (buttons_ & CaptureButtons) != 0;
    if (!swallow_) {
        capture_ = nullptr;
        delivered_ = 0;
    }
}

bool TScrollBox::HostMouseGoesOn(bool press)
{
    if (keyboardInput_ || !OnHostMouse) return true;
    const std::shared_ptr<bool> alive = alive_;
    // Called through a copy, so the callable survives a handler that replaces OnHostMouse or
    // destroys the bench. The flag is read after the call for the same reason.
    const std::function<bool(bool)> offer = OnHostMouse;
    return offer(press) && *alive;
}

// Tells OnInput before and after one input, the bench still there. The
// clock is brought up to now first: the input comes after any tick due by
// then, and is recorded at its own time.
class TScrollBox::InputTold {
public:
    InputTold(TScrollBox& bench, const TBenchInput& input) : bench_(bench), alive_(bench.alive_), input_(input)
    {
        TTimerService::Instance().CatchUp();
        if (const auto tell = bench_.OnInput) tell(input_, false);
    }
    ~InputTold()
    {
        if (!*alive_) return;
        if (const auto tell = bench_.OnInput) tell(input_, true);
    }
    InputTold(const InputTold&) = delete;
    InputTold& operator=(const InputTold&) = delete;

private:
    TScrollBox& bench_;
    const std::shared_ptr<bool> alive_;
    const TBenchInput input_;
};

void TScrollBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    // Asked before anything is recorded: a refused press changes neither mouse_ nor buttons_ and
    // is not told to OnInput.
    if (!HostMouseGoesOn(true)) return;
    const InputTold told(*this, {TBenchInput::TKind::Down, button, shift, x, y});
    mouse_ = {x, y};
    const TShiftState bit = ButtonBit(button);
    // Recorded even when the press is then ignored, because the end of capture and swallowing is
    // judged from the buttons still held.
    buttons_ |= bit;
    if (drag_ || swallow_) return;
    TControl* c = capture_ != nullptr ? capture_ : ControlAt(x, y);
    if (c == nullptr) return;
    // A middle press is delivered too, but neither captures nor counts as owed, so its release
    // goes to whatever is under the cursor unless another button holds the capture.
    if ((bit & CaptureButtons) != 0) {
        capture_ = c;
        delivered_ |= bit;
    }
    lastPress_ = bit;
    c->MouseDown(button, shift, x - c->Left(), y - c->Top());
}

void TScrollBox::MouseMove(TShiftState shift, int x, int y)
{
    if (!HostMouseGoesOn(false)) return;
    const InputTold told(*this, {TBenchInput::TKind::Move, mbLeft, shift, x, y});
    mouse_ = {x, y};
    if (swallow_) return;
    if (drag_) {
        if (!drag_->Active) {
            if (buttons_ == 0) return;
            // Either axis is enough to start. With a threshold of 5 and a start at (10, 10), (14,
            // 14) stays pending and (15, 10) activates; a threshold of 0 activates on the first
            // move with a button held.
            if (std::abs(x - drag_->Start.X) < drag_->Threshold && std::abs(y - drag_->Start.Y) < drag_->Threshold)
                return;
            drag_->Active = true;
        }
        DragTo(x, y);
        return;
    }
    TControl* c = capture_ != nullptr ? capture_ : ControlAt(x, y);
    if (c != nullptr) c->MouseMove(shift, x - c->Left(), y - c->Top());
}

void TScrollBox::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (!HostMouseGoesOn(false)) return;
    const InputTold told(*this, {TBenchInput::TKind::Up, button, shift, x, y});
    const std::shared_ptr<bool> alive = alive_;
    mouse_ = {x, y};
    const TShiftState bit = ButtonBit(button);
    buttons_ &= ~bit;
    // Read before FinishDrag, which drops drag_ and may change swallow_; afterwards it could no
    // longer be told that this release belonged to a drag.
    const bool pressEnded = drag_ || swallow_;
    if (drag_) {
        // Any release ends a drag; a pending one ends with no target.
        if (drag_->Active && drag_->Last != TPoint{x, y}) {
            // The release may come at a point no move reported, so the target there is asked first
            // and the drop uses its answer.
            DragTo(x, y);
            if (!*alive) return;
        }
        // Tested again, as a handler called from DragTo may have ended the drag.
        if (drag_) FinishDrag(drag_->Active, x, y);
        if (!*alive) return;
    }
    TControl* c = capture_ != nullptr ? capture_ : ControlAt(x, y);
    // Must be worked out before the lines below clear the capture and the owed bits.
    const bool owed = capture_ != nullptr && (delivered_ & bit) != 0;
    delivered_ &= ~bit;
    // Capture and swallowing last until left and right are both up, not just the button released
    // here.
    if ((buttons_ & CaptureButtons) == 0) {
        capture_ = nullptr;
        delivered_ = 0;
        swallow_ = false;
    }
    if (pressEnded && !owed) return;
    if (c != nullptr) c->MouseUp(button, shift, x - c->Left(), y - c->Top());
}

void TScrollBox::KeyEscape()
{
    const InputTold told(*this, {TBenchInput::TKind::Escape, mbLeft, 0, 0, 0});
    // The button still counts as held, so after cancelling a left or right drag EndPress swallows
    // moves and presses until the release.
    if (drag_) FinishDrag(false, mouse_.X, mouse_.Y);
}
