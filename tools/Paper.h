// A strip of filter paper for the ink test: a pen or marker leaves a dot on
// it, and a tube takes it in and draws it standing inside.
#pragma once

#include "items/LabItem.h"

#include <memory>

class TPaper final : public TLabItem {
public:
    static constexpr TColor StripColor = RGB(255, 255, 230);
    static constexpr TColor PenInkColor = RGB(0, 0, 255);
    static constexpr TColor MarkerInkColor = RGB(0, 0, 0);

    bool HasPenInk = false;
    bool HasMarkerInk = false;
    // The strip's look as the tube draws it inside itself; nil without a picture.
    std::unique_ptr<TBitmap> TubeImage;

    explicit TPaper(TComponent* AOwner);
    ~TPaper() override;

    // Paints the strip and its dot on Picture, then Picture on the canvas.
    void DrawStrip();
    // Keeps the strip's look in TubeImage and hides the strip.
    void HideInTube();
    // Restores the look from TubeImage, repaints and shows the strip.
    void ShowFromTube();

    void VisitFields(TFieldVisitor& v) override;
    void FieldsLoaded() override;

protected:
    void ResetMessage() override;
    bool LeftPressWhenEngaged() override;
    void ItemDragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) override;
    void PaintPicture() override { DrawStrip(); }
    void PictureLost() override { TubeImage.reset(); }

private:
    void ItemDragDrop(TObject* Source);
};
