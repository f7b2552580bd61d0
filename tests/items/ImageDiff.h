// Compares two pictures pixel by pixel for the drawing tests.
#pragma once

#include "platform/Graphics.h"

#include <sstream>
#include <string>

// The differing pixels (the first few) and how many differ; empty when equal.
inline std::string Differences(const TBitmap& actual, const TBitmap& expected)
{
    if (actual.Width() != expected.Width() || actual.Height() != expected.Height())
        return "size " + std::to_string(actual.Width()) + "x" + std::to_string(actual.Height());
    std::ostringstream out;
    int count = 0;
    for (int y = 0; y < expected.Height(); ++y)
        for (int x = 0; x < expected.Width(); ++x)
            if (actual.Pixel(x, y) != expected.Pixel(x, y) && count++ < 10)
                out << "(" << x << "," << y << ") is " << std::hex << actual.Pixel(x, y) << " not "
                    << expected.Pixel(x, y) << std::dec << "; ";
    if (count > 0) out << count << " pixels differ";
    return out.str();
}
