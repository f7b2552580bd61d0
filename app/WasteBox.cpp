#include "app/WasteBox.h"

TWastesBox::TWastesBox(TComponent* AOwner) : TLabControl(AOwner)
{
    // Two frames side by side: closed on the left, open on the right.
    LoadPicture("WASTEBOX2", "WasteBox image not loaded", 2);
    SetHint("Κάδος απορριμάτων");
    SetShowHint(true);
    Moving = false;
    OnMouseDown = [this](TObject*, TMouseButton Button, TShiftState, int X, int Y) { BinMouseDown(Button, X, Y); };
    OnMouseMove = [this](TObject*, TShiftState, int X, int Y) { BinMouseMove(X, Y); };
    OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int X, int Y) { BinMouseUp(X, Y); };
    OnDragOver = [this](TObject*, TObject* Source, int, int, TDragState State, bool& Accept) {
        BinDragOver(Source, State, Accept);
    };
    OnDragDrop = [this](TObject*, TObject*, int, int) { BinDragDrop(); };
}

void TWastesBox::VisitFields(TFieldVisitor& v)
{
    v.Field("GrabX", GrabX);
    v.Field("GrabY", GrabY);
    v.Field("Moving", Moving);
}

void TWastesBox::Dispatch(TMessage& Message)
{
    // The reset message of an item thrown away: nothing to do.
    if (Message.Msg == WM_USER) return;
    TLabControl::Dispatch(Message);
}

void TWastesBox::BinMouseDown(TMouseButton Button, int X, int Y)
{
    if (Button == mbLeft) StartMove(X, Y);
}

void TWastesBox::BinMouseMove(int X, int Y)
{
    if (Moving) FollowMouse(X, Y);
}

void TWastesBox::BinMouseUp(int X, int Y)
{
    // Any button ends the move.
    if (!Moving) return;
    Moving = false;
    FollowMouse(X, Y);
}

void TWastesBox::BinDragOver(TObject* Source, TDragState State, bool& Accept)
{
    // Every lab item class derives from TLabItem; only a free one may go.
    const auto* item = dynamic_cast<const TLabItem*>(Source);
    Accept = item != nullptr && item->Partner == nullptr;
    if (!Accept) return;
    // Open on entering and moving; opened and closed again on leaving.
    ShowLid(State != dsDragLeave);
}

void TWastesBox::BinDragDrop()
{
    ShowLid(false);
}

void TWastesBox::PaintPicture()
{
    TLabControl::PaintPicture();
    lid_ = TLid::Painted;
}

void TWastesBox::ShowLid(bool open)
{
    if (!Picture) return;
    const TLid wanted = open ? TLid::Open : TLid::Closed;
    if (lid_ == wanted) return;
    lid_ = wanted;
    const int half = Picture->Width() / 2;
    const TRect frame = open ? Rect(half, 0, Picture->Width(), Picture->Height()) : Rect(0, 0, half, Picture->Height());
    Canvas()->CopyRect(Rect(0, 0, Width(), Height()), *Picture->Canvas(), frame);
}
