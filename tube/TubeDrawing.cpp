// The tube's frame: its contents drawn line by line behind the glass.
#include "tube/Tube.h"

#include "tools/Paper.h"
#include "tube/TubeTables.h"

#include <algorithm>

using namespace TubeContents;
using namespace TubeTables;

namespace {

constexpr Extended LevelStep = 0.25L;

// The grain dots of a solid's level i, on the row drawn just before.
void DrawGrains(TCanvas& canvas, int level)
{
    const TGrainDots dots = GrainDots(level);
    canvas.Pen.Color = clBlack;
    for (int k = 0; k < dots.Count; ++k) DrawTableLine(canvas, {dots.X[k], GrainRow(level), dots.X[k], GrainRow(level)});
}

// The graduation tick of a liquid standing on `base` at level i, if i is due one.
void DrawTick(TCanvas& canvas, int base, int level)
{
    const int above = level - base;
    if (above % TickSpacing != 0) return;
    canvas.Pen.Color = clBlack;
    DrawTableLine(canvas, GraduationTick(base, above / TickSpacing));
}

} // namespace

void TTube::Redraw()
{
    switch (PourMode) {
    case pmNothing:
    case pmSolid:
    case pmLiquid:
    case pmMixture: TLabVessel::Redraw(); break;
    default: break;
    }
}

void TTube::DrawContents(TCanvas& canvas)
{
    switch (PourMode) {
    case pmNothing: DrawEmpty(canvas); break;
    case pmSolid: DrawSolid(canvas); break;
    case pmLiquid: DrawLiquid(canvas); break;
    case pmMixture: DrawMixture(canvas); break;
    default: break;
    }
}

void TTube::DrawPaper(TCanvas& canvas, TCopyMode mode)
{
    if (Paper == nullptr || !Paper->TubeImage) return;
    const TBitmap& image = *Paper->TubeImage;
    canvas.CopyMode = mode;
    canvas.CopyRect(Rect(PaperLeft, PaperTop, PaperRight, PaperBottom), *image.Canvas(),
                    Rect(0, 0, image.Width(), image.Height()));
    canvas.CopyMode = cmSrcCopy;
}

void TTube::DrawEmpty(TCanvas& canvas)
{
    DrawPaper(canvas, cmSrcCopy);
}

void TTube::DrawSolid(TCanvas& canvas)
{
    DrawLevel(canvas, LevelLines, RoundLevel(Amount, LevelStep), Material.Color,
              [&](int i) { DrawGrains(canvas, i); });
}

void TTube::DrawLiquid(TCanvas& canvas)
{
    DrawLevel(canvas, LevelLines, RoundLevel(Amount, LevelStep), Material.Color,
              [&](int i) { DrawTick(canvas, 0, i); });
    // Ink strip over the liquid: white shows the strip, black stays black.
    DrawPaper(canvas, cmSrcAnd);
}

void TTube::DrawMixture(TCanvas& canvas)
{
    const TMixtureColours colours = MixtureColours(Material.Code);
    const int s = RoundLevel(Solid, LevelStep);
    const int l = RoundLevel(Liquid, LevelStep);
    DrawLevel(canvas, LevelLines, s, colours.Solid, [&](int i) { DrawGrains(canvas, i); });
    // The solution stands on the solid; past the top its surface stays on the top line.
    const int top = LevelLines.Count;
    for (int i = s + 1; i <= s + l - 1 && i <= top; ++i) {
        canvas.Pen.Color = colours.Solution;
        DrawTableLine(canvas, LevelLines[i]);
        DrawTick(canvas, s, i);
    }
    if (l >= 1) {
        canvas.Pen.Color = clBlack;
        DrawTableLine(canvas, LevelLines[std::min(s + l, top)]);
    }
}
