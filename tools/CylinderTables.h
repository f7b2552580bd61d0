// Drawing tables of the 10 ml graduated cylinder, in pixels of its pictures:
// "Cylinder10ml_Up" (44 x 105) and "Cylinder10ml_Down" (115 x 47). Used by
// the cylinder's drawing and by the test that checks the pictures leave
// these areas white.
#pragma once

#include "items/LineTable.h"
#include "platform/Types.h"

#include <array>
#include <vector>

namespace CylinderTables {

// One line per 0.125 ml; upright the column is 8 pixels wide from y = 100 up.
constexpr TLineTable<80> MakeLevelLinesUp()
{
    TLineTable<80> t;
    for (int i = 1; i <= 80; ++i) t[i] = {18, 101 - i, 25, 101 - i};
    return t;
}
inline constexpr TLineTable<80> LevelLinesUp = MakeLevelLinesUp();

// Lying, every line starts at (15, 26) near the mouth; the far ends climb the
// base (x = 110) and then run along the upper side towards the mouth.
constexpr TLineTable<80> MakeLevelLinesDown()
{
    TLineTable<80> t;
    for (int i = 1; i <= 10; ++i) t[i] = {15, 26, 110, 27 - i};
    for (int i = 11; i <= 80; ++i) t[i] = {15, 26, 120 - i, 17};
    return t;
}
inline constexpr TLineTable<80> LevelLinesDown = MakeLevelLinesDown();

// The stream at the mouth while pouring out, alternating with DropPhase,
// with its falling drops (strokes, end point left out). The drops lie below
// the 47-pixel picture and are clipped away.
inline const std::vector<TPoint> StreamShape1{{9, 26}, {6, 30}, {3, 40}, {2, 47}, {8, 47}, {8, 42}, {11, 32}};
inline constexpr std::array<TLineSeg, 2> Drops1{{{7, 51, 7, 56}, {5, 60, 5, 65}}};
inline const std::vector<TPoint> StreamShape2{{9, 26}, {5, 36}, {3, 47}, {7, 47}, {8, 38}, {11, 32}};
inline constexpr std::array<TLineSeg, 1> Drops2{{{6, 57, 6, 60}}};

} // namespace CylinderTables
