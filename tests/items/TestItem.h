// A small vessel with configurable mouse rules, for testing the shared item
// behaviour apart from any real item class.
#pragma once

#include "items/LabItem.h"

inline constexpr TPictureNames TestItemPictures{"NaClBox_Up", "NaClBox_Down", "Test item image not loaded"};

class TTestItem : public TLabVessel {
public:
    explicit TTestItem(TComponent* AOwner, const TMouseRules& rules = ReagentMouseRules)
        : TLabVessel(AOwner, TestItemPictures, rules)
    {
    }

    int Redraws = 0;
    int Resets = 0;

    void Redraw() override
    {
        ++Redraws;
        TLabVessel::Redraw();
    }
    void VisitFields(TFieldVisitor& v) override { v.Field("Down", Down); }

    using TLabItem::FreeTimer;
    using TLabItem::MakeTimer;

    // Red contents in the top left corner.
    static constexpr TRect ContentsRect{0, 0, 10, 10};

protected:
    void ResetMessage() override
    {
        ++Resets;
        SetDown(false);
        ReturnHome();
        Partner = nullptr;
    }
    void DrawContents(TCanvas& canvas) override
    {
        canvas.Brush.Color = clRed;
        canvas.FillRect(ContentsRect);
    }
};
