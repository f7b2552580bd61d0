// What every object on the bench shares: its picture with the 64 x 64
// fallback, moving with the left button, dragging with the right button,
// the partner link, the reset message, timers and the pouring sound.
//
//   TLabControl  picture, Paint, moving          (also the waste bin)
//   TLabItem     partner, home, drag, reset       (every lab item)
//   TLabVessel   Buffer, Down, Material, Amount   (tube, boxes, bottles, cylinder)
#pragma once

#include "items/Inspect.h"
#include "items/Link.h"
#include "items/Matter.h"
#include "items/PourSound.h"
#include "platform/Controls.h"
#include "platform/Graphics.h"
#include "platform/Timers.h"

#include <memory>
#include <string>

// ---- The picture and the left-button move, shared with the waste bin ----

class TLabControl : public TGraphicControl, public TInspectable {
public:
    std::unique_ptr<TBitmap> Picture; // nil after a failed load
    int GrabX = 0;
    int GrabY = 0;
    bool Moving = false;

    // Whether an item dropped here is thrown away: it sends this control the
    // reset message and destroys itself. Only the waste bin says yes.
    virtual bool ThrowsAwayDrops() const { return false; }

protected:
    explicit TLabControl(TComponent* AOwner);

    // Loads the named picture into Picture (made first if there is none).
    // On success: transparent unless told otherwise, Height := picture
    // height, then Width := picture width div frames. On failure: the message
    // box, Picture (and what PictureLost frees) gone, then 64 by 64.
    bool LoadPicture(const std::string& name, const std::string& failureMessage, int frames = 1,
                     bool transparent = true);
    virtual void PictureLost() {}

    // The picture's drawing, or a plain rectangle with the canvas's current
    // pen and brush when there is no picture.
    void Paint() final;
    virtual void PaintPicture();

    // Left press: Moving, in front, the grabbed point remembered.
    void StartMove(int X, int Y);
    // Keeps the grabbed point under the mouse.
    void FollowMouse(int X, int Y);
};

// ---- Lab items ----

// How an item class answers the mouse; the rest of the protocol is common.
struct TMouseRules {
    // Every press ignored while Down, and moves follow only while not Down;
    // otherwise moves and releases follow only while Partner is nil.
    bool IgnoreWhileDown;
    // A right press starts a drag only while Partner is nil.
    bool DragOnlyWithoutPartner;
    bool HomeAtRightPress;
    bool HomeAtLeftRelease;
    // A left press first puts the item back at its home position.
    bool JumpHomeAtLeftPress;
};

// Boxes and bottles.
inline constexpr TMouseRules ReagentMouseRules{true, false, true, false, false};
// Tube and cylinder.
inline constexpr TMouseRules VesselMouseRules{true, true, true, true, false};
// Rod, paper strip, pen and marker.
inline constexpr TMouseRules ToolMouseRules{false, true, false, true, true};

// Every lab item. It installs the mouse, drag-over and end-drag handlers;
// a class that accepts drops installs OnDragDrop itself.
//
// The waste bin takes any TLabItem whose Partner is nil, so a new item
// class becomes throwable simply by deriving from TLabItem.
class TLabItem : public TLabControl {
public:
    // The other item of a running interaction; cleared when that item goes.
    TItemLink<TLabItem> Partner{this};
    int HomeLeft = 0;
    int HomeTop = 0;

    const TMouseRules& MouseRules() const { return rules_; }

protected:
    TLabItem(TComponent* AOwner, const TMouseRules& rules);

    // The reset message's effect (the class's own table row).
    virtual void ResetMessage() = 0;
    // A left press while engaged; true when it is dealt with and no move
    // starts. By default an engaged item ignores it.
    virtual bool LeftPressWhenEngaged() { return Partner != nullptr; }
    // Whether the item shows its Down picture; only vessels can.
    virtual bool IsDown() const { return false; }
    // Drag-over of another item; by default everything is refused.
    virtual void ItemDragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept);

    // Left, Top := HomeLeft, HomeTop.
    void ReturnHome();
    // HomeLeft, HomeTop := Left, Top.
    void SaveHome();

    // A timer owned by the item with the given interval and handler, or nil
    // after "No more Timers" when the platform has none left.
    TTimer* MakeTimer(unsigned interval, TNotifyEvent onTick);
    // Frees the timer if there is one and sets the field to nil.
    static void FreeTimer(TTimer*& timer);

    void Dispatch(TMessage& Message) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void ItemMouseDown(TMouseButton Button, int X, int Y);
    void ItemMouseMove(int X, int Y);
    void ItemMouseUp(TMouseButton Button, int X, int Y);
    void ItemEndDrag(TObject* Target);
    bool MayFollow() const;

    const TMouseRules rules_;
    // The focus rectangle drawn at the right press, drawn again to remove it.
    TRect dragFocus_{};
};

// ---- Vessels: items that hold a quantity and compose their frame ----

struct TPictureNames {
    const char* Up;
    const char* Down;
    const char* Message; // shown when either cannot be loaded
};

class TLabVessel : public TLabItem {
public:
    std::unique_ptr<TBitmap> Buffer; // Picture's size; nil after a failed load
    bool Down = false;
    TMatterial Material;
    Extended Amount = 0;

    // Switches between the Up and the Down picture; the control keeps its
    // Left and Top and takes the picture's size.
    void SetDown(bool Value);
    // Stores a differing amount and redraws; the hint shows while Amount > 0.
    void SetAmount(Extended Value);
    // Composes the frame on Buffer (white, contents, picture) and draws it
    // on the canvas at once. Nothing without a picture.
    virtual void Redraw();

    const TPictureNames& PictureNames() const { return pictures_; }

protected:
    // Loads the Up picture and makes Buffer to its size.
    TLabVessel(TComponent* AOwner, const TPictureNames& pictures, const TMouseRules& rules);

    // The contents, drawn on the white Buffer before the picture.
    virtual void DrawContents(TCanvas& canvas);

    bool IsDown() const override { return Down; }
    // After Down was written directly (by the bench loader): the picture that
    // goes with it.
    void LoadDownPicture();

    void PaintPicture() override { Redraw(); }
    void PictureLost() override { Buffer.reset(); }

private:
    // The Up or Down picture as Down says, with Buffer at its size.
    void LoadOrientation();

    const TPictureNames pictures_;
};
