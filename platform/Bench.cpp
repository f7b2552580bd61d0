// The bench's picture: its children's surfaces composed over white where
// they changed, the paint pass, and the scroll range and position.
#include "platform/Bench.h"

#include "platform/Host.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

TRect Offset(const TRect& r, int dx, int dy)
{
    return TRect{r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
}

} // namespace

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

void TScrollBox::SetScrollPosition(int x, int y)
{
    horz_.Position = std::max(0, x);
    vert_.Position = std::max(0, y);
    UpdateRange();
    Damage(Rect(0, 0, Width(), Height()));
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
    ForgetInput(c);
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
