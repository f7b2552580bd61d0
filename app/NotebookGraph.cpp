/*
 * Draws a tube's samples as a step graph into a bitmap, with filled rectangles, lines and a font
 * kept as strings. Text goes from UTF-8 bytes to code points, then to glyphs, each font pixel
 * becoming a small square. The graph is built in a fixed order: the legend is laid out first,
 * since it decides where the plot begins, then the ranges are found and rounded up to even steps.
 * Grid, axes, series and legend are painted last, later paint covering earlier.
 */
#include "app/NotebookGraph.h"

#include "app/NotebookTexts.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// ---- The font: 5 x 10 cells; rows 0-1 accents, 2-8 digits and tall
// letters, 4-8 the small letters, 9 descenders. ----

struct TGlyph {
    char32_t Code;
    int Top; // the first row of Rows
    // Entries not given are null, and the first null ends the glyph. Rows[0] lies on cell row Top,
    // so '.' with Top 8 needs a single string.
    const char* Rows[10];
};

// clang-format off
const TGlyph Glyphs[] = {
    {U'0', 2, {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "}},
    {U'1', 2, {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {U'2', 2, {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}},
    {U'3', 2, {"#####", "   # ", "  #  ", "   # ", "    #", "#   #", " ### "}},
    {U'4', 2, {"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "}},
    {U'5', 2, {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "}},
    {U'6', 2, {"  ## ", " #   ", "#    ", "#### ", "#   #", "#   #", " ### "}},
    {U'7', 2, {"#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "}},
    {U'8', 2, {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "}},
    {U'9', 2, {" ### ", "#   #", "#   #", " ####", "    #", "   # ", " ##  "}},
    {U':', 4, {"     ", "  #  ", "     ", "     ", "  #  "}},
    {U',', 7, {"  #  ", "  #  ", " #   "}},
    {U'.', 8, {"  #  "}},
    {U'-', 6, {" ### "}},
    {U'(', 2, {"   # ", "  #  ", " #   ", " #   ", " #   ", "  #  ", "   # "}},
    {U')', 2, {" #   ", "  #  ", "   # ", "   # ", "   # ", "  #  ", " #   "}},
    {U'm', 4, {"## # ", "# # #", "# # #", "# # #", "# # #"}},
    {U'l', 2, {" ##  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {U'α', 4, {" ## #", "#  # ", "#  # ", "#  # ", " ## #"}},
    {U'ά', 2, {"  #  ", " #   ", " ## #", "#  # ", "#  # ", "#  # ", " ## #"}},
    {U'γ', 4, {"#   #", " # # ", " # # ", "  #  ", "  #  ", "  #  "}},
    {U'δ', 2, {" ### ", "#    ", " ### ", "#   #", "#   #", "#   #", " ### "}},
    {U'ε', 4, {" ####", "#    ", " ### ", "#    ", " ####"}},
    {U'έ', 2, {"   # ", "  #  ", " ####", "#    ", " ### ", "#    ", " ####"}},
    {U'ι', 4, {" #   ", " #   ", " #   ", " #   ", "  ## "}},
    {U'λ', 2, {"#    ", " #   ", " #   ", "  #  ", " # # ", "#   #", "#   #"}},
    {U'μ', 4, {"#   #", "#   #", "#   #", "#  ##", "### #", "#    "}},
    {U'ν', 4, {"#   #", "#   #", " # # ", " # # ", "  #  "}},
    {U'ο', 4, {" ### ", "#   #", "#   #", "#   #", " ### "}},
    {U'ό', 2, {"   # ", "  #  ", " ### ", "#   #", "#   #", "#   #", " ### "}},
    {U'ρ', 4, {" ### ", "#   #", "#   #", "#### ", "#    ", "#    "}},
    {U'σ', 4, {" ####", "#  # ", "#   #", "#   #", " ### "}},
    {U'τ', 4, {"#####", "  #  ", "  #  ", "  #  ", "   ##"}},
    {U'υ', 4, {"#   #", "#   #", "#   #", "#   #", " ### "}},
};
// clang-format on

constexpr int CellWidth = 6; // 5 and a gap
constexpr int CellHeight = 10;

// The next code point of UTF-8 text; a broken byte counts as one unknown character.
char32_t NextCode(std::string_view text, std::size_t& at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char b = byte(at);
    // The lead byte tells how many bytes follow: 0x35 gives 0, 0xCE gives 1. -1 marks a byte that
    // cannot start a character, such as a stray continuation byte.
    int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    // A sequence cut short by the end of the text is broken too. Skipping just one byte lets
    // decoding resume at the next one, and callers' loops still advance. Needs at < text.size().
    if (extra < 0 || at + static_cast<std::size_t>(extra) >= text.size() + (extra == 0 ? 1 : 0)) {
        ++at;
        return 0xFFFD;
    }
    // The mask drops the length bits of the lead byte. For CE B1: 0xCE & 0x1F = 0x0E, then 0x0E <<
    // 6 | 0x31 = 0x3B1, which is 'α'.
    char32_t code = extra == 0 ? b : b & (0x3F >> extra);
    for (int i = 1; i <= extra; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            ++at;
            return 0xFFFD;
        }
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    at += static_cast<std::size_t>(extra) + 1;
    return code;
}

// Null for a character outside the font, which includes the space and the 0xFFFD of a broken byte.
const TGlyph* GlyphOf(char32_t code)
{
    for (const TGlyph& g : Glyphs)
        if (g.Code == code) return &g;
    return nullptr;
}

} // namespace

// Counts characters, not bytes, and includes the gap after the last: "υγρό" is 8 bytes but 4
// characters, so 4 * 6 * 2 = 48 pixels at scale 2.
int GraphTextWidth(std::string_view utf8, int scale)
{
    int count = 0;
    for (std::size_t at = 0; at < utf8.size(); ++count) NextCode(utf8, at);
    return count * CellWidth * scale;
}

int DrawGraphText(TCanvas& canvas, int x, int y, std::string_view utf8, TColor colour, int scale)
{
    // The brush keeps this colour afterwards, so a caller must set its own again before its next
    // fill.
    canvas.Brush.Color = colour;
    int left = x;
    for (std::size_t at = 0; at < utf8.size();) {
        const TGlyph* glyph = GlyphOf(NextCode(utf8, at));
        if (glyph != nullptr) {
            for (int row = 0; row + glyph->Top < CellHeight && glyph->Rows[row] != nullptr; ++row)
                for (int col = 0; col < 5 && glyph->Rows[row][col] != '\0'; ++col)
                    if (glyph->Rows[row][col] == '#') {
                        const int px = left + col * scale;
                        // Top lowers the glyph within its cell: ',' with Top 7 starts 14 pixels
                        // below y at scale 2.
                        const int py = y + (glyph->Top + row) * scale;
                        canvas.FillRect({px, py, px + scale, py + scale});
                    }
        }
        // Unknown characters advance as well, which keeps the result equal to GraphTextWidth.
        left += CellWidth * scale;
    }
    return left - x;
}

namespace {

constexpr TColor LiquidColour = RGB(0, 70, 220);
constexpr TColor SolidColour = RGB(150, 90, 30);
constexpr TColor DissolvedColour = RGB(0, 150, 60);
constexpr TColor AxisColour = RGB(0, 0, 0);
constexpr TColor GridColour = RGB(225, 225, 225);

// A round step (1, 2 or 5 times a power of ten) that divides span into at most `most` parts.
double NiceStep(double span, int most)
{
    // The lower bound keeps log10 away from zero. Example: span 7.3 in at most 5 parts gives raw
    // 1.46 and power 1; 1 is too small, so the step is 2.
    const double raw = std::max(span, 1e-9) / most;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double f : {1.0, 2.0, 5.0, 10.0})
        if (f * power >= raw) return f * power;
    return 10 * power;
}

// Seconds between time ticks: whole, and of the kind a clock shows.
std::int64_t TimeStep(std::int64_t spanMs, int most)
{
    static const std::int64_t steps[] = {1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600, 7200};
    // The first step that covers the span wins: 95 s with at most 4 parts needs 23.75 s or more,
    // so 30.
    for (const std::int64_t s : steps)
        if (s * 1000 * most >= spanMs) return s;
    // Beyond the table the step stays at four hours, and there may then be more than `most` parts.
    return 14400;
}

} // namespace

void DrawTubeGraph(TBitmap& out, const std::vector<TTubeSample>& samples, std::int64_t until, int width, int height)
{
    using namespace notebook_texts;
    width = std::max(width, 160);
    height = std::max(height, 120);
    out.SetSize(width, height);
    TCanvas& canvas = *out.Canvas();
    canvas.Brush.Color = clWhite;
    canvas.FillRect({0, 0, width, height});

    const int scale = width >= 400 && height >= 240 ? 2 : 1;
    const int text = CellHeight * scale;
    // The plot's frame: room for the labels left and below, the legend above.
    const int left = 6 * CellWidth * scale;
    const int right = width - 8 * scale;
    // The legend, in rows above the plot, and the plot below it.
    struct TSeries {
        // A pointer to member, so one loop can draw all three values.
        double TTubeSample::*Value;
        TColor Colour;
        const char* Name;
        TPoint At{};
    };
    TSeries series[] = {{&TTubeSample::Liquid, LiquidColour, GraphLiquid},
                        {&TTubeSample::Solid, SolidColour, GraphSolid},
                        {&TTubeSample::Dissolved, DissolvedColour, GraphDissolved}};
    int legendX = left;
    int legendY = 4;
    for (TSeries& s : series) {
        const int w = 10 * scale + GraphTextWidth(s.Name, scale) + 6 * scale;
        // An entry that would pass the right edge starts a new row, unless it is first in its row.
        // At 480 x 300 the entries are 80, 212 and 224 wide from x = 72; the third would end at
        // 588, past 464, and wraps.
        if (legendX > left && legendX + w > right) {
            legendX = left;
            legendY += text + 4;
        }
        s.At = {legendX, legendY};
        legendX += w;
    }
    // Two text heights: one for the last legend row, one for the "ml" label over the axis.
    const int top = legendY + text * 2 + 6;
    const int bottom = height - text - 10;

    // At least 10 s and 1 ml, so that empty or all-zero samples still give axes and the divisions
    // by timeTop and mlTop never meet zero.
    std::int64_t end = std::max<std::int64_t>(10'000, until);
    double most = 1;
    for (const TTubeSample& s : samples) {
        end = std::max(end, s.Time);
        most = std::max({most, s.Liquid, s.Solid, s.Dissolved});
    }
    const double mlStep = NiceStep(most, 5);
    // Rounds up to a whole step: 7.3 ml with step 2 gives 8. The 1e-9 keeps a rounding error from
    // adding a step when the highest value already lies on one.
    const double mlTop = std::ceil(most / mlStep - 1e-9) * mlStep;
    // Allows seven character cells for each time label, so that neighbours do not run together.
    const std::int64_t secondStep = TimeStep(end, std::max(2, (right - left) / (CellWidth * scale * 7)));
    // Integer rounding up to a whole step: 95 000 ms with a 30 s step gives 120 000.
    const std::int64_t timeTop = ((end + secondStep * 1000 - 1) / (secondStep * 1000)) * secondStep * 1000;
    const auto xOf = [&](std::int64_t t) {
        return left + static_cast<int>((right - left) * static_cast<double>(t) / static_cast<double>(timeTop));
    };
    // Pixel rows grow downwards, so 0 ml is at bottom and mlTop at top.
    const auto yOf = [&](double ml) { return bottom - static_cast<int>(std::lround((bottom - top) * ml / mlTop)); };

    // Grid and labels.
    for (int i = 0; i * mlStep <= mlTop + 1e-9; ++i) {
        // Multiplied afresh each time, so rounding errors do not add up along the axis.
        const double ml = i * mlStep;
        const int y = yOf(ml);
        canvas.Brush.Color = GridColour;
        canvas.FillRect({left + 1, y, right, y + 1});
        // Steps below 1 ml need decimals; larger ones are whole numbers.
        const std::string label = mlStep < 1 ? Millilitres(ml) : std::to_string(static_cast<long long>(std::lround(ml)));
        DrawGraphText(canvas, left - 4 - GraphTextWidth(label, scale), y - 6 * scale, label, AxisColour, scale);
    }
    for (std::int64_t t = 0; t <= timeTop; t += secondStep * 1000) {
        const int x = xOf(t);
        canvas.Brush.Color = GridColour;
        canvas.FillRect({x, top, x + 1, bottom});
        const std::string label = ClockText(t);
        const int w = GraphTextWidth(label, scale);
        // Centred on its line, but held inside the bitmap at both ends. Digits begin at cell row
        // 2, so taking off 2 * scale puts their tops at bottom + 4 at either scale.
        DrawGraphText(canvas, std::clamp(x - w / 2, 0, width - w), bottom + 4 - 2 * scale, label, AxisColour, scale);
    }
    // After the grid, whose lines at time 0 and 0 ml would otherwise cover the axes.
    canvas.Brush.Color = AxisColour;
    canvas.FillRect({left, top, left + 1, bottom + 1});
    canvas.FillRect({left, bottom, right, bottom + 1});
    DrawGraphText(canvas, 2, top - text - 2, GraphMl, AxisColour, scale);

    // The three series: each value holds until the next sample.
    for (const TSeries& s : series) {
        canvas.Pen.Color = s.Colour;
        // Thickness comes from drawing the same line again one pixel higher.
        for (int thick = 0; thick < scale; ++thick) {
            for (std::size_t i = 0; i < samples.size(); ++i) {
                const int x = xOf(samples[i].Time);
                const int y = yOf(samples[i].*s.Value) - thick;
                if (i == 0) canvas.MoveTo(x, y);
                else canvas.LineTo(x, y);
                // The last value runs on to until, but never backwards when the sample is later
                // than that.
                const int next = i + 1 < samples.size() ? xOf(samples[i + 1].Time) : xOf(std::max(until, samples[i].Time));
                canvas.LineTo(next, y);
            }
            // LineTo, as in GDI, stops short of its end point, so the final pixel is set by hand.
            if (!samples.empty()) canvas.SetPixel(canvas.PenPos().X, canvas.PenPos().Y, s.Colour);
        }
    }

    for (const TSeries& s : series) {
        canvas.Brush.Color = s.Colour;
        const int middle = s.At.Y + text / 2 + scale;
        canvas.FillRect({s.At.X, middle - scale, s.At.X + 8 * scale, middle + scale});
        DrawGraphText(canvas, s.At.X + 10 * scale, s.At.Y, s.Name, AxisColour, scale);
    }
}
