/*
 * Paints a strip with its ink dot and pairs it with one writing tool at a time. A drop links strip
 * and tool both ways, sets the ink flag and starts the tool's motion; a left press on the strip
 * ends the pairing. The ink flags outlive the pairing, and every repaint derives the dot from
 * them.
 */
#include "tools/Paper.h"

#include "tools/WritingTools.h"

#include <cstdlib>

TPaper::TPaper(TComponent* AOwner) : TLabItem(AOwner, ToolMouseRules)
{
    // Never shown as it is: the strip is painted over it at every paint.
    if (LoadPicture("PAPER", "Paper image not loaded", 1, false))
        TubeImage = std::make_unique<TBitmap>(Picture->Width(), Picture->Height());
    OnDragDrop = [this](TObject*, TObject* Source, int, int) { ItemDragDrop(Source); };
}

TPaper::~TPaper() = default;

void TPaper::DrawStrip()
{
    if (!Picture) return;
    TCanvas& strip = *Picture->Canvas();
    strip.Brush.Color = StripColor;
    strip.Rectangle(0, 0, Picture->Width(), Picture->Height());
    if (HasPenInk || HasMarkerInk) {
        strip.Brush.Color = HasPenInk ? PenInkColor : MarkerInkColor;
        strip.Ellipse(2, 63, 8, 68);
    }
    Canvas()->Draw(0, 0, *Picture);
}

void TPaper::HideInTube()
{
    if (Picture && TubeImage) {
        const TRect whole = Rect(0, 0, Picture->Width(), Picture->Height());
        TubeImage->Canvas()->CopyRect(Rect(0, 0, TubeImage->Width(), TubeImage->Height()), *Picture->Canvas(), whole);
    }
    Hide();
}

void TPaper::ShowFromTube()
{
    if (Picture && TubeImage) {
        const TRect whole = Rect(0, 0, TubeImage->Width(), TubeImage->Height());
        Picture->Canvas()->CopyRect(Rect(0, 0, Picture->Width(), Picture->Height()), *TubeImage->Canvas(), whole);
        DrawStrip();
    }
    Show();
}

void TPaper::ResetMessage()
{
    // The ink flags are not touched, so a strip sent home keeps its dot.
    ReturnHome();
    Partner = nullptr;
}

bool TPaper::LeftPressWhenEngaged()
{
    if (Partner == nullptr) return false;
    if (dynamic_cast<TWritingTool*>(Partner.get())) {
        // The tool's ResetMessage clears only the tool's side of the link, so the strip drops its
        // own side next.
        Partner->Perform(WM_USER, 0, 0);
        Partner = nullptr;
    }
    return true;
}

void TPaper::ItemDragOver(TObject* Source, int, int, TDragState, bool& Accept)
{
    const auto* tool = dynamic_cast<const TWritingTool*>(Source);
    // The same ink may be added again: a strip with pen ink takes a pen but refuses a marker.
    Accept = Partner == nullptr && tool != nullptr && tool->Partner == nullptr &&
             !(tool->Traits().Ink == TInk::Pen ? HasMarkerInk : HasPenInk);
}

void TPaper::ItemDragDrop(TObject* Source)
{
    auto* tool = dynamic_cast<TWritingTool*>(Source);
    if (Partner != nullptr || tool == nullptr) return;
    Partner = tool;
    // With a strip 20 wide at Left 100, a pen (inset 1) lands at 109 and a marker (inset 5) at
    // 105. With Top 200 and heights 70 and 100, the tool's top is 200 - 30 - 15 = 155.
    tool->SetBounds(Width() / 2 + Left() - tool->Traits().LeftInset, Top() - std::abs(Height() - tool->Height()) - 15,
                    tool->Width(), tool->Height());
    tool->SetWriting(true);
    (tool->Traits().Ink == TInk::Pen ? HasPenInk : HasMarkerInk) = true;
    SendToBack();
    Invalidate(); // shows the new dot
    // MotionTick moves the tool only once this link names a strip.
    tool->Partner = this;
}

void TPaper::VisitFields(TFieldVisitor& v)
{
    v.Field("GrabX", GrabX);
    v.Field("GrabY", GrabY);
    v.Field("Moving", Moving);
    v.Field("HasPenInk", HasPenInk);
    v.Field("HasMarkerInk", HasMarkerInk);
    VisitLink(v, "Partner", Partner);
    v.Shown("TubeImage", TubeImage != nullptr);
    v.Field("HomeLeft", HomeLeft);
    v.Field("HomeTop", HomeTop);
}

void TPaper::FieldsLoaded()
{
    // The strip's picture carries its dot; a strip standing in a tube keeps
    // that look for the tube to draw.
    DrawStrip();
    if (!Visible()) HideInTube();
}
