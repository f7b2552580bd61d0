// Small controls and helpers shared by the platform tests.
#pragma once

#include "platform/Controls.h"

#include <string>
#include <vector>

// A windowless control that fills itself with one colour and logs events.
class TSwatch : public TGraphicControl {
public:
    TSwatch(TComponent* owner, TWinControl* parent, TRect bounds, TColor colour)
        : TGraphicControl(owner), Colour(colour)
    {
        SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
        SetParent(parent);
    }
    TColor Colour;
    int Paints = 0;

protected:
    void Paint() override
    {
        ++Paints;
        Canvas()->Brush.Color = Colour;
        Canvas()->FillRect(Rect(0, 0, Width(), Height()));
    }
};

// Renders a bitmap region as text rows, one character per pixel, for readable failures.
inline std::string Picture(const TBitmap& b, const std::vector<std::pair<TColor, char>>& legend)
{
    std::string out;
    for (int y = 0; y < b.Height(); ++y) {
        for (int x = 0; x < b.Width(); ++x) {
            char ch = '?';
            for (const auto& [c, k] : legend)
                if (b.Pixel(x, y) == c) ch = k;
            out += ch;
        }
        out += '\n';
    }
    return out;
}
