// What the drawing code of each item can paint behind its picture, built
// from the drawing tables themselves. The pictures must be white wherever
// one of these primitives can paint, and their outlines must lie just beyond
// the level lines. Read by the picture generator and by the picture tests.
#pragma once

#include "containers/ContainerTables.h"
#include "tools/CylinderTables.h"
#include "tube/TubeTables.h"

#include <string>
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

template <std::size_t N>
void AddTable(std::vector<TLineSeg>& to, const TLineTable<N>& table, int first = 1, int last = static_cast<int>(N))
{
    for (int i = first; i <= last; ++i) to.push_back(table[i]);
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
    TPaintArea a;
    a.Pictures = {"Tube_Up"};
    AddTable(a.Lines, LevelLines);
    AddTable(a.Rows, LevelLines);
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
    TPaintArea a;
    a.Pictures = {"NaClBox_Up", "SugarBox_Up", "IodineBox_Up", "CuSO4Box_Up", "ChalcBox_Up"};
    AddTable(a.Lines, BoxLinesUp);
    AddTable(a.Rows, BoxLinesUp);
    for (int d : {2, 10, 18})
        for (int x : GrainColumnsA) a.Pixels.push_back({x, 56 - d});
    for (int d : {6, 14})
        for (int x : GrainColumnsB) a.Pixels.push_back({x, 56 - d});
    return a;
}

inline TPaintArea BoxDown()
{
    using namespace ContainerTables;
    TPaintArea a;
    a.Pictures = {"NaClBox_Down", "SugarBox_Down", "IodineBox_Down", "CuSO4Box_Down", "ChalcBox_Down"};
    AddTable(a.Lines, BoxLinesDown);
    AddTable(a.Fans, BoxLinesDown);
    for (const auto& row : TiltGrains)
        for (int k = 0; k < row.Count; ++k) a.Pixels.push_back(row.Pixels[static_cast<std::size_t>(k)]);
    a.Polygons = {BoxStreamShape1, BoxStreamShape2};
    return a;
}

inline TPaintArea BottleUp()
{
    using namespace ContainerTables;
    TPaintArea a;
    a.Pictures = {"WaterBottle_Up", "EthanolBottle_Up"};
    AddTable(a.Lines, BottleLinesUp);
    AddTable(a.Rows, BottleLinesUp);
    AddStrokes(a.Strokes, BottleMarksUp);
    return a;
}

inline TPaintArea BottleDown()
{
    using namespace ContainerTables;
    TPaintArea a;
    a.Pictures = {"WaterBottle_Down", "EthanolBottle_Down"};
    AddTable(a.Lines, BottleLinesDown);
    // Up the shoulder the lines are rows; from the neck on they fan out.
    AddTable(a.Rows, BottleLinesDown, 1, 24);
    AddTable(a.Fans, BottleLinesDown, 25, 50);
    AddStrokes(a.Strokes, BottleMarksDown);
    AddStrokes(a.Strokes, BottleStreaks1);
    AddStrokes(a.Strokes, BottleStreaks2);
    a.Polygons = {BottleStreamShape1, BottleStreamShape2};
    return a;
}

inline TPaintArea CylinderUp()
{
    using namespace CylinderTables;
    TPaintArea a;
    a.Pictures = {"Cylinder10ml_Up"};
    AddTable(a.Lines, LevelLinesUp);
    AddTable(a.Rows, LevelLinesUp);
    return a;
}

inline TPaintArea CylinderDown()
{
    using namespace CylinderTables;
    TPaintArea a;
    a.Pictures = {"Cylinder10ml_Down"};
    AddTable(a.Lines, LevelLinesDown);
    AddTable(a.Fans, LevelLinesDown);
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
