// Prints the paint areas of resources/PaintAreas.h as JSON, so that the
// picture generator draws around the very tables the laboratory uses.
#include "resources/PaintAreas.h"

#include <iostream>

namespace {

// Writes a whole member with its leading comma, so another member must come before it in the
// object. An empty list still gives its key with [].
void Segs(const char* key, const std::vector<TLineSeg>& segs)
{
    std::cout << ",\"" << key << "\":[";
    for (std::size_t i = 0; i < segs.size(); ++i)
        std::cout << (i ? "," : "") << '[' << segs[i].X1 << ',' << segs[i].Y1 << ',' << segs[i].X2 << ',' << segs[i].Y2 << ']';
    std::cout << ']';
}

// Writes only the array, with no key or comma, so that it can serve as a member's value and as one
// element of the polygon list.
void Points(const std::vector<TPoint>& points)
{
    std::cout << '[';
    for (std::size_t i = 0; i < points.size(); ++i) std::cout << (i ? "," : "") << '[' << points[i].X << ',' << points[i].Y << ']';
    std::cout << ']';
}

} // namespace

int main()
{
    const auto areas = PaintAreas();
    std::cout << '[';
    for (std::size_t n = 0; n < areas.size(); ++n) {
        const TPaintArea& a = areas[n];
        // The pictures come first because this member has no leading comma; each later one brings
        // its own. Names are written unescaped, so they must hold no quotes or backslashes.
        std::cout << (n ? "," : "") << "{\"pictures\":[";
        for (std::size_t i = 0; i < a.Pictures.size(); ++i) std::cout << (i ? "," : "") << '"' << a.Pictures[i] << '"';
        std::cout << ']';
        Segs("lines", a.Lines);
        Segs("strokes", a.Strokes);
        std::cout << ",\"pixels\":";
        Points(a.Pixels);
        std::cout << ",\"polygons\":[";
        for (std::size_t i = 0; i < a.Polygons.size(); ++i) {
            std::cout << (i ? "," : "");
            Points(a.Polygons[i]);
        }
        std::cout << "],\"rects\":[";
        for (std::size_t i = 0; i < a.Rects.size(); ++i)
            std::cout << (i ? "," : "") << '[' << a.Rects[i].Left << ',' << a.Rects[i].Top << ',' << a.Rects[i].Right << ',' << a.Rects[i].Bottom << ']';
        std::cout << ']';
        // Rows and fans repeat segments already printed under lines, sorted by how they meet the
        // vessel.
        Segs("rows", a.Rows);
        Segs("fans", a.Fans);
        std::cout << '}';
    }
    std::cout << "]\n";
}
