// The bench's picture: its children's surfaces composed over white where
// they changed, the paint pass, and the scroll range and position.
#include "platform/Bench.h"

#include "platform/Host.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace {

TRect Offset(const TRect& r, int dx, int dy)
{
    return TRect{r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
}

bool Meets(const TRect& a, const TRect& b)
{
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

// What of u lies outside b, in at most four rectangles.
template <class Out>
void Subtract(const TRect& u, const TRect& b, Out& out)
{
    if (!Meets(u, b)) {
        out.push_back(u);
        return;
    }
    if (b.Top > u.Top) out.push_back(TRect{u.Left, u.Top, u.Right, b.Top});
    if (b.Bottom < u.Bottom) out.push_back(TRect{u.Left, b.Bottom, u.Right, u.Bottom});
    const int top = std::max(u.Top, b.Top);
    const int bottom = std::min(u.Bottom, b.Bottom);
    if (b.Left > u.Left) out.push_back(TRect{u.Left, top, b.Left, bottom});
    if (b.Right < u.Right) out.push_back(TRect{b.Right, top, u.Right, bottom});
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
    const int right = rights_.empty() ? 0 : std::max(0, rights_.rbegin()->first);
    const int bottom = bottoms_.empty() ? 0 : std::max(0, bottoms_.rbegin()->first);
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
    // Many children share an edge: each distinct edge is kept once, with how
    // many children have it.
    const auto count = [](std::map<int, int>& edges, int edge, int by) {
        const auto it = edges.try_emplace(edge, 0).first;
        it->second += by;
        if (it->second == 0) edges.erase(it);
    };
    const auto move = [&](std::map<int, int>& edges, int from, int to) {
        if (c->counted_ && counts && from == to) return;
        if (c->counted_) count(edges, from, -1);
        if (counts) count(edges, to, 1);
    };
    move(rights_, c->countedRight_, right);
    move(bottoms_, c->countedBottom_, bottom);
    c->counted_ = counts;
    c->countedRight_ = right;
    c->countedBottom_ = bottom;
}

void TScrollBox::SetScrollPosition(int x, int y)
{
    horz_.Position = std::max(0, x);
    vert_.Position = std::max(0, y);
    UpdateRange();
    BaseAllStale();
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
    BaseAllStale();
    ShiftImage(-dx, -dy);
}

// The picture moves with the children: only what comes into view, and what
// was already to be composed again (moved with it), needs composing. The
// whole picture is reported changed.
void TScrollBox::ShiftImage(int dx, int dy)
{
    const int w = image_.Width();
    const int h = image_.Height();
    TRegion stale;
    for (const TRect& r : stale_.Rects()) stale.Add(Offset(r, dx, dy));
    stale_ = std::move(stale);
    const TRect whole = Rect(0, 0, w, h);
    const TRect kept = IntersectRect(whole, Offset(whole, dx, dy));
    if (kept.IsEmpty()) {
        stale_.Add(whole);
    } else {
        const auto move = [&](int y) {
            std::memmove(image_.Row(y) + kept.Left, std::as_const(image_).Row(y - dy) + kept.Left - dx,
                         static_cast<std::size_t>(kept.Width()) * sizeof(TColor));
        };
        if (dy > 0)
            for (int y = kept.Bottom - 1; y >= kept.Top; --y) move(y);
        else
            for (int y = kept.Top; y < kept.Bottom; ++y) move(y);
        stale_.Add(Rect(0, 0, w, kept.Top));
        stale_.Add(Rect(0, kept.Bottom, w, h));
        stale_.Add(Rect(0, kept.Top, kept.Left, kept.Bottom));
        stale_.Add(Rect(kept.Right, kept.Top, w, kept.Bottom));
    }
    shifted_ = true;
    if (ClientAreaWidth() > 0 && ClientAreaHeight() > 0) Changed();
}

void TScrollBox::BoundsChanged(bool resized)
{
    if (!resized) return;
    UpdateRange();
    BaseAllStale();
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
    const TRect changed = Offset(IntersectRect(r, Rect(0, 0, c->Width(), c->Height())), c->Left(), c->Top());
    if (static_cast<std::size_t>(c->index_) < baseCount_) BaseStale(changed);
    Damage(changed);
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
    if (c->Parent() == this && static_cast<std::size_t>(c->index_) < baseCount_) {
        // Those above it move down one place: the base is the same children less this one.
        BaseStale(c->BoundsRect());
        --baseCount_;
    }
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
    const bool shown = c->Parent() == this && c->Visible();
    // A removed child has left the base already (RemoveControl).
    if (c->Parent() == this && static_cast<std::size_t>(c->index_) < baseCount_) {
        BaseStale(oldBounds);
        BaseStale(c->BoundsRect());
    }
    // A child that moves or comes: the base is now what lies behind it.
    if (shown && oldBounds != c->BoundsRect()) Rebase(static_cast<std::size_t>(c->index_));
    // A hidden child moving shows nothing; one being hidden or removed uncovers its place.
    if (c->Visible() || oldBounds == c->BoundsRect()) Damage(oldBounds);
    if (shown) Damage(c->BoundsRect());
    Recount(c);
    UpdateRange();
}

bool TScrollBox::UpdatePending() const
{
    return !paints_.empty() || !stale_.IsEmpty() || image_.Width() != ClientAreaWidth() ||
           image_.Height() != ClientAreaHeight() || shifted_;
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
    const bool shifted = std::exchange(shifted_, false);
    for (const TRect& r : updated_.Rects()) Compose(r);
    if (resized || shifted) {
        updated_.Clear();
        updated_.Add(whole);
    }
    return updated_.Bounds();
}

void TScrollBox::Restack(TControl* c, bool toFront)
{
    if (c->Parent() == this) {
        // The base stays the same children, less or plus this one, or in
        // another order where it stands.
        const auto at = static_cast<std::size_t>(c->index_);
        if (at < baseCount_) {
            BaseStale(c->BoundsRect());
            if (toFront) --baseCount_;
        } else if (!toFront) {
            BaseStale(c->BoundsRect());
            ++baseCount_;
        }
    }
    TWinControl::Restack(c, toFront);
}

// The base becomes the first count children: a few more are laid over it
// where it is valid, a few fewer make their places stale.
void TScrollBox::Rebase(std::size_t count)
{
    if (count == baseCount_) return;
    constexpr std::size_t MostRebased = 16;
    const std::vector<TControl*>& list = ControlList();
    const TShownBounds& shown = ShownBounds();
    if (count > baseCount_ && count - baseCount_ <= MostRebased) {
        // Stale tiles are composed whole when next needed: what is laid there is only wasted.
        for (std::size_t i = baseCount_; i < count; ++i)
            if (list[i]->windowless_) static_cast<const TGraphicControl*>(list[i])->ComposeOnto(base_, shown.At(i));
    } else if (count < baseCount_ && baseCount_ - count <= MostRebased) {
        for (std::size_t i = count; i < baseCount_; ++i) BaseStale(shown.At(i));
    } else {
        BaseAllStale();
    }
    baseCount_ = count;
}

void TScrollBox::BaseAllStale()
{
    std::fill(baseValid_.begin(), baseValid_.end(), 0);
}

void TScrollBox::BaseStale(const TRect& r)
{
    const TRect clipped = IntersectRect(r, Rect(0, 0, base_.Width(), base_.Height()));
    if (clipped.IsEmpty()) return;
    for (int ty = clipped.Top / BaseTile; ty <= (clipped.Bottom - 1) / BaseTile; ++ty)
        for (int tx = clipped.Left / BaseTile; tx <= (clipped.Right - 1) / BaseTile; ++tx)
            baseValid_[static_cast<std::size_t>(ty) * baseColumns_ + tx] = 0;
}

// Composes the base in every tile of r where it is stale.
void TScrollBox::EnsureBase(const TRect& r)
{
    if (base_.Width() != image_.Width() || base_.Height() != image_.Height()) {
        base_.SetSize(image_.Width(), image_.Height());
        baseColumns_ = (base_.Width() + BaseTile - 1) / BaseTile;
        const int rows = (base_.Height() + BaseTile - 1) / BaseTile;
        baseValid_.assign(static_cast<std::size_t>(baseColumns_) * rows, 0);
    }
    const TRect whole = Rect(0, 0, base_.Width(), base_.Height());
    for (int ty = r.Top / BaseTile; ty <= (r.Bottom - 1) / BaseTile; ++ty) {
        unsigned char* valid = baseValid_.data() + static_cast<std::size_t>(ty) * baseColumns_;
        // Each run of stale tiles in the row at once.
        for (int tx = r.Left / BaseTile; tx <= (r.Right - 1) / BaseTile; ++tx) {
            if (valid[tx] != 0) continue;
            const int first = tx;
            while (tx <= (r.Right - 1) / BaseTile && valid[tx] == 0) valid[tx++] = 1;
            const TRect run =
                IntersectRect(Rect(first * BaseTile, ty * BaseTile, tx * BaseTile, (ty + 1) * BaseTile), whole);
            ComposeLayers(base_, run, 0, baseCount_, baseScratch_, false);
        }
    }
}

// r lies inside the image. The children behind the one last moved come from
// the base; focus rectangles go over everything.
void TScrollBox::Compose(const TRect& r)
{
    const bool useBase = baseCount_ > 0;
    ComposeLayers(image_, r, baseCount_, ControlList().size(), scratch_, useBase);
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

// Composes the children from index `from` to before `to`, in r of target,
// over white or over the base. Front to back, each child that shows in r keeps the parts
// of r that no opaque child in front of it covers; what none covers is
// filled first, then the parts are composed back to front.
void TScrollBox::ComposeLayers(TBitmap& target, const TRect& r, std::size_t from, std::size_t to, Scratch& scratch,
                               bool overBase)
{
    const std::vector<TControl*>& list = ControlList();
    const TShownBounds& shown = ShownBounds();
    std::vector<Part>& parts = scratch.Parts;
    std::vector<TRect>& uncovered = scratch.Uncovered;
    std::vector<TRect>& next = scratch.Next;
    parts.clear();
    uncovered.assign(1, r);
    // Past this many pieces an opaque child no longer cuts them: composing
    // what it covers is still right, only slower.
    constexpr std::size_t MostPieces = 32;
    const auto take = [&](std::size_t i) {
        const TRect b = shown.At(i);
        if (!Meets(b, r) || !list[i]->windowless_) return;
        const auto* g = static_cast<const TGraphicControl*>(list[i]);
        for (const TRect& u : uncovered)
            if (Meets(u, b)) parts.push_back({g, IntersectRect(u, b)});
        if (!g->Opaque()) return;
        next.clear();
        for (const TRect& u : uncovered) Subtract(u, b, next);
        if (next.size() <= MostPieces) uncovered.swap(next);
    };
    // The few children in front one by one: often one of them covers r.
    constexpr std::size_t Front = 8;
    std::size_t i = to;
    while (i > from && to - i < Front && !uncovered.empty()) take(--i);
    if (!uncovered.empty() && i > from) {
        // The rest: which of them meet r, in one pass that vectorises, then
        // front to back through those, skipping the others eight at a time.
        scratch.Hits.resize(i);
        unsigned char* hit = scratch.Hits.data();
        const int* left = shown.Left.data();
        const int* top = shown.Top.data();
        const int* right = shown.Right.data();
        const int* bottom = shown.Bottom.data();
        for (std::size_t k = from; k < i; ++k)
            hit[k] = static_cast<unsigned char>((left[k] < r.Right) & (right[k] > r.Left) & (top[k] < r.Bottom) &
                                                (bottom[k] > r.Top));
        while (i > from && !uncovered.empty()) {
            if (i >= from + 8) {
                std::uint64_t eight = 0;
                std::memcpy(&eight, hit + i - 8, sizeof eight);
                if (eight == 0) {
                    i -= 8;
                    continue;
                }
            }
            --i;
            if (hit[i] != 0) take(i);
        }
    }
    for (const TRect& u : uncovered) {
        // Only what the children in front leave uncovered needs the base.
        if (overBase) EnsureBase(u);
        for (int y = u.Top; y < u.Bottom; ++y) {
            if (overBase)
                std::copy_n(std::as_const(base_).Row(y) + u.Left, u.Width(), target.Row(y) + u.Left);
            else
                std::fill_n(target.Row(y) + u.Left, u.Width(), clWhite);
        }
    }
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) it->Control->ComposeOnto(target, it->Area);
}
