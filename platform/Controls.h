// Controls: the visual components, the mouse and drag vocabulary they
// answer to, and windowless controls with their own surfaces. The bench
// they stand on (Bench.h) comes with them.
#pragma once

#include "platform/Classes.h"
#include "platform/Graphics.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

enum TMouseButton { mbLeft, mbRight, mbMiddle };

using TShiftState = unsigned;
constexpr TShiftState ssShift = 1;
constexpr TShiftState ssAlt = 2;
constexpr TShiftState ssCtrl = 4;
constexpr TShiftState ssLeft = 8;
constexpr TShiftState ssRight = 16;
constexpr TShiftState ssMiddle = 32;

// A mouse button's bit in the set of held buttons.
constexpr TShiftState ButtonBit(TMouseButton button)
{
    switch (button) {
    case mbLeft: return ssLeft;
    case mbRight: return ssRight;
    case mbMiddle: return ssMiddle;
    }
    return 0;
}

enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };

// The pointer's shapes the bench asks its host for.
using TCursor = int;
constexpr TCursor crDefault = 0;
constexpr TCursor crDrag = -12;   // a drag over a control that accepts it
constexpr TCursor crNoDrop = -13; // a drag anywhere else

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
using TBorderStyle = TFormBorderStyle;

// Handlers of the control itself, in the platform's event slots. The
// dispatch code copies a handler before it calls it and touches neither the
// control nor the handler afterwards, so a handler may destroy its control.
using TNotifyEvent = std::function<void(TObject* Sender)>;
using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TDragOverEvent =
    std::function<void(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept)>;
using TDragDropEvent = std::function<void(TObject* Sender, TObject* Source, int X, int Y)>;
using TEndDragEvent = std::function<void(TObject* Sender, TObject* Target, int X, int Y)>;

class TWinControl;
class TScrollBox;

// Where each child of a control shows, in the order of its child list: its
// bounds while it is visible, empty while hidden. One array per edge, so
// that a pass over all of them vectorises and reads no child.
struct TShownBounds {
    std::vector<int> Left, Top, Right, Bottom;
    std::size_t Size() const { return Left.size(); }
    TRect At(std::size_t i) const { return TRect{Left[i], Top[i], Right[i], Bottom[i]}; }
    void Set(std::size_t i, const TRect& r);
    void Insert(std::size_t i, const TRect& r);
    void Erase(std::size_t i);
    void Clear();
};

class TControl : public TComponent {
public:
    explicit TControl(TComponent* AOwner);
    ~TControl() override; // leaves its parent, which forgets every pointer to it

    TWinControl* Parent() const { return parent_; }
    virtual void SetParent(TWinControl* parent);

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
    void SetTop(int v) { SetBounds(left_, v, width_, height_); }
    void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
    void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
    virtual void SetBounds(int left, int top, int width, int height);
    TRect BoundsRect() const { return Rect(left_, top_, left_ + width_, top_ + height_); }
    int ClientWidth() const { return width_; }
    int ClientHeight() const { return height_; }

    bool Visible() const { return visible_; }
    void SetVisible(bool v);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }

    const std::string& Hint() const { return hint_; }
    void SetHint(const std::string& h) { hint_ = h; }
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool s) { showHint_ = s; }

    TAlign Align = alNone;
    TColor Color = clBtnFace;

    // Z-order among the parent's children: the end of the list is in front.
    void BringToFront();
    void SendToBack();

    // Starts a drag of this control on its bench; without Immediate, once the
    // mouse has moved Threshold pixels (-1: the platform's 5) with a button held.
    void BeginDrag(bool Immediate, int Threshold = -1);
    bool Dragging() const; // a drag of this control is pending or running

    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    TDragOverEvent OnDragOver;
    TDragDropEvent OnDragDrop;
    TEndDragEvent OnEndDrag;
    TNotifyEvent OnClick;

    // Entry points for the platform's input routing: they call the slots.
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    void MouseMove(TShiftState shift, int x, int y);
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    // Asks the control; false when no handler is installed.
    bool DragOver(TObject* source, int x, int y, TDragState state);
    void DragDrop(TObject* source, int x, int y);
    // x, y relative to the target; 0, 0 when there is none.
    void EndDrag(TObject* target, int x, int y);
    virtual void Click();

    // The bench this control stands on, or null.
    TScrollBox* Bench() const { return bench_; }
    // Paints the control if a paint is due; the bench calls it before it
    // composes. Only windowless controls have anything to paint.
    virtual void PaintIfNeeded() {}

protected:
    virtual void BoundsChanged(bool resized);
    virtual void VisibilityChanged();

    // A windowless control, which the bench composes.
    bool Windowless() const { return windowless_; }

private:
    friend class TWinControl;
    friend class TScrollBox;
    friend class TGraphicControl;
    TWinControl* parent_ = nullptr;
    TScrollBox* bench_ = nullptr; // parent_, when it is a bench
    int index_ = 0;               // place in the parent's child list
    bool windowless_ = false;
    // What the bench counts of this control for its scroll range.
    bool counted_ = false;
    int countedRight_ = 0;
    int countedBottom_ = 0;
    int left_ = 0;
    int top_ = 0;
    int width_ = 0;
    int height_ = 0;
    bool visible_ = true;
    std::string hint_;
    bool showHint_ = false;
};

// A control with children; the child list is the z-order, back to front.
class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* AOwner);
    ~TWinControl() override; // children that it does not own are unparented

    int ControlCount() const { return static_cast<int>(controls_.size()); }
    TControl* Controls(int index) const { return controls_[static_cast<std::size_t>(index)]; }
    const std::vector<TControl*>& ControlList() const { return controls_; }

    // Called by TControl: every child change goes through these.
    virtual void InsertControl(TControl* c);
    virtual void RemoveControl(TControl* c);
    virtual void ChildChanged(TControl* c, const TRect& oldBounds); // moved, resized, shown, hidden, reordered
    virtual void Restack(TControl* c, bool toFront);

protected:
    const TShownBounds& ShownBounds() const { return shown_; }
    void SyncShown(const TControl* c);

private:
    friend class TControl;
    void Renumber(std::size_t from, std::size_t to);
    std::vector<TControl*> controls_;
    TShownBounds shown_;
};

// Windowless control. It keeps a surface of its own size: what it last drew,
// transparent where it drew nothing. Paint fills it when the control is first
// shown, resized or invalidated (during the bench's paint pass); drawing on
// Canvas at any other time changes the surface at once.
class TGraphicControl : public TControl {
public:
    explicit TGraphicControl(TComponent* AOwner);
    ~TGraphicControl() override;

    TCanvas* Canvas() { return &canvas_; }

    void Invalidate();
    bool NeedsPaint() const { return needsPaint_; }
    // Runs Paint on a cleared surface if one is due (the bench calls it).
    void PaintIfNeeded() override;

    // Composition: a surface pixel or nothing (transparent).
    bool SurfacePixel(int x, int y, TColor& out) const;
    // Every pixel of the surface drawn: nothing under it shows.
    bool Opaque() const;
    // Lays the drawn pixels over image, the surface's corner at (Left, Top),
    // within area (image coordinates).
    void ComposeOnto(TBitmap& image, const TRect& area) const;
    // Focus rectangles drawn an odd number of times, in control coordinates.
    const std::vector<TRect>& FocusRects() const { return focusRects_; }

    // The surface as it stands, for a bench file: the colour of each pixel
    // and whether it was drawn, row by row.
    struct TSurfaceCopy {
        int Width = 0;
        int Height = 0;
        std::vector<TColor> Pixels;
        std::vector<unsigned char> Drawn;
    };
    TSurfaceCopy CopySurface() const;
    // Puts a copy back in place of a paint; false when its size is not the
    // control's.
    bool RestoreSurface(const TSurfaceCopy& copy);

protected:
    virtual void Paint() {}
    void BoundsChanged(bool resized) override;

private:
    friend class TScrollBox;
    class Surface;
    void SurfaceChanged(const TRect& r);
    void PaintDue();
    std::unique_ptr<Surface> surface_;
    TCanvas canvas_;
    bool needsPaint_ = true;
    bool queued_ = false; // in its bench's list of paints due
    std::vector<TRect> focusRects_;
};

// Every control may stand on a bench: its users need both.
#include "platform/Bench.h"
