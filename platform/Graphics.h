// Bitmaps and the canvas that draws on them (or on a control's surface).
#pragma once

#include "platform/Types.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

class TBitmap;

// Where a canvas draws: a bitmap's pixels or a windowless control's surface.
class TCanvasTarget {
public:
    virtual ~TCanvasTarget() = default;
    virtual int TargetWidth() const = 0;
    virtual int TargetHeight() const = 0;
    // Coordinates are already clipped by the canvas.
    virtual TColor GetPixel(int x, int y) const = 0;
    virtual void PutPixel(int x, int y, TColor c) = 0;
    // Runs of count pixels from (x, y) rightwards, already clipped. Targets
    // with pixel rows override these; the defaults go pixel by pixel.
    virtual void ReadSpan(int x, int y, int count, TColor* out) const;
    virtual void WriteSpan(int x, int y, int count, const TColor* colours);
    virtual void FillSpan(int x, int y, int count, TColor c);
    // Writes the colours that are not key; the first and the last are not.
    virtual void WriteKeyed(int x, int y, int count, const TColor* colours, TColor key);
    // Sets n pixels, already clipped, to c: the pixels of a sloped line.
    virtual void PutPixels(const TPoint* points, std::size_t n, TColor c);
    // Row y's pixels, when the target keeps them in rows (y in range);
    // null otherwise, and then ReadSpan is the way to read them.
    virtual const TColor* PixelRow(int /*y*/) const { return nullptr; }
    // XOR focus rectangle: a bitmap inverts its pixels, a control toggles an
    // overlay so that drawing the same rectangle twice removes it.
    virtual void ToggleFocusRect(const TRect& r) = 0;
    // Called once at the end of each canvas operation with the bounds of the
    // pixels it wrote, so a control's surface can tell its bench.
    virtual void TargetChanged(const TRect& /*r*/) {}
};

// The pixels of a dotted focus rectangle: every other pixel of its border
// (those with x + y even), each once.
std::vector<TPoint> FocusRectPixels(const TRect& r);

enum TCopyMode { cmSrcCopy, cmSrcAnd };
constexpr TCopyMode SRCCOPY = cmSrcCopy;
constexpr TCopyMode SRCAND = cmSrcAnd;

struct TCanvasPen {
    TColor Color = clBlack;
};
struct TCanvasBrush {
    TColor Color = clWhite;
};

class TCanvas {
public:
    explicit TCanvas(TCanvasTarget& target) : target_(target) {}

    TCanvasPen Pen;
    TCanvasBrush Brush;
    TCopyMode CopyMode = cmSrcCopy;

    TRect ClipRect() const; // the whole target

    TPoint PenPos() const { return penPos_; }
    void MoveTo(int x, int y);
    // Integer Bresenham from the pen position towards (x, y), leaving out the
    // end point; the pen position moves to (x, y).
    void LineTo(int x, int y);

    // Filled with the brush (even-odd rule, pixel centres), then outlined with
    // the pen as a closed chain of LineTo.
    void Polygon(const std::vector<TPoint>& points);
    void Polygon(std::initializer_list<TPoint> points) { Polygon(std::vector<TPoint>(points)); }
    // Outlined with the pen, filled with the brush; right and bottom exclusive.
    void Rectangle(int left, int top, int right, int bottom);
    void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
    void Ellipse(int left, int top, int right, int bottom);
    void Ellipse(const TRect& r) { Ellipse(r.Left, r.Top, r.Right, r.Bottom); }
    void FillRect(const TRect& r); // with the brush
    void DrawFocusRect(const TRect& r);

    // Copies the bitmap with its top left corner at (x, y); a transparent
    // bitmap leaves out the pixels of its transparent colour.
    void Draw(int x, int y, const TBitmap& source);
    // Scales the whole bitmap into dest (nearest pixel), honouring CopyMode;
    // a transparent bitmap leaves out its transparent colour.
    void StretchDraw(const TRect& dest, const TBitmap& source);
    // Copies source rectangle of the other canvas into dest, scaled, honouring CopyMode.
    void CopyRect(const TRect& dest, const TCanvas& source, const TRect& sourceRect);

    TColor Pixel(int x, int y) const; // outside the target: clWhite
    void SetPixel(int x, int y, TColor c);

    TCanvasTarget& Target() const { return target_; }

private:
    friend class TCanvasBatch;
    void Plot(int x, int y, TColor c);
    // Fills [x0, x1) of row y, clipped to the target.
    void FillRow(int x0, int x1, int y, TColor c);
    // Writes count colours from (x, y) on, which must lie inside the target;
    // with skip, leaves out the pixels whose source colour (sources[i]) is *skip.
    void PutRow(int x, int y, int count, const TColor* colours, const TColor* sources, const TColor* skip);
    void Touch(int x0, int x1, int y);
    void Blit(const TRect& dest, const TCanvasTarget& source, const TRect& from, const TColor* transparent);
    TCanvasTarget& target_;
    // Scratch rows of Blit, kept so that a copy allocates nothing once warm.
    std::vector<long long> columns_;
    std::vector<TColor> read_;
    std::vector<TColor> written_;
    std::vector<TColor> snapshot_;
    std::vector<TPoint> linePoints_;
    TPoint penPos_{};
    int depth_ = 0;
    TRect touched_{};
};

class TBitmap : public TCanvasTarget {
public:
    TBitmap();
    TBitmap(int width, int height); // white
    TBitmap(const TBitmap& other);
    TBitmap& operator=(const TBitmap& other);
    ~TBitmap() override;

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Resizing keeps the pixels that still fit; new pixels are white.
    void SetWidth(int w) { SetSize(w, height_); }
    void SetHeight(int h) { SetSize(width_, h); }
    void SetSize(int w, int h);
    bool Empty() const { return width_ == 0 || height_ == 0; }

    bool Transparent() const { return transparent_; }
    void SetTransparent(bool t) { transparent_ = t; }
    // The colour of the lower-left pixel (white for an empty bitmap).
    TColor TransparentColor() const;

    TColor Pixel(int x, int y) const; // out of range: clWhite
    void SetPixel(int x, int y, TColor c); // out of range: ignored
    const std::vector<TColor>& Pixels() const { return *pixels_; }
    // Row y of the pixels, Width() of them; y must be in range.
    TColor* Row(int y) { return Own().data() + static_cast<std::size_t>(y) * width_; }
    const TColor* Row(int y) const { return pixels_->data() + static_cast<std::size_t>(y) * width_; }

    TCanvas* Canvas() { return &canvas_; }
    const TCanvas* Canvas() const { return &canvas_; }

    // Replaces the image with the named picture compiled into the program.
    // False, with the image left as it was, when there is no such picture.
    bool LoadFromResourceName(const std::string& name);

    // TCanvasTarget
    int TargetWidth() const override { return width_; }
    int TargetHeight() const override { return height_; }
    TColor GetPixel(int x, int y) const override { return (*pixels_)[static_cast<std::size_t>(y) * width_ + x]; }
    void PutPixel(int x, int y, TColor c) override { Own()[static_cast<std::size_t>(y) * width_ + x] = c; }
    const TColor* PixelRow(int y) const override { return Row(y); }
    void ReadSpan(int x, int y, int count, TColor* out) const override;
    void WriteSpan(int x, int y, int count, const TColor* colours) override;
    void FillSpan(int x, int y, int count, TColor c) override;
    void WriteKeyed(int x, int y, int count, const TColor* colours, TColor key) override;
    void PutPixels(const TPoint* points, std::size_t n, TColor c) override;
    void ToggleFocusRect(const TRect& r) override;

private:
    int width_ = 0;
    int height_ = 0;
    bool transparent_ = false;
    // Shared between copies until one of them writes (copy on write), so
    // that the items showing one picture keep one copy of it.
    std::vector<TColor>& Own()
    {
        if (pixels_.use_count() > 1) Detach();
        return *pixels_;
    }
    void Detach();
    std::shared_ptr<std::vector<TColor>> pixels_ = std::make_shared<std::vector<TColor>>();
    TCanvas canvas_{*this};
};

// The picture compiled into the program under that name, or null when there
// is none or it has been hidden (see Resources.h). Each picture is decoded
// once; the bitmaps returned share its pixels until they are written.
std::unique_ptr<TBitmap> LoadBitmap(const std::string& name);
