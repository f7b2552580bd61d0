// The Windows host's own parts, run under Wine: whole-pixel scaling and its
// mouse coordinates, the mouse's keys, pictures for the screen and menus,
// text in UTF-16, and files written so that a crash never leaves half of one.
#include "frontend/win32/Support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A scale is the dpi over 96, rounded to the nearest whole number and never below 1. 143 dpi is
// just under 1.5 and stays at 1, while 144 is exactly 1.5 and goes up to 2; 239 and 240 do the
// same around 2.5. The 0 row pins the lower bound, since rounding alone would give a scale of 0.
TEST(Scaling, WholePixelsPerBenchPixelRoundHalfUp)
{
    const struct {
        int Dpi, Scale;
    } cases[] = {{0, 1}, {72, 1}, {96, 1}, {120, 1}, {143, 1}, {144, 2}, {192, 2}, {239, 2}, {240, 3}, {288, 3}, {384, 4}};
    for (const auto& c : cases) EXPECT_EQ(win32::ScaleForDpi(c.Dpi), c.Scale) << c.Dpi << " dpi";
}

// The negative rows matter most: C++ division cuts towards zero, so -1 / 2 would give 0 and the
// bench's pixel 0 would be twice as wide as its neighbours. Rounding down gives -1 for both -1 and
// -2, and -2 for -3 and -4.
TEST(Scaling, DevicePointsRoundDownToBenchPixels)
{
    const struct {
        int Device, Scale, Logical;
    } cases[] = {{0, 1, 0},  {5, 1, 5},   {-7, 1, -7}, {0, 2, 0},   {1, 2, 0},   {2, 2, 1},
                 {3, 2, 1},  {-1, 2, -1}, {-2, 2, -1}, {-3, 2, -2}, {-4, 2, -2}, {8, 3, 2}};
    for (const auto& c : cases) EXPECT_EQ(win32::ToLogical(c.Device, c.Scale), c.Logical) << c.Device << " / " << c.Scale;
}

TEST(Mouse, KeysAndButtonsOfAMessage)
{
    const struct {
        // The key flags of a mouse message have no bit for Alt, so it is passed beside them.
        WPARAM Keys;
        bool Alt, Middle;
        TShiftState Shift;
    } cases[] = {
        {0, false, false, 0},
        {MK_LBUTTON, false, false, ssLeft},
        {MK_RBUTTON | MK_SHIFT, false, false, ssRight | ssShift},
        {MK_CONTROL, true, false, ssCtrl | ssAlt},
        // The middle button counts only as the bench heard it.
        {MK_MBUTTON, false, false, 0},
        {0, false, true, ssMiddle},
        {MK_LBUTTON | MK_RBUTTON | MK_MBUTTON | MK_SHIFT | MK_CONTROL, true, true,
         ssLeft | ssRight | ssMiddle | ssShift | ssCtrl | ssAlt},
    };
    for (const auto& c : cases) EXPECT_EQ(win32::ShiftOf(c.Keys, c.Alt, c.Middle), c.Shift) << c.Keys;
}

TEST(Text, GreekSurvivesTheRoundTrip)
{
    const std::string greek = "Ορβεντίλα: Θειικός χαλκός (γαλαζόπετρα)…";
    const std::wstring wide = win32::Widen(greek);
    // A round trip alone would also pass if both directions were wrong in matching ways, so the
    // first word is checked against its code units. It has nine letters, one UTF-16 unit each.
    EXPECT_EQ(wide.substr(0, 9), L"\u039F\u03C1\u03B2\u03B5\u03BD\u03C4\u03AF\u03BB\u03B1");
    EXPECT_EQ(win32::Narrow(wide), greek);
    EXPECT_TRUE(win32::Widen("").empty());
    EXPECT_TRUE(win32::Narrow(L"").empty());
}

// The device pixel at (x, y) of a surface drawn at a scale.
COLORREF Drawn(const win32::Surface& surface, int scale, int x, int y)
{
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // The bitmap is made from the screen's DC, because a new memory DC holds a single monochrome
    // pixel and would give a bitmap without colours.
    HBITMAP target = CreateCompatibleBitmap(screen, surface.Width() * scale, surface.Height() * scale);
    HGDIOBJ old = SelectObject(dc, target);
    surface.Blit(dc, Rect(0, 0, surface.Width(), surface.Height()), scale);
    const COLORREF c = GetPixel(dc, x, y);
    // The bitmap has to leave the DC before it is deleted, since GDI does not delete one that is
    // still selected.
    SelectObject(dc, old);
    DeleteObject(target);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return c;
}

TEST(Surface, TakesColoursAndDrawsEachPixelAsAWholeSquare)
{
    TBitmap bitmap(3, 2);
    bitmap.SetPixel(0, 0, 0x0000FF); // red, as TColor writes it
    bitmap.SetPixel(1, 0, 0x00FF00);
    bitmap.SetPixel(2, 1, 0xFF0000);
    win32::Surface surface;
    ASSERT_TRUE(surface.Resize(3, 2));
    surface.Take(bitmap, Rect(0, 0, 3, 2));
    // Red and blue change places on the way in: TColor keeps red in the low byte, the DIB in the
    // third. Green looks the same either way, so the first and last checks are the ones that catch
    // a missing swap.
    EXPECT_EQ(surface.Row(0)[0], 0xFF0000u); // 0x00RRGGBB in the DIB
    EXPECT_EQ(surface.Row(0)[1], 0x00FF00u);
    EXPECT_EQ(surface.Row(1)[2], 0x0000FFu);
    // This pixel was never set, so a new TBitmap is expected to be white.
    EXPECT_EQ(surface.Row(1)[0], 0xFFFFFFu);
    for (int scale : {1, 2, 3}) {
        // COLORREF is 0x00BBGGRR, as TColor is.
        for (int dy = 0; dy < scale; ++dy)
            for (int dx = 0; dx < scale; ++dx) {
                EXPECT_EQ(Drawn(surface, scale, dx, dy), 0x0000FFu) << scale;
                EXPECT_EQ(Drawn(surface, scale, scale + dx, dy), 0x00FF00u) << scale;
                // Pixel (2, 1) at scale 3 covers the device pixels from (6, 3) to (8, 5), and all
                // nine are looked at.
                EXPECT_EQ(Drawn(surface, scale, 2 * scale + dx, scale + dy), 0xFF0000u) << scale;
            }
    }
}

TEST(Surface, TakesOnlyTheRectangleAskedFor)
{
    TBitmap bitmap(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) bitmap.SetPixel(x, y, 0x000000);
    win32::Surface surface;
    ASSERT_TRUE(surface.Resize(4, 4));
    // A white picture first, so that black afterwards shows exactly what the second Take copied.
    surface.Take(TBitmap(4, 4), Rect(0, 0, 4, 4));
    // Right and bottom are exclusive: only (1, 1) and (2, 1) turn black.
    surface.Take(bitmap, Rect(1, 1, 3, 2));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(surface.Row(y)[x], (y == 1 && x >= 1 && x < 3) ? 0u : 0xFFFFFFu) << x << "," << y;
    // Beyond the picture: clipped, nothing outside written.
    surface.Take(bitmap, Rect(-5, -5, 50, 50));
    EXPECT_EQ(surface.Row(3)[3], 0u);
}

TEST(Pictures, MenuPicturesAreScaledAndSeeThroughWhereTransparent)
{
    TBitmap glyph(2, 2);
    glyph.SetPixel(0, 0, 0x0000FF);
    glyph.SetPixel(1, 0, 0x00FF00);
    glyph.SetPixel(1, 1, 0xFF0000);
    glyph.SetPixel(0, 1, 0x00FFFF); // lower left: the transparent colour
    for (int scale : {1, 2}) {
        HBITMAP picture = win32::AlphaPicture(glyph, scale);
        ASSERT_NE(picture, nullptr);
        DIBSECTION dib{};
        // GetObjectW fills a whole DIBSECTION only for a bitmap made as a DIB section, the kind
        // whose pixels can be read through bmBits below.
        ASSERT_EQ(GetObjectW(picture, sizeof dib, &dib), static_cast<int>(sizeof dib));
        ASSERT_EQ(dib.dsBm.bmWidth, 2 * scale);
        ASSERT_EQ(std::abs(dib.dsBm.bmHeight), 2 * scale);
        const auto* bits = static_cast<const std::uint32_t*>(dib.dsBm.bmBits);
        const auto at = [&](int x, int y) { return bits[y * 2 * scale + x]; };
        // Visible pixels are opaque, with alpha 0xFF above the RGB value.
        EXPECT_EQ(at(0, 0), 0xFFFF0000u);
        EXPECT_EQ(at(scale, 0), 0xFF00FF00u);
        EXPECT_EQ(at(2 * scale - 1, 2 * scale - 1), 0xFF0000FFu);
        // This and the next check take opposite corners of the lower left square: (0, 3) and (1,
        // 2) at scale 2. Colour must be zero along with alpha, as premultiplied pixels need.
        EXPECT_EQ(at(0, 2 * scale - 1), 0u);
        EXPECT_EQ(at(scale - 1, scale), 0u);
        DeleteObject(picture);
    }
    EXPECT_EQ(win32::AlphaPicture(TBitmap(), 1), nullptr);
}

// Names a folder for the test without making it, so that WriteAtomically has to. Tests in one
// process share the name, and TearDown must therefore empty it for the next one.
class AtomicFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        wchar_t temp[MAX_PATH];
        ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
        folder_ = std::wstring(temp) + L"orventila-test-" + std::to_wstring(GetCurrentProcessId());
    }
    void TearDown() override
    {
        // Two levels at most, as the tests make them.
        for (const std::wstring& sub : {folder_ + L"\\α\\β", folder_ + L"\\α", folder_}) {
            WIN32_FIND_DATAW found;
            HANDLE h = FindFirstFileW((sub + L"\\*").c_str(), &found);
            if (h != INVALID_HANDLE_VALUE) {
                // The search also returns ".", ".." and subfolders. DeleteFileW fails on those,
                // which does no harm: the list runs from the deepest folder up, because
                // RemoveDirectoryW takes only empty ones.
                do DeleteFileW((sub + L"\\" + found.cFileName).c_str());
                while (FindNextFileW(h, &found));
                FindClose(h);
            }
            RemoveDirectoryW(sub.c_str());
        }
    }
    std::vector<std::wstring> Listing(const std::wstring& folder)
    {
        std::vector<std::wstring> names;
        WIN32_FIND_DATAW found;
        HANDLE h = FindFirstFileW((folder + L"\\*").c_str(), &found);
        if (h == INVALID_HANDLE_VALUE) return names;
        do
            if (found.cFileName[0] != L'.') names.push_back(found.cFileName);
        while (FindNextFileW(h, &found));
        FindClose(h);
        return names;
    }
    std::wstring folder_;
};

TEST_F(AtomicFiles, WrittenWholeIntoNewFoldersAndReplacedWhole)
{
    const std::wstring path = folder_ + L"\\α\\β\\πείραμα.orventila";
    ASSERT_TRUE(win32::WriteAtomically(path, "first, longer text"));
    std::string bytes;
    ASSERT_TRUE(win32::ReadBounded(path, 1000, bytes));
    EXPECT_EQ(bytes, "first, longer text");
    // Shorter than the first text on purpose: written over it in place, it would leave "second
    // longer text".
    ASSERT_TRUE(win32::WriteAtomically(path, "second"));
    ASSERT_TRUE(win32::ReadBounded(path, 1000, bytes));
    EXPECT_EQ(bytes, "second");
    // No temporary file left beside it.
    EXPECT_EQ(Listing(folder_ + L"\\α\\β"), std::vector<std::wstring>{L"πείραμα.orventila"});
}

TEST_F(AtomicFiles, ReadingStopsOneByteBeyondTheLimit)
{
    const std::wstring path = folder_ + L"\\big.orventila";
    ASSERT_TRUE(win32::WriteAtomically(path, std::string(5000, 'x')));
    std::string bytes;
    // The extra byte is how a caller tells a file over the limit from one that just fits: 101
    // bytes for a limit of 100, but 5000 for a limit of 5000 below.
    ASSERT_TRUE(win32::ReadBounded(path, 100, bytes));
    EXPECT_EQ(bytes.size(), 101u);
    ASSERT_TRUE(win32::ReadBounded(path, 5000, bytes));
    EXPECT_EQ(bytes.size(), 5000u);
}

TEST_F(AtomicFiles, WhatCannotBeReadOrWrittenSaysSo)
{
    std::string bytes = "kept";
    EXPECT_FALSE(win32::ReadBounded(folder_ + L"\\missing.orventila", 100, bytes));
    ASSERT_TRUE(win32::WriteAtomically(folder_ + L"\\α\\x", "x"));
    // A folder is not a file to read, nor one to replace.
    EXPECT_FALSE(win32::ReadBounded(folder_ + L"\\α", 100, bytes));
    EXPECT_FALSE(win32::WriteAtomically(folder_ + L"\\α", "y"));
    EXPECT_EQ(Listing(folder_ + L"\\α"), std::vector<std::wstring>{L"x"});
}

} // namespace
