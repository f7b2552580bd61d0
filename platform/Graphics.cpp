#include "platform/Graphics.h"

#include "platform/Resources.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Groups the pixels of one canvas operation so the target hears of them once.
class TCanvasBatch {
public:
    explicit TCanvasBatch(TCanvas& canvas) : canvas_(canvas) { ++canvas_.depth_; }
    ~TCanvasBatch()
    {
        if (--canvas_.depth_ == 0 && !canvas_.touched_.IsEmpty()) {
            const TRect r = canvas_.touched_;
            canvas_.touched_ = TRect{};
            canvas_.target_.TargetChanged(r);
        }
    }
    TCanvasBatch(const TCanvasBatch&) = delete;
    TCanvasBatch& operator=(const TCanvasBatch&) = delete;

private:
    TCanvas& canvas_;
};

namespace {

TRect Normalised(int l, int t, int r, int b)
{
    return TRect{std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
}

TColor Combine(TCopyMode mode, TColor src, TColor dst)
{
    return mode == cmSrcAnd ? (src & dst) : src;
}

} // namespace

std::vector<TPoint> FocusRectPixels(const TRect& r)
{
    std::vector<TPoint> points;
    if (r.IsEmpty()) return points;
    auto add = [&](int x, int y) {
        if (((x + y) & 1) == 0) points.push_back({x, y});
    };
    for (int x = r.Left; x < r.Right; ++x) {
        add(x, r.Top);
        if (r.Bottom - 1 != r.Top) add(x, r.Bottom - 1);
    }
    for (int y = r.Top + 1; y < r.Bottom - 1; ++y) {
        add(r.Left, y);
        if (r.Right - 1 != r.Left) add(r.Right - 1, y);
    }
    return points;
}

// ---- TCanvas

TRect TCanvas::ClipRect() const
{
    return Rect(0, 0, target_.TargetWidth(), target_.TargetHeight());
}

void TCanvas::Plot(int x, int y, TColor c)
{
    if (x < 0 || y < 0 || x >= target_.TargetWidth() || y >= target_.TargetHeight()) return;
    target_.PutPixel(x, y, c);
    touched_ = UnionRect(touched_, Rect(x, y, x + 1, y + 1));
}

void TCanvas::MoveTo(int x, int y)
{
    penPos_ = {x, y};
}

void TCanvas::LineTo(int x, int y)
{
    TCanvasBatch batch(*this);
    const TPoint from = penPos_;
    penPos_ = {x, y};
    const TRect clip = ClipRect();
    if (from.Y == y) {
        if (y < clip.Top || y >= clip.Bottom) return;
        // Pixels from.X towards x, end left out.
        const int lo = from.X < x ? from.X : x + 1;
        const int hi = from.X < x ? x - 1 : from.X;
        for (int i = std::max(lo, clip.Left); i <= std::min(hi, clip.Right - 1); ++i) Plot(i, y, Pen.Color);
        return;
    }
    if (from.X == x) {
        if (x < clip.Left || x >= clip.Right) return;
        const int lo = from.Y < y ? from.Y : y + 1;
        const int hi = from.Y < y ? y - 1 : from.Y;
        for (int i = std::max(lo, clip.Top); i <= std::min(hi, clip.Bottom - 1); ++i) Plot(x, i, Pen.Color);
        return;
    }
    // Classic Bresenham along the major axis; on a tie the minor axis waits.
    const long long adx = std::llabs(static_cast<long long>(x) - from.X);
    const long long ady = std::llabs(static_cast<long long>(y) - from.Y);
    const int sx = from.X < x ? 1 : -1;
    const int sy = from.Y < y ? 1 : -1;
    const bool xMajor = adx >= ady;
    const long long major = xMajor ? adx : ady;
    const long long minor = xMajor ? ady : adx;
    long long px = from.X;
    long long py = from.Y;
    long long d = 2 * minor - major;
    for (long long i = 0; i < major; ++i) {
        Plot(static_cast<int>(px), static_cast<int>(py), Pen.Color);
        if (d > 0) {
            if (xMajor)
                py += sy;
            else
                px += sx;
            d -= 2 * major;
        }
        d += 2 * minor;
        if (xMajor)
            px += sx;
        else
            py += sy;
    }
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
            if ((a.Y <= cy) == (b.Y <= cy)) continue;
            xs.push_back(a.X + (cy - a.Y) * (b.X - a.X) / static_cast<double>(b.Y - a.Y));
        }
        std::sort(xs.begin(), xs.end());
        for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
            const int from = std::max(clip.Left, static_cast<int>(std::ceil(xs[i] - 0.5)));
            const int to = std::min(clip.Right, static_cast<int>(std::ceil(xs[i + 1] - 0.5)));
            for (int x = from; x < to; ++x) Plot(x, y, Brush.Color);
        }
    }
    const TPoint saved = penPos_;
    MoveTo(points.back().X, points.back().Y);
    for (const TPoint& p : points) LineTo(p.X, p.Y);
    penPos_ = saved;
}

void TCanvas::Rectangle(int left, int top, int right, int bottom)
{
    const TRect r = Normalised(left, top, right, bottom);
    if (r.IsEmpty()) return;
    TCanvasBatch batch(*this);
    FillRect(r);
    for (int x = r.Left; x < r.Right; ++x) {
        Plot(x, r.Top, Pen.Color);
        Plot(x, r.Bottom - 1, Pen.Color);
    }
    for (int y = r.Top; y < r.Bottom; ++y) {
        Plot(r.Left, y, Pen.Color);
        Plot(r.Right - 1, y, Pen.Color);
    }
}

void TCanvas::Ellipse(int left, int top, int right, int bottom)
{
    const TRect box = Normalised(left, top, right, bottom);
    if (box.IsEmpty()) return;
    TCanvasBatch batch(*this);
    const double cx = (box.Left + box.Right) / 2.0;
    const double cy = (box.Top + box.Bottom) / 2.0;
    const double rx = box.Width() / 2.0;
    const double ry = box.Height() / 2.0;
    auto inside = [&](int x, int y) {
        if (!box.Contains(x, y)) return false;
        const double u = (x + 0.5 - cx) / rx;
        const double v = (y + 0.5 - cy) / ry;
        return u * u + v * v <= 1.0;
    };
    const TRect area = IntersectRect(box, ClipRect());
    for (int y = area.Top; y < area.Bottom; ++y) {
        for (int x = area.Left; x < area.Right; ++x) {
            if (!inside(x, y)) continue;
            const bool edge = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
            Plot(x, y, edge ? Pen.Color : Brush.Color);
        }
    }
}

void TCanvas::FillRect(const TRect& r)
{
    TCanvasBatch batch(*this);
    const TRect area = IntersectRect(Normalised(r.Left, r.Top, r.Right, r.Bottom), ClipRect());
    for (int y = area.Top; y < area.Bottom; ++y)
        for (int x = area.Left; x < area.Right; ++x) Plot(x, y, Brush.Color);
}

void TCanvas::DrawFocusRect(const TRect& r)
{
    target_.ToggleFocusRect(r);
}

void TCanvas::Blit(const TRect& dest, const std::vector<TColor>& src, int srcW, int srcH, const TColor* transparent)
{
    if (dest.IsEmpty() || srcW <= 0 || srcH <= 0) return;
    TCanvasBatch batch(*this);
    const TRect area = IntersectRect(dest, ClipRect());
    const long long dw = dest.Width();
    const long long dh = dest.Height();
    for (int y = area.Top; y < area.Bottom; ++y) {
        // Nearest pixel: the source pixel under the destination pixel's centre.
        const auto sy = static_cast<std::size_t>((2LL * (y - dest.Top) + 1) * srcH / (2 * dh));
        for (int x = area.Left; x < area.Right; ++x) {
            const auto sx = static_cast<std::size_t>((2LL * (x - dest.Left) + 1) * srcW / (2 * dw));
            const TColor c = src[sy * static_cast<std::size_t>(srcW) + sx];
            if (transparent != nullptr && c == *transparent) continue;
            Plot(x, y, Combine(CopyMode, c, target_.GetPixel(x, y)));
        }
    }
}

void TCanvas::Draw(int x, int y, const TBitmap& source)
{
    TCanvasBatch batch(*this);
    const TColor key = source.TransparentColor();
    const TRect area = IntersectRect(Rect(x, y, x + source.Width(), y + source.Height()), ClipRect());
    for (int py = area.Top; py < area.Bottom; ++py) {
        for (int px = area.Left; px < area.Right; ++px) {
            const TColor c = source.Pixel(px - x, py - y);
            if (source.Transparent() && c == key) continue;
            Plot(px, py, c);
        }
    }
}

void TCanvas::StretchDraw(const TRect& dest, const TBitmap& source)
{
    const TColor key = source.TransparentColor();
    // A copy, in case the source is this canvas's own bitmap.
    const std::vector<TColor> pixels = source.Pixels();
    Blit(dest, pixels, source.Width(), source.Height(), source.Transparent() ? &key : nullptr);
}

void TCanvas::CopyRect(const TRect& dest, const TCanvas& source, const TRect& sourceRect)
{
    const TRect s = Normalised(sourceRect.Left, sourceRect.Top, sourceRect.Right, sourceRect.Bottom);
    if (s.IsEmpty()) return;
    std::vector<TColor> pixels;
    pixels.reserve(static_cast<std::size_t>(s.Width()) * static_cast<std::size_t>(s.Height()));
    for (int y = s.Top; y < s.Bottom; ++y)
        for (int x = s.Left; x < s.Right; ++x) pixels.push_back(source.Pixel(x, y));
    Blit(dest, pixels, s.Width(), s.Height(), nullptr);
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

TBitmap::TBitmap(const TBitmap& other)
    : width_(other.width_), height_(other.height_), transparent_(other.transparent_), pixels_(other.pixels_)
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

void TBitmap::SetSize(int w, int h)
{
    w = std::max(w, 0);
    h = std::max(h, 0);
    if (w == width_ && h == height_) return;
    std::vector<TColor> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), clWhite);
    for (int y = 0; y < std::min(h, height_); ++y)
        for (int x = 0; x < std::min(w, width_); ++x)
            pixels[static_cast<std::size_t>(y) * w + x] = pixels_[static_cast<std::size_t>(y) * width_ + x];
    pixels_.swap(pixels);
    width_ = w;
    height_ = h;
}

TColor TBitmap::TransparentColor() const
{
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
    if (!loaded) return false;
    width_ = loaded->width_;
    height_ = loaded->height_;
    pixels_ = loaded->pixels_;
    return true;
}

void TBitmap::ToggleFocusRect(const TRect& r)
{
    for (const TPoint& p : FocusRectPixels(r)) {
        if (p.X >= 0 && p.Y >= 0 && p.X < width_ && p.Y < height_) PutPixel(p.X, p.Y, GetPixel(p.X, p.Y) ^ clWhite);
    }
}

std::unique_ptr<TBitmap> LoadBitmap(const std::string& name)
{
    const TResourceEntry* entry = TResourceRegistry::Instance().Find(name);
    if (entry == nullptr || entry->Data == nullptr) return nullptr;
    std::optional<TBitmap> decoded =
        DecodeBmp(std::string_view(reinterpret_cast<const char*>(entry->Data), entry->Size));
    if (!decoded) return nullptr;
    return std::make_unique<TBitmap>(*decoded);
}
