#include "frontend/qt/Pictures.h"

#include <QPixmap>

QRgb ToQRgb(TColor c)
{
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

void CopyRect(const TBitmap& bitmap, const TRect& r, QImage& image)
{
    const TRect clipped = IntersectRect(r, Rect(0, 0, bitmap.Width(), bitmap.Height()));
    for (int y = clipped.Top; y < clipped.Bottom; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = clipped.Left; x < clipped.Right; ++x) line[x] = ToQRgb(bitmap.Pixel(x, y));
    }
}

QImage ToImage(const TBitmap& bitmap)
{
    QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_RGB32);
    CopyRect(bitmap, Rect(0, 0, bitmap.Width(), bitmap.Height()), image);
    return image;
}

QImage ToGlyphImage(const TBitmap& bitmap)
{
    QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_ARGB32);
    const TColor clear = bitmap.TransparentColor();
    for (int y = 0; y < bitmap.Height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < bitmap.Width(); ++x) {
            const TColor c = bitmap.Pixel(x, y);
            line[x] = c == clear ? qRgba(0, 0, 0, 0) : ToQRgb(c);
        }
    }
    return image;
}

QIcon ToGlyphIcon(const TBitmap& bitmap)
{
    if (bitmap.Empty()) return {};
    return QIcon(QPixmap::fromImage(ToGlyphImage(bitmap)));
}
