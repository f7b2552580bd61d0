// The paper strip: its drawing, its dot, its hiding in a tube and coming back.
#include "tests/tools/ToolsFixture.h"

#include "tools/Paper.h"
#include "tools/WritingTools.h"

#include <gtest/gtest.h>

namespace {

// Checks what a paper strip shows in three places: its painted surface, its Picture and its
// TubeImage. Strip builds the expected bitmap on its own and Shown copies the surface back pixel
// by pixel, so Differences can compare the two; an empty string from it means they match. The
// surface is read only after the strip has painted, so NewStrip paints at once and later changes
// are followed by DrawStrip or PaintIfNeeded. The other tests cover the reset message and a strip
// whose picture could not be loaded.
constexpr TColor Cream = RGB(255, 255, 230);

// The strip as it must look: cream inside a one-pixel black edge, and the
// dot outlined in black, filled with `dot`, in the box (2, 63)-(8, 68).
TBitmap Strip(bool withDot, TColor dot)
{
    TBitmap b(10, 80);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 10; ++x) b.SetPixel(x, y, x == 0 || y == 0 || x == 9 || y == 79 ? clBlack : Cream);
    if (withDot) {
        b.Canvas()->Brush.Color = dot;
        b.Canvas()->Ellipse(2, 63, 8, 68);
    }
    return b;
}

// What the strip's surface shows.
TBitmap Shown(TPaper& strip)
{
    TBitmap b(strip.Width(), strip.Height());
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) {
            // White is neither the cream nor the black of a strip, so a pixel that SurfacePixel
            // leaves unset shows up as a difference.
            TColor c = clWhite;
            strip.SurfacePixel(x, y, c);
            b.SetPixel(x, y, c);
        }
    return b;
}

class PaperTest : public ToolsFixture {
protected:
    TPaper* NewStrip(int left = 200, int top = 100)
    {
        auto* strip = Put<TPaper>(left, top);
        strip->PaintIfNeeded();
        return strip;
    }
};

TEST_F(PaperTest, ANewStripIsACreamRectangleWithABlackEdgeAndNoDot)
{
    TPaper* strip = NewStrip();
    EXPECT_EQ(SizeOf(*strip), TPoint(10, 80));
    EXPECT_FALSE(strip->Picture->Transparent());
    ASSERT_NE(strip->TubeImage, nullptr);
    EXPECT_EQ(strip->TubeImage->Width(), 10);
    EXPECT_EQ(strip->TubeImage->Height(), 80);
    EXPECT_FALSE(strip->HasPenInk);
    EXPECT_FALSE(strip->HasMarkerInk);
    EXPECT_EQ(strip->Partner, nullptr);
    EXPECT_EQ(Differences(Shown(*strip), Strip(false, 0)), "");
    EXPECT_EQ(Differences(*strip->Picture, Strip(false, 0)), "");
}

TEST_F(PaperTest, EachInkLeavesItsDot)
{
    struct Case {
        const char* Name;
        bool Pen, Marker;
        TColor Dot;
    };
    for (const Case& k : {Case{"pen", true, false, RGB(0, 0, 255)}, Case{"marker", false, true, RGB(0, 0, 0)}}) {
        SCOPED_TRACE(k.Name);
        TPaper* strip = NewStrip();
        strip->HasPenInk = k.Pen;
        strip->HasMarkerInk = k.Marker;
        // The ink flags are plain fields here, so setting them draws nothing; DrawStrip has to be
        // called for the dot to appear.
        strip->DrawStrip();
        EXPECT_EQ(Differences(Shown(*strip), Strip(true, k.Dot)), "");
        EXPECT_EQ(Shown(*strip).Pixel(5, 65), k.Dot);
        delete strip;
    }
}

TEST_F(PaperTest, AToolDroppedOnItShowsItsDotOnTheBench)
{
    TPaper* strip = NewStrip();
    TPen* pen = Put<TPen>(20, 20);
    DropOn(*pen, *strip);
    strip->PaintIfNeeded();
    EXPECT_EQ(Differences(Shown(*strip), Strip(true, RGB(0, 0, 255))), "");
}

TEST_F(PaperTest, HiddenInATubeItKeepsItsLookAndComesBackWithIt)
{
    TPaper* strip = NewStrip();
    strip->HasMarkerInk = true;
    strip->DrawStrip();
    strip->HideInTube();
    EXPECT_FALSE(strip->Visible());
    // The dot must be in TubeImage as well, because ShowFromTube restores the look from there.
    EXPECT_EQ(Differences(*strip->TubeImage, Strip(true, clBlack)), "");
    // Whatever happened to the picture meanwhile, it comes back from TubeImage.
    strip->Picture->Canvas()->Brush.Color = clRed;
    // Painting the whole picture red makes the later comparison fail if ShowFromTube merely made
    // the strip visible again.
    strip->Picture->Canvas()->FillRect(Rect(0, 0, 10, 80));
    strip->ShowFromTube();
    EXPECT_TRUE(strip->Visible());
    EXPECT_EQ(Differences(*strip->Picture, Strip(true, clBlack)), "");
    strip->PaintIfNeeded();
    EXPECT_EQ(Differences(Shown(*strip), Strip(true, clBlack)), "");
}

TEST_F(PaperTest, TheResetMessageSendsItHomeAndKeepsTheInk)
{
    TPaper* strip = NewStrip(200, 100);
    strip->HomeLeft = 10;
    strip->HomeTop = 20;
    strip->HasPenInk = true;
    // Partner starts non-null so that its clearing by the message can be seen.
    strip->Partner = Cylinder();
    strip->Perform(WM_USER, 0, 0);
    EXPECT_EQ(PlaceOf(*strip), TPoint(10, 20));
    EXPECT_EQ(strip->Partner, nullptr);
    EXPECT_TRUE(strip->HasPenInk);
}

TEST_F(PaperTest, WithoutItsPictureItStillTakesInkAndOnlyHidesAndShows)
{
    // The picture must be hidden before the strip is made, since the failed load is reported while
    // NewStrip runs.
    TResourceRegistry::Instance().Hide("PAPER");
    TPaper* strip = NewStrip(200, 100);
    TResourceRegistry::Instance().UnhideAll();
    EXPECT_EQ(host.Messages, std::vector<std::string>{"Paper image not loaded"});
    EXPECT_EQ(SizeOf(*strip), TPoint(64, 64));
    EXPECT_EQ(strip->Picture, nullptr);
    EXPECT_EQ(strip->TubeImage, nullptr);
    TMarker* marker = Put<TMarker>(20, 20);
    DropOn(*marker, *strip);
    EXPECT_TRUE(strip->HasMarkerInk);
    // The tool's bottom edge rests 15 pixels above the strip's bottom, whatever the strip's
    // height. Here 100 - 56 - 15 puts the top at 29, so the 120-pixel marker ends at 149, which is
    // row 49 of the 64-pixel strip. On a normal strip the same rule gives 80 - 15, row 65, inside
    // the dot.
    EXPECT_EQ(marker->Top(), 100 - (120 - 64) - 15);
    strip->HideInTube();
    EXPECT_FALSE(strip->Visible());
    strip->ShowFromTube();
    EXPECT_TRUE(strip->Visible());
}

TEST_F(PaperTest, EveryFieldIsListedForInspection)
{
    FieldNames names;
    NewStrip()->InspectFields(names);
    // The comparison covers order as well as names, so a field added to or moved within
    // InspectFields needs the same change here.
    EXPECT_EQ(names.Names, (std::vector<std::string>{"GrabX", "GrabY", "Moving", "HasPenInk", "HasMarkerInk",
                                                     "Partner", "TubeImage", "HomeLeft", "HomeTop"}));
}

} // namespace
