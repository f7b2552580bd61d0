#include "platform/Controls.h"

#include "platform/Host.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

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
    if (parent_ != nullptr) {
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
        c->parent_ = nullptr;
        c->bench_ = nullptr;
        c->counted_ = false;
    }
    controls_.clear();
    shown_.Clear();
}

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
    if (c->parent_ != this) return;
    const auto at = static_cast<std::size_t>(c->index_);
    controls_.erase(controls_.begin() + static_cast<std::ptrdiff_t>(at));
    shown_.Erase(at);
    Renumber(at, controls_.size());
    c->parent_ = nullptr;
    c->bench_ = nullptr;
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
        Renumber(at, controls_.size());
    } else {
        controls_.insert(controls_.begin(), c);
        shown_.Insert(0, shown);
        Renumber(0, at + 1);
    }
    ChildChanged(c, c->BoundsRect());
}

void TWinControl::Renumber(std::size_t from, std::size_t to)
{
    for (std::size_t i = from; i < to; ++i) controls_[i]->index_ = static_cast<int>(i);
}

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
        opaque_ = No;
    }
    bool Drawn(int x, int y) const { return drawn_[Index(x, y)] != 0; }
    const TColor* PixelRow(int y) const override { return pixels_.data() + Index(0, y); }
    // Drawing only ever adds drawn pixels, so once opaque it stays so until
    // the next Reset; otherwise it is looked at again after a write.
    bool Opaque() const
    {
        if (opaque_ == Unknown)
            opaque_ = !drawn_.empty() && std::find(drawn_.begin(), drawn_.end(), 0) == drawn_.end() ? Yes : No;
        return opaque_ == Yes;
    }
    const unsigned char* DrawnRow(int y) const { return drawn_.data() + Index(0, y); }

    int TargetWidth() const override { return width_; }
    int TargetHeight() const override { return height_; }
    TColor GetPixel(int x, int y) const override { return pixels_[Index(x, y)]; }
    void PutPixel(int x, int y, TColor c) override
    {
        pixels_[Index(x, y)] = c;
        drawn_[Index(x, y)] = 1;
        Wrote();
    }
    void ReadSpan(int x, int y, int count, TColor* out) const override
    {
        std::copy_n(pixels_.data() + Index(x, y), count, out);
    }
    void WriteSpan(int x, int y, int count, const TColor* colours) override
    {
        std::copy_n(colours, count, pixels_.data() + Index(x, y));
        std::fill_n(drawn_.data() + Index(x, y), count, 1);
        Wrote();
    }
    void WriteKeyed(int x, int y, int count, const TColor* colours, TColor key) override
    {
        TColor* to = pixels_.data() + Index(x, y);
        unsigned char* drawn = drawn_.data() + Index(x, y);
        // Two loops, so that each vectorises.
        for (int i = 0; i < count; ++i) to[i] = colours[i] == key ? to[i] : colours[i];
        for (int i = 0; i < count; ++i) drawn[i] = colours[i] == key ? drawn[i] : 1;
        Wrote();
    }
    void PutPixels(const TPoint* points, std::size_t n, TColor c) override
    {
        for (std::size_t i = 0; i < n; ++i) {
            pixels_[Index(points[i].X, points[i].Y)] = c;
            drawn_[Index(points[i].X, points[i].Y)] = 1;
        }
        Wrote();
    }
    void FillSpan(int x, int y, int count, TColor c) override
    {
        std::fill_n(pixels_.data() + Index(x, y), count, c);
        std::fill_n(drawn_.data() + Index(x, y), count, 1);
        Wrote();
    }
    void ToggleFocusRect(const TRect& r) override
    {
        std::vector<TRect>& rects = owner_.focusRects_;
        const auto it = std::find(rects.begin(), rects.end(), r);
        if (it != rects.end())
            rects.erase(it);
        else
            rects.push_back(r);
        if (owner_.bench_ != nullptr) owner_.bench_->FocusChanged(&owner_);
        owner_.SurfaceChanged(r);
    }
    void TargetChanged(const TRect& r) override { owner_.SurfaceChanged(r); }

private:
    enum Opacity : unsigned char { No, Yes, Unknown };
    void Wrote()
    {
        if (opaque_ == No) opaque_ = Unknown;
    }
    std::size_t Index(int x, int y) const { return static_cast<std::size_t>(y) * width_ + x; }
    mutable Opacity opaque_ = No;
    TGraphicControl& owner_;
    int width_ = 0;
    int height_ = 0;
    std::vector<TColor> pixels_;
    std::vector<unsigned char> drawn_;
};

TGraphicControl::TGraphicControl(TComponent* AOwner)
    : TControl(AOwner), surface_(std::make_unique<Surface>(*this)), canvas_(*surface_)
{
    windowless_ = true;
}

TGraphicControl::~TGraphicControl()
{
    // Leave the bench while the surface still exists.
    SetParent(nullptr);
}

void TGraphicControl::Invalidate()
{
    needsPaint_ = true;
    PaintDue();
    SurfaceChanged(Rect(0, 0, Width(), Height()));
}

void TGraphicControl::PaintDue()
{
    if (bench_ != nullptr && !queued_) bench_->PaintDue(this);
}

void TGraphicControl::PaintIfNeeded()
{
    if (!needsPaint_) return;
    needsPaint_ = false;
    surface_->Reset(Width(), Height());
    SurfaceChanged(Rect(0, 0, Width(), Height()));
    Paint();
}

bool TGraphicControl::Opaque() const
{
    return surface_->Opaque();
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
    if (surface_->Opaque()) {
        for (int y = r.Top; y < r.Bottom; ++y)
            std::copy_n(surface_->PixelRow(y - Top()) + x0, r.Width(), image.Row(y) + r.Left);
        return;
    }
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
    PaintDue();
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
    for (TGraphicControl* c : paints_) c->queued_ = false;
    paints_.clear();
    focused_.clear();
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
    const int right = rights_.empty() ? 0 : std::max(0, *rights_.rbegin());
    const int bottom = bottoms_.empty() ? 0 : std::max(0, *bottoms_.rbegin());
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
        // The composed pixels stay valid: the host only moves its bars (and
        // when a bar comes or goes, Update recomposes the area it changes).
        Changed();
        CurrentHost().Invalidate();
    }
}

// Keeps c's edges in the extent while it is a visible child; scrolling
// leaves content coordinates as they are.
void TScrollBox::Recount(TControl* c)
{
    const bool counts = c->Parent() == this && c->Visible();
    const int right = c->Left() + c->Width() + horz_.Position;
    const int bottom = c->Top() + c->Height() + vert_.Position;
    // A counted edge that moves keeps its node.
    const auto move = [counts](std::multiset<int>& edges, int from, int to) {
        const auto it = edges.find(from);
        if (it == edges.end()) {
            if (counts) edges.insert(to);
            return;
        }
        if (!counts) {
            edges.erase(it);
        } else if (from != to) {
            auto node = edges.extract(it);
            node.value() = to;
            edges.insert(std::move(node));
        }
    };
    if (c->counted_) {
        move(rights_, c->countedRight_, right);
        move(bottoms_, c->countedBottom_, bottom);
    } else if (counts) {
        rights_.insert(right);
        bottoms_.insert(bottom);
    }
    c->counted_ = counts;
    c->countedRight_ = right;
    c->countedBottom_ = bottom;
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
        SyncShown(c);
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
    stale_.Add(r);
    if (!IntersectRect(r, Rect(0, 0, ClientAreaWidth(), ClientAreaHeight())).IsEmpty()) Changed();
}

void TScrollBox::DamageControl(const TControl* c, const TRect& r)
{
    if (c->Parent() != this || !c->Visible()) return;
    Damage(Offset(IntersectRect(r, Rect(0, 0, c->Width(), c->Height())), c->Left(), c->Top()));
}

void TScrollBox::InsertControl(TControl* c)
{
    c->bench_ = this;
    TWinControl::InsertControl(c);
    if (!c->windowless_ || c->bench_ != this) return;
    auto* g = static_cast<TGraphicControl*>(c);
    if (g->needsPaint_) g->PaintDue();
    if (!g->focusRects_.empty()) FocusChanged(g);
}

void TScrollBox::PaintDue(TGraphicControl* c)
{
    c->queued_ = true;
    paints_.push_back(c);
}

void TScrollBox::FocusChanged(TGraphicControl* c)
{
    const auto it = std::find(focused_.begin(), focused_.end(), c);
    if (c->focusRects_.empty()) {
        if (it != focused_.end()) focused_.erase(it);
    } else if (it == focused_.end()) {
        focused_.push_back(c);
    }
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
    if (c->windowless_) {
        auto* g = static_cast<TGraphicControl*>(c);
        if (g->queued_) {
            std::erase(paints_, g);
            g->queued_ = false;
        }
        std::erase(focused_, g);
    }
    TWinControl::RemoveControl(c);
}

void TScrollBox::ChildChanged(TControl* c, const TRect& oldBounds)
{
    // A hidden child moving shows nothing; one being hidden or removed uncovers its place.
    if (c->Visible() || oldBounds == c->BoundsRect()) Damage(oldBounds);
    if (c->Parent() == this && c->Visible()) Damage(c->BoundsRect());
    Recount(c);
    UpdateRange();
}

bool TScrollBox::UpdatePending() const
{
    return !paints_.empty() || !stale_.IsEmpty() || image_.Width() != ClientAreaWidth() ||
           image_.Height() != ClientAreaHeight();
}

TRect TScrollBox::Update()
{
    const std::shared_ptr<bool> alive = alive_;
    // Paint what is due, back to front; a Paint may change the child list.
    if (!paints_.empty()) {
        std::vector<TGraphicControl*> due = paints_;
        std::sort(due.begin(), due.end(), [](const TControl* a, const TControl* b) { return a->index_ < b->index_; });
        updating_ = true;
        for (TGraphicControl* c : due) {
            // Pointers only compared: c may be gone.
            const auto it = std::find(paints_.begin(), paints_.end(), c);
            if (it == paints_.end() || !c->Visible()) continue;
            paints_.erase(it);
            c->queued_ = false;
            c->PaintIfNeeded();
            if (!*alive) return TRect{};
        }
        updating_ = false;
    }
    const int oldWidth = image_.Width();
    const int oldHeight = image_.Height();
    const bool resized = oldWidth != ClientAreaWidth() || oldHeight != ClientAreaHeight();
    if (resized) {
        // The pixels that still fit stay valid: compose only what is new.
        image_.SetSize(ClientAreaWidth(), ClientAreaHeight());
        stale_.Add(Rect(oldWidth, 0, image_.Width(), image_.Height()));
        stale_.Add(Rect(0, oldHeight, image_.Width(), image_.Height()));
    }
    const TRect whole = Rect(0, 0, image_.Width(), image_.Height());
    updated_ = stale_.Clipped(whole);
    stale_.Clear();
    for (const TRect& r : updated_.Rects()) Compose(r);
    if (resized) {
        updated_.Clear();
        updated_.Add(whole);
    }
    return updated_.Bounds();
}

// r lies inside the image. Front to back, the children that show in r are
// gathered down to one that covers all of r with drawn pixels: nothing
// under it shows, and then not even the white of the bench.
void TScrollBox::Compose(const TRect& r)
{
    const std::vector<TControl*>& list = ControlList();
    const TShownBounds& shown = ShownBounds();
    const std::size_t n = shown.Size();
    composing_.clear();
    bool covered = false;
    // Takes child i if it meets r; true when it covers r.
    const auto take = [&](std::size_t i) {
        const TRect b = shown.At(i);
        if (b.Left >= r.Right || b.Right <= r.Left || b.Top >= r.Bottom || b.Bottom <= r.Top) return false;
        if (!list[i]->windowless_) return false;
        const auto* g = static_cast<const TGraphicControl*>(list[i]);
        composing_.push_back(g);
        return b.Left <= r.Left && b.Top <= r.Top && b.Right >= r.Right && b.Bottom >= r.Bottom && g->Opaque();
    };
    // The few children in front one by one: often one of them covers r.
    constexpr std::size_t Front = 8;
    std::size_t i = n;
    while (i > 0 && n - i < Front && !covered) covered = take(--i);
    if (!covered && i > 0) {
        // The rest: which of them meet r, in one pass that vectorises, then
        // front to back through those, skipping the others eight at a time.
        hits_.resize(i);
        unsigned char* hit = hits_.data();
        const int* left = shown.Left.data();
        const int* top = shown.Top.data();
        const int* right = shown.Right.data();
        const int* bottom = shown.Bottom.data();
        for (std::size_t k = 0; k < i; ++k)
            hit[k] = static_cast<unsigned char>((left[k] < r.Right) & (right[k] > r.Left) & (top[k] < r.Bottom) &
                                                (bottom[k] > r.Top));
        while (i > 0 && !covered) {
            if (i >= 8) {
                std::uint64_t eight = 0;
                std::memcpy(&eight, hit + i - 8, sizeof eight);
                if (eight == 0) {
                    i -= 8;
                    continue;
                }
            }
            --i;
            if (hit[i] != 0) covered = take(i);
        }
    }
    if (!covered)
        for (int y = r.Top; y < r.Bottom; ++y) std::fill_n(image_.Row(y) + r.Left, r.Width(), clWhite);
    for (auto it = composing_.rbegin(); it != composing_.rend(); ++it)
        (*it)->ComposeOnto(image_, IntersectRect(r, (*it)->BoundsRect()));
    // XOR focus rectangles over everything, each clipped to its own control.
    for (const TGraphicControl* g : focused_) {
        if (!g->Visible()) continue;
        const TRect area = IntersectRect(r, g->BoundsRect());
        if (area.IsEmpty()) continue;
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
    const TShownBounds& shown = ShownBounds();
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
