/*
 * Turns keys into mouse gestures on the bench and keeps the keyboard's own focus between them.
 * KeyDown is the way in: it takes the focus mark off, runs one gesture, drops a focus that has
 * become stale and draws the mark again. Gestures find a reachable spot with PointOn and send
 * their input through Press, MoveTo and Lift, which share pointer_. A pour spans several keys:
 * PickUp leaves the right button down and fills targets_, later keys choose among them, and Drop
 * or PutBack ends in Release. A bench or item can go in the middle of a gesture, so Notification
 * clears the pointers and the steps test them again.
 */
#include "app/BenchKeys.h"

#include "app/Texts.h"
#include "items/LabItem.h"
#include "platform/Host.h"

#include <algorithm>
#include <cstdlib>

namespace {

TPoint Centre(const TControl& c)
{
    return {c.Left() + c.Width() / 2, c.Top() + c.Height() / 2};
}

// Strictly below the threshold on both axes. Throw uses this to tell when a straight move to the
// bin would be too short to count as a drag.
bool Near(TPoint a, TPoint b)
{
    return std::abs(a.X - b.X) < TScrollBox::DefaultDragThreshold &&
           std::abs(a.Y - b.Y) < TScrollBox::DefaultDragThreshold;
}

// The two rectangles of the focus mark on a control of this size.
std::vector<TRect> MarkRects(const TControl& c)
{
    std::vector<TRect> rects;
    for (int inset = 1; inset <= 2; ++inset) {
        const TRect r = Rect(inset, inset, c.Width() - inset, c.Height() - inset);
        // Small controls get fewer rectangles: at a height of 4, inset 1 spans rows 1 to 3, while
        // inset 2 runs from 2 to 2, is empty and is left out.
        if (!r.IsEmpty()) rects.push_back(r);
    }
    return rects;
}

TControl* Bin(const TScrollBox& bench)
{
    for (TControl* c : bench.ControlList()) {
        const auto* control = dynamic_cast<const TLabControl*>(c);
        if (control != nullptr && control->ThrowsAwayDrops() && c->Visible()) return c;
    }
    return nullptr;
}

} // namespace

TBenchKeys::~TBenchKeys()
{
    // The hook set in PickUp captures this, so it must not outlive the object.
    if (bench_ != nullptr) bench_->OnHostMouse = nullptr;
}

std::vector<TControl*> TBenchKeys::FocusOrder(const TScrollBox& bench)
{
    std::vector<TControl*> order;
    for (TControl* c : bench.ControlList())
        if (c->Visible()) order.push_back(c);
    // Stable: items with the same centre keep their z-order, back to front.
    std::stable_sort(order.begin(), order.end(), [](const TControl* a, const TControl* b) {
        const TPoint ca = Centre(*a);
        const TPoint cb = Centre(*b);
        // Y decides only between equal X: centres (40,90), (40,20) and (10,200) are walked as
        // (10,200), (40,20), (40,90).
        return ca.X != cb.X ? ca.X < cb.X : ca.Y < cb.Y;
    });
    return order;
}

std::optional<TPoint> TBenchKeys::PointOn(const TScrollBox& bench, const TControl& control)
{
    // Clipped to the client area first, so that a scrolled-off part is never pressed. The centre
    // is tried before the grid; the grid runs row by row, so it yields the topmost free point,
    // then the leftmost.
    const TRect area = IntersectRect(control.BoundsRect(), Rect(0, 0, bench.ClientAreaWidth(), bench.ClientAreaHeight()));
    if (area.IsEmpty()) return std::nullopt;
    const TPoint centre = Centre(control);
    if (area.Contains(centre.X, centre.Y) && bench.ControlAt(centre.X, centre.Y) == &control) return centre;
    // The parts that others in front leave free, searched in a coarse grid.
    for (int y = area.Top; y < area.Bottom; y += 3)
        for (int x = area.Left; x < area.Right; x += 3)
            if (bench.ControlAt(x, y) == &control) return TPoint{x, y};
    return std::nullopt;
}

void TBenchKeys::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    // The items go with their bench, so nothing that points at them is kept. index_ may stay as it
    // is, because Target checks it against the size of the list.
    if (AComponent == bench_) {
        bench_ = nullptr;
        focus_ = nullptr;
        marked_ = nullptr;
        picked_ = nullptr;
        targets_.clear();
        return;
    }
    // Tested one by one, not as alternatives: the same control can be marked, focused and picked
    // up at once.
    if (AComponent == marked_) marked_ = nullptr;
    if (AComponent == focus_) focus_ = nullptr;
    if (AComponent == picked_) picked_ = nullptr; // its drag ended with it; Release lets go of the button
    const auto it = std::find(targets_.begin(), targets_.end(), AComponent);
    if (it != targets_.end()) {
        const auto at = static_cast<std::size_t>(it - targets_.begin());
        targets_.erase(it);
        // Keeps the choice on the same item where it can. With targets A, B, C and C chosen (2),
        // removing A gives 1, still C; removing C itself also gives 1, now B. Removing a chosen B
        // leaves 1, which is then C.
        if (index_ > at || index_ >= targets_.size()) index_ = index_ > 0 ? index_ - 1 : 0;
    }
}

void TBenchKeys::Attach(TScrollBox& bench)
{
    if (bench_ == &bench) return;
    if (bench_ != nullptr) {
        // Must come before bench_ changes: the old mark is erased from the old bench's item.
        Mark(false);
        bench_->OnHostMouse = nullptr;
    }
    bench_ = &bench;
    FreeNotification(&bench);
    focus_ = nullptr;
    marked_ = nullptr;
    picked_ = nullptr;
    targets_.clear();
}

// --- the mouse the keyboard holds ---------------------------------------------

void TBenchKeys::Press(TMouseButton button, TPoint at)
{
    if (bench_ == nullptr) return;
    pointer_ = at;
    TScrollBox::TKeyboardInput own(*bench_);
    bench_->MouseDown(button, ButtonBit(button), at.X, at.Y);
}

void TBenchKeys::MoveTo(TPoint at)
{
    if (bench_ == nullptr) return;
    pointer_ = at;
    TScrollBox::TKeyboardInput own(*bench_);
    // The move carries the buttons the bench holds as down, so it continues the drag that Press
    // began.
    bench_->MouseMove(bench_->Buttons() & (ssLeft | ssRight), at.X, at.Y);
}

void TBenchKeys::Lift(TMouseButton button, TPoint at)
{
    if (bench_ == nullptr) return;
    pointer_ = at;
    TScrollBox::TKeyboardInput own(*bench_);
    bench_->MouseUp(button, 0, at.X, at.Y);
}

// --- focus --------------------------------------------------------------------

void TBenchKeys::Mark(bool show)
{
    if (marked_ != nullptr) {
        // XOR drawing: the same rectangles drawn a second time restore the pixels. The stored ones
        // are used because the item's size may have changed since.
        for (const TRect& r : markRects_) marked_->Canvas()->DrawFocusRect(r);
        marked_ = nullptr;
        markRects_.clear();
    }
    if (!show || bench_ == nullptr) return;
    TControl* shown = picked_ != nullptr ? Target() : focus_;
    auto* graphic = dynamic_cast<TGraphicControl*>(shown);
    if (graphic == nullptr) return;
    marked_ = graphic;
    FreeNotification(graphic);
    markRects_ = MarkRects(*graphic);
    for (const TRect& r : markRects_) marked_->Canvas()->DrawFocusRect(r);
}

void TBenchKeys::SetFocus(TControl* control)
{
    if (control != nullptr) FreeNotification(control);
    focus_ = control;
}

// The following item in Tab order, or the one before when item is last; null when item is alone or
// not in the order. Callers ask before the gesture, while item still has its place.
TControl* TBenchKeys::Neighbour(const TControl* item)
{
    const std::vector<TControl*> order = FocusOrder(*bench_);
    const auto it = std::find(order.begin(), order.end(), item);
    if (it == order.end()) return nullptr;
    TControl* next = it + 1 != order.end() ? *(it + 1) : it != order.begin() ? *(it - 1) : nullptr;
    FreeNotification(next);
    return next;
}

void TBenchKeys::Walk(bool back)
{
    const std::vector<TControl*> order = FocusOrder(*bench_);
    if (order.empty()) {
        SetFocus(nullptr);
        return;
    }
    // With three items and the last focused, Tab gives i = 3, out of range, so the focus goes.
    // With no focus, Tab starts at 0 and Shift+Tab at 2.
    const auto it = std::find(order.begin(), order.end(), focus_);
    const auto n = static_cast<std::ptrdiff_t>(order.size());
    // Past either end the bench lets the focus go, so that the host's own
    // focus can move on to its other controls.
    const std::ptrdiff_t i = it == order.end() ? (back ? n - 1 : 0) : it - order.begin() + (back ? -1 : 1);
    SetFocus(i >= 0 && i < n ? order[static_cast<std::size_t>(i)] : nullptr);
}

// --- gestures -----------------------------------------------------------------

bool TBenchKeys::Move(TShiftState shift, int dx, int dy)
{
    const int step = (shift & ssShift) != 0 ? ShiftStep : Step;
    const std::optional<TPoint> from = PointOn(*bench_, *focus_);
    if (!from) return false;
    // The offset counts from the grabbed point, not from the item's corner: grabbed at (50,40),
    // Shift+Right releases at (66,40).
    const TPoint to{from->X + dx * step, from->Y + dy * step};
    Press(mbLeft, *from);
    MoveTo(to);
    Lift(mbLeft, to);
    return true;
}

bool TBenchKeys::Click()
{
    const std::optional<TPoint> at = PointOn(*bench_, *focus_);
    if (!at) return false;
    Press(mbLeft, *at);
    Lift(mbLeft, *at);
    return true;
}

bool TBenchKeys::PickUp()
{
    // Kept in a local because focus_ can be cleared while the input below runs.
    TControl* source = focus_;
    const std::optional<TPoint> from = PointOn(*bench_, *source);
    if (!from) return false;
    Press(mbRight, *from);
    if (bench_ == nullptr) return true;
    if (bench_->DragSource() != source) {
        // No drag began (an item engaged): a right click, as the mouse's.
        Lift(mbRight, *from);
        return true;
    }
    picked_ = source;
    FreeNotification(source);
    bench_->OnHostMouse = [this](bool press) { return HostMouse(press); };
    // Out of the threshold first, then over every item, as a hand would
    // move the mouse over each, asking each whether it would take it.
    MoveTo({from->X + TScrollBox::DefaultDragThreshold, from->Y});
    for (TControl* c : FocusOrder(*bench_)) {
        if (bench_ == nullptr || picked_ == nullptr) break;
        const std::optional<TPoint> at = PointOn(*bench_, *c);
        if (!at) continue;
        MoveTo(*at);
        // Both conditions count: the bench must name this very item as the target, and show the
        // drag cursor over it.
        if (bench_ != nullptr && bench_->DragTarget() == c && bench_->Cursor() == crDrag) {
            FreeNotification(c);
            targets_.push_back(c);
        }
    }
    // Still true: the key was used, although the item goes straight back.
    if (targets_.empty()) {
        PutBack();
        return true;
    }
    ChooseTarget(0);
    return true;
}

// Choosing moves the pointer as well, so the bench's own drag target follows. An item with no
// reachable point leaves the pointer where it was.
void TBenchKeys::ChooseTarget(std::size_t index)
{
    index_ = index;
    const std::optional<TPoint> at = PointOn(*bench_, *targets_[index_]);
    if (at) MoveTo(*at);
}

bool TBenchKeys::Drop()
{
    TControl* source = picked_;
    TControl* next = Neighbour(source);
    TControl* target = Target();
    const std::optional<TPoint> at = PointOn(*bench_, *target);
    // No second move when the pointer already rests on the target.
    if (at && (bench_->DragTarget() != target || pointer_ != *at)) MoveTo(*at);
    Lift(mbRight, pointer_);
    Release();
    if (focus_ == nullptr && next != nullptr && bench_ != nullptr && next->Parent() == bench_) SetFocus(next);
    return true;
}

void TBenchKeys::PutBack()
{
    if (bench_ != nullptr && bench_->DragSource() != nullptr) bench_->KeyEscape();
    Release();
}

// Can be called again without harm: the button is lifted only if still down, and the focus returns
// to the source only if that still exists.
void TBenchKeys::Release()
{
    if (bench_ != nullptr) {
        // Cleared before the lift, so that the lift cannot lead back into HostMouse.
        bench_->OnHostMouse = nullptr;
        if ((bench_->Buttons() & ssRight) != 0) Lift(mbRight, pointer_);
    }
    if (picked_ != nullptr) SetFocus(picked_);
    picked_ = nullptr;
    targets_.clear();
    index_ = 0;
}

bool TBenchKeys::HostMouse(bool press)
{
    // Makes Gesturing true for the inputs that put the item back, so the notebook does not record
    // them as the pupil's.
    const TGesture gesture(gesturing_);
    // The pick-up ended without the keyboard (its item went): nothing to hold back.
    if (picked_ == nullptr || bench_ == nullptr || bench_->DragSource() != picked_) {
        Release();
        return true;
    }
    if (!press) return false;
    Mark(false);
    PutBack();
    Mark(true);
    return true;
}

bool TBenchKeys::Throw()
{
    TControl* item = focus_;
    TControl* bin = bench_ != nullptr ? Bin(*bench_) : nullptr;
    if (bin == nullptr || bin == item) return false;
    const std::optional<TPoint> from = PointOn(*bench_, *item);
    const std::optional<TPoint> to = PointOn(*bench_, *bin);
    if (!from || !to) return false;
    TControl* next = Neighbour(item);
    Press(mbRight, *from);
    if (bench_ == nullptr) return true;
    // From (100,50) to a bin point at (102,51) the pointer would stay within the threshold; a step
    // out to the side comes first.
    if (bench_->DragSource() == item && Near(*from, *to)) MoveTo({from->X + TScrollBox::DefaultDragThreshold, from->Y});
    if (bench_->DragSource() == item) MoveTo(*to);
    // When no drag began, the button comes up where it went down, which makes a plain right click.
    Lift(mbRight, bench_->DragSource() == item ? *to : *from);
    if (focus_ == nullptr && bench_ != nullptr && next != nullptr && next->Parent() == bench_) SetFocus(next);
    return true;
}

// --- keys ---------------------------------------------------------------------

bool TBenchKeys::KeyDown(TScrollBox& bench, TKey key, TShiftState shift)
{
    Attach(bench);
    if (key == TKey::F1) {
        ShowMessage(apptexts::KeyHelp);
        return true;
    }
    const TGesture gesture(gesturing_);
    // The mouse may have ended the drag of the item picked up meanwhile.
    if (picked_ != nullptr && bench_->DragSource() != picked_) Release();
    // The picked-up item went between two keys: Notification cleared picked_, but the hook and
    // perhaps the right button remain.
    if (picked_ == nullptr && bench_->OnHostMouse) Release();
    if (focus_ != nullptr && (!focus_->Visible() || focus_->Parent() != bench_)) SetFocus(nullptr);
    // A button or drag that is not the keyboard's blocks the arrows, Enter, Space and Delete; Tab
    // and Escape still work.
    const bool mouseBusy = picked_ == nullptr && (bench_->Buttons() != 0 || bench_->DragSource() != nullptr);

    // Off before the gesture moves or repaints items, otherwise the second XOR would meet other
    // pixels and leave traces.
    Mark(false);
    bool done = false;
    if (picked_ != nullptr) {
        switch (key) {
        case TKey::Tab: {
            const std::size_t n = targets_.size();
            // Adding n first keeps the unsigned index from wrapping below zero: of three targets,
            // Shift+Tab from 0 gives (0 + 3 - 1) % 3 = 2, and Tab from 2 gives 0.
            ChooseTarget((shift & ssShift) != 0 ? (index_ + n - 1) % n : (index_ + 1) % n);
            done = true;
            break;
        }
        case TKey::Enter:
        case TKey::Space: done = Drop(); break;
        case TKey::Escape:
            PutBack();
            done = true;
            break;
        default: break;
        }
    } else if (key == TKey::Tab) {
        Walk((shift & ssShift) != 0);
        done = focus_ != nullptr;
    } else if (key == TKey::Escape) {
        if (bench_->DragSource() != nullptr) {
            bench_->KeyEscape();
            done = true;
        } else {
            // Read before the focus is cleared: Escape with nothing to end or let go reports
            // false.
            done = focus_ != nullptr;
            SetFocus(nullptr);
        }
    } else if (focus_ != nullptr && !mouseBusy) {
        switch (key) {
        case TKey::Left: done = Move(shift, -1, 0); break;
        case TKey::Right: done = Move(shift, 1, 0); break;
        case TKey::Up: done = Move(shift, 0, -1); break;
        case TKey::Down: done = Move(shift, 0, 1); break;
        case TKey::Enter: done = Click(); break;
        case TKey::Space: done = PickUp(); break;
        case TKey::Delete: done = Throw(); break;
        default: break;
        }
    }
    if (bench_ != nullptr) {
        // A pick-up with nothing left to take it goes back.
        if (picked_ != nullptr && (targets_.empty() || bench_->DragSource() != picked_)) PutBack();
        // Tested again because the gesture itself may have hidden the item or taken it off the
        // bench.
        if (focus_ != nullptr && (!focus_->Visible() || focus_->Parent() != bench_)) SetFocus(nullptr);
        Mark(true);
    }
    return done;
}
