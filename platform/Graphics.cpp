/*
 * Draws lines, shapes and bitmaps onto a pixel target, be it a bitmap or a control's surface.
 * TCanvas clips to the target's size, hands over spans or points, and widens touched_ by what it
 * wrote; the outermost TCanvasBatch then reports those bounds in one TargetChanged call. Targets
 * store spans without checking them, so clipping must come first; focus rectangles alone are
 * passed on unclipped. Bitmaps are targets themselves and share pixel storage between copies,
 * which LoadBitmap uses to hand out decoded resources cheaply.
 */
#include "platform/Graphics.h"

#include "platform/Resources.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>

// Groups the pixels of one canvas operation so the target hears of them once.
class TCanvasBatch {
public:
    // Batches nest: Polygon opens one and its LineTo calls open others, yet only the last to close
    // reports.
    explicit TCanvasBatch(TCanvas& canvas) : canvas_(canvas) { ++canvas_.depth_; }
    ~TCanvasBatch()
    {
        if (--canvas_.depth_ == 0 && !canvas_.touched_.IsEmpty()) {
            // Taken and cleared before the call, so that a target which draws again from
            // TargetChanged starts with empty bounds.
            const TRect r = canvas_.touched_;
            canvas_.touched_ = TRect{};
            canvas_.target_.TargetChanged(r);
        }
    }
    // A copy would lower depth_ twice for one increase.
    TCanvasBatch(const TCanvasBatch&) = delete;
    TCanvasBatch& operator=(const TCanvasBatch&) = delete;

private:
    TCanvas& canvas_;
};

namespace {

// Accepts corners in either order: 10, 10, 4, 2 becomes 4, 2, 10, 10.
TRect Normalised(int l, int t, int r, int b)
{
    return TRect{std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
}

TColor Combine(TCopyMode mode, TColor src, TColor dst)
{
    // With cmSrcAnd a white source pixel keeps the destination and a black one blackens it. Other
    // modes give the source.
    return mode == cmSrcAnd ? (src & dst) : src;
}

} // namespace

std::vector<TPoint> FocusRectPixels(const TRect& r)
{
    std::vector<TPoint> points;
    if (r.IsEmpty()) return points;
    auto add = [&](int x, int y) {
        // Every second pixel, by the parity of x + y. For 0,0 to 4,3 the pixels are 0,0 and 2,0 on
        // top, 0,2 and 2,2 at the bottom, and 3,1 on the right.
        if (((x + y) & 1) == 0) points.push_back({x, y});
    };
    for (int x = r.Left; x < r.Right; ++x) {
        add(x, r.Top);
        // A rectangle one row high has the same top and bottom row. Adding a pixel twice would
        // invert it twice in TBitmap::ToggleFocusRect and so leave it unchanged. The right side
        // below is guarded likewise.
        if (r.Bottom - 1 != r.Top) add(x, r.Bottom - 1);
    }
    for (int y = r.Top + 1; y < r.Bottom - 1; ++y) {
        add(r.Left, y);
        if (r.Right - 1 != r.Left) add(r.Right - 1, y);
    }
    return points;
}

// ---- TCanvasTarget

void TCanvasTarget::ReadSpan(int x, int y, int count, TColor* out) const
{
    // The span defaults work pixel by pixel, so a target may do with single-pixel access and
    // override them for speed.
    for (int i = 0; i < count; ++i) out[i] = GetPixel(x + i, y);
}

void TCanvasTarget::WriteSpan(int x, int y, int count, const TColor* colours)
{
    for (int i = 0; i < count; ++i) PutPixel(x + i, y, colours[i]);
}

void TCanvasTarget::FillSpan(int x, int y, int count, TColor c)
{
    for (int i = 0; i < count; ++i) PutPixel(x + i, y, c);
}

void TCanvasTarget::PutPixels(const TPoint* points, std::size_t n, TColor c)
{
    for (std::size_t i = 0; i < n; ++i) PutPixel(points[i].X, points[i].Y, c);
}

void TCanvasTarget::WriteKeyed(int x, int y, int count, const TColor* colours, TColor key)
{
    // One write per run of pixels that are not left out.
    for (int i = 0; i < count;) {
        while (i < count && colours[i] == key) ++i;
        int end = i;
        while (end < count && colours[end] != key) ++end;
        // With K as the key, K A A K B gives two writes: two pixels at x + 1 and one at x + 4. A
        // tail of key pixels gives an empty run and no write.
        if (end > i) WriteSpan(x + i, y, end - i, colours + i);
        i = end;
    }
}

// ---- TCanvas

TRect TCanvas::ClipRect() const
{
    return Rect(0, 0, target_.TargetWidth(), target_.TargetHeight());
}

// Widens the bounds of what the running operation wrote; x0 < x1.
void TCanvas::Touch(int x0, int x1, int y)
{
    // Empty bounds mean that nothing was written yet. Widening them instead would drag the result
    // to the corner 0,0.
    if (touched_.IsEmpty()) {
        touched_ = Rect(x0, y, x1, y + 1);
        return;
    }
    touched_.Left = std::min(touched_.Left, x0);
    touched_.Right = std::max(touched_.Right, x1);
    touched_.Top = std::min(touched_.Top, y);
    touched_.Bottom = std::max(touched_.Bottom, y + 1);
}

void TCanvas::Plot(int x, int y, TColor c)
{
    if (x < 0 || y < 0 || x >= target_.TargetWidth() || y >= target_.TargetHeight()) return;
    target_.PutPixel(x, y, c);
    Touch(x, x + 1, y);
}

void TCanvas::FillRow(int x0, int x1, int y, TColor c)
{
    // x1 is exclusive. Parts outside the target are cut off, and a reversed or empty range draws
    // nothing.
    if (y < 0 || y >= target_.TargetHeight()) return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, target_.TargetWidth());
    if (x0 >= x1) return;
    target_.FillSpan(x0, y, x1 - x0, c);
    Touch(x0, x1, y);
}

// Does no clipping: x to x + count must lie inside the target. sources decides what is left out
// and colours what is written; they differ when Blit has mixed in the destination, where the mixed
// colour says nothing about transparency.
void TCanvas::PutRow(int x, int y, int count, const TColor* colours, const TColor* sources, const TColor* skip)
{
    if (skip == nullptr) {
        if (count <= 0) return;
        target_.WriteSpan(x, y, count, colours);
        Touch(x, x + count, y);
        return;
    }
    // With one array for both, testing the written colour is the same as testing the source, so
    // the target can do it in a single keyed write.
    if (colours == sources) {
        // The bounds of what is written, then one keyed write.
        int first = 0;
        while (first < count && sources[first] == *skip) ++first;
        // Trimming both ends keeps the touched bounds tight: with the key at 0, 1 and 4 of five
        // pixels, two are written, starting at x + 2.
        int last = count - 1;
        while (last > first && sources[last] == *skip) --last;
        if (first >= count) return;
        target_.WriteKeyed(x + first, y, last - first + 1, colours + first, *skip);
        Touch(x + first, x + last + 1, y);
        return;
    }
    // One write per run of pixels that are not left out.
    for (int i = 0; i < count;) {
        while (i < count && sources[i] == *skip) ++i;
        int end = i;
        while (end < count && sources[end] != *skip) ++end;
        if (end > i) {
            target_.WriteSpan(x + i, y, end - i, colours + i);
            Touch(x + i, x + end, y);
        }
        i = end;
    }
}

void TCanvas::MoveTo(int x, int y)
{
    penPos_ = {x, y};
}

void TCanvas::LineTo(int x, int y)
{
    TCanvasBatch batch(*this);
    const TPoint from = penPos_;
    // The pen moves before any early return, so a line wholly outside the clip still sets the
    // start of the next one.
    penPos_ = {x, y};
    const TRect clip = ClipRect();
    // Bresenham: one pixel per step of the major axis, the minor offset
    // rounded to nearest with ties towards the start. Closed form, so only
    // the steps inside the clip rectangle are walked (straight lines too).
    const long long spanX = std::llabs(static_cast<long long>(x) - from.X);
    // a is the coordinate along the longer side and b the one across it; a tie goes to x. The
    // 64-bit differences cannot overflow even between extreme int coordinates.
    const bool xMajor = spanX >= std::llabs(static_cast<long long>(y) - from.Y);
    const long long a0 = xMajor ? from.X : from.Y;
    const long long a1 = xMajor ? x : y;
    const long long b0 = xMajor ? from.Y : from.X;
    const long long b1 = xMajor ? y : x;
    const unsigned long long major = static_cast<unsigned long long>(std::llabs(a1 - a0));
    const unsigned long long minor = static_cast<unsigned long long>(std::llabs(b1 - b0));
    const int sa = a0 < a1 ? 1 : -1;
    const int sb = b0 < b1 ? 1 : -1;
    const long long lo = xMajor ? clip.Left : clip.Top;
    const long long hi = xMajor ? clip.Right : clip.Bottom;
    long long first = 0;
    long long last = static_cast<long long>(major); // exclusive: the end point is left out
    if (sa > 0) {
        // Solves lo <= a0 + i < hi for the step i.
        first = std::max(first, lo - a0);
        last = std::min(last, hi - a0);
    } else {
        // The same for a0 - i. Going from 12 down to 0 in a clip of 0 to 10, first is 3, which is
        // pixel 9, and last stays 12, so pixel 1 is the final one.
        first = std::max(first, a0 - (hi - 1));
        last = std::min(last, a0 - lo + 1);
    }
    if (xMajor && minor == 0) {
        // A row is one span.
        if (first < last) {
            // Running left, the span begins at its last step: from 5 to 2 there are three steps,
            // left is 3, and pixels 3 to 5 are filled while the end point 2 is left out.
            const long long left = sa > 0 ? a0 + first : a0 - last + 1;
            FillRow(static_cast<int>(left), static_cast<int>(left + (last - first)), static_cast<int>(b0), Pen.Color);
        }
        return;
    }
    // major is not zero past this point: a line of no length counts as xMajor with minor 0 and has
    // returned above.
    if (first >= last) return;
    // minor * i / major, kept as quotient and remainder from step to step.
    const unsigned long long start = minor * static_cast<unsigned long long>(first);
    // Both factors of start are below 2 to the 32nd, so their product fits the unsigned 64 bits.
    unsigned long long quotient = start / major;
    unsigned long long remainder = start % major;
    const long long bLow = xMajor ? clip.Top : clip.Left;
    const long long bHigh = xMajor ? clip.Bottom : clip.Right;
    // A line's pixels run monotonically, so its first and last pixel drawn
    // bound all of them; they are set in one call.
    linePoints_.clear();
    for (long long i = first; i < last; ++i) {
        // A remainder of exactly half does not round up. From 0,0 to 4,2 the offsets are 0, 0, 1,
        // 1, giving 0,0 then 1,0 then 2,1 then 3,1.
        const unsigned long long offset = quotient + (2 * remainder > major ? 1 : 0);
        remainder += minor;
        // One subtraction is enough, because minor is at most major and the remainder was below
        // it.
        if (remainder >= major) {
            remainder -= major;
            ++quotient;
        }
        const long long b = b0 + sb * static_cast<long long>(offset);
        // Skips instead of stopping, since a slanted line may enter the clip further on.
        if (b < bLow || b >= bHigh) continue;
        const long long a = a0 + sa * i;
        linePoints_.push_back({static_cast<int>(xMajor ? a : b), static_cast<int>(xMajor ? b : a)});
    }
    if (linePoints_.empty()) return;
    target_.PutPixels(linePoints_.data(), linePoints_.size(), Pen.Color);
    const TPoint head = linePoints_.front();
    const TPoint tail = linePoints_.back();
    Touch(head.X, head.X + 1, head.Y);
    Touch(tail.X, tail.X + 1, tail.Y);
}

void TCanvas::Polygon(const std::vector<TPoint>& points)
{
    if (points.empty()) return;
    TCanvasBatch batch(*this);
    const TRect clip = ClipRect();
    int top = points[0].Y;
    int bottom = points[0].Y;
    for (const TPoint& p : points) {
        top = std::min(top, p.Y);
        bottom = std::max(bottom, p.Y);
    }
    // Even-odd fill: a pixel is inside when its centre is.
    std::vector<double> xs;
    for (int y = std::max(top, clip.Top); y < std::min(bottom, clip.Bottom); ++y) {
        const double cy = y + 0.5;
        xs.clear();
        for (std::size_t i = 0; i < points.size(); ++i) {
            const TPoint& a = points[i];
            const TPoint& b = points[(i + 1) % points.size()];
            // An edge counts when its ends lie on different sides of the row's centre. cy ends in
            // .5 while vertices are whole, so no vertex falls on it: horizontal edges drop out and
            // the closed outline gives an even number of crossings.
            if ((a.Y <= cy) == (b.Y <= cy)) continue;
            const double at = a.X + (cy - a.Y) * (static_cast<double>(b.X) - a.X) / (static_cast<double>(b.Y) - a.Y);
            // Crossings far outside are pulled to just beyond the clip, so that the casts to int
            // below stay in range without altering the visible pixels.
            xs.push_back(std::clamp(at, clip.Left - 1.0, clip.Right + 1.0));
        }
        std::sort(xs.begin(), xs.end());
        for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
            // Rounds to the first pixel whose centre is at or right of the crossing. Crossings at
            // 2.5 and 6.2 give from 2 and to 6, so pixels 2 to 5 are filled.
            const int from = std::max(clip.Left, static_cast<int>(std::ceil(xs[i] - 0.5)));
            const int to = std::min(clip.Right, static_cast<int>(std::ceil(xs[i + 1] - 0.5)));
            FillRow(from, to, y, Brush.Color);
        }
    }
    const TPoint saved = penPos_;
    // Starting from the last point closes the outline, which goes over the fill. LineTo omits its
    // end point, and the next side supplies it as its start. The caller's pen position is put back
    // afterwards.
    MoveTo(points.back().X, points.back().Y);
    for (const TPoint& p : points) LineTo(p.X, p.Y);
    penPos_ = saved;
}

void TCanvas::Rectangle(int left, int top, int right, int bottom)
{
    const TRect r = Normalised(left, top, right, bottom);
    if (r.IsEmpty()) return;
    TCanvasBatch batch(*this);
    const TRect area = IntersectRect(r, ClipRect());
    for (int y = area.Top; y < area.Bottom; ++y) {
        // Compared with r and not with the clipped area, so a rectangle cut by the clip gets no
        // false border there. Right and bottom are exclusive, which puts the border on right - 1
        // and bottom - 1.
        if (y == r.Top || y == r.Bottom - 1) {
            FillRow(r.Left, r.Right, y, Pen.Color);
            continue;
        }
        Plot(r.Left, y, Pen.Color);
        // Empty for a rectangle one or two pixels wide, which is then all border.
        FillRow(r.Left + 1, r.Right - 1, y, Brush.Color);
        Plot(r.Right - 1, y, Pen.Color);
    }
}

void TCanvas::Ellipse(int left, int top, int right, int bottom)
{
    const TRect box = Normalised(left, top, right, bottom);
    if (box.IsEmpty()) return;
    TCanvasBatch batch(*this);
    const double cx = (static_cast<double>(box.Left) + box.Right) / 2.0;
    const double cy = (static_cast<double>(box.Top) + box.Bottom) / 2.0;
    const double rx = (static_cast<double>(box.Right) - box.Left) / 2.0;
    const double ry = (static_cast<double>(box.Bottom) - box.Top) / 2.0;
    auto inside = [&](int x, int y) {
        // Pixels beyond the box count as outside, which makes the outermost ones edges.
        if (!box.Contains(x, y)) return false;
        // The pixel's centre is scaled to a unit circle. In a 4 x 4 box, pixel 0,0 has u and v of
        // -0.75, summing to 1.125 and falling outside; pixel 1,0 gives 0.625 and is inside.
        const double u = (x + 0.5 - cx) / rx;
        const double v = (y + 0.5 - cy) / ry;
        return u * u + v * v <= 1.0;
    };
    const TRect area = IntersectRect(box, ClipRect());
    for (int y = area.Top; y < area.Bottom; ++y) {
        for (int x = area.Left; x < area.Right; ++x) {
            if (!inside(x, y)) continue;
            // An inside pixel with one of its four neighbours outside is border. The test ignores
            // the clip, so a cut ellipse shows its fill right up to the cut.
            const bool edge = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
            Plot(x, y, edge ? Pen.Color : Brush.Color);
        }
    }
}

void TCanvas::FillRect(const TRect& r)
{
    TCanvasBatch batch(*this);
    const TRect area = IntersectRect(Normalised(r.Left, r.Top, r.Right, r.Bottom), ClipRect());
    for (int y = area.Top; y < area.Bottom; ++y) FillRow(area.Left, area.Right, y, Brush.Color);
}

void TCanvas::DrawFocusRect(const TRect& r)
{
    // Passed on as given, and no batch is opened for it. A bitmap inverts pixels, while a
    // control's surface keeps a list and reports the change itself; for both, a second call with
    // the same rectangle undoes the first.
    target_.ToggleFocusRect(r);
}

void TCanvas::Blit(const TRect& dest, const TCanvasTarget& source, const TRect& from, const TColor* transparent)
{
    const long long dw = static_cast<long long>(dest.Right) - dest.Left;
    const long long dh = static_cast<long long>(dest.Bottom) - dest.Top;
    const long long sw = static_cast<long long>(from.Right) - from.Left;
    const long long sh = static_cast<long long>(from.Bottom) - from.Top;
    // Absurd sizes draw nothing rather than overflow.
    constexpr long long Limit = 1LL << 30;
    // The limit keeps the products below within 64 bits: twice 2 to the 30th times 2 to the 30th
    // is 2 to the 61st. Empty or reversed rectangles end here too.
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0 || dw > Limit || dh > Limit || sw > Limit || sh > Limit) return;
    TCanvasBatch batch(*this);
    const TRect area = IntersectRect(dest, ClipRect());
    if (area.IsEmpty()) return;
    const int tw = source.TargetWidth();
    const int th = source.TargetHeight();
    // A canvas copying onto itself reads from a snapshot taken first; any
    // other source is read in place, row by row.
    const bool self = &source == &target_;
    // Without the snapshot, an overlapping copy would read rows it had already overwritten.
    if (self) {
        snapshot_.resize(static_cast<std::size_t>(tw) * static_cast<std::size_t>(th));
        for (int y = 0; y < th; ++y) source.ReadSpan(0, y, tw, snapshot_.data() + static_cast<std::size_t>(y) * tw);
    }
    // Nearest pixel: the source pixel under the destination pixel's centre;
    // -1 where that lies outside the source.
    const auto n = static_cast<std::size_t>(area.Width());
    columns_.resize(n);
    long long lo = LLONG_MAX;
    long long hi = -1;
    for (int x = area.Left; x < area.Right; ++x) {
        // Doubling both sides keeps the half-pixel centre in whole numbers. Stretching 2 columns
        // to 4 samples 0, 0, 1, 1; shrinking 4 to 2 samples 1 and 3.
        const long long sx = from.Left + (2 * (static_cast<long long>(x) - dest.Left) + 1) * sw / (2 * dw);
        const long long column = sx >= 0 && sx < tw ? sx : -1;
        columns_[static_cast<std::size_t>(x - area.Left)] = column;
        if (column >= 0) {
            lo = std::min(lo, column);
            hi = std::max(hi, column);
        }
    }
    // Unscaled and wholly inside the source: each row is a run of the source row.
    const bool straight = sw == dw && columns_.front() >= 0 && columns_.back() >= 0;
    read_.resize(n);
    written_.resize(n);
    std::vector<TColor> rowBuffer;
    for (int y = area.Top; y < area.Bottom; ++y) {
        const long long sy = from.Top + (2 * (static_cast<long long>(y) - dest.Top) + 1) * sh / (2 * dh);
        const TColor* row = nullptr;
        if (sy >= 0 && sy < th && hi >= 0) {
            const int r = static_cast<int>(sy);
            if (self) {
                // A null PixelRow means that the source has no row to read in place, so it is read
                // into rowBuffer instead.
                row = snapshot_.data() + static_cast<std::size_t>(r) * tw;
            } else if ((row = source.PixelRow(r)) == nullptr) {
                // Only the columns that are sampled.
                if (rowBuffer.size() < static_cast<std::size_t>(tw)) rowBuffer.resize(static_cast<std::size_t>(tw));
                // Stored from position lo on, so that the buffer is indexed by source column just
                // like a real row.
                source.ReadSpan(static_cast<int>(lo), r, static_cast<int>(hi - lo + 1), rowBuffer.data() + lo);
                row = rowBuffer.data();
            }
        }
        const TColor* colours = read_.data();
        if (row != nullptr && straight) {
            colours = row + lo;
        } else {
            // Whatever lies outside the source is taken as white.
            for (std::size_t i = 0; i < n; ++i) read_[i] = row != nullptr && columns_[i] >= 0 ? row[columns_[i]] : clWhite;
        }
        if (CopyMode == cmSrcCopy) {
            PutRow(area.Left, y, area.Width(), colours, colours, transparent);
            continue;
        }
        target_.ReadSpan(area.Left, y, area.Width(), written_.data());
        // The mix goes into written_ and colours stays as read, because PutRow judges transparency
        // by the source pixels.
        for (std::size_t i = 0; i < n; ++i) written_[i] = Combine(CopyMode, colours[i], written_[i]);
        PutRow(area.Left, y, area.Width(), written_.data(), colours, transparent);
    }
}

void TCanvas::Draw(int x, int y, const TBitmap& source)
{
    TCanvasBatch batch(*this);
    const TColor key = source.TransparentColor();
    // The far edge stops at INT_MAX instead of wrapping round for a bitmap placed near the end of
    // the range.
    const auto end = [](int from, int size) {
        return static_cast<int>(std::min<long long>(static_cast<long long>(from) + size, INT_MAX));
    };
    const TRect area = IntersectRect(Rect(x, y, end(x, source.Width()), end(y, source.Height())), ClipRect());
    // Read from a copy when drawing a bitmap onto itself.
    std::optional<TBitmap> copy;
    // The copy shares the pixel storage and keeps the old pixels once the target detaches to
    // write.
    if (&source == &target_) copy.emplace(source);
    const TBitmap& from = copy ? *copy : source;
    for (int py = area.Top; py < area.Bottom; ++py) {
        // Skips the columns cut off at the left: at x = -3 the row is read from column 3.
        const TColor* row = from.Row(py - y) + (area.Left - x);
        PutRow(area.Left, py, area.Width(), row, row, source.Transparent() ? &key : nullptr);
    }
}

void TCanvas::StretchDraw(const TRect& dest, const TBitmap& source)
{
    const TColor key = source.TransparentColor();
    Blit(dest, source, Rect(0, 0, source.Width(), source.Height()), source.Transparent() ? &key : nullptr);
}

void TCanvas::CopyRect(const TRect& dest, const TCanvas& source, const TRect& sourceRect)
{
    // The source corners may come in either order, but a reversed dest draws nothing, since Blit
    // rejects it.
    Blit(dest, source.Target(), Normalised(sourceRect.Left, sourceRect.Top, sourceRect.Right, sourceRect.Bottom),
         nullptr);
}

TColor TCanvas::Pixel(int x, int y) const
{
    if (!ClipRect().Contains(x, y)) return clWhite;
    return target_.GetPixel(x, y);
}

void TCanvas::SetPixel(int x, int y, TColor c)
{
    TCanvasBatch batch(*this);
    Plot(x, y, c);
}

// ---- TBitmap

TBitmap::TBitmap() = default;

TBitmap::TBitmap(int width, int height)
{
    SetSize(width, height);
}

// Takes over the pointer to the pixels and not the pixels themselves, so a copy costs the same at
// whatever size. Storage must therefore be detached before it is written while shared.
TBitmap::TBitmap(const TBitmap& other)
    : TCanvasTarget(), width_(other.width_), height_(other.height_), transparent_(other.transparent_),
      pixels_(other.pixels_)
{
}

TBitmap& TBitmap::operator=(const TBitmap& other)
{
    width_ = other.width_;
    height_ = other.height_;
    transparent_ = other.transparent_;
    pixels_ = other.pixels_;
    return *this;
}

TBitmap::~TBitmap() = default;

void TBitmap::Detach()
{
    // Gives this bitmap its own copy; others sharing the old storage keep it unchanged.
    pixels_ = std::make_shared<std::vector<TColor>>(*pixels_);
}

void TBitmap::SetSize(int w, int h)
{
    w = std::max(w, 0);
    h = std::max(h, 0);
    // Returns before Own is called, so an unchanged size leaves the storage as it is.
    if (w == width_ && h == height_) return;
    // Rows are moved within the same storage, so that a bitmap resized back
    // and forth allocates nothing: narrower rows move forward from the top,
    // wider ones backward from the bottom.
    std::vector<TColor>& pixels = Own();
    const std::size_t size = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    const std::size_t old = pixels.size();
    // Growing comes before the moves, so that the new row positions exist; trimming waits until
    // after them.
    if (size > old) pixels.resize(size, clWhite);
    const auto at = [&pixels](int y, int width) { return pixels.data() + static_cast<std::size_t>(y) * width; };
    const int keepW = std::min(w, width_);
    const int keepH = std::min(h, height_);
    const auto move = [&](int y) {
        if (keepW > 0) std::memmove(at(y, w), at(y, width_), sizeof(TColor) * static_cast<std::size_t>(keepW));
    };
    // Widening three rows from 2 to 3 pixels moves row 1 from offset 2 to 3 and row 2 from 4 to 6.
    // Going from the top, row 1 would land on offset 4 before row 2 had left it.
    if (w <= width_)
        for (int y = 0; y < keepH; ++y) move(y);
    else
        for (int y = keepH - 1; y >= 0; --y) move(y);
    // The columns added at the right still hold remains of moved rows, so they are whitened after
    // the last move.
    for (int y = 0; y < keepH; ++y) std::fill(at(y, w) + keepW, at(y, w) + w, clWhite);
    // Below the kept rows: white already beyond the old pixels.
    const std::size_t below = static_cast<std::size_t>(keepH) * w;
    // Changing 4 x 2 to 2 x 4 keeps the size at 8 but moves the two kept rows into the first 4
    // pixels; 4 to 7 hold old data and are whitened.
    if (below < std::min(size, old)) std::fill(pixels.data() + below, pixels.data() + std::min(size, old), clWhite);
    pixels.resize(size);
    width_ = w;
    height_ = h;
}

TColor TBitmap::TransparentColor() const
{
    // The bottom left pixel, read at the time of the call, so drawing over that corner changes the
    // key.
    return Empty() ? clWhite : Pixel(0, height_ - 1);
}

TColor TBitmap::Pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return clWhite;
    return GetPixel(x, y);
}

void TBitmap::SetPixel(int x, int y, TColor c)
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    PutPixel(x, y, c);
}

bool TBitmap::LoadFromResourceName(const std::string& name)
{
    const std::unique_ptr<TBitmap> loaded = LoadBitmap(name);
    // A failed load leaves the bitmap as it was. A successful one replaces size and pixels but
    // keeps this bitmap's own transparent_ setting.
    if (!loaded) return false;
    width_ = loaded->width_;
    height_ = loaded->height_;
    pixels_ = loaded->pixels_;
    return true;
}

void TBitmap::ReadSpan(int x, int y, int count, TColor* out) const
{
    std::copy_n(Row(y) + x, count, out);
}

void TBitmap::WriteSpan(int x, int y, int count, const TColor* colours)
{
    std::copy_n(colours, count, Row(y) + x);
}

void TBitmap::FillSpan(int x, int y, int count, TColor c)
{
    std::fill_n(Row(y) + x, count, c);
}

void TBitmap::WriteKeyed(int x, int y, int count, const TColor* colours, TColor key)
{
    TColor* to = Row(y) + x;
    for (int i = 0; i < count; ++i) to[i] = colours[i] == key ? to[i] : colours[i];
}

void TBitmap::PutPixels(const TPoint* points, std::size_t n, TColor c)
{
    // Storage is asked for once for the whole batch. The points must lie inside, as LineTo
    // ensures.
    TColor* pixels = Own().data();
    for (std::size_t i = 0; i < n; ++i) pixels[static_cast<std::size_t>(points[i].Y) * width_ + points[i].X] = c;
}

void TBitmap::ToggleFocusRect(const TRect& r)
{
    for (const TPoint& p : FocusRectPixels(r)) {
        // Checked here because the canvas passes focus rectangles unclipped. XOR with white
        // inverts a pixel, and repeating it brings the old colour back.
        if (p.X >= 0 && p.Y >= 0 && p.X < width_ && p.Y < height_) PutPixel(p.X, p.Y, GetPixel(p.X, p.Y) ^ clWhite);
    }
}

std::unique_ptr<TBitmap> LoadBitmap(const std::string& name)
{
    const TResourceEntry* entry = TResourceRegistry::Instance().Find(name);
    if (entry == nullptr || entry->Data == nullptr) return nullptr;
    // Decoded once, failures included; the copies share the pixels.
    static std::map<const TResourceEntry*, std::optional<TBitmap>> decoded;
    // Keyed by the entry's address, so a resource is looked up by name on each call but decoded on
    // the first one. A null optional records a failed decode.
    auto it = decoded.find(entry);
    if (it == decoded.end())
        it = decoded.emplace(entry, DecodeBmp(std::string_view(reinterpret_cast<const char*>(entry->Data), entry->Size)))
                 .first;
    if (!it->second) return nullptr;
    // The caller owns this object and can resize it without altering the size held in the cache.
    return std::make_unique<TBitmap>(*it->second);
}
