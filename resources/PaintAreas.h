// What the drawing code of each item can paint behind its picture, built
// from the drawing tables themselves. The pictures must be white wherever
// one of these primitives can paint, and their outlines must lie just beyond
// the level lines. Read by the picture generator and by the picture tests.
#pragma once

#include "containers/ContainerTables.h"
#include "tools/CylinderTables.h"
#include "tube/TubeTables.h"

#include <string>
#include <utility>
#include <vector>

struct TPaintArea {
    std::vector<std::string> Pictures;
    std::vector<TLineSeg> Lines;      // table lines: X1 to X2 painted (DrawTableLine)
    std::vector<TLineSeg> Strokes;    // strokes: end point left out (DrawStroke)
    std::vector<TPoint> Pixels;
    std::vector<std::vector<TPoint>> Polygons; // filled and outlined
    std::vector<TRect> Rects;         // filled, right and bottom exclusive
    // Level lines whose both ends meet the vessel's wall (horizontal rows),
    // and level lines that fan out of an opening, whose far end meets it.
    std::vector<TLineSeg> Rows;
    std::vector<TLineSeg> Fans;
};

namespace PaintAreaDetail {

// A vessel's level lines: entries before firstFan are rows, the rest fan out
// of its opening.
template <std::size_t N>
TPaintArea Vessel(std::vector<std::string> pictures, const TLineTable<N>& table, int firstFan)
{
    TPaintArea a;
    a.Pictures = std::move(pictures);
    for (int i = 1; i <= table.Count; ++i) {
        a.Lines.push_back(table[i]);
        (i < firstFan ? a.Rows : a.Fans).push_back(table[i]);
    }
    return a;
}

template <typename Strokes>
void AddStrokes(std::vector<TLineSeg>& to, const Strokes& strokes)
{
    for (const auto& s : strokes) {
        if constexpr (requires { s.Stroke; }) to.push_back(s.Stroke);
        else to.push_back(s);
    }
}

inline TPaintArea Tube()
{
    using namespace TubeTables;
    TPaintArea a = Vessel({"Tube_Up"}, LevelLines, LevelLines.Count + 1);
    for (int level = 1; level <= LevelLines.Count; ++level) {
        const TGrainDots dots = GrainDots(level);
        for (int k = 0; k < dots.Count; ++k) a.Pixels.push_back({dots.X[static_cast<std::size_t>(k)], GrainRow(level)});
    }
    // Ticks stand on any base (the level of an undissolved solid) below the top line.
    for (int base = 0; base < LevelLines.Count; ++base)
        for (int k = 1; k <= TickCount && base + TickSpacing * k <= LevelLines.Count; ++k)
            a.Lines.push_back(GraduationTick(base, k));
    a.Rects.push_back({PaperLeft, PaperTop, PaperRight, PaperBottom});
    return a;
}

inline TPaintArea BoxUp()
{
    using namespace ContainerTables;
    TPaintArea a = Vessel({"NaClBox_Up", "SugarBox_Up", "IodineBox_Up", "CuSO4Box_Up", "ChalcBox_Up"}, BoxLinesUp,
                          BoxLinesUp.Count + 1);
    for (int d : {2, 10, 18})
        for (int x : GrainColumnsA) a.Pixels.push_back({x, 56 - d});
    for (int d : {6, 14})
        for (int x : GrainColumnsB) a.Pixels.push_back({x, 56 - d});
    return a;
}

inline TPaintArea BoxDown()
{
    using namespace ContainerTables;
    TPaintArea a = Vessel({"NaClBox_Down", "SugarBox_Down", "IodineBox_Down", "CuSO4Box_Down", "ChalcBox_Down"},
                          BoxLinesDown, 1);
    for (const auto& row : TiltGrains)
        for (int k = 0; k < row.Count; ++k) a.Pixels.push_back(row.Pixels[static_cast<std::size_t>(k)]);
    a.Polygons = {BoxStreamShape1, BoxStreamShape2};
    return a;
}

inline TPaintArea BottleUp()
{
    using namespace ContainerTables;
    TPaintArea a = Vessel({"WaterBottle_Up", "EthanolBottle_Up"}, BottleLinesUp, BottleLinesUp.Count + 1);
    AddStrokes(a.Strokes, BottleMarksUp);
    return a;
}

inline TPaintArea BottleDown()
{
    using namespace ContainerTables;
    // Up the shoulder the lines are rows; from the neck on they fan out.
    TPaintArea a = Vessel({"WaterBottle_Down", "EthanolBottle_Down"}, BottleLinesDown, 25);
    AddStrokes(a.Strokes, BottleMarksDown);
    AddStrokes(a.Strokes, BottleStreaks1);
    AddStrokes(a.Strokes, BottleStreaks2);
    a.Polygons = {BottleStreamShape1, BottleStreamShape2};
    return a;
}

inline TPaintArea CylinderUp()
{
    return Vessel({"Cylinder10ml_Up"}, CylinderTables::LevelLinesUp, CylinderTables::LevelLinesUp.Count + 1);
}

inline TPaintArea CylinderDown()
{
    using namespace CylinderTables;
    TPaintArea a = Vessel({"Cylinder10ml_Down"}, LevelLinesDown, 1);
    AddStrokes(a.Strokes, Drops1);
    AddStrokes(a.Strokes, Drops2);
    a.Polygons = {StreamShape1, StreamShape2};
    return a;
}

} // namespace PaintAreaDetail

inline std::vector<TPaintArea> PaintAreas()
{
    using namespace PaintAreaDetail;
    return {Tube(), BoxUp(), BoxDown(), BottleUp(), BottleDown(), CylinderUp(), CylinderDown()};
}
