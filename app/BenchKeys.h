// The keyboard on the bench, the same in every host: hosts forward the keys
// (platform/Keys.h) and the laboratory turns each gesture into the mouse
// input the bench already understands, sent through the bench's own input
// routing. So a keyboard move is a left drag, Enter a left click, a keyboard
// pour the right-drag protocol, and no key reaches a state the mouse cannot.
//
//   Tab, Shift+Tab   next, previous item (left to right by centre, then top
//                    to bottom); past the last or first, no item (false:
//                    the host moves its own focus on); while an item is
//                    picked up: next, previous item that would take it, round
//   arrows           move the focused item 4 pixels (Shift: 16), a left drag
//   Enter            a left click on the focused item (a click stops a pour);
//                    while picked up: drops it on the chosen item
//   Space            picks the focused item up to pour it (a right press and
//                    a drag over every item, to learn which would take it);
//                    while picked up: drops it, as Enter
//   Escape           puts the picked-up item back; otherwise ends a mouse
//                    drag, or takes the focus mark away
//   Delete           drags the focused item onto the bin with the right button
//   F1               the help text
//
// The focus mark is the platform's XOR focus rectangle, drawn twice (one
// and two pixels in from the item's edges) so that it reads as a band; while
// an item is picked up, it marks the chosen target instead.
#pragma once

#include "platform/Bench.h"
#include "platform/Keys.h"

#include <optional>
#include <vector>

class TBenchKeys : public TComponent {
public:
    TBenchKeys() : TComponent(nullptr) {}
    ~TBenchKeys() override;

    // One key on bench (the form's current one); true when it did something.
    bool KeyDown(TScrollBox& bench, TKey key, TShiftState shift);

    TControl* Focused() const { return focus_; }
    // The item picked up for pouring, and the items that would take it.
    TControl* PickedUp() const { return picked_; }
    const std::vector<TControl*>& Targets() const { return targets_; }
    TControl* Target() const { return picked_ != nullptr && index_ < targets_.size() ? targets_[index_] : nullptr; }
    // True while a key's gestures (or a pick-up giving way to the host's
    // mouse) go to the bench: inputs the bench is told of meanwhile are the
    // keyboard's, not the pupil's hand's.
    bool Gesturing() const { return gesturing_ > 0; }

    // The visible items of bench in the order Tab walks them.
    static std::vector<TControl*> FocusOrder(const TScrollBox& bench);
    // A point of the visible area where the press reaches control (the
    // centre when it shows there), or none when nothing of it shows.
    static std::optional<TPoint> PointOn(const TScrollBox& bench, const TControl& control);

    static constexpr int Step = 4;
    static constexpr int ShiftStep = 16;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void Attach(TScrollBox& bench);
    void Forget();
    void SetFocus(TControl* control);
    // The item the focus goes to when item leaves the bench.
    TControl* Neighbour(const TControl* item);
    void Mark(bool show);
    void Walk(bool back);
    bool Move(TShiftState shift, int dx, int dy);
    bool Click();
    bool PickUp();
    void ChooseTarget(std::size_t index);
    bool Drop();
    void PutBack();
    bool Throw();
    // The picked-up item's drag is over (a drop, a cancel, the mouse): let
    // go of the right button and come back to the source.
    void Release();
    // The host's mouse while an item is picked up: a press puts it back
    // first; moves and releases are the keyboard's.
    bool HostMouse(bool press);

    void Press(TMouseButton button, TPoint at);
    void MoveTo(TPoint at);
    void Lift(TMouseButton button, TPoint at);

    TScrollBox* bench_ = nullptr;
    TControl* focus_ = nullptr;
    TGraphicControl* marked_ = nullptr; // what shows the focus mark
    std::vector<TRect> markRects_;      // as drawn, to draw again to remove them
    TControl* picked_ = nullptr;
    std::vector<TControl*> targets_;
    std::size_t index_ = 0;
    TPoint pointer_{};                  // where the keyboard's pointer is
    int gesturing_ = 0;

    struct TGesture {
        explicit TGesture(int& depth) : depth_(depth) { ++depth_; }
        ~TGesture() { --depth_; }
        TGesture(const TGesture&) = delete;
        TGesture& operator=(const TGesture&) = delete;

    private:
        int& depth_;
    };
};
