// Constant drawing tables: segments drawn from (X1, Y1) towards (X2 + 1, Y2)
// with a line that leaves out its end point. A row paints X1 to X2; a sloped
// line need not pass through (X2, Y2) itself.
#pragma once

#include "platform/Graphics.h"

#include <array>
#include <cstddef>
#include <span>
#include <vector>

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

// A level drawn from a table: lines 1 to n - 1 in `color`, each followed by
// afterLine(i) (marks, grains), then line n, the surface, in black. Levels
// beyond the table are drawn as a full table.
template <std::size_t N, class AfterLine>
void DrawLevel(TCanvas& canvas, const TLineTable<N>& table, int n, TColor color, AfterLine&& afterLine)
{
    if (n > TLineTable<N>::Count) n = TLineTable<N>::Count;
    for (int i = 1; i < n; ++i) {
        canvas.Pen.Color = color;
        DrawTableLine(canvas, table[i]);
        afterLine(i);
    }
    if (n > 0) {
        canvas.Pen.Color = clBlack;
        DrawTableLine(canvas, table[n]);
    }
}

// One of the two shapes of a stream poured from a tilted item.
struct TStreamShape {
    const std::vector<TPoint>& Outline;
    std::span<const TLineSeg> Streaks;
};

// The stream at the mouth of a tilted source: the shape of DropPhase (1:
// `one`, else `two`) outlined in black and filled with `fill`, its black
// streaks; then DropPhase advances 1 -> 2 -> 1, so every frame alternates.
inline void DrawStream(TCanvas& canvas, int& DropPhase, TColor fill, const TStreamShape& one, const TStreamShape& two)
{
    const TStreamShape& shape = DropPhase == 1 ? one : two;
    canvas.Pen.Color = clBlack;
    canvas.Brush.Color = fill;
    canvas.Polygon(shape.Outline);
    for (const TLineSeg& streak : shape.Streaks) DrawStroke(canvas, streak);
    DropPhase = DropPhase + 1;
    if (DropPhase > 2) DropPhase = 1;
}
