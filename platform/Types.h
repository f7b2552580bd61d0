// Basic value types of the widget platform: colours, points, rectangles,
// quantities and the few constants the laboratory speaks in.
#pragma once

#include <cstdint>
#include <cstddef>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/Extended.h"

// 0x00BBGGRR, as the laboratory's colour tables are written.
using TColor = std::uint32_t;

constexpr TColor RGB(int r, int g, int b)
{
    return static_cast<TColor>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int GetRValue(TColor c) { return static_cast<int>(c & 0xFF); }
constexpr int GetGValue(TColor c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int GetBValue(TColor c) { return static_cast<int>((c >> 16) & 0xFF); }

constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clNavy = 0x800000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGray = 0x808080;
// System colours are resolved to fixed values: the bench never shows them.
constexpr TColor clBtnFace = 0xF0F0F0;
constexpr TColor clWindowText = 0x000000;

struct TPoint {
    int X = 0;
    int Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

// Right and bottom are exclusive.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    bool Contains(int x, int y) const { return x >= Left && x < Right && y >= Top && y < Bottom; }
    friend bool operator==(const TRect&, const TRect&) = default;
};

inline TRect Rect(int l, int t, int r, int b) { return TRect{l, t, r, b}; }
TRect IntersectRect(const TRect& a, const TRect& b);
TRect UnionRect(const TRect& a, const TRect& b); // an empty operand is ignored

// What changed: a short list of rectangles that do not overlap. A rectangle
// added takes its place whole and the older ones keep what lies outside it;
// past Limit rectangles they become their bounding rectangle.
class TRegion {
public:
    static constexpr std::size_t Limit = 16;
    void Add(const TRect& r);
    void Clear() { rects_.clear(); }
    bool IsEmpty() const { return rects_.empty(); }
    const std::vector<TRect>& Rects() const { return rects_; }
    TRect Bounds() const;
    // The parts inside clip.
    TRegion Clipped(const TRect& clip) const;

private:
    std::vector<TRect> rects_;
    std::vector<TRect> scratch_; // kept between calls, so that Add rarely allocates
};

// Every quantity of the laboratory: millilitres as x87's 80-bit extended
// floats, compared exactly. Where the host's long double is another format
// (WebAssembly's is binary128) the software type of the same format and
// rounding stands in, so that every host computes the same bits; defining
// ORVENTILA_SOFT_EXTENDED makes an x86-64 build use it too, for testing.
#ifdef ORVENTILA_SOFT_EXTENDED
inline constexpr bool SoftExtended = true;
#else
inline constexpr bool SoftExtended = std::numeric_limits<long double>::digits != 64;
#endif
using Extended = std::conditional_t<SoftExtended, TSoftExtended, long double>;

// A decimal text, as strtold reads it, correctly rounded to a quantity.
// Numbers are read and written with a point whatever locale the host set
// (Qt sets the user's, and a Greek one writes a comma).
Extended ExtendedFromText(const char* text);

// While it lives, this thread reads and writes numbers in the C locale.
class TCNumbers {
public:
    TCNumbers();
    ~TCNumbers();
    TCNumbers(const TCNumbers&) = delete;
    TCNumbers& operator=(const TCNumbers&) = delete;

private:
    void* previous_;
};

// A drawn level: the quantity divided by its step, rounded to the nearest
// integer with halves to even (the default rounding mode).
int RoundLevel(Extended quantity, Extended step);

// Window messages and flags the laboratory uses.
constexpr unsigned WM_USER = 0x0400;
constexpr unsigned WS_CHILD = 0x40000000;

// PlaySound flags.
constexpr unsigned SND_SYNC = 0x0000;
constexpr unsigned SND_ASYNC = 0x0001;
constexpr unsigned SND_LOOP = 0x0008;

// GetSystemMetrics indices.
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYHSCROLL = 3;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXFRAME = 32;
constexpr int SM_CYFRAME = 33;
