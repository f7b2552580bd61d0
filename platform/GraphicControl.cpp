// Windowless controls: the surface each one keeps of what it drew, its
// paint when due, and laying that surface onto the bench's image.
#include "platform/Controls.h"

#include <algorithm>
#include <cstring>

// Keeps what a windowless control drew as a colour and a drawn flag per pixel, so that undrawn
// pixels let the image below show through. Invalidate or a resize marks the control and queues it
// with its bench; PaintIfNeeded then clears the surface and runs Paint. Canvas writes compare
// against the old pixels and gather the rectangles that really changed, which TargetChanged hands
// through SurfaceChanged to the bench as damage. ComposeOnto finally lays the drawn pixels onto an
// image. The surface must have the control's size before anything draws, since its writes are not
// bounds-checked.
class TGraphicControl::Surface : public TCanvasTarget {
public:
    explicit Surface(TGraphicControl& owner) : owner_(owner) {}

    // Forgets the content: the pixels turn white but count as undrawn, so ComposeOnto skips them.
    // Changes not yet reported are dropped too, so a caller that wants the cleared area composed
    // again has to report it itself.
    void Reset(int w, int h)
    {
        width_ = w;
        height_ = h;
        const auto n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
        pixels_.assign(n, clWhite);
        drawn_.assign(n, 0);
        opaque_ = No;
        changed_.clear();
    }
    void Restore(int w, int h, const std::vector<TColor>& pixels, const std::vector<unsigned char>& drawn)
    {
        width_ = w;
        height_ = h;
        pixels_ = pixels;
        drawn_ = drawn;
        // Restored flags may be all set or partly set, so the next Opaque call has to scan them.
        opaque_ = Unknown;
        changed_.clear();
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
        // Compared before the write, while the old pixel is still there. The drawn flag counts as
        // well: white drawn on a freshly reset surface leaves the colour equal but makes the pixel
        // visible.
        if (pixels_[Index(x, y)] != c || drawn_[Index(x, y)] == 0) Note(x, x + 1, y);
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
        // A vessel copies its whole frame at every tick of a pour, and most
        // rows are as they were: one compare each leaves them.
        const std::size_t at = Index(x, y);
        const auto n = static_cast<std::size_t>(std::max(count, 0));
        // Equal colours alone are not enough to skip the row; a single undrawn pixel in it must
        // still become drawn. A count of zero or less also ends here, as n is then 0.
        if (std::memcmp(pixels_.data() + at, colours, n * sizeof(TColor)) == 0 &&
            std::memchr(drawn_.data() + at, 0, n) == nullptr)
            return;
        NoteSpan(x, y, count, [colours](int i) { return colours[i]; }, [](int) { return true; });
        std::copy_n(colours, count, pixels_.data() + Index(x, y));
        std::fill_n(drawn_.data() + Index(x, y), count, 1);
        Wrote();
    }
    void WriteKeyed(int x, int y, int count, const TColor* colours, TColor key) override
    {
        NoteSpan(x, y, count, [colours](int i) { return colours[i]; }, [colours, key](int i) { return colours[i] != key; });
        TColor* to = pixels_.data() + Index(x, y);
        unsigned char* drawn = drawn_.data() + Index(x, y);
        // Two loops, so that each vectorises.
        for (int i = 0; i < count; ++i) to[i] = colours[i] == key ? to[i] : colours[i];
        // A key pixel keeps its flag, so what was drawn there earlier stays visible and what was
        // undrawn stays transparent.
        for (int i = 0; i < count; ++i) drawn[i] = colours[i] == key ? drawn[i] : 1;
        Wrote();
    }
    void PutPixels(const TPoint* points, std::size_t n, TColor c) override
    {
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t at = Index(points[i].X, points[i].Y);
            if (pixels_[at] != c || drawn_[at] == 0) Note(points[i].X, points[i].X + 1, points[i].Y);
            pixels_[Index(points[i].X, points[i].Y)] = c;
            drawn_[Index(points[i].X, points[i].Y)] = 1;
        }
        Wrote();
    }
    void FillSpan(int x, int y, int count, TColor c) override
    {
        NoteSpan(x, y, count, [c](int) { return c; }, [](int) { return true; });
        std::fill_n(pixels_.data() + Index(x, y), count, c);
        std::fill_n(drawn_.data() + Index(x, y), count, 1);
        Wrote();
    }
    // The rectangle goes into the owner's list and the pixels stay as they are; a second call with
    // an equal rectangle finds the entry and erases it. As no pixel changes, nothing reaches
    // changed_ and the damage is reported directly.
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
    // Only what a drawing really changed is composed again: a frame drawn
    // whole where one line moved costs that line.
    void TargetChanged(const TRect& r) override
    {
        for (const TRect& c : changed_) owner_.SurfaceChanged(IntersectRect(c, r));
        changed_.clear();
    }

private:
    enum Opacity : unsigned char { No, Yes, Unknown };
    // Pixels x0..x1-1 of row y changed: joined with the rectangle of the rows
    // just above when they meet, so that a drawing reports a few rectangles.
    void Note(int x0, int x1, int y)
    {
        if (!changed_.empty()) {
            TRect& last = changed_.back();
            if (last.Bottom >= y && last.Top <= y + 1 && x0 <= last.Right && x1 >= last.Left) {
                last = UnionRect(last, TRect{x0, y, x1, y + 1});
                return;
            }
        }
        changed_.push_back(TRect{x0, y, x1, y + 1});
        // The ninth rectangle collapses the list into one bounding box: coarser damage, but a
        // short list.
        if (changed_.size() > MostChanged) {
            TRect all{};
            for (const TRect& c : changed_) all = UnionRect(all, c);
            changed_.assign(1, all);
        }
    }
    // The changed pixels of a span written with colour(i) where write(i).
    template <class Colour, class Write>
    void NoteSpan(int x, int y, int count, Colour colour, Write write)
    {
        const TColor* from = pixels_.data() + Index(x, y);
        const unsigned char* drawn = drawn_.data() + Index(x, y);
        const auto differs = [&](int i) { return write(i) && (from[i] != colour(i) || drawn[i] == 0); };
        int first = 0;
        while (first < count && !differs(first)) ++first;
        if (first == count) return;
        int last = count - 1;
        while (!differs(last)) --last;
        Note(x + first, x + last + 1, y);
    }
    static constexpr std::size_t MostChanged = 8;
    std::vector<TRect> changed_;
    void Wrote()
    {
        // Yes is left alone because a write cannot clear a drawn flag; only No can be out of date
        // after one.
        if (opaque_ == No) opaque_ = Unknown;
    }
    // Row by row from the top: in a surface 10 wide, (3, 2) is 23. The point must lie inside the
    // surface.
    std::size_t Index(int x, int y) const { return static_cast<std::size_t>(y) * width_ + x; }
    // Cached answer of Opaque, mutable because that const method fills it in.
    mutable Opacity opaque_ = No;
    TGraphicControl& owner_;
    int width_ = 0;
    int height_ = 0;
    std::vector<TColor> pixels_;
    std::vector<unsigned char> drawn_;
};

// The canvas keeps a reference to the surface, so the surface object must stay the same for the
// control's life; Reset and Restore therefore change it in place.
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

// Paints nothing itself: the old pixels stay on the surface until PaintIfNeeded runs.
void TGraphicControl::Invalidate()
{
    needsPaint_ = true;
    PaintDue();
    SurfaceChanged(Rect(0, 0, Width(), Height()));
}

void TGraphicControl::PaintDue()
{
    // Without a bench nothing is queued, but needsPaint_ stays set for a later PaintIfNeeded.
    if (bench_ != nullptr && !queued_) bench_->PaintDue(this);
}

void TGraphicControl::PaintIfNeeded()
{
    if (!needsPaint_) return;
    // Cleared before Paint, so that an Invalidate made during Paint is kept for another round.
    needsPaint_ = false;
    surface_->Reset(Width(), Height());
    // The whole area is reported because pixels drawn last time and not this time become
    // transparent, and the surface notes only writes.
    SurfaceChanged(Rect(0, 0, Width(), Height()));
    Paint();
}

// Focus rectangles are not part of the copy, nor is a pending paint.
TGraphicControl::TSurfaceCopy TGraphicControl::CopySurface() const
{
    TSurfaceCopy copy{surface_->TargetWidth(), surface_->TargetHeight(), {}, {}};
    for (int y = 0; y < copy.Height; ++y) {
        copy.Pixels.insert(copy.Pixels.end(), surface_->PixelRow(y), surface_->PixelRow(y) + copy.Width);
        copy.Drawn.insert(copy.Drawn.end(), surface_->DrawnRow(y), surface_->DrawnRow(y) + copy.Width);
    }
    return copy;
}

bool TGraphicControl::RestoreSurface(const TSurfaceCopy& copy)
{
    const auto n = static_cast<std::size_t>(Width()) * static_cast<std::size_t>(Height());
    // A copy fits only at the control's present size and with both arrays complete: a 10 x 4
    // control needs 40 colours and 40 flags. Otherwise nothing is changed.
    if (copy.Width != Width() || copy.Height != Height() || copy.Pixels.size() != n || copy.Drawn.size() != n)
        return false;
    surface_->Restore(copy.Width, copy.Height, copy.Pixels, copy.Drawn);
    // The restored pixels stand in for a paint, so one that was still due is dropped.
    needsPaint_ = false;
    SurfaceChanged(Rect(0, 0, Width(), Height()));
    return true;
}

bool TGraphicControl::Opaque() const
{
    return surface_->Opaque();
}

// The coordinates are relative to the control. False for a point outside or an undrawn pixel, and
// out is then left as it was.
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
    // Area and the control's position are both in the image's coordinates; clipping to all three
    // rectangles keeps the row pointers below in range.
    const TRect r = IntersectRect(IntersectRect(area, surface), Rect(0, 0, image.Width(), image.Height()));
    if (r.IsEmpty()) return;
    // Surface column of the first pixel copied: a control at Left 10 with r starting at 14 begins
    // at column 4.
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
    // A mere move keeps the drawn pixels, as they are stored relative to the control.
    if (!resized) return;
    surface_->Reset(Width(), Height());
    needsPaint_ = true;
    PaintDue();
}

// Takes r relative to the control; without a bench there is nobody to tell and the call does
// nothing.
void TGraphicControl::SurfaceChanged(const TRect& r)
{
    if (TScrollBox* bench = Bench()) bench->DamageControl(this, r);
}
