// A tube's graph, drawn with the core's canvas: liquid, undissolved solid
// and dissolved solid (ml) over time on the laboratory's clock (mm:ss), with
// a legend in Greek. No chart library: a few lines, a small built-in font.
#pragma once

#include "app/Notebook.h"
#include "platform/Graphics.h"

#include <cstdint>
#include <string_view>
#include <vector>

inline constexpr int GraphWidth = 480;
inline constexpr int GraphHeight = 300;

// Draws samples on out, made width x height (at least 160 x 120; smaller
// sizes are raised to it); the last values hold until `until` (the
// notebook's Clock(); the last sample's time when earlier). Without
// samples: the empty axes.
void DrawTubeGraph(TBitmap& out, const std::vector<TTubeSample>& samples, std::int64_t until, int width = GraphWidth,
                   int height = GraphHeight);

// Text in the graph's font (digits, ':', ',', '.', "ml" and the Greek
// lowercase letters of the legend); other characters are left as gaps.
// Returns the width drawn. scale: pixels per font pixel.
int DrawGraphText(TCanvas& canvas, int x, int y, std::string_view utf8, TColor colour, int scale = 1);
int GraphTextWidth(std::string_view utf8, int scale = 1);
