/*
 * Gives bench objects their picture, mouse handling and off-screen drawing in three layers. A left
 * press sets Moving, later mouse moves shift the control and a left release ends it; a right press
 * starts a drag, whose end either destroys the item in the bin or wipes the focus rectangle. The
 * rules passed at construction decide which presses and moves count and when the home position is
 * saved. In vessels the setters and Paint lead to Redraw, which needs both Picture and Buffer; a
 * failed load drops both.
 */
#include "items/LabItem.h"

#include "platform/Host.h"

#include <utility>

// ---- TLabControl ----

TLabControl::TLabControl(TComponent* AOwner) : TGraphicControl(AOwner) {}

bool TLabControl::LoadPicture(const std::string& name, const std::string& failureMessage, int frames,
                              bool transparent)
{
    if (!Picture) Picture = std::make_unique<TBitmap>();
    if (Picture->LoadFromResourceName(name)) {
        Picture->SetTransparent(transparent);
        SetHeight(Picture->Height());
        // The width is that of one frame, by integer division: a picture 130 wide with 4 frames
        // gives 32.
        SetWidth(Picture->Width() / frames);
        return true;
    }
    ShowMessage(failureMessage);
    Picture.reset();
    // Picture is already gone here, so an override frees what was sized to it; vessels drop
    // Buffer.
    PictureLost();
    SetHeight(64);
    SetWidth(64);
    return false;
}

void TLabControl::Paint()
{
    if (Picture) PaintPicture();
    else Canvas()->Rectangle(0, 0, Width(), Height());
}

void TLabControl::PaintPicture()
{
    Canvas()->Draw(0, 0, *Picture);
}

void TLabControl::StartMove(int X, int Y)
{
    Moving = true;
    BringToFront();
    GrabX = X;
    GrabY = Y;
}

void TLabControl::FollowMouse(int X, int Y)
{
    // X is relative to the control: at Left 100, grabbed at 10, a mouse at 15 moves it to 105, and
    // the grabbed point is under the mouse again.
    SetLeft(Left() + X - GrabX);
    SetTop(Top() + Y - GrabY);
}

// ---- TLabItem ----

TLabItem::TLabItem(TComponent* AOwner, const TMouseRules& rules) : TLabControl(AOwner), rules_(rules)
{
    OnMouseDown = [this](TObject*, TMouseButton Button, TShiftState, int X, int Y) { ItemMouseDown(Button, X, Y); };
    OnMouseMove = [this](TObject*, TShiftState, int X, int Y) { ItemMouseMove(X, Y); };
    OnMouseUp = [this](TObject*, TMouseButton Button, TShiftState, int X, int Y) { ItemMouseUp(Button, X, Y); };
    OnDragOver = [this](TObject*, TObject* Source, int X, int Y, TDragState State, bool& Accept) {
        ItemDragOver(Source, X, Y, State, Accept);
    };
    OnEndDrag = [this](TObject*, TObject* Target, int, int) { ItemEndDrag(Target); };
}

void TLabItem::ItemDragOver(TObject*, int, int, TDragState, bool& Accept)
{
    Accept = false;
}

void TLabItem::ReturnHome()
{
    SetLeft(HomeLeft);
    SetTop(HomeTop);
}

void TLabItem::SaveHome()
{
    HomeLeft = Left();
    HomeTop = Top();
}

TTimer* TLabItem::MakeTimer(unsigned interval, TNotifyEvent onTick)
{
    try {
        auto* timer = new TTimer(this);
        timer->SetInterval(interval);
        timer->OnTimer = std::move(onTick);
        return timer;
    } catch (const EOutOfResources&) {
        ShowMessage("No more Timers");
        return nullptr;
    }
}

void TLabItem::FreeTimer(TTimer*& timer)
{
    delete timer;
    timer = nullptr;
}

void TLabItem::Dispatch(TMessage& Message)
{
    if (Message.Msg == WM_USER) ResetMessage();
    else TLabControl::Dispatch(Message);
}

void TLabItem::Notification(TComponent* AComponent, TOperation Operation)
{
    TLabControl::Notification(AComponent, Operation);
    if (Operation == opRemove) Partner.Forget(AComponent);
}

bool TLabItem::MayFollow() const
{
    // Under IgnoreWhileDown a partner does not stop a move already begun; other items stop
    // following as soon as Partner is set.
    return rules_.IgnoreWhileDown ? !IsDown() : Partner == nullptr;
}

void TLabItem::ItemMouseDown(TMouseButton Button, int X, int Y)
{
    if (rules_.IgnoreWhileDown && IsDown()) return;
    if (Button == mbLeft) {
        if (LeftPressWhenEngaged()) return;
        if (rules_.JumpHomeAtLeftPress) ReturnHome();
        StartMove(X, Y);
    } else if (Button == mbRight) {
        if (rules_.DragOnlyWithoutPartner && Partner != nullptr) return;
        BeginDrag(false, -1);
        // Remembered because the erasing call must match it exactly, even if the item's size
        // changes during the drag.
        dragFocus_ = Rect(0, 0, Width(), Height());
        Canvas()->DrawFocusRect(dragFocus_);
        if (rules_.HomeAtRightPress) SaveHome();
    }
}

void TLabItem::ItemMouseMove(int X, int Y)
{
    if (Moving && MayFollow()) FollowMouse(X, Y);
}

void TLabItem::ItemMouseUp(TMouseButton Button, int X, int Y)
{
    if (Button != mbLeft || !Moving) return;
    // The move ends with any left release, so an item engaged meanwhile is
    // not left following the mouse after its reset.
    Moving = false;
    if (!MayFollow()) return;
    FollowMouse(X, Y);
    if (rules_.HomeAtLeftRelease) SaveHome();
}

void TLabItem::ItemEndDrag(TObject* Target)
{
    auto* bin = dynamic_cast<TLabControl*>(Target);
    if (bin != nullptr && bin->ThrowsAwayDrops()) {
        // The bin hears of the drop before the item goes. A null Target fails the cast above, so
        // such a drag only has its rectangle erased.
        bin->Perform(WM_USER, 0, 0);
        delete this; // the last act: nothing of the item may be touched after it
        return;
    }
    Canvas()->DrawFocusRect(dragFocus_);
}

// ---- TLabVessel ----

TLabVessel::TLabVessel(TComponent* AOwner, const TPictureNames& pictures, const TMouseRules& rules)
    : TLabItem(AOwner, rules), pictures_(pictures)
{
    if (LoadPicture(pictures_.Up, pictures_.Message)) Buffer = std::make_unique<TBitmap>(Width(), Height());
}

void TLabVessel::SetDown(bool Value)
{
    if (Value == Down) return;
    Down = Value;
    // After a failed load Down still changes, but no new load or message follows and the plain
    // rectangle stays.
    if (!Picture) return;
    LoadOrientation();
    Redraw();
}

void TLabVessel::LoadOrientation()
{
    // A failed load frees Buffer through PictureLost, so the Redraw that SetDown makes next does
    // nothing.
    if (LoadPicture(Down ? pictures_.Down : pictures_.Up, pictures_.Message) && Buffer)
        Buffer->SetSize(Picture->Width(), Picture->Height());
}

void TLabVessel::LoadDownPicture()
{
    // Drawn later, or given back whole by the loader: drawing now would
    // move a tilted source's stream on.
    if (Down && Picture) LoadOrientation();
}

void TLabVessel::SetAmount(Extended Value)
{
    if (Value != Amount) {
        Amount = Value;
        Redraw();
    }
    SetShowHint(Amount > 0);
}

void TLabVessel::DrawContents(TCanvas&) {}

void TLabVessel::Redraw()
{
    if (!Picture || !Buffer) return;
    TCanvas& frame = *Buffer->Canvas();
    frame.Brush.Color = clWhite;
    frame.FillRect(Rect(0, 0, Buffer->Width(), Buffer->Height()));
    DrawContents(frame);
    // The picture goes on after the contents, which show through its transparent parts.
    frame.Draw(0, 0, *Picture);
    Canvas()->Draw(0, 0, *Buffer);
}
