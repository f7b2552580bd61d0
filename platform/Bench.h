// The bench (a scroll box): it composes its windowless children over white,
// routes the mouse to them and runs drag and drop.
#pragma once

#include "platform/Controls.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

// One input the bench receives, for whoever listens (a recorder).
struct TBenchInput {
    enum class TKind { Down, Move, Up, Escape };
    TKind Kind = TKind::Move;
    TMouseButton Button = mbLeft; // Down and Up
    TShiftState Shift = 0;
    int X = 0;
    int Y = 0;
};

struct TControlScrollBar {
    int Position = 0;
    int Range = 0; // the extent of the content; scrolling is possible beyond the client size
};

// The bench: white, composes each visible child's surface in z-order, routes
// mouse and keyboard to its children, runs drag and drop.
// Children's Left/Top are client coordinates of the visible area: scrolling
// moves the children; the scroll range grows to hold them all.
class TScrollBox : public TWinControl {
public:
    explicit TScrollBox(TComponent* AOwner);
    ~TScrollBox() override;

    bool AutoScroll = true;
    TBorderStyle BorderStyle = bsSingle;
    bool Ctl3D = true;

    // Size of the visible area (Width/Height less any scroll bar shown).
    int ClientAreaWidth() const;
    int ClientAreaHeight() const;
    const TControlScrollBar& HorzScrollBar() const { return horz_; }
    const TControlScrollBar& VertScrollBar() const { return vert_; }
    bool HorzScrollBarVisible() const;
    bool VertScrollBarVisible() const;
    // Moves the view to content position (x, y), clamped to the range.
    // A saved bench's scroll position, set before its children come back:
    // not clamped, since the range follows the position.
    void SetScrollPosition(int x, int y);
    void ScrollTo(int x, int y);

    // Paints every control whose Paint is due and brings the composed image
    // up to date. Returns the bounds of the client area that changed since
    // the last call (empty when nothing did); UpdatedRects lists it exactly.
    TRect Update();
    // What the last Update changed: rectangles of the image that do not overlap.
    const std::vector<TRect>& UpdatedRects() const { return updated_.Rects(); }
    // Whether Update has anything to do.
    bool UpdatePending() const;
    // The composed visible area, ClientAreaWidth x ClientAreaHeight.
    const TBitmap& Image() const { return image_; }
    // Colour at a client point, as composed (call Update first).
    TColor ImagePixel(int x, int y) const { return image_.Pixel(x, y); }
    // Called when anything visible changes; the host uses it to schedule a repaint.
    std::function<void()> OnChange;

    // Input, in client coordinates.
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    void MouseMove(TShiftState shift, int x, int y);
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    void KeyEscape();
    // The mouse buttons held now.
    TShiftState Buttons() const { return buttons_; }

    // While set, mouse input from the host is offered to it first (press: a
    // button press): false drops the event. Input sent while a
    // TKeyboardInput lives is the keyboard's own and passes by it.
    std::function<bool(bool press)> OnHostMouse;
    class TKeyboardInput {
    public:
        explicit TKeyboardInput(TScrollBox& bench) : bench_(bench), alive_(bench.alive_), was_(bench.keyboardInput_)
        {
            bench_.keyboardInput_ = true;
        }
        ~TKeyboardInput()
        {
            if (*alive_) bench_.keyboardInput_ = was_;
        }
        TKeyboardInput(const TKeyboardInput&) = delete;
        TKeyboardInput& operator=(const TKeyboardInput&) = delete;

    private:
        TScrollBox& bench_;
        std::shared_ptr<bool> alive_;
        bool was_;
    };

    // Told of each input before it is dispatched (after false) and once it
    // has been (after true, unless the bench went meanwhile). Must not change
    // the bench.
    std::function<void(const TBenchInput&, bool after)> OnInput;

    TControl* ControlAt(int x, int y) const; // topmost visible child, or null
    // The child that a left or right press made the receiver of the mouse
    // until both are up; a middle press captures nothing.
    TControl* Capture() const { return capture_; }
    bool DragActive() const;   // threshold passed
    bool DragPending() const;  // BeginDrag called, threshold not yet passed
    TControl* DragSource() const;
    TControl* DragTarget() const; // the control under the cursor during a drag
    // What the pointer shows over the bench now: crDrag or crNoDrop while a
    // drag runs past its threshold, crDefault otherwise.
    TCursor Cursor() const;

    // For TControl::BeginDrag.
    void StartDrag(TControl* source, bool immediate, int threshold);

    void InsertControl(TControl* c) override;
    void RemoveControl(TControl* c) override;
    void ChildChanged(TControl* c, const TRect& oldBounds) override;
    void Restack(TControl* c, bool toFront) override;

    // A child's surface changed in r (child coordinates).
    void DamageControl(const TControl* c, const TRect& r);
    // A child's Paint became due, or its focus rectangles changed.
    void PaintDue(TGraphicControl* c);
    void FocusChanged(TGraphicControl* c);

    static constexpr int DefaultDragThreshold = 5;

protected:
    void BoundsChanged(bool resized) override;

private:
    // A drag begun by StartDrag, pending until its threshold is passed.
    struct DragState {
        TControl* Source = nullptr;
        TControl* Target = nullptr;
        bool Accepted = false;
        bool Active = false;
        TPoint Start{};
        TPoint Last{};
        int Threshold = DefaultDragThreshold;
        TShiftState Button = 0; // the press that began it; its release belongs to the drag
    };
    class Watch;
    class InputTold;
    void Damage(const TRect& r);  // the composition changed in r
    void ShiftImage(int dx, int dy);
    void UpdateRange();
    void Recount(TControl* c);
    void DragTo(int x, int y);
    void FinishDrag(bool drop, int x, int y);
    // Where a child lies in the image, and the parts of it that show there.
    struct Part {
        const TGraphicControl* Control;
        TRect Area;
    };
    struct Scratch {
        std::vector<Part> Parts;
        std::vector<TRect> Uncovered;
        std::vector<TRect> Next;
        std::vector<unsigned char> Hits;
    };
    void Compose(const TRect& r);
    void ComposeLayers(TBitmap& target, const TRect& r, std::size_t from, std::size_t to, Scratch& scratch,
                       bool overBase);
    // The picture of the children behind the one last moved, kept so that
    // moving it costs nothing for what lies below.
    void BaseStale(const TRect& r);
    void BaseAllStale();
    void Rebase(std::size_t count);
    void EnsureBase(const TRect& r);
    void Changed();
    void EndPress(TShiftState dragButton);
    // Whether the host's event goes on (OnHostMouse); false also when the
    // bench went meanwhile.
    bool HostMouseGoesOn(bool press);
    // The child is leaving: no capture, drag or running dispatch keeps it.
    void ForgetInput(TControl* c);

    TControlScrollBar horz_;
    TControlScrollBar vert_;
    TBitmap image_;
    TRegion stale_;   // image pixels to compose again (not clipped)
    TRegion updated_; // what the last Update changed
    bool resized_ = false;
    bool shifted_ = false; // scrolled since the last Update: all of the image is reported changed
    // Windowless children whose Paint is due, and those with focus rectangles.
    std::vector<TGraphicControl*> paints_;
    std::vector<TGraphicControl*> focused_;
    Scratch scratch_;
    Scratch baseScratch_;
    // The base: the first baseCount_ children in z-order composed over
    // white, valid in the tiles marked so (BaseTile pixels square). It is
    // kept by place, not by child: children made, removed or moving in front
    // of it leave it as it is.
    TBitmap base_;
    std::vector<unsigned char> baseValid_;
    int baseColumns_ = 0;
    std::size_t baseCount_ = 0;
    static constexpr int BaseTile = 16;
    // The right and bottom edges of the visible children, content coordinates,
    // each with how many children have it.
    std::map<int, int> rights_;
    std::map<int, int> bottoms_;
    TControl* capture_ = nullptr;
    TShiftState buttons_ = 0;
    TShiftState delivered_ = 0; // buttons whose press reached capture_: their releases are owed to it
    TShiftState lastPress_ = 0;
    TPoint mouse_{};
    std::unique_ptr<DragState> drag_;
    std::vector<TControl**> watches_; // locals of running dispatches, cleared when their control goes
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool updating_ = false;
    bool keyboardInput_ = false;
    // A drag ended with buttons held: presses and moves are ignored until they
    // are released, and only the releases owed to capture_ reach it.
    bool swallow_ = false;
    bool horzVisible_ = false;
    bool vertVisible_ = false;
    int barSize_ = 16;
};
