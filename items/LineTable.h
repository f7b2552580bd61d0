// Constant drawing tables: segments drawn from (X1, Y1) towards (X2 + 1, Y2)
// with a line that leaves out its end point, so (X2, Y2) is painted.
#pragma once

#include "platform/Graphics.h"

#include <array>
#include <cstddef>

struct TLineSeg {
    int X1, Y1, X2, Y2;
};

// Entries are numbered from 1, as the drawing steps count them.
template <std::size_t N>
struct TLineTable {
    std::array<TLineSeg, N> Entries{};
    static constexpr int Count = static_cast<int>(N);
    constexpr const TLineSeg& operator[](int i) const { return Entries[static_cast<std::size_t>(i - 1)]; }
    constexpr TLineSeg& operator[](int i) { return Entries[static_cast<std::size_t>(i - 1)]; }
};

inline void DrawTableLine(TCanvas& canvas, const TLineSeg& s)
{
    canvas.MoveTo(s.X1, s.Y1);
    canvas.LineTo(s.X2 + 1, s.Y2);
}

// A stroke or streak from (X1, Y1) to (X2, Y2), end point left out.
inline void DrawStroke(TCanvas& canvas, const TLineSeg& s)
{
    canvas.MoveTo(s.X1, s.Y1);
    canvas.LineTo(s.X2, s.Y2);
}
