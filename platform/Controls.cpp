// Controls and their parents: bounds, visibility, z-order and the event
// slots. The bench is in Bench.cpp and Input.cpp, the windowless controls'
// surfaces in GraphicControl.cpp.
#include "platform/Controls.h"

#include <algorithm>

// ---- TControl

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {}

// A parent that dies first has already set parent_ to null, so the pointer is never stale here.
// The parts of derived classes are gone by now, so whatever RemoveControl and ChildChanged do with
// this child may rely on TControl's own members only.
TControl::~TControl()
{
    if (parent_ != nullptr) parent_->RemoveControl(this);
}

void TControl::SetParent(TWinControl* parent)
{
    if (parent == parent_) return;
    // Leaving comes first because RemoveControl finds the child through parent_ and index_, and
    // InsertControl overwrites both.
    if (parent_ != nullptr) parent_->RemoveControl(this);
    if (parent != nullptr) parent->InsertControl(this);
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    // Clamped before the comparison, so a width of -5 on a control already 0 wide counts as no
    // change.
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (left == left_ && top == top_ && width == width_ && height == height_) return;
    const TRect old = BoundsRect();
    const bool resized = width != width_ || height != height_;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    BoundsChanged(resized);
    if (parent_ != nullptr) {
        // The parent's shown rectangle is refreshed before ChildChanged, so an override that reads
        // ShownBounds sees the new place, with the former one in old.
        parent_->SyncShown(this);
        parent_->ChildChanged(this, old);
    }
}

void TControl::SetVisible(bool v)
{
    if (v == visible_) return;
    visible_ = v;
    VisibilityChanged();
    if (parent_ != nullptr) {
        parent_->SyncShown(this);
        // The bounds have not moved, so the current ones also serve as the old ones.
        parent_->ChildChanged(this, BoundsRect());
    }
}

void TControl::BringToFront()
{
    if (parent_ != nullptr) parent_->Restack(this, true);
}

void TControl::SendToBack()
{
    if (parent_ != nullptr) parent_->Restack(this, false);
}

void TControl::BeginDrag(bool Immediate, int Threshold)
{
    if (TScrollBox* bench = Bench()) bench->StartDrag(this, Immediate, Threshold);
}

bool TControl::Dragging() const
{
    const TScrollBox* bench = Bench();
    return bench != nullptr && bench->DragSource() == this;
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (const TMouseEvent handler = OnMouseDown) handler(this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int x, int y)
{
    if (const TMouseMoveEvent handler = OnMouseMove) handler(this, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (const TMouseEvent handler = OnMouseUp) handler(this, button, shift, x, y);
}

bool TControl::DragOver(TObject* source, int x, int y, TDragState state)
{
    const TDragOverEvent handler = OnDragOver;
    if (!handler) return false;
    // A handler that leaves Accept alone accepts the drag.
    bool accept = true;
    handler(this, source, x, y, state, accept);
    return accept;
}

void TControl::DragDrop(TObject* source, int x, int y)
{
    if (const TDragDropEvent handler = OnDragDrop) handler(this, source, x, y);
}

void TControl::EndDrag(TObject* target, int x, int y)
{
    if (const TEndDragEvent handler = OnEndDrag) handler(this, target, x, y);
}

void TControl::Click()
{
    if (const TNotifyEvent handler = OnClick) handler(this);
}

void TControl::BoundsChanged(bool /*resized*/) {}

void TControl::VisibilityChanged() {}

// ---- TWinControl

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl()
{
    // Owned children are destroyed later by the component; none may call back here.
    for (TControl* c : controls_) {
        // With parent_ null, the child's own destructor skips RemoveControl. Its index_ stays
        // stale, which does no harm: it is used only through a parent, and InsertControl sets it
        // anew.
        c->parent_ = nullptr;
        c->bench_ = nullptr;
        c->counted_ = false;
    }
    controls_.clear();
    shown_.Clear();
}

// Expects a child that has already left its former parent, and puts it in front of its siblings.
// The empty rectangle keeps shown_ as long as controls_ until SyncShown fills it in; it is also
// the old bounds, as the child covered nothing here before.
void TWinControl::InsertControl(TControl* c)
{
    c->index_ = static_cast<int>(controls_.size());
    controls_.push_back(c);
    shown_.Insert(shown_.Size(), TRect{});
    c->parent_ = this;
    SyncShown(c);
    ChildChanged(c, TRect{});
}

void TWinControl::RemoveControl(TControl* c)
{
    // The index_ of another parent's child would pick out the wrong sibling here.
    if (c->parent_ != this) return;
    const auto at = static_cast<std::size_t>(c->index_);
    controls_.erase(controls_.begin() + static_cast<std::ptrdiff_t>(at));
    shown_.Erase(at);
    // Only the children behind the gap in the list move down: taking index 1 out of four renumbers
    // 1 and 2.
    Renumber(at, controls_.size());
    c->parent_ = nullptr;
    c->bench_ = nullptr;
    // Sent after the child is unlinked, so an override sees Parent() as null and no longer finds
    // the child in the list.
    ChildChanged(c, c->BoundsRect());
}

void TWinControl::ChildChanged(TControl* /*c*/, const TRect& /*oldBounds*/) {}

void TWinControl::Restack(TControl* c, bool toFront)
{
    if (c->parent_ != this) return;
    const auto at = static_cast<std::size_t>(c->index_);
    const TRect shown = shown_.At(at);
    controls_.erase(controls_.begin() + static_cast<std::ptrdiff_t>(at));
    shown_.Erase(at);
    if (toFront) {
        controls_.push_back(c);
        shown_.Insert(shown_.Size(), shown);
        // Only the places between the old and the new position change. With five children, moving
        // index 2 to the front renumbers 2 to 4, and moving it to the back renumbers 0 to 2.
        Renumber(at, controls_.size());
    } else {
        controls_.insert(controls_.begin(), c);
        shown_.Insert(0, shown);
        Renumber(0, at + 1);
    }
    ChildChanged(c, c->BoundsRect());
}

// Restores the rule that controls_[i]->index_ equals i, for from up to but not including to.
void TWinControl::Renumber(std::size_t from, std::size_t to)
{
    for (std::size_t i = from; i < to; ++i) controls_[i]->index_ = static_cast<int>(i);
}

// Needs a child of this control with a current index_, since that index picks the entry to
// overwrite.
void TWinControl::SyncShown(const TControl* c)
{
    shown_.Set(static_cast<std::size_t>(c->index_), c->Visible() ? c->BoundsRect() : TRect{});
}

void TShownBounds::Set(std::size_t i, const TRect& r)
{
    Left[i] = r.Left;
    Top[i] = r.Top;
    Right[i] = r.Right;
    Bottom[i] = r.Bottom;
}

// The four arrays must stay equally long, as Size() asks only Left. An index equal to Size()
// appends; a larger one is out of range and is not checked.
void TShownBounds::Insert(std::size_t i, const TRect& r)
{
    const auto at = static_cast<std::ptrdiff_t>(i);
    Left.insert(Left.begin() + at, r.Left);
    Top.insert(Top.begin() + at, r.Top);
    Right.insert(Right.begin() + at, r.Right);
    Bottom.insert(Bottom.begin() + at, r.Bottom);
}

void TShownBounds::Erase(std::size_t i)
{
    const auto at = static_cast<std::ptrdiff_t>(i);
    Left.erase(Left.begin() + at);
    Top.erase(Top.begin() + at);
    Right.erase(Right.begin() + at);
    Bottom.erase(Bottom.begin() + at);
}

void TShownBounds::Clear()
{
    Left.clear();
    Top.clear();
    Right.clear();
    Bottom.clear();
}
