// The pictures against the drawing tables: contents drawn behind a picture
// must show through its white pixels and stay inside its glass, and every
// file must be the 16-colour bitmap of the size the items expect.
#include "platform/Graphics.h"
#include "platform/Resources.h"
#include "resources/PaintAreas.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One picture the tests expect. Name is both the resource name given to LoadBitmap and the stem of
// the .bmp file under resources/, so one entry drives the file tests and the compiled-in tests;
// the sizes are in pixels.
struct TPictureSize {
    std::string Name;
    int Width;
    int Height;
};

// Builds 37 entries: 17 written out, two for each of five boxes and one for each of ten menu
// items. A new picture must be added here, or the size, format and white-corner tests pass it by.
std::vector<TPictureSize> AllPictures()
{
    std::vector<TPictureSize> sizes = {
        {"Tube_Up", 24, 137},          {"Tube_Down", 147, 34},
        {"WaterBottle_Up", 85, 142},   {"WaterBottle_Down", 154, 100},
        {"EthanolBottle_Up", 85, 142}, {"EthanolBottle_Down", 154, 100},
        {"Cylinder10ml_Up", 44, 105},  {"Cylinder10ml_Down", 115, 47},
        {"ROD", 7, 250},               {"PAPER", 10, 80},
        {"PEN", 30, 110},              {"MARKER", 40, 120},
        {"WASTEBOX2", 200, 120},       {"Glyph_Clean", 34, 34},
        {"Glyph_Substances", 32, 32},   {"Glyph_Files", 32, 32},
        {"Glyph_Notebook", 32, 32},
    };
    for (const char* box : {"NaClBox", "SugarBox", "IodineBox", "CuSO4Box", "ChalcBox"}) {
        sizes.push_back({std::string(box) + "_Up", 77, 58});
        sizes.push_back({std::string(box) + "_Down", 70, 90});
    }
    for (const char* item : {"Tube", "Cylinder10ml", "Rod", "Water", "Ethanol", "NaCl", "Sugar", "Iodine", "CuSO4", "Chalc"})
        sizes.push_back({std::string("Menu_") + item, 16, 16});
    return sizes;
}

// Binary mode keeps line-end bytes as they are; translating them would shift the header offsets. A
// file that can't be opened gives an empty string, which BmpFormatProblem reports as "not a BMP
// file".
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads a little-endian 32-bit value, so the bytes 118, 0, 0, 0 give 118. The cast through
// unsigned char stops a byte of 0x80 or more from being sign-extended over the higher ones. There
// is no bounds check: the caller must know that at + 3 is inside the string.
std::uint32_t U32(const std::string& b, std::size_t at)
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
std::uint16_t U16(const std::string& b, std::size_t at)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

// What a file lacks to be an uncompressed, bottom-up, 4-bit BMP with a
// 16-entry palette and the given size; empty when it is one.
std::string BmpFormatProblem(const std::string& bytes, int width, int height)
{
    std::ostringstream out;
    // 54 is the 14-byte file header plus the 40-byte info header, and 64 is 16 palette entries of
    // 4 bytes. This test has to return first, since the header reads below reach offset 49
    // unchecked. The later problems are collected instead, so one run names them all.
    if (bytes.size() < 54 + 64 || bytes.compare(0, 2, "BM") != 0) return "not a BMP file";
    if (U32(bytes, 14) != 40) out << "header size " << U32(bytes, 14) << "; ";
    // Read as signed because a top-down BMP stores its height as a negative number, which then
    // fails the size comparison.
    const auto w = static_cast<std::int32_t>(U32(bytes, 18));
    const auto h = static_cast<std::int32_t>(U32(bytes, 22));
    if (w != width || h != height) out << "size " << w << " x " << h << "; ";
    if (U16(bytes, 28) != 4) out << U16(bytes, 28) << " bits per pixel; ";
    if (U32(bytes, 30) != 0) out << "compressed; ";
    // A colour count of 0 means the full palette of the depth, which is 16 at 4 bits, so both
    // values are accepted.
    if (U32(bytes, 46) != 0 && U32(bytes, 46) != 16) out << U32(bytes, 46) << " colours; ";
    // Two pixels share a byte and each row is padded to 4 bytes. A width of 85 gives 43 bytes,
    // padded to 44. Only a minimum length is asked for, so bytes after the last row are allowed.
    const std::size_t rowBytes = (static_cast<std::size_t>(width + 1) / 2 + 3) / 4 * 4;
    if (U32(bytes, 10) != 54 + 64 || bytes.size() < 54 + 64 + rowBytes * static_cast<std::size_t>(height))
        out << "pixel data misplaced or short; ";
    return out.str();
}

// Every pixel the area's primitives paint, drawn with the laboratory's own
// canvas operations in black on a white bitmap of the picture's size.
TBitmap PaintedPixels(const TPaintArea& area, int width, int height)
{
    TBitmap mask(width, height);
    TCanvas& canvas = *mask.Canvas();
    // Both colours are set because a polygon takes its outline from the pen and its inside from
    // the brush. With everything black on white, the order of the drawing steps below makes no
    // difference.
    canvas.Pen.Color = clBlack;
    canvas.Brush.Color = clBlack;
    for (const TLineSeg& s : area.Lines) DrawTableLine(canvas, s);
    for (const TLineSeg& s : area.Strokes) DrawStroke(canvas, s);
    for (const TPoint& p : area.Pixels) canvas.SetPixel(p.X, p.Y, clBlack);
    for (const auto& polygon : area.Polygons) canvas.Polygon(polygon);
    for (const TRect& r : area.Rects) canvas.FillRect(r);
    return mask;
}

// Scans row by row from the top, so it returns the leftmost pixel of the highest painted row, or
// (-1, -1) when the mask is all white.
TPoint FirstPainted(const TBitmap& mask)
{
    for (int y = 0; y < mask.Height(); ++y)
        for (int x = 0; x < mask.Width(); ++x)
            if (mask.Pixel(x, y) != clWhite) return {x, y};
    return {-1, -1};
}

std::vector<TPoint> CoveredContents(const TPaintArea& area, const TBitmap& picture)
{
    // The mask has the picture's size, so the same x and y mean the same pixel in both. A pixel is
    // covered when neither is white there: contents are drawn at it and the picture would paint
    // over them.
    const TBitmap mask = PaintedPixels(area, picture.Width(), picture.Height());
    std::vector<TPoint> covered;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            if (mask.Pixel(x, y) != clWhite && picture.Pixel(x, y) != clWhite) covered.push_back({x, y});
    return covered;
}

int Sign(int v) { return (v > 0) - (v < 0); }

// Level lines with no glass within two pixels beyond their ends: a row needs
// it beside both ends, a line fanning out of an opening beyond its far end.
std::vector<TLineSeg> UncontainedLines(const TPaintArea& area, const TBitmap& picture)
{
    const auto solid = [&](int x, int y) { return picture.Pixel(x, y) != clWhite; };
    std::vector<TLineSeg> open;
    // X1 must be the left end and X2 the right. A row from 18 to 25 needs glass at 17 or 16 and
    // also at 26 or 27; a gap on either side alone makes it open.
    for (const TLineSeg& s : area.Rows)
        if (!(solid(s.X1 - 1, s.Y1) || solid(s.X1 - 2, s.Y1)) || !(solid(s.X2 + 1, s.Y2) || solid(s.X2 + 2, s.Y2)))
            open.push_back(s);
    // Only the X2, Y2 end is searched, so a fan's points must run from the opening towards the
    // wall.
    for (const TLineSeg& s : area.Fans) {
        const int sx = Sign(s.X2 - s.X1);
        const int sy = Sign(s.Y2 - s.Y1);
        bool walled = false;
        // The search goes only in the line's own direction. A level line looks at the two pixels
        // straight ahead; a slanting one looks at the 3 by 3 block starting at its end. The end
        // itself, a = b = 0, is left out because it belongs to the contents.
        for (int a = 0; a <= (sx ? 2 : 0); ++a)
            for (int b = 0; b <= (sy ? 2 : 0); ++b)
                if ((a || b) && solid(s.X2 + a * sx, s.Y2 + b * sy)) walled = true;
        if (!walled) open.push_back(s);
    }
    return open;
}

std::string Describe(const std::vector<TPoint>& points)
{
    std::ostringstream out;
    // Stops after ten points, so a picture that covers a whole area still gives a readable failure
    // message.
    for (std::size_t i = 0; i < points.size() && i < 10; ++i) out << '(' << points[i].X << ", " << points[i].Y << ") ";
    return out.str();
}

// A missing picture fails the test here without ending it. The result can then be null, so callers
// skip it and go on to the next picture.
std::unique_ptr<TBitmap> Load(const std::string& name)
{
    auto picture = LoadBitmap(name);
    EXPECT_TRUE(picture) << name << " is not compiled in";
    return picture;
}

} // namespace

TEST(PictureFiles, AreUncompressedSixteenColourBitmapsOfTheirSize)
{
    for (const TPictureSize& expected : AllPictures()) {
        // Reads the file in the source tree, not the compiled-in resource, which has its own test
        // below.
        const std::string bytes = ReadFile(std::string(ORVENTILA_SOURCE_DIR) + "/resources/" + expected.Name + ".bmp");
        EXPECT_EQ(BmpFormatProblem(bytes, expected.Width, expected.Height), "") << expected.Name;
    }
}

TEST(PictureFiles, FormatCheckRejectsOtherDepthsAndSizes)
{
    const std::string good = ReadFile(std::string(ORVENTILA_SOURCE_DIR) + "/resources/Menu_Tube.bmp");
    // Must hold before the copies are changed: it proves the string is long enough to index, and
    // that each rejection below comes from the one changed value.
    ASSERT_EQ(BmpFormatProblem(good, 16, 16), "");
    EXPECT_NE(BmpFormatProblem(good, 16, 17), "");
    std::string eightBit = good;
    // Offset 28 is the low byte of the bit depth, so 4 becomes 8.
    eightBit[28] = 8;
    EXPECT_NE(BmpFormatProblem(eightBit, 16, 16), "");
    std::string topDown = good;
    // Offset 25 is the highest byte of the height. Setting it to 0xFF turns 16 into -16777200,
    // negative as in a top-down file.
    topDown[25] = static_cast<char>(0xFF);
    EXPECT_NE(BmpFormatProblem(topDown, 16, 16), "");
}

TEST(Pictures, AreCompiledInUnderTheirNamesAndSizes)
{
    for (const TPictureSize& expected : AllPictures()) {
        const auto picture = Load(expected.Name);
        if (!picture) continue;
        EXPECT_EQ(picture->Width(), expected.Width) << expected.Name;
        EXPECT_EQ(picture->Height(), expected.Height) << expected.Name;
    }
}

TEST(Pictures, TransparentOnesHaveAWhiteLowerLeftPixel)
{
    for (const TPictureSize& expected : AllPictures()) {
        if (expected.Name == "PAPER") continue; // the strip is never drawn transparently
        const auto picture = Load(expected.Name);
        if (!picture) continue;
        EXPECT_EQ(picture->Pixel(0, picture->Height() - 1), clWhite) << expected.Name;
    }
}

TEST(Pictures, AreWhiteWhereverContentsAreDrawn)
{
    for (const TPaintArea& area : PaintAreas())
        for (const std::string& name : area.Pictures) {
            const auto picture = Load(name);
            if (!picture) continue;
            // An area can list several pictures, and each is held against the same drawing
            // primitives.
            const auto covered = CoveredContents(area, *picture);
            EXPECT_TRUE(covered.empty()) << name << " covers contents at " << Describe(covered);
        }
}

TEST(Pictures, HoldTheirLevelLinesInsideTheGlass)
{
    for (const TPaintArea& area : PaintAreas())
        for (const std::string& name : area.Pictures) {
            const auto picture = Load(name);
            if (!picture) continue;
            for (const TLineSeg& s : UncontainedLines(area, *picture))
                ADD_FAILURE() << name << ": no glass beyond the line (" << s.X1 << ", " << s.Y1 << ") - (" << s.X2
                              << ", " << s.Y2 << ")";
        }
}

// The checks themselves: a picture that paints over a level line, or whose
// wall has a gap, must be caught.
TEST(PictureChecks, CatchAPixelOverTheContentsAndAGapInTheWall)
{
    for (const TPaintArea& area : PaintAreas()) {
        const auto picture = Load(area.Pictures.front());
        if (!picture) continue;
        // Takes the last row, or the last fan when the area has no rows, so an area needs at least
        // one of the two as well as a picture.
        const TLineSeg& top = area.Rows.empty() ? area.Fans.back() : area.Rows.back();

        const TPoint painted = FirstPainted(PaintedPixels(area, picture->Width(), picture->Height()));
        // The damage is done to a copy. One black pixel on a spot known to be painted is the
        // smallest fault CoveredContents has to find.
        TBitmap covering(*picture);
        covering.SetPixel(painted.X, painted.Y, clBlack);
        EXPECT_FALSE(CoveredContents(area, covering).empty()) << area.Pictures.front();

        TBitmap gap(*picture);
        // Whitens the 5 by 5 block around the line's X2 end. That takes in each pixel
        // UncontainedLines can look at beyond this end, so no remaining glass can count as its
        // wall.
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) gap.SetPixel(top.X2 + dx, top.Y2 + dy, clWhite);
        EXPECT_FALSE(UncontainedLines(area, gap).empty()) << area.Pictures.front();
    }
}
