// The waste bin: an item dragged onto it with the right button, while it
// takes part in no interaction, destroys itself.
#pragma once

#include "items/LabItem.h"

class TWastesBox : public TLabControl {
public:
    explicit TWastesBox(TComponent* AOwner);

    void VisitFields(TFieldVisitor& v) override;
    bool ThrowsAwayDrops() const override { return true; }

protected:
    void Dispatch(TMessage& Message) override;

private:
    void BinMouseDown(TMouseButton Button, int X, int Y);
    void BinMouseMove(int X, int Y);
    void BinMouseUp(int X, int Y);
    void BinDragOver(TObject* Source, TDragState State, bool& Accept);
    void BinDragDrop();
    // Copies one half of Picture (left closed, right open) onto the whole
    // control, opaquely, unless that half is what it shows already; a
    // repaint shows the closed bin again.
    void ShowLid(bool open);
    void PaintPicture() override;

    // What the surface shows: the painted picture (transparent), or one of
    // the halves copied opaquely.
    enum class TLid { Painted, Closed, Open };
    TLid lid_ = TLid::Painted;
};
