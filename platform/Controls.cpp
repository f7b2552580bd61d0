#include "platform/Controls.h"

#include "platform/Host.h"

#include <algorithm>
#include <cstdlib>

namespace {

TShiftState ButtonBit(TMouseButton b)
{
    switch (b) {
    case mbLeft: return ssLeft;
    case mbRight: return ssRight;
    case mbMiddle: return ssMiddle;
    }
    return 0;
}

// The buttons whose press captures the mouse.
constexpr TShiftState CaptureButtons = ssLeft | ssRight;

TRect Offset(const TRect& r, int dx, int dy)
{
    return TRect{r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
}

} // namespace

// ---- TControl

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {}

TControl::~TControl()
{
    if (parent_ != nullptr) parent_->RemoveControl(this);
}

void TControl::SetParent(TWinControl* parent)
{
    if (parent == parent_) return;
    if (parent_ != nullptr) parent_->RemoveControl(this);
    if (parent != nullptr) parent->InsertControl(this);
}

void TControl::SetBounds(int left, int top, int width, int height)
{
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
    if (parent_ != nullptr) parent_->ChildChanged(this, old);
}

void TControl::SetVisible(bool v)
{
    if (v == visible_) return;
    visible_ = v;
    VisibilityChanged();
    if (parent_ != nullptr) parent_->ChildChanged(this, BoundsRect());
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

TScrollBox* TControl::Bench() const
{
    return dynamic_cast<TScrollBox*>(parent_);
}

void TControl::BoundsChanged(bool /*resized*/) {}

void TControl::VisibilityChanged() {}

// ---- TWinControl

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl()
{
    // Owned children are destroyed later by the component; none may call back here.
    for (TControl* c : controls_) c->parent_ = nullptr;
    controls_.clear();
}

void TWinControl::InsertControl(TControl* c)
{
    controls_.push_back(c);
    c->parent_ = this;
    ChildChanged(c, TRect{});
}

void TWinControl::RemoveControl(TControl* c)
{
    const auto it = std::find(controls_.begin(), controls_.end(), c);
    if (it == controls_.end()) return;
    controls_.erase(it);
    c->parent_ = nullptr;
    ChildChanged(c, c->BoundsRect());
}

void TWinControl::ChildChanged(TControl* /*c*/, const TRect& /*oldBounds*/) {}

void TWinControl::Restack(TControl* c, bool toFront)
{
    const auto it = std::find(controls_.begin(), controls_.end(), c);
    if (it == controls_.end()) return;
    controls_.erase(it);
    if (toFront)
        controls_.push_back(c);
    else
        controls_.insert(controls_.begin(), c);
    ChildChanged(c, c->BoundsRect());
}

// ---- TGraphicControl

class TGraphicControl::Surface : public TCanvasTarget {
public:
    explicit Surface(TGraphicControl& owner) : owner_(owner) {}

    void Reset(int w, int h)
    {
        width_ = w;
        height_ = h;
        const auto n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
        pixels_.assign(n, clWhite);
        drawn_.assign(n, 0);
    }
    bool Drawn(int x, int y) const { return drawn_[Index(x, y)] != 0; }
    const TColor* PixelRow(int y) const { return pixels_.data() + Index(0, y); }
    const unsigned char* DrawnRow(int y) const { return drawn_.data() + Index(0, y); }

    int TargetWidth() const override { return width_; }
    int TargetHeight() const override { return height_; }
    TColor GetPixel(int x, int y) const override { return pixels_[Index(x, y)]; }
    void PutPixel(int x, int y, TColor c) override
    {
        pixels_[Index(x, y)] = c;
        drawn_[Index(x, y)] = 1;
    }
    void ReadSpan(int x, int y, int count, TColor* out) const override
    {
        std::copy_n(pixels_.data() + Index(x, y), count, out);
    }
    void WriteSpan(int x, int y, int count, const TColor* colours) override
    {
        std::copy_n(colours, count, pixels_.data() + Index(x, y));
        std::fill_n(drawn_.data() + Index(x, y), count, 1);
    }
    void FillSpan(int x, int y, int count, TColor c) override
    {
        std::fill_n(pixels_.data() + Index(x, y), count, c);
        std::fill_n(drawn_.data() + Index(x, y), count, 1);
    }
    void ToggleFocusRect(const TRect& r) override
    {
        std::vector<TRect>& rects = owner_.focusRects_;
        const auto it = std::find(rects.begin(), rects.end(), r);
        if (it != rects.end())
            rects.erase(it);
        else
            rects.push_back(r);
        owner_.SurfaceChanged(r);
    }
    void TargetChanged(const TRect& r) override { owner_.SurfaceChanged(r); }

private:
    std::size_t Index(int x, int y) const { return static_cast<std::size_t>(y) * width_ + x; }
    TGraphicControl& owner_;
    int width_ = 0;
    int height_ = 0;
    std::vector<TColor> pixels_;
    std::vector<unsigned char> drawn_;
};

TGraphicControl::TGraphicControl(TComponent* AOwner)
    : TControl(AOwner), surface_(std::make_unique<Surface>(*this)), canvas_(*surface_)
{
}

TGraphicControl::~TGraphicControl()
{
    // Leave the bench while the surface still exists.
    SetParent(nullptr);
}

void TGraphicControl::Invalidate()
{
    needsPaint_ = true;
    SurfaceChanged(Rect(0, 0, Width(), Height()));
}

void TGraphicControl::PaintIfNeeded()
{
    if (!needsPaint_) return;
    needsPaint_ = false;
    surface_->Reset(Width(), Height());
    SurfaceChanged(Rect(0, 0, Width(), Height()));
    Paint();
}

bool TGraphicControl::SurfacePixel(int x, int y, TColor& out) const
{
    if (x < 0 || y < 0 || x >= surface_->TargetWidth() || y >= surface_->TargetHeight() || !surface_->Drawn(x, y))
        return false;
    out = surface_->GetPixel(x, y);
    return true;
}

void TGraphicControl::ComposeOnto(TBitmap& image, const TRect& area) const
{
    const TRect surface = Rect(Left(), Top(), Left() + surface_->TargetWidth(), Top() + surface_->TargetHeight());
    const TRect r = IntersectRect(IntersectRect(area, surface), Rect(0, 0, image.Width(), image.Height()));
    if (r.IsEmpty()) return;
    const int x0 = r.Left - Left();
    for (int y = r.Top; y < r.Bottom; ++y) {
        const TColor* from = surface_->PixelRow(y - Top()) + x0;
        const unsigned char* drawn = surface_->DrawnRow(y - Top()) + x0;
        TColor* to = image.Row(y) + r.Left;
        // Both loads and a select rather than a conditional store, so that it vectorises.
        const int n = r.Width();
        for (int i = 0; i < n; ++i) {
            const TColor under = to[i];
            const TColor over = from[i];
            to[i] = drawn[i] != 0 ? over : under;
        }
    }
}

void TGraphicControl::BoundsChanged(bool resized)
{
    if (!resized) return;
    surface_->Reset(Width(), Height());
    needsPaint_ = true;
}

void TGraphicControl::SurfaceChanged(const TRect& r)
{
    if (TScrollBox* bench = Bench()) bench->DamageControl(this, r);
}

// ---- TScrollBox

struct TScrollBox::DragState {
    TControl* Source = nullptr;
    TControl* Target = nullptr;
    bool Accepted = false;
    bool Active = false;
    TPoint Start{};
    TPoint Last{};
    int Threshold = DefaultDragThreshold;
    TShiftState Button = 0; // the press that began it; its release belongs to the drag
};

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

TScrollBox::TScrollBox(TComponent* AOwner) : TWinControl(AOwner)
{
    Color = clWhite;
    barSize_ = GetSystemMetrics(SM_CXVSCROLL);
}

TScrollBox::~TScrollBox()
{
    *alive_ = false;
    OnChange = nullptr;
    drag_.reset();
    capture_ = nullptr;
    for (TControl** p : watches_) *p = nullptr;
    watches_.clear();
}

int TScrollBox::ClientAreaWidth() const
{
    return std::max(0, Width() - (vertVisible_ ? barSize_ : 0));
}

int TScrollBox::ClientAreaHeight() const
{
    return std::max(0, Height() - (horzVisible_ ? barSize_ : 0));
}

bool TScrollBox::HorzScrollBarVisible() const
{
    return horzVisible_;
}

bool TScrollBox::VertScrollBarVisible() const
{
    return vertVisible_;
}

void TScrollBox::UpdateRange()
{
    // Content extent in content coordinates: the visible children and the
    // visible area itself.
    int right = 0;
    int bottom = 0;
    for (const TControl* c : ControlList()) {
        if (!c->Visible()) continue;
        right = std::max(right, c->Left() + c->Width() + horz_.Position);
        bottom = std::max(bottom, c->Top() + c->Height() + vert_.Position);
    }
    bool showH = false;
    bool showV = false;
    int rangeH = 0;
    int rangeV = 0;
    // A bar shown narrows the other direction: settle in a few rounds.
    for (int round = 0; round < 3; ++round) {
        const int cw = std::max(0, Width() - (showV ? barSize_ : 0));
        const int ch = std::max(0, Height() - (showH ? barSize_ : 0));
        rangeH = std::max(right, horz_.Position + cw);
        rangeV = std::max(bottom, vert_.Position + ch);
        const bool h = AutoScroll && rangeH > cw;
        const bool v = AutoScroll && rangeV > ch;
        if (h == showH && v == showV) break;
        showH = h;
        showV = v;
    }
    const bool changed =
        rangeH != horz_.Range || rangeV != vert_.Range || showH != horzVisible_ || showV != vertVisible_;
    horz_.Range = rangeH;
    vert_.Range = rangeV;
    horzVisible_ = showH;
    vertVisible_ = showV;
    if (changed) {
        // The host repaints the whole bench; the composed pixels stay valid.
        Report(Rect(0, 0, Width(), Height()));
        CurrentHost().Invalidate();
    }
}

void TScrollBox::ScrollTo(int x, int y)
{
    x = std::clamp(x, 0, std::max(0, horz_.Range - ClientAreaWidth()));
    y = std::clamp(y, 0, std::max(0, vert_.Range - ClientAreaHeight()));
    const int dx = x - horz_.Position;
    const int dy = y - vert_.Position;
    if (dx == 0 && dy == 0) return;
    horz_.Position = x;
    vert_.Position = y;
    for (TControl* c : ControlList()) {
        c->left_ -= dx;
        c->top_ -= dy;
    }
    if (drag_) {
        drag_->Start.X -= dx;
        drag_->Start.Y -= dy;
    }
    UpdateRange();
    Damage(Rect(0, 0, Width(), Height()));
}

void TScrollBox::BoundsChanged(bool resized)
{
    if (!resized) return;
    UpdateRange();
    Damage(Rect(0, 0, Width(), Height()));
}

void TScrollBox::Changed()
{
    if (updating_ || !*alive_) return;
    if (const std::function<void()> handler = OnChange) handler();
}

void TScrollBox::Damage(const TRect& r)
{
    // Not clipped: what changes outside the visible area now may be
    // uncovered before the next Update.
    stale_ = UnionRect(stale_, r);
    Report(r);
}

void TScrollBox::Report(const TRect& r)
{
    const TRect clipped = IntersectRect(r, Rect(0, 0, ClientAreaWidth(), ClientAreaHeight()));
    if (clipped.IsEmpty()) return;
    dirty_ = UnionRect(dirty_, clipped);
    Changed();
}

void TScrollBox::DamageControl(const TControl* c, const TRect& r)
{
    if (c->Parent() != this || !c->Visible()) return;
    Damage(Offset(IntersectRect(r, Rect(0, 0, c->Width(), c->Height())), c->Left(), c->Top()));
}

void TScrollBox::InsertControl(TControl* c)
{
    TWinControl::InsertControl(c);
}

void TScrollBox::RemoveControl(TControl* c)
{
    if (capture_ == c) {
        capture_ = nullptr;
        delivered_ = 0;
    }
    if (drag_) {
        if (drag_->Source == c) {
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
    TWinControl::RemoveControl(c);
}

void TScrollBox::ChildChanged(TControl* c, const TRect& oldBounds)
{
    // A hidden child moving shows nothing; one being hidden or removed uncovers its place.
    if (c->Visible() || oldBounds == c->BoundsRect()) Damage(oldBounds);
    if (c->Parent() == this && c->Visible()) Damage(c->BoundsRect());
    UpdateRange();
}

TRect TScrollBox::Update()
{
    const std::shared_ptr<bool> alive = alive_;
    // Paint what is due, back to front; a Paint may change the child list.
    const std::vector<TControl*> children = ControlList();
    updating_ = true;
    for (TControl* c : children) {
        const auto& now = ControlList();
        if (std::find(now.begin(), now.end(), c) == now.end() || !c->Visible()) continue;
        c->PaintIfNeeded();
        if (!*alive) return TRect{};
    }
    updating_ = false;
    const int oldWidth = image_.Width();
    const int oldHeight = image_.Height();
    if (oldWidth != ClientAreaWidth() || oldHeight != ClientAreaHeight()) {
        // The pixels that still fit stay valid: compose only what is new.
        image_.SetSize(ClientAreaWidth(), ClientAreaHeight());
        dirty_ = Rect(0, 0, image_.Width(), image_.Height());
        stale_ = UnionRect(stale_, Rect(oldWidth, 0, image_.Width(), image_.Height()));
        stale_ = UnionRect(stale_, Rect(0, oldHeight, image_.Width(), image_.Height()));
    }
    const TRect whole = Rect(0, 0, image_.Width(), image_.Height());
    const TRect changed = IntersectRect(dirty_, whole);
    const TRect recompose = IntersectRect(stale_, whole);
    dirty_ = TRect{};
    stale_ = TRect{};
    if (!recompose.IsEmpty()) Compose(recompose);
    return changed;
}

// r lies inside the image.
void TScrollBox::Compose(const TRect& r)
{
    for (int y = r.Top; y < r.Bottom; ++y) std::fill_n(image_.Row(y) + r.Left, r.Width(), clWhite);
    std::vector<const TGraphicControl*> shown;
    for (const TControl* c : ControlList()) {
        if (!c->Visible()) continue;
        const auto* g = dynamic_cast<const TGraphicControl*>(c);
        if (g == nullptr) continue;
        shown.push_back(g);
        g->ComposeOnto(image_, IntersectRect(r, g->BoundsRect()));
    }
    // XOR focus rectangles over everything, each clipped to its own control.
    for (const TGraphicControl* g : shown) {
        const TRect area = IntersectRect(r, g->BoundsRect());
        for (const TRect& focus : g->FocusRects()) {
            for (const TPoint& local : FocusRectPixels(focus)) {
                const TPoint p{local.X + g->Left(), local.Y + g->Top()};
                if (area.Contains(p.X, p.Y)) image_.Row(p.Y)[p.X] ^= clWhite;
            }
        }
    }
}

TControl* TScrollBox::ControlAt(int x, int y) const
{
    const auto& list = ControlList();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if ((*it)->Visible() && (*it)->BoundsRect().Contains(x, y)) return *it;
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
    if (source == nullptr || source->Parent() != this || drag_) return;
    drag_ = std::make_unique<DragState>();
    drag_->Source = source;
    drag_->Start = mouse_;
    drag_->Last = mouse_;
    drag_->Threshold = threshold < 0 ? DefaultDragThreshold : threshold;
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
    DragState* const drag = drag_.get();
    drag->Last = {x, y};
    TControl* under = ControlAt(x, y);
    if (drag->Target != nullptr && drag->Target != under) {
        TControl* leaving = drag->Target;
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
    drag_.reset();
    EndPress(button);
    Watch watchSource(*this, source);
    Watch watchTarget(*this, target);
    if (drop && target != nullptr && accepted) {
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
    delivered_ &= ~dragButton;
    swallow_ = (buttons_ & CaptureButtons) != 0;
    if (!swallow_) {
        capture_ = nullptr;
        delivered_ = 0;
    }
}

void TScrollBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    mouse_ = {x, y};
    const TShiftState bit = ButtonBit(button);
    buttons_ |= bit;
    if (drag_ || swallow_) return;
    TControl* c = capture_ != nullptr ? capture_ : ControlAt(x, y);
    if (c == nullptr) return;
    if ((bit & CaptureButtons) != 0) {
        capture_ = c;
        delivered_ |= bit;
    }
    lastPress_ = bit;
    c->MouseDown(button, shift, x - c->Left(), y - c->Top());
}

void TScrollBox::MouseMove(TShiftState shift, int x, int y)
{
    mouse_ = {x, y};
    if (swallow_) return;
    if (drag_) {
        if (!drag_->Active) {
            if (buttons_ == 0) return;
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
    const std::shared_ptr<bool> alive = alive_;
    mouse_ = {x, y};
    const TShiftState bit = ButtonBit(button);
    buttons_ &= ~bit;
    const bool pressEnded = drag_ || swallow_;
    if (drag_) {
        // Any release ends a drag; a pending one ends with no target.
        if (drag_->Active && drag_->Last != TPoint{x, y}) {
            DragTo(x, y);
            if (!*alive) return;
        }
        if (drag_) FinishDrag(drag_->Active, x, y);
        if (!*alive) return;
    }
    TControl* c = capture_ != nullptr ? capture_ : ControlAt(x, y);
    const bool owed = capture_ != nullptr && (delivered_ & bit) != 0;
    delivered_ &= ~bit;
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
    if (drag_) FinishDrag(false, mouse_.X, mouse_.Y);
}
