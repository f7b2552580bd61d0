// Drawing tables of the reagent boxes and the bottles, in pixels of the
// item's own picture. Shared by every box and every bottle, and by the test
// that checks the pictures leave these areas white.
#pragma once

#include "items/LineTable.h"
#include "platform/Types.h"

#include <array>
#include <vector>

namespace ContainerTables {

// ---- Reagent boxes: upright 77 x 58, tilted 70 x 90 ----

constexpr TLineTable<20> MakeBoxLinesUp()
{
    TLineTable<20> t;
    t[1] = {7, 54, 69, 54};
    t[2] = {5, 53, 71, 53};
    for (int d = 3; d <= 20; ++d) t[d] = {4, 55 - d, 72, 55 - d};
    return t;
}
inline constexpr TLineTable<20> BoxLinesUp = MakeBoxLinesUp();

// Every line fans out from (15, 72), near the opening of the lying box.
constexpr TLineTable<40> MakeBoxLinesDown()
{
    TLineTable<40> t;
    t[1] = {15, 72, 64, 72};
    t[2] = {15, 72, 65, 71};
    t[3] = {15, 72, 65, 70};
    for (int d = 4; d <= 40; ++d) t[d] = {15, 72, 66, 73 - d};
    return t;
}
inline constexpr TLineTable<40> BoxLinesDown = MakeBoxLinesDown();

inline constexpr std::array<int, 8> GrainColumnsA{10, 18, 26, 34, 42, 50, 58, 66};
inline constexpr std::array<int, 9> GrainColumnsB{6, 14, 22, 30, 38, 46, 54, 62, 70};

// Grain pixels of the tilted box added at each listed drawing step; the set
// of a step is the union of its row and every earlier row.
struct TTiltGrainRow {
    int Step;
    std::array<TPoint, 2> Pixels;
    int Count;
};
inline constexpr std::array<TTiltGrainRow, 17> TiltGrains{{
    {4, {{{62, 70}}}, 1},
    {5, {{{54, 70}}}, 1},
    {6, {{{46, 70}}}, 1},
    {10, {{{38, 70}}}, 1},
    {11, {{{58, 66}}}, 1},
    {13, {{{50, 66}}}, 1},
    {14, {{{62, 62}, {30, 70}}}, 2},
    {18, {{{54, 62}, {42, 66}}}, 2},
    {21, {{{58, 58}}}, 1},
    {24, {{{62, 54}, {46, 62}}}, 2},
    {26, {{{34, 66}}}, 1},
    {28, {{{50, 58}, {22, 70}}}, 2},
    {30, {{{54, 54}}}, 1},
    {32, {{{58, 50}, {38, 62}}}, 2},
    {34, {{{62, 46}}}, 1},
    {36, {{{42, 58}}}, 1},
    {39, {{{50, 50}, {46, 54}}}, 2},
}};

inline const std::vector<TPoint> BoxStreamShape1{{11, 73}, {8, 74}, {6, 81}, {5, 90}, {8, 90}, {9, 80}, {11, 75}};
inline const std::vector<TPoint> BoxStreamShape2{{11, 73}, {8, 76}, {6, 90}, {8, 90}, {10, 77}, {11, 75}};

// ---- Bottles: upright 85 x 142, tilted 154 x 100 ----

constexpr TLineTable<50> MakeBottleLinesUp()
{
    TLineTable<50> t;
    t[1] = {6, 138, 78, 138};
    t[2] = {5, 137, 79, 137};
    t[3] = {4, 136, 80, 136};
    for (int i = 4; i <= 50; ++i) t[i] = {3, 139 - i, 81, 139 - i};
    return t;
}
inline constexpr TLineTable<50> BottleLinesUp = MakeBottleLinesUp();

constexpr TLineTable<50> MakeBottleLinesDown()
{
    TLineTable<50> t;
    t[1] = {56, 81, 147, 81};
    for (int i = 2; i <= 3; ++i) t[i] = {57 - i, 82 - i, 148, 82 - i};
    for (int i = 4; i <= 24; ++i) t[i] = {57 - i, 82 - i, 149, 82 - i};
    for (int i = 25; i <= 50; ++i) t[i] = {19, 57, 149, 82 - i};
    return t;
}
inline constexpr TLineTable<50> BottleLinesDown = MakeBottleLinesDown();

// Black strokes on the liquid, drawn after the line of their step.
struct TStepStroke {
    int Step;
    TLineSeg Stroke;
};
inline constexpr std::array<TStepStroke, 5> BottleMarksUp{{
    {4, {40, 135, 60, 135}},
    {14, {20, 125, 40, 125}},
    {24, {45, 115, 65, 115}},
    {34, {25, 105, 45, 105}},
    {44, {5, 95, 25, 95}},
}};
inline constexpr std::array<TStepStroke, 4> BottleMarksDown{{
    {10, {90, 75, 110, 75}},
    {20, {120, 65, 140, 65}},
    {30, {100, 55, 120, 55}},
    {42, {120, 45, 140, 45}},
}};

inline const std::vector<TPoint> BottleStreamShape1{{14, 59}, {10, 60}, {4, 74}, {0, 100}, {10, 100}, {9, 86}, {14, 61}};
inline constexpr std::array<TLineSeg, 5> BottleStreaks1{{
    {10, 65, 10, 69}, {7, 74, 7, 78}, {5, 84, 5, 88}, {3, 93, 3, 97}, {6, 96, 6, 100},
}};
inline const std::vector<TPoint> BottleStreamShape2{{14, 59}, {8, 64}, {3, 85}, {2, 100}, {8, 100}, {7, 83}, {11, 68}, {14, 61}};
inline constexpr std::array<TLineSeg, 3> BottleStreaks2{{
    {10, 64, 10, 67}, {7, 75, 7, 78}, {5, 86, 5, 90},
}};

} // namespace ContainerTables
