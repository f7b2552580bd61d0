// Platform bitmaps as Qt images and icons.
#pragma once

#include "platform/Graphics.h"

#include <QIcon>
#include <QImage>

// TColor is 0x00BBGGRR; Qt wants 0xAARRGGBB. Inline, so that a row of them vectorises.
inline QRgb ToQRgb(TColor c)
{
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

// The bitmap as it is, opaque.
QImage ToImage(const TBitmap& bitmap);
// Glyphs and menu pictures: every pixel of the lower-left pixel's colour is
// see-through, as the platform shows them.
QImage ToGlyphImage(const TBitmap& bitmap);
// Null for an empty bitmap.
QIcon ToGlyphIcon(const TBitmap& bitmap);

// Copies the rectangle r of the bitmap, as far as it lies in both, into
// image, opaque; the image's top-left pixel shows the bitmap's pixel origin.
void CopyRect(const TBitmap& bitmap, const TRect& r, QImage& image, QPoint origin = {});
