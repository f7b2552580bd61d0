// The host's copy of the bench's pixels: every colour exactly, only the
// damaged rectangle, never past the picture's edges.
#include "frontend/qt/Pictures.h"

#include <gtest/gtest.h>

#include <random>

namespace {

TBitmap Colours(int width, int height)
{
    TBitmap bitmap(width, height);
    const TColor named[] = {clBlack, clWhite, clRed, RGB(0, 128, 0), RGB(0, 0, 255), RGB(1, 2, 3), RGB(255, 0, 255),
                            RGB(254, 1, 128)};
    std::mt19937 random(22);
    std::uniform_int_distribution<int> byte(0, 255);
    int i = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x, ++i)
            bitmap.SetPixel(x, y, i < static_cast<int>(std::size(named)) ? named[i]
                                                                        : RGB(byte(random), byte(random), byte(random)));
    return bitmap;
}

TEST(BenchPixels, ADamagedRectangleIsCopiedExactlyAndNothingElse)
{
    const TBitmap bitmap = Colours(37, 11);
    struct Case {
        const char* Name;
        TRect Damaged;
    };
    const Case cases[] = {
        {"whole", Rect(0, 0, 37, 11)},
        {"inside", Rect(5, 3, 25, 9)},
        {"one pixel", Rect(36, 10, 37, 11)},
        {"over the right and bottom edges", Rect(30, 8, 60, 40)},
        {"over the left and top edges", Rect(-10, -4, 3, 2)},
        {"empty", Rect(4, 4, 4, 9)},
        {"all outside", Rect(40, 0, 50, 11)},
    };
    for (const Case& c : cases) {
        QImage image(37, 11, QImage::Format_RGB32);
        image.fill(Qt::green);
        CopyRect(bitmap, c.Damaged, image);
        for (int y = 0; y < bitmap.Height(); ++y)
            for (int x = 0; x < bitmap.Width(); ++x) {
                const bool damaged = x >= c.Damaged.Left && x < c.Damaged.Right && y >= c.Damaged.Top && y < c.Damaged.Bottom;
                const TColor b = bitmap.Pixel(x, y);
                const QRgb expected = damaged ? qRgb(GetRValue(b), GetGValue(b), GetBValue(b)) : qRgb(0, 255, 0);
                ASSERT_EQ(image.pixel(x, y), expected) << c.Name << " at " << x << "," << y;
            }
    }
    EXPECT_EQ(ToImage(bitmap).pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(ToImage(bitmap).pixel(2, 0), qRgb(255, 0, 0));
}

} // namespace
