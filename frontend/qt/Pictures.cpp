/*
 * Converts platform bitmaps to Qt pictures a row at a time: opaque images go through the clipped
 * rectangle copy, while glyphs take their own loop that turns one colour transparent, and icons
 * build on that.
 */
#include "frontend/qt/Pictures.h"

#include <QPixmap>

void CopyRect(const TBitmap& bitmap, const TRect& r, QImage& image, QPoint origin)
{
    // The image's area in bitmap coordinates: origin x 10 and width 20 give columns 10 to 29.
    const TRect target = Rect(origin.x(), origin.y(), origin.x() + image.width(), origin.y() + image.height());
    const TRect clipped = IntersectRect(IntersectRect(r, Rect(0, 0, bitmap.Width(), bitmap.Height())), target);
    // A row at a time, in a loop the compiler can vectorise.
    const int n = clipped.Width();
    if (n <= 0) return;
    for (int y = clipped.Top; y < clipped.Bottom; ++y) {
        const TColor* from = bitmap.Row(y) + clipped.Left;
        // Back to image coordinates: bitmap column 12 with origin x 10 lands in column 2.
        auto* to = reinterpret_cast<QRgb*>(image.scanLine(y - origin.y())) + (clipped.Left - origin.x());
        for (int i = 0; i < n; ++i) to[i] = ToQRgb(from[i]);
    }
}

QImage ToImage(const TBitmap& bitmap)
{
    // QImage leaves new pixels uninitialised; the copy below covers them all.
    QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_RGB32);
    CopyRect(bitmap, Rect(0, 0, bitmap.Width(), bitmap.Height()), image);
    return image;
}

QImage ToGlyphImage(const TBitmap& bitmap)
{
    // Needs an alpha channel, unlike the opaque copy's RGB32.
    QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_ARGB32);
    const TColor clear = bitmap.TransparentColor();
    for (int y = 0; y < bitmap.Height(); ++y) {
        const TColor* from = bitmap.Row(y);
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < bitmap.Width(); ++x) line[x] = from[x] == clear ? qRgba(0, 0, 0, 0) : ToQRgb(from[x]);
    }
    return image;
}

QIcon ToGlyphIcon(const TBitmap& bitmap)
{
    if (bitmap.Empty()) return {};
    return QIcon(QPixmap::fromImage(ToGlyphImage(bitmap)));
}
