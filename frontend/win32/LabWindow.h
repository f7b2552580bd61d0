// The top-level window that shows a TForm model on the Win32 API: its panels
// with flat glyph buttons, bevels and native tooltips, painted from bench
// pixels, and its bench as a child window with scroll bars where the model
// has them. Everything is laid out in bench pixels, each shown as Scale()
// times Scale() device pixels. The model's outer position and size and
// client size follow the real window.
#pragma once

#include "frontend/qt/ComponentWatch.h"
#include "frontend/win32/Accessibility.h"
#include "frontend/win32/Support.h"
#include "platform/Bench.h"
#include "platform/Forms.h"
#include "platform/Keys.h"
#include "platform/Touch.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class LabWindow {
public:
    LabWindow(HINSTANCE instance, TForm& form);
    ~LabWindow();
    LabWindow(const LabWindow&) = delete;
    LabWindow& operator=(const LabWindow&) = delete;

    HWND Handle() const { return window_; }
    TForm* Form() const { return form_; }
    TScrollBox* Bench() const { return bench_; }
    int Scale() const { return scale_; }
    // Shows the window and tells the model it is shown.
    void Show(int showCommand);

    // Re-reads the model: a replaced bench, aligned sizes, positions.
    void SyncFromModel();
    // Brings the composed bench up to date and blits what changed.
    void Refresh();
    // The same, from the message loop: the model may be in the middle of a change.
    void ScheduleRefresh();
    // A key pressed in the window (a virtual-key code and ssShift, ssCtrl):
    // the one door for keyboard input. Tab walks the bench's items, then the
    // panel's buttons, and round to the bench; Ctrl+Tab skips the items.
    // Space presses a button; Escape and F1 reach the bench from anywhere.
    // False when the key is none of the laboratory's.
    bool ForwardKey(WPARAM key, TShiftState shift);
    // Where the keyboard is: the bench, or a panel button's index.
    static constexpr int OnBench = -1;
    int KeyStop() const { return stop_; }
    // The panel's buttons, in the order Tab reaches them.
    std::vector<TSpeedButton*> Buttons() const;
    HWND BenchHandle() const { return benchWindow_; }
    // Where a speed button is, in screen pixels.
    RECT ScreenRect(const TControl& c) const;
    // A screen point of the model's (its outer frame's coordinates, in bench pixels).
    POINT ModelToScreen(int x, int y) const;

    // A file dropped on the window; without it the window takes no drops.
    std::function<void(const std::wstring&)> OnFileDropped;
    // Runs when the window is closed, before the model goes.
    std::function<void()> OnClose;
    // Runs when a menu of the window waits for the user.
    std::function<void()> OnMenuIdle;
    // Runs when the bench's picture changed.
    std::function<void()> OnChanged;
    // The bench's top left pixel on the screen.
    POINT BenchOrigin() const;
    // Touch and pen on the bench go through one TTouchGesture: its timer
    // (on the bench window) lives only while a finger waits for a long press.
    static constexpr UINT_PTR TouchTimer = 1;
    // Whether the long-press cue is shown now.
    bool TouchCue() const { return cue_; }
    // What the system tells of a pointer (its kind) and the time in ms; tests
    // replace them to play pointer messages that no device made.
    std::function<bool(UINT32 id, POINTER_INPUT_TYPE& type)> PointerType;
    std::function<std::int64_t()> Now;

    // What screen readers find in the window.
    win32::Accessibility* Access() const { return access_.get(); }

private:
    LRESULT Main(UINT msg, WPARAM wp, LPARAM lp);
    LRESULT BenchMessage(UINT msg, WPARAM wp, LPARAM lp);

    struct Button {
        TSpeedButton* Model;
    };

    void StoreGeometry();
    void PlaceChildren();
    void SetScale(int scale);
    void Centre();
    void PaintPanels(HDC dc, const RECT& dirty);
    static void DrawMenuPicture(HDC dc, HBITMAP picture, const RECT& place);
    void DrawPanels();
    int ButtonAt(int x, int y) const;
    void SetHot(int button);
    void UpdateTools();
    void SyncScrollBars();
    void Scrolled(HWND bar, WORD request);
    void BenchMouse(UINT msg, WPARAM wp, LPARAM lp);
    bool BenchPointer(UINT msg, WPARAM wp, LPARAM lp);
    void ApplyGesture(const std::vector<TTouchAction>& actions);
    RECT CueRect() const;
    void UpdateBenchHint(int x, int y);
    void Click(TSpeedButton* button);
    bool BenchKey(TKey key, TShiftState shift);
    void MoveStop(bool back);
    void SetStop(int stop);

    HWND window_ = nullptr;
    HWND benchWindow_ = nullptr;
    HWND horz_ = nullptr;
    HWND vert_ = nullptr;
    HWND tips_ = nullptr;
    TForm* form_;
    TScrollBox* bench_ = nullptr;
    ComponentWatch watch_;
    int scale_ = 1;
    std::vector<TPanel*> panels_;
    std::vector<TBevel*> bevels_;
    std::vector<Button> buttons_;
    win32::Surface panelSurface_;
    win32::Surface benchSurface_;
    bool benchFresh_ = false; // the surface holds the whole composed bench
    int hot_ = -1;
    int pressed_ = -1;
    bool tracking_ = false;
    bool middleHeard_ = false;
    bool refreshQueued_ = false;
    bool shownOnce_ = false;
    const TControl* hinted_ = nullptr;
    std::wstring hintText_;
    std::vector<int> layout_;
    int stop_ = OnBench;
    bool keyFocus_ = false; // the window has the keyboard: the focused button shows it
    std::unique_ptr<win32::Accessibility> access_;
    TTouchGesture touch_;
    UINT32 finger_ = 0;        // the pointer that drives the gesture
    bool fingerOn_ = false;
    WPARAM droppedButtons_ = 0; // mouse buttons pressed while a finger held the bench
    bool cue_ = false;
    POINT cueAt_{}; // bench pixels
};
