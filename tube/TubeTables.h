// Drawing tables of the test tube, in pixels of "Tube_Up" (24 x 137). Used by
// the tube's drawing and by the test that checks the picture leaves these
// areas white.
#pragma once

#include "items/LineTable.h"
#include "platform/Types.h"

#include <array>

namespace TubeTables {

// One line per 0.25 ml, entry 1 at the bottom. The first three follow the
// rounded bottom; the rest span the inside of the tube.
constexpr TLineTable<120> MakeLevelLines()
{
    TLineTable<120> t;
    t[1] = {10, 131, 13, 131};
    t[2] = {9, 130, 14, 130};
    t[3] = {8, 129, 15, 129};
    for (int i = 4; i <= 120; ++i) t[i] = {7, 132 - i, 16, 132 - i};
    return t;
}
inline constexpr TLineTable<120> LevelLines = MakeLevelLines();

// Black grain dots of a solid: after line i, single pixels at (x, GrainRow(i))
// for every x of GrainDots(i), i.e. on the row drawn just before.
struct TGrainDots {
    std::array<int, 2> X;
    int Count;
};
constexpr TGrainDots GrainDots(int level)
{
    if (level % 8 == 2) return {{11, 0}, 1};
    if (level % 8 == 6) return {{9, 14}, 2};
    return {{0, 0}, 0};
}
constexpr int GrainRow(int level) { return 133 - level; }

// Graduation ticks on a liquid: one every TickSpacing levels above the base,
// alternating left and right, four pixels each. A tick is drawn like a table
// line (DrawTableLine), so X1 to X2 are painted.
inline constexpr int TickSpacing = 10;
inline constexpr int TickCount = 11;
constexpr TLineSeg GraduationTick(int base, int k)
{
    const int row = 133 - (base + TickSpacing * k);
    return k % 2 == 1 ? TLineSeg{7, row, 10, row} : TLineSeg{11, row, 14, row};
}

// Where a paper strip standing in the tube is drawn (right, bottom exclusive).
inline constexpr int PaperLeft = 7;
inline constexpr int PaperTop = 50;
inline constexpr int PaperRight = 17;
inline constexpr int PaperBottom = 130;

} // namespace TubeTables
