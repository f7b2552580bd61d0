// The host's copy of the bench's pixels: every colour exactly, only the
// damaged rectangle, never past the picture's edges.
#include "frontend/qt/Pictures.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Checks the copying of a damaged rectangle from a bitmap into a QImage, pixel by pixel. Colours
// fills a bitmap with eight fixed colours, then with random ones from a fixed seed, so each run
// sees the same picture. Each case starts from a green image, calls CopyRect and expects the
// bitmap's colour inside the damage and green elsewhere. Two pixels converted by ToImage are
// compared last.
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

// The canvas paints each damaged rectangle from a part as big as the
// rectangle: the part's top-left pixel shows the bitmap's pixel origin.
TEST(BenchPixels, ADamagedRectangleIsCopiedExactlyAndNothingElse)
{
    const TBitmap bitmap = Colours(37, 11);
    struct Case {
        const char* Name;
        TRect Damaged;
        QRect Part; // where the image lies over the bitmap
    };
    const QRect whole(0, 0, 37, 11);
    // Rect takes a right and a bottom edge, QRect a width and a height: Rect(5, 3, 25, 9) and
    // QRect(5, 3, 20, 6) cover the same area.
    const Case cases[] = {
        {"whole", Rect(0, 0, 37, 11), whole},
        {"inside", Rect(5, 3, 25, 9), whole},
        {"one pixel", Rect(36, 10, 37, 11), whole},
        {"over the right and bottom edges", Rect(30, 8, 60, 40), whole},
        {"over the left and top edges", Rect(-10, -4, 3, 2), whole},
        {"empty", Rect(4, 4, 4, 9), whole},
        {"all outside", Rect(40, 0, 50, 11), whole},
        {"a part, at its own place", Rect(5, 3, 25, 9), QRect(5, 3, 20, 6)},
        {"a part, damaged beyond it", Rect(0, 0, 37, 11), QRect(30, 7, 7, 4)},
        {"a part, damaged partly", Rect(2, 2, 8, 5), QRect(4, 1, 10, 10)},
        {"a part over the bitmap's edge", Rect(0, 0, 37, 11), QRect(33, 9, 8, 4)},
    };
    for (const Case& c : cases) {
        QImage image(c.Part.size(), QImage::Format_RGB32);
        image.fill(Qt::green);
        CopyRect(bitmap, c.Damaged, image, c.Part.topLeft());
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const int bx = x + c.Part.left();
                const int by = y + c.Part.top();
                // Right and Bottom are exclusive, so Rect(36, 10, 37, 11) is one pixel and Rect(4,
                // 4, 4, 9) none. Damage beyond the bitmap counts as untouched.
                const bool damaged = bx >= c.Damaged.Left && bx < c.Damaged.Right && by >= c.Damaged.Top &&
                                     by < c.Damaged.Bottom && whole.contains(bx, by);
                const TColor b = bitmap.Pixel(bx, by);
                const QRgb expected = damaged ? qRgb(GetRValue(b), GetGValue(b), GetBValue(b)) : qRgb(0, 255, 0);
                ASSERT_EQ(image.pixel(x, y), expected) << c.Name << " at " << bx << "," << by;
            }
    }
    // Both pixels are named colours in the first row; red would come out blue if the channels were
    // swapped.
    EXPECT_EQ(ToImage(bitmap).pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(ToImage(bitmap).pixel(2, 0), qRgb(255, 0, 0));
}

} // namespace
