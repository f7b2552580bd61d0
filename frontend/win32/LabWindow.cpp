/*
 * Shows a form model in a real window: panels, bevels and buttons are drawn into one surface, the
 * scrolling bench into another for a child window, and Windows' mouse, touch, pen, key, wheel and
 * scroll messages become calls on the model. When the bench reports a change, one message is
 * posted; handling it finds the bench again, takes over the window's geometry, lays out the child
 * windows and copies what was redrawn. Model coordinates are logical pixels and device pixels are
 * those times scale_, so each crossing multiplies or divides. Calls into the model can end the
 * bench or the whole form, and the watcher then clears the pointers to them.
 */
#include "frontend/win32/LabWindow.h"

#include <windowsx.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <utility>

namespace {

constexpr wchar_t MainClass[] = L"OrventilaLab";
constexpr wchar_t BenchClass[] = L"OrventilaBench";
// Posted by ScheduleRefresh and handled in Main; the WM_APP range keeps it apart from the system's
// own messages.
constexpr UINT RefreshMessage = WM_APP + 1;
// The bench's scroll step, as the platform's scroll bars move by default,
// and three of them for a notch of the wheel.
constexpr int ScrollIncrement = 8;
// With the step above, a notch moves the bench 3 * 8 = 24 logical pixels.
constexpr int WheelSteps = 3;
// The tooltip's id for the bench's single tool. The buttons' tools use their index plus one, with
// the main window as their owner.
constexpr UINT_PTR BenchTool = 1000;

// The laboratory's keys as Windows names them (the keypad's Enter is VK_RETURN too).
constexpr std::pair<WPARAM, TKey> Keys[] = {
    {VK_TAB, TKey::Tab},       {VK_LEFT, TKey::Left},   {VK_RIGHT, TKey::Right},   {VK_UP, TKey::Up},
    {VK_DOWN, TKey::Down},     {VK_RETURN, TKey::Enter}, {VK_SPACE, TKey::Space},  {VK_ESCAPE, TKey::Escape},
    {VK_DELETE, TKey::Delete}, {VK_F1, TKey::F1},
};

// A negative GetKeyState means the key is down. It reports the state as of the message being
// handled, so a key released since then still counts.
TShiftState KeyboardShift()
{
    TShiftState s = 0;
    if (GetKeyState(VK_SHIFT) < 0) s |= ssShift;
    if (GetKeyState(VK_CONTROL) < 0) s |= ssCtrl;
    return s;
}

// A class name can be registered once per module, so a second LabWindow must skip this.
void RegisterClasses(HINSTANCE instance)
{
    static bool done = false;
    if (done) return;
    done = true;
    // The panels paint every pixel; the bench's pointer is set as the drag goes.
    win32::RegisterWindowClass(instance, MainClass, LoadCursorW(nullptr, IDC_ARROW), nullptr, true);
    // Without a class cursor Windows does not put an arrow back on each move; WM_SETCURSOR in
    // BenchMessage supplies the pointer instead.
    win32::RegisterWindowClass(instance, BenchClass, nullptr, nullptr, false);
}

// GetSysColor has red in its low byte, so the value is converted before it can be written straight
// into a surface row.
std::uint32_t SystemColour(int index)
{
    return win32::ToBgrx(static_cast<TColor>(GetSysColor(index)));
}

// Relative to the control's parent, with the right and bottom edges exclusive: Left 10 and Width
// 20 give 10 to 30, and pixel 30 is outside.
TRect BoundsOf(const TControl& c)
{
    return Rect(c.Left(), c.Top(), c.Left() + c.Width(), c.Top() + c.Height());
}

// Because the edges are exclusive, neighbours still touch after scaling: 3 to 5 and 5 to 8 become
// 6 to 10 and 10 to 16 at scale 2.
RECT Scaled(const TRect& r, int scale)
{
    return {r.Left * scale, r.Top * scale, r.Right * scale, r.Bottom * scale};
}

TCursor CursorOf(const TScrollBox* bench)
{
    return bench != nullptr ? bench->Cursor() : crDefault;
}

// Any cursor other than the two drag ones, crDefault included, shows as the arrow.
HCURSOR SystemCursor(TCursor cursor)
{
    switch (cursor) {
    case crDrag: return win32::DragCursor();
    case crNoDrop: return LoadCursorW(nullptr, IDC_NO);
    default: return LoadCursorW(nullptr, IDC_ARROW);
    }
}

} // namespace

LabWindow::LabWindow(HINSTANCE instance, TForm& form)
    : form_(&form), watch_([this](TComponent* gone) {
          // The bench can go while its form stays. The hinted control is forgotten with it, since
          // it was found on that bench.
          if (gone == bench_) {
              bench_ = nullptr;
              hinted_ = nullptr;
          }
          if (gone != form_) return;
          if (access_ != nullptr) access_->FormGone();
          // The button lists are emptied below, and stop_ is an index into them, so it goes back
          // to the bench first.
          stop_ = OnBench;
          form_ = nullptr;
          bench_ = nullptr;
          panels_.clear();
          bevels_.clear();
          buttons_.clear();
          // Hidden, not destroyed: no WM_DESTROY is sent, so the message loop is not told to quit.
          // The window may not exist yet if the form goes early.
          if (window_ != nullptr) ShowWindow(window_, SW_HIDE);
      })
{
    watch_.Watch(form_);
    RegisterClasses(instance);
    // The lists are gathered once, from the form's direct panels and their direct children. A
    // button's place in buttons_ is its identity for hot_, pressed_, stop_ and the tooltip ids, so
    // the order must not change afterwards.
    for (TControl* c : form.ControlList()) {
        auto* panel = dynamic_cast<TPanel*>(c);
        if (panel == nullptr) continue;
        panels_.push_back(panel);
        for (TControl* child : panel->ControlList()) {
            if (auto* button = dynamic_cast<TSpeedButton*>(child)) buttons_.push_back({button});
            else if (auto* bevel = dynamic_cast<TBevel*>(child)) bevels_.push_back(bevel);
        }
    }
    // WS_CLIPCHILDREN keeps the panels' painting off the bench and the scroll bars. The 640 by 480
    // is provisional; SetScale below gives the real size.
    window_ = CreateWindowExW(0, MainClass, win32::Widen(form.Caption).c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                              CW_USEDEFAULT, CW_USEDEFAULT, 640, 480, nullptr, nullptr, instance, nullptr);
    win32::AttachWindow<LabWindow, &LabWindow::window_, &LabWindow::Main>(window_, this);
    // One pixel for now; SyncScrollBars places it once a bench is known.
    benchWindow_ = CreateWindowExW(0, BenchClass, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 1, 1, window_, nullptr,
                                   instance, nullptr);
    win32::AttachWindow<LabWindow, &LabWindow::benchWindow_, &LabWindow::BenchMessage>(benchWindow_, this);
    // The bars are separate controls, so the bench window's client area is exactly the model's.
    // They start hidden, and SyncScrollBars shows them when the model asks.
    horz_ = CreateWindowExW(0, L"SCROLLBAR", nullptr, WS_CHILD | SBS_HORZ, 0, 0, 1, 1, window_, nullptr, instance, nullptr);
    vert_ = CreateWindowExW(0, L"SCROLLBAR", nullptr, WS_CHILD | SBS_VERT, 0, 0, 1, 1, window_, nullptr, instance, nullptr);
    // TTS_NOPREFIX shows an ampersand in a hint as it is written.
    tips_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr, instance,
                            nullptr);
    // Buttons without a hint get no tool but keep their number, so the ids of the others still
    // match their index.
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        const TSpeedButton& b = *buttons_[i].Model;
        if (!b.ShowHint() || b.Hint().empty()) continue;
        std::wstring text = win32::Widen(b.Hint());
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        // The tooltip watches the owner window's mouse messages itself. The tool's rectangle is
        // still empty here; UpdateTools sets it after each layout.
        tool.uFlags = TTF_SUBCLASS;
        tool.hwnd = window_;
        tool.uId = i + 1;
        tool.lpszText = text.data();
        SendMessageW(tips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
    // The bench has one tool for all its controls; UpdateBenchHint moves it and changes its text
    // as the pointer goes from one to the next.
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_SUBCLASS;
    tool.hwnd = benchWindow_;
    tool.uId = BenchTool;
    tool.lpszText = hintText_.data();
    SendMessageW(tips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));

    // Both calls are replaceable members, and BenchPointer and ApplyGesture go through them, so
    // the touch handling can run on a given pointer type and clock.
    PointerType = [](UINT32 id, POINTER_INPUT_TYPE& type) { return native::PointerType(id, type); };
    Now = [] { return static_cast<std::int64_t>(GetTickCount64()); };
    // The long press shows our own cue, not the system's.
    native::QuietPressAndHold(benchWindow_);
    // The scale comes first, because SyncFromModel divides the window's size by it to fill in the
    // form's.
    SetScale(win32::ScaleForDpi(native::DpiOf(window_)));
    SyncFromModel();
    // Made last: messages sent while the windows were being set up found access_ null, which the
    // handlers test for.
    access_ = std::make_unique<win32::Accessibility>(*this);
}

LabWindow::~LabWindow()
{
    // The bench can outlive this window, and its handler holds this object's address.
    if (bench_ != nullptr) bench_->OnChange = nullptr;
    access_.reset();
    win32::DestroyAttached(window_, benchWindow_);
}

// The client size the model asks for, in device pixels for this scale.
void LabWindow::SetScale(int scale)
{
    // Kept even when the form is gone, since the conversions still use it.
    scale_ = scale;
    if (form_ == nullptr) return;
    int cw = form_->FormClientWidth;
    int ch = form_->FormClientHeight;
    // A form that states no client size gets one that just holds its controls: a control at 100
    // with width 540 makes it at least 640 wide.
    if (cw <= 0 || ch <= 0) {
        for (const TControl* c : form_->ControlList()) {
            cw = std::max(cw, c->Left() + c->Width());
            ch = std::max(ch, c->Top() + c->Height());
        }
    }
    RECT outer{};
    RECT client{};
    GetWindowRect(window_, &outer);
    GetClientRect(window_, &client);
    // The frame's share is what the outer size has beyond the client size. A 640 wide client at
    // scale 2 thus asks for 1280 plus the frame.
    const int fw = (outer.right - outer.left) - client.right;
    const int fh = (outer.bottom - outer.top) - client.bottom;
    SetWindowPos(window_, nullptr, 0, 0, cw * scale_ + fw, ch * scale_ + fh, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Cleared after the resize, whose WM_SIZE may already have refreshed at the new scale or the
    // old layout. The caller stores the geometry next, and then the whole image is taken and the
    // child windows are placed again; an empty layout_ cannot equal a filled one.
    benchFresh_ = false;
    layout_.clear();
}

// Centres in the work area, which leaves out the taskbar. In an area 1920 wide a window of 1000
// starts at 460; one of 2200 would start at -140 and is held at 0. If the monitor cannot be read,
// the window stays where it is.
void LabWindow::Centre()
{
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY), &monitor)) return;
    const RECT& area = monitor.rcWork;
    RECT outer{};
    GetWindowRect(window_, &outer);
    const int w = outer.right - outer.left;
    const int h = outer.bottom - outer.top;
    // Larger than the screen: the top left corner, so that the caption and
    // the tool panel stay within reach.
    SetWindowPos(window_, nullptr, area.left + std::max(0, static_cast<int>(area.right - area.left - w) / 2),
                 area.top + std::max(0, static_cast<int>(area.bottom - area.top - h) / 2), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void LabWindow::Show(int showCommand)
{
    if (form_ != nullptr && (form_->Position == poScreenCenter || form_->Position == poDefault)) Centre();
    else if (form_ != nullptr) SetWindowPos(window_, nullptr, form_->Left(), form_->Top(), 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // Dropping is switched on here, so the host must set OnFileDropped before it calls Show.
    if (OnFileDropped) DragAcceptFiles(window_, TRUE);
    ShowWindow(window_, showCommand);
    // The form gets its real bounds before DoShow, whose handlers may read them.
    StoreGeometry();
    if (!shownOnce_ && form_ != nullptr) {
        // Set before the call, so that a Show made from within DoShow does not run it a second
        // time.
        shownOnce_ = true;
        form_->DoShow();
        SyncFromModel();
    }
    UpdateWindow(window_);
}

// The form's code may replace its bench at any time, so the bench is looked up again here and the
// links to the old one are moved to the new one.
void LabWindow::SyncFromModel()
{
    if (form_ == nullptr) return;
    TScrollBox* bench = nullptr;
    // The first scroll box among the form's direct children is the bench. If there is none, the
    // last cast leaves bench null, and the window lets go of the one it had.
    for (TControl* c : form_->ControlList())
        if ((bench = dynamic_cast<TScrollBox*>(c)) != nullptr) break;
    if (bench != bench_) {
        // The old bench is still alive here, as the watcher would have cleared the pointer; it
        // just stops reporting to this window.
        if (bench_ != nullptr) {
            bench_->OnChange = nullptr;
            watch_.Unwatch(bench_);
        }
        bench_ = bench;
        benchFresh_ = false;
        // The new bench did not hear the old one's middle press, so it must not be sent the
        // release.
        middleHeard_ = false;
        hinted_ = nullptr;
        layout_.clear();
        if (bench_ != nullptr) {
            watch_.Watch(bench_);
            // This only queues a message; the bench's own work finishes before anything is
            // composed or copied.
            bench_->OnChange = [this] { ScheduleRefresh(); };
        }
    }
    StoreGeometry();
}

// Carries the window's place and size back into the form in logical pixels, then lays out and
// redraws. The order matters: bounds and client size, then Realign, which places the controls,
// then the drawing of what was placed.
void LabWindow::StoreGeometry()
{
    if (form_ == nullptr || window_ == nullptr) return;
    RECT outer{};
    RECT client{};
    GetWindowRect(window_, &outer);
    GetClientRect(window_, &client);
    form_->SetBounds(win32::ToLogical(outer.left, scale_), win32::ToLogical(outer.top, scale_),
                     (outer.right - outer.left) / scale_, (outer.bottom - outer.top) / scale_);
    // Whole logical pixels only: a client 1281 wide at scale 2 gives 640. A minimised window gives
    // 0, which DrawPanels raises to 1.
    form_->FormClientWidth = client.right / scale_;
    form_->FormClientHeight = client.bottom / scale_;
    form_->Realign();
    PlaceChildren();
}

void LabWindow::PlaceChildren()
{
    DrawPanels();
    UpdateTools();
    // FALSE asks for no erasing, since the panel surface is painted over the window.
    InvalidateRect(window_, nullptr, FALSE);
    Refresh();
}

// Runs after each layout, because the tooltip holds its own copy of each rectangle and does not
// follow the buttons.
void LabWindow::UpdateTools()
{
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        const TSpeedButton& b = *buttons_[i].Model;
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.hwnd = window_;
        tool.uId = i + 1;
        tool.rect = ScreenRect(b);
        // A RECT is passed as two points. ScreenRect answers in screen coordinates, while the
        // tooltip wants the owner's client coordinates, in device pixels.
        MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&tool.rect), 2);
        SendMessageW(tips_, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

// The panels, their bevels and buttons, in bench pixels.
void LabWindow::DrawPanels()
{
    if (form_ == nullptr) return;
    const int w = std::max(1, form_->FormClientWidth);
    const int h = std::max(1, form_->FormClientHeight);
    if (!panelSurface_.Resize(w, h)) return;
    win32::Surface& s = panelSurface_;
    const std::uint32_t face = SystemColour(COLOR_BTNFACE);
    const std::uint32_t light = SystemColour(COLOR_BTNHIGHLIGHT);
    const std::uint32_t dark = SystemColour(COLOR_BTNSHADOW);
    // Rows are written through raw pointers, so each rectangle is first cut to the surface;
    // controls may reach beyond it.
    const auto fill = [&](TRect r, std::uint32_t colour) {
        r = IntersectRect(r, Rect(0, 0, w, h));
        for (int y = r.Top; y < r.Bottom; ++y) std::fill(s.Row(y) + r.Left, s.Row(y) + r.Right, colour);
    };
    // A bevel cut: raised is light at the top and left, lowered the other way round.
    const auto cut = [&](TRect& r, TBevelCut kind) {
        // bvNone takes no room, while bvSpace draws nothing but still takes its pixel.
        if (kind == bvNone) return;
        if (kind != bvSpace) {
            const std::uint32_t topLeft = kind == bvRaised ? light : dark;
            const std::uint32_t bottomRight = kind == bvRaised ? dark : light;
            fill(Rect(r.Left, r.Top, r.Right, r.Top + 1), topLeft);
            fill(Rect(r.Left, r.Top, r.Left + 1, r.Bottom), topLeft);
            // Drawn after the top and left lines, so the top right and bottom left corners have
            // the bottom right colour.
            fill(Rect(r.Left, r.Bottom - 1, r.Right, r.Bottom), bottomRight);
            fill(Rect(r.Right - 1, r.Top, r.Right, r.Bottom), bottomRight);
        }
        // The caller's rectangle shrinks, so a second cut lies inside the first: in a panel from 0
        // to 100 the outer cut is on pixels 0 and 99, the inner on 1 and 98.
        r = Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
    };
    // GDI may still hold batched calls that use this surface; they must finish before its pixels
    // are written directly.
    GdiFlush();
    fill(Rect(0, 0, w, h), face);
    for (const TPanel* panel : panels_) {
        if (!panel->Visible()) continue;
        TRect r = BoundsOf(*panel);
        cut(r, panel->BevelOuter);
        cut(r, panel->BevelInner);
    }
    for (const TBevel* bevel : bevels_) {
        if (!bevel->Visible() || bevel->Parent() == nullptr) continue;
        const TRect r = BoundsOf(*bevel);
        const TRect clip = BoundsOf(*bevel->Parent());
        // The two lines come in the panel's coordinates and are moved to the form's, then cut to
        // the panel. Dark beside light reads as a groove.
        const auto line = [&](TRect first, TRect second) {
            first.Left += clip.Left, first.Right += clip.Left, first.Top += clip.Top, first.Bottom += clip.Top;
            second.Left += clip.Left, second.Right += clip.Left, second.Top += clip.Top, second.Bottom += clip.Top;
            fill(IntersectRect(first, clip), dark);
            fill(IntersectRect(second, clip), light);
        };
        switch (bevel->Shape) {
        // With Top at 10 the dark row is 10 and the light row 11. For the bottom line with Bottom
        // at 20 they are 18 and 19.
        case bsTopLine: line(Rect(r.Left, r.Top, r.Right, r.Top + 1), Rect(r.Left, r.Top + 1, r.Right, r.Top + 2)); break;
        case bsBottomLine:
            line(Rect(r.Left, r.Bottom - 2, r.Right, r.Bottom - 1), Rect(r.Left, r.Bottom - 1, r.Right, r.Bottom));
            break;
        case bsLeftLine: line(Rect(r.Left, r.Top, r.Left + 1, r.Bottom), Rect(r.Left + 1, r.Top, r.Left + 2, r.Bottom)); break;
        case bsRightLine:
            line(Rect(r.Right - 2, r.Top, r.Right - 1, r.Bottom), Rect(r.Right - 1, r.Top, r.Right, r.Bottom));
            break;
        // Other shapes are not drawn.
        default: break;
        }
    }
    // Each button is built up in order: edge, focus band, then the picture on top.
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        const TSpeedButton& b = *buttons_[i].Model;
        if (!b.Visible() || b.Parent() == nullptr) continue;
        TRect r = BoundsOf(b);
        r = Rect(r.Left + b.Parent()->Left(), r.Top + b.Parent()->Top(), r.Right + b.Parent()->Left(),
                 r.Bottom + b.Parent()->Top());
        // Both are needed: with the mouse held but moved off the button, hot_ is -1 and the button
        // rises again, showing that a release there will not click.
        const bool down = pressed_ == static_cast<int>(i) && hot_ == static_cast<int>(i);
        // Flat: an edge only under the mouse, sunken while pressed.
        if (down || hot_ == static_cast<int>(i) || !b.Flat) {
            TRect edge = r;
            cut(edge, down ? bvLowered : bvRaised);
        }
        if (keyFocus_ && stop_ == static_cast<int>(i)) {
            // The keyboard's focus: a band in the text colour, well over 3:1
            // against the panel's face.
            const std::uint32_t ink = SystemColour(COLOR_BTNTEXT);
            // One pixel in from the edge, so that the band of two pixels leaves the bevel visible.
            const TRect in = Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
            fill(Rect(in.Left, in.Top, in.Right, in.Top + 2), ink);
            fill(Rect(in.Left, in.Bottom - 2, in.Right, in.Bottom), ink);
            fill(Rect(in.Left, in.Top, in.Left + 2, in.Bottom), ink);
            fill(Rect(in.Right - 2, in.Top, in.Right, in.Bottom), ink);
        }
        const TBitmap& glyph = b.Glyph;
        if (glyph.Empty()) continue;
        // Centred, and one pixel down and right while pressed: a 16 wide picture in a 25 wide
        // button starts at 4, or at 5 when down. A picture larger than its button starts before
        // it, hence the bounds tests below.
        const int gx = r.Left + (r.Width() - glyph.Width()) / 2 + (down ? 1 : 0);
        const int gy = r.Top + (r.Height() - glyph.Height()) / 2 + (down ? 1 : 0);
        // Pixels of this colour are skipped, so the panel's face shows through.
        const TColor clear = glyph.TransparentColor();
        for (int y = 0; y < glyph.Height(); ++y) {
            if (gy + y < 0 || gy + y >= h) continue;
            for (int x = 0; x < glyph.Width(); ++x) {
                const TColor c = glyph.Pixel(x, y);
                if (c != clear && gx + x >= 0 && gx + x < w) s.Row(gy + y)[gx + x] = win32::ToBgrx(c);
            }
        }
    }
}

// Takes logical coordinates of the form. Hidden buttons are not hit, and where two overlap the
// first in the list wins; -1 means none.
int LabWindow::ButtonAt(int x, int y) const
{
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        const TSpeedButton& b = *buttons_[i].Model;
        if (!b.Visible() || b.Parent() == nullptr) continue;
        const int left = b.Parent()->Left() + b.Left();
        const int top = b.Parent()->Top() + b.Top();
        if (x >= left && x < left + b.Width() && y >= top && y < top + b.Height()) return static_cast<int>(i);
    }
    return -1;
}

void LabWindow::SetHot(int button)
{
    // Nothing is redrawn for the same button, so a caller that changes pressed_ under an unchanged
    // hot button must reset hot_ first, as Main does.
    if (button == hot_) return;
    hot_ = button;
    DrawPanels();
    InvalidateRect(window_, nullptr, FALSE);
}

RECT LabWindow::ScreenRect(const TControl& c) const
{
    int left = c.Left();
    int top = c.Top();
    // The walk stops below the form, whose client area is the window's own; adding the form's
    // place on the screen would count it twice.
    for (const TWinControl* p = c.Parent(); p != nullptr && p != form_; p = p->Parent()) {
        left += p->Left();
        top += p->Top();
    }
    RECT r = Scaled(Rect(left, top, left + c.Width(), top + c.Height()), scale_);
    MapWindowPoints(window_, nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Takes a point measured as the form's Left and Top are, from the outer frame. With the window at
// 200, the form's Left at 100 and scale 2, x = 150 gives 200 + 50 * 2 = 300. Without a form the
// point comes back unchanged.
POINT LabWindow::ModelToScreen(int x, int y) const
{
    RECT outer{};
    GetWindowRect(window_, &outer);
    if (form_ == nullptr) return {x, y};
    return {outer.left + (x - form_->Left()) * scale_, outer.top + (y - form_->Top()) * scale_};
}

// The screen place, in device pixels, of the bench's visible top left corner.
POINT LabWindow::BenchOrigin() const
{
    POINT origin{0, 0};
    ClientToScreen(benchWindow_, &origin);
    return origin;
}

void LabWindow::ScheduleRefresh()
{
    // One message stands for any number of changes: the flag stays set until the refresh begins,
    // so a burst costs one refresh.
    if (refreshQueued_ || window_ == nullptr) return;
    refreshQueued_ = true;
    PostMessageW(window_, RefreshMessage, 0, 0);
}

// Needs a bench; Refresh tests for it before calling.
void LabWindow::SyncScrollBars()
{
    const int s = scale_;
    const int cw = bench_->ClientAreaWidth();
    const int ch = bench_->ClientAreaHeight();
    const TControlScrollBar& h = bench_->HorzScrollBar();
    const TControlScrollBar& v = bench_->VertScrollBar();
    // Everything the placing below depends on. A value used there but missing here would leave the
    // windows stale when it alone changes.
    std::vector<int> layout{bench_->Left(), bench_->Top(), bench_->Width(), bench_->Height(), cw, ch, s,
                            bench_->Visible(), bench_->HorzScrollBarVisible(), h.Range, h.Position,
                            bench_->VertScrollBarVisible(), v.Range, v.Position};
    if (layout == layout_) return;
    layout_ = std::move(layout);
    const int left = bench_->Left();
    const int top = bench_->Top();
    // The window covers just the client area; the bars fill the strips between that and the
    // bench's full width and height.
    SetWindowPos(benchWindow_, nullptr, left * s, top * s, cw * s, ch * s, SWP_NOZORDER | SWP_NOACTIVATE);
    // SW_SHOWNA shows the window without activating it.
    ShowWindow(benchWindow_, bench_->Visible() ? SW_SHOWNA : SW_HIDE);
    const auto sync = [](HWND bar, bool visible, const TControlScrollBar& model, int page, RECT where) {
        ShowWindow(bar, visible ? SW_SHOWNA : SW_HIDE);
        if (!visible) return;
        SetWindowPos(bar, nullptr, where.left, where.top, where.right - where.left, where.bottom - where.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        // With nothing to scroll the bar is greyed and keeps its place instead of vanishing.
        info.fMask = SIF_ALL | SIF_DISABLENOSCROLL;
        info.nMin = 0;
        // nMax is inclusive. A Range of 1000 with a page of 300 gives nMax 999 and a last position
        // of 999 - 300 + 1 = 700. The values stay in logical pixels, so Scrolled needs no
        // conversion.
        info.nMax = std::max(0, model.Range - 1);
        info.nPage = static_cast<UINT>(std::max(0, page));
        info.nPos = model.Position;
        SetScrollInfo(bar, SB_CTL, &info, TRUE);
    };
    sync(horz_, bench_->HorzScrollBarVisible(), h, cw,
         {left * s, (top + ch) * s, (left + cw) * s, (top + bench_->Height()) * s});
    sync(vert_, bench_->VertScrollBarVisible(), v, ch,
         {(left + cw) * s, top * s, (left + bench_->Width()) * s, (top + ch) * s});
}

void LabWindow::Scrolled(HWND bar, WORD request)
{
    if (bench_ == nullptr) return;
    const bool horizontal = bar == horz_;
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    // Read from the bar because the scroll message itself carries the thumb's position in 16 bits,
    // while nTrackPos has all 32.
    GetScrollInfo(bar, SB_CTL, &info);
    const int page = static_cast<int>(info.nPage);
    int pos = info.nPos;
    switch (request) {
    case SB_LINEUP: pos -= ScrollIncrement; break;
    case SB_LINEDOWN: pos += ScrollIncrement; break;
    case SB_PAGEUP: pos -= page; break;
    case SB_PAGEDOWN: pos += page; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: pos = info.nTrackPos; break;
    case SB_TOP: pos = 0; break;
    // The clamp below brings this down to the last position.
    case SB_BOTTOM: pos = INT_MAX; break;
    // Other requests, such as the end of a scroll, move nothing.
    default: return;
    }
    // The last position is the one that puts the end of the range at the end of the page: in a
    // range of 1000 with a page of 300, a line down from 698 stops at 700.
    pos = std::clamp(pos, 0, std::max(0, info.nMax - page + 1));
    // ScrollTo takes both axes, so the one not scrolled is passed back as it is.
    bench_->ScrollTo(horizontal ? pos : bench_->HorzScrollBar().Position,
                     horizontal ? bench_->VertScrollBar().Position : pos);
    Refresh();
}

void LabWindow::Refresh()
{
    // Cleared first, so that a change made during the update below queues a new refresh.
    refreshQueued_ = false;
    // The pointer follows a drag: over a control that accepts it, elsewhere,
    // and back to the arrow when it ends or its bench goes.
    if (GetCapture() == benchWindow_) SetCursor(SystemCursor(CursorOf(bench_)));
    if (bench_ == nullptr || window_ == nullptr) return;
    // Nothing is composed or copied when nothing changed.
    const bool pending = bench_->UpdatePending() || !benchFresh_;
    if (pending) bench_->Update();
    // Also done when no redraw is pending, since the bench can move or change size without a new
    // picture.
    SyncScrollBars();
    if (!pending) return;
    if (OnChanged) OnChanged();
    const TBitmap& image = bench_->Image();
    // On the first refresh, or when the image has another size, the whole of it is taken;
    // otherwise only the rectangles the bench redrew.
    if (!benchFresh_ || benchSurface_.Width() != image.Width() || benchSurface_.Height() != image.Height()) {
        if (!benchSurface_.Resize(image.Width(), image.Height())) return;
        benchSurface_.Take(image, Rect(0, 0, image.Width(), image.Height()));
        benchFresh_ = true;
        InvalidateRect(benchWindow_, nullptr, FALSE);
        return;
    }
    for (const TRect& r : bench_->UpdatedRects()) {
        benchSurface_.Take(image, r);
        // The rectangles are in the image's pixels, the invalidation in the window's.
        const RECT device = Scaled(r, scale_);
        InvalidateRect(benchWindow_, &device, FALSE);
    }
}

bool LabWindow::ForwardKey(WPARAM vk, TShiftState shift)
{
    const auto* named = std::find_if(std::begin(Keys), std::end(Keys), [vk](const auto& k) { return k.first == vk; });
    // False hands the key on to Windows' default handling.
    if (named == std::end(Keys)) return false;
    const TKey key = named->second;
    if (key == TKey::Tab) {
        const bool back = (shift & ssShift) != 0;
        // On the bench a plain Tab is offered to the form first, and the focus moves on to the
        // buttons when the form does not take it. On a button, or with Ctrl, Tab moves the stop at
        // once.
        if ((shift & ssCtrl) != 0 || stop_ != OnBench || !BenchKey(TKey::Tab, back ? ssShift : 0)) MoveStop(back);
        return true;
    }
    // While a button has the focus, Space clicks it and the other keys are swallowed so that they
    // do not act on the bench unseen. Escape and F1 still reach the bench.
    if (stop_ != OnBench && key != TKey::Escape && key != TKey::F1) {
        if (key == TKey::Space && stop_ < static_cast<int>(buttons_.size()))
            Click(buttons_[static_cast<std::size_t>(stop_)].Model);
        return true;
    }
    BenchKey(key, shift & ssShift);
    return true;
}

// As the laboratory's keys: the form's, or a drag cancelled on a bench of no form.
bool LabWindow::BenchKey(TKey key, TShiftState shift)
{
    // False here, as for a key the form does not take, lets Tab go on to the buttons.
    if (bench_ == nullptr) return false;
    auto* form = dynamic_cast<TForm*>(bench_->Owner());
    bool done = false;
    if (form != nullptr) {
        done = form->KeyDown(key, shift);
    } else if (key == TKey::Escape) {
        bench_->KeyEscape();
        done = true;
    }
    // The key may have ended the bench (a message box's loop runs the pupil's clicks).
    if (bench_ != nullptr) Refresh();
    return done;
}

// In the order of buttons_, so a position in this list is also a value of stop_.
std::vector<TSpeedButton*> LabWindow::Buttons() const
{
    std::vector<TSpeedButton*> list;
    for (const Button& b : buttons_) list.push_back(b.Model);
    return list;
}

// The next stop round the window (the bench, then each shown button),
// landing on the bench's first item, or its last going back.
void LabWindow::MoveStop(bool back)
{
    // Stops are numbered from -1, the bench, to the last button. With three buttons there are four
    // stops: forward from 2 gives (2 + 1 + 1) % 4 - 1 = -1, and back from -1 gives (-1 + 1 + 3) %
    // 4 - 1 = 2.
    const int stops = static_cast<int>(buttons_.size()) + 1;
    int next = stop_;
    // One round at most. The bench counts as a stop even when each button is hidden, so the search
    // ends there at the latest.
    for (int i = 0; i < stops; ++i) {
        next = (next + 1 + (back ? stops - 1 : 1)) % stops - 1;
        if (next == OnBench) break;
        const TSpeedButton& b = *buttons_[static_cast<std::size_t>(next)].Model;
        if (b.Visible() && b.Parent() != nullptr) break;
    }
    SetStop(next);
    // After the stop has moved, a Tab sent to the bench makes the form choose the item to land on.
    // This is also how Tab wraps round when no button is shown.
    if (next == OnBench) BenchKey(TKey::Tab, back ? ssShift : 0);
}

void LabWindow::SetStop(int stop)
{
    if (stop == stop_) return;
    stop_ = stop;
    // The focus band is part of the panels' picture, so moving the stop means drawing them again.
    DrawPanels();
    InvalidateRect(window_, nullptr, FALSE);
}

void LabWindow::Click(TSpeedButton* button)
{
    if (form_ == nullptr) return;
    // The handler may compute from the outer frame.
    StoreGeometry();
    button->Click();
    // The handler may have ended the form or changed its bench; the first is tested here, the
    // second is picked up by the sync.
    if (form_ != nullptr) SyncFromModel();
}

void LabWindow::UpdateBenchHint(int x, int y)
{
    const TControl* c = bench_ != nullptr ? bench_->ControlAt(x, y) : nullptr;
    // Most moves stay within one control and cost nothing. It also means that a hint is read when
    // the pointer comes to its control.
    if (c == hinted_) return;
    hinted_ = c;
    hintText_ = c != nullptr && c->ShowHint() ? win32::Widen(c->Hint()) : std::wstring();
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = benchWindow_;
    tool.uId = BenchTool;
    // An empty rectangle where there is no control, so that no tip comes up there.
    tool.rect = c != nullptr ? Scaled(BoundsOf(*c), scale_) : RECT{0, 0, 0, 0};
    SendMessageW(tips_, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&tool));
    tool.lpszText = hintText_.data();
    SendMessageW(tips_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}

// Left and right presses capture the mouse for the bench until both are up.
// The middle button captures nothing: the bench hears a press made on it,
// and the release of a press it heard wherever it is made.
void LabWindow::BenchMouse(UINT msg, WPARAM wp, LPARAM lp)
{
    if (bench_ == nullptr) return;
    // A finger holds the bench: the mouse waits, and the releases of the
    // buttons it pressed meanwhile are not heard either.
    const bool press = msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN;
    const bool release = msg == WM_LBUTTONUP || msg == WM_RBUTTONUP || msg == WM_MBUTTONUP;
    // The button this message is about, as the flag used in wp; 0 for a move.
    const WPARAM bit = msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP   ? MK_LBUTTON
                       : msg == WM_RBUTTONDOWN || msg == WM_RBUTTONUP ? MK_RBUTTON
                       : msg == WM_MBUTTONDOWN || msg == WM_MBUTTONUP ? MK_MBUTTON
                                                                      : 0;
    if (fingerOn_) {
        if (press) droppedButtons_ |= bit;
        if (release) droppedButtons_ &= ~bit;
        return;
    }
    // The bench did not hear this button's press, so it is not told of the release either, even
    // though the finger has gone by now.
    if (release && (droppedButtons_ & bit) != 0) {
        droppedButtons_ &= ~bit;
        return;
    }
    // A new press is heard afresh, whatever became of the button's earlier one.
    if (press) droppedButtons_ &= ~bit;
    // wp tells which buttons are down now, so a dropped button released elsewhere is forgotten.
    // The rest are hidden from the bench: right pressed during a touch and left after it give wp 1
    // + 2 = 3, of which the bench sees 1.
    droppedButtons_ &= wp;
    wp &= ~droppedButtons_;
    const int x = win32::ToLogical(GET_X_LPARAM(lp), scale_);
    const int y = win32::ToLogical(GET_Y_LPARAM(lp), scale_);
    // Mouse messages carry Shift and Ctrl in wp, but not Alt.
    const bool alt = GetKeyState(VK_MENU) < 0;
    if (middleHeard_ && msg != WM_MBUTTONUP && (wp & MK_MBUTTON) == 0) {
        // Its release went elsewhere.
        middleHeard_ = false;
        bench_->MouseUp(mbMiddle, win32::ShiftOf(wp, alt, false), x, y);
    }
    switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        // The focus goes to the main window, not the bench's, because the keys are handled in
        // Main.
        SetFocus(window_);
        SetStop(OnBench);
        // Captured before the model hears the press, so a drag begun there goes on getting moves
        // outside the window.
        SetCapture(benchWindow_);
        bench_->MouseDown(msg == WM_LBUTTONDOWN ? mbLeft : mbRight, win32::ShiftOf(wp, alt, middleHeard_), x, y);
        break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        // On a release wp shows the buttons still down, so the capture is kept while the other one
        // is held. It is let go before MouseUp, so that a handler that opens a dialog finds the
        // mouse free.
        if ((wp & (MK_LBUTTON | MK_RBUTTON)) == 0 && GetCapture() == benchWindow_) ReleaseCapture();
        if (bench_ != nullptr)
            bench_->MouseUp(msg == WM_LBUTTONUP ? mbLeft : mbRight, win32::ShiftOf(wp, alt, middleHeard_), x, y);
        break;
    case WM_MBUTTONDOWN:
        middleHeard_ = true;
        bench_->MouseDown(mbMiddle, win32::ShiftOf(wp, alt, true), x, y);
        break;
    case WM_MBUTTONUP:
        // A press that began outside the bench was not heard, and neither is its release.
        if (!middleHeard_) break;
        middleHeard_ = false;
        bench_->MouseUp(mbMiddle, win32::ShiftOf(wp, alt, false), x, y);
        break;
    case WM_MOUSEMOVE:
        bench_->MouseMove(win32::ShiftOf(wp, alt, middleHeard_), x, y);
        // The hint keeps to its control while a button is down, so a drag does not bring up those
        // it passes over.
        if ((wp & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) == 0) UpdateBenchHint(x, y);
        break;
    default: break;
    }
    Refresh();
}

// A touch or pen pointer on the bench becomes the mouse through the gesture
// machine; the first finger drives it, later ones are ignored until it is up.
// True when the message is taken, so that Windows makes no mouse messages of
// it. Mouse pointers are left to the mouse messages.
bool LabWindow::BenchPointer(UINT msg, WPARAM wp, LPARAM lp)
{
    const UINT32 id = GET_POINTERID_WPARAM(wp);
    POINTER_INPUT_TYPE type = PT_POINTER;
    if (!PointerType || !PointerType(id, type) || (type != PT_TOUCH && type != PT_PEN)) return false;
    // Later fingers are taken but ignored; returning false would let Windows turn them into mouse
    // messages.
    if (fingerOn_ && id != finger_) return true;
    const std::int64_t now = Now();
    // Pointer messages carry screen coordinates, where mouse messages carry the window's.
    POINT at{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    ScreenToClient(benchWindow_, &at);
    const int x = win32::ToLogical(at.x, scale_);
    const int y = win32::ToLogical(at.y, scale_);
    switch (msg) {
    case WM_POINTERDOWN:
        // A mouse holding the bench keeps it.
        if (fingerOn_ || bench_ == nullptr || (bench_->Buttons() & (ssLeft | ssRight | ssMiddle)) != 0) return true;
        // Set before the gesture is applied, since BenchMouse drops mouse messages while it holds.
        fingerOn_ = true;
        finger_ = id;
        SetFocus(window_);
        SetStop(OnBench);
        ApplyGesture(touch_.Down(x, y, now));
        break;
    case WM_POINTERUPDATE:
        if (fingerOn_) ApplyGesture(touch_.Move(x, y, now));
        break;
    case WM_POINTERUP:
        if (!fingerOn_) break;
        // Cleared before the gesture is applied: a handler that runs its own message loop then
        // hears the mouse again, and a capture message that follows finds no finger to cancel.
        fingerOn_ = false;
        // A pointer that Windows cancelled was not lifted by the user, so it ends the gesture
        // without counting as a tap or a drop.
        ApplyGesture(IS_POINTER_CANCELED_WPARAM(wp) ? touch_.Cancel() : touch_.Up(x, y, now));
        break;
    case WM_POINTERCAPTURECHANGED:
        if (!fingerOn_) break;
        fingerOn_ = false;
        ApplyGesture(touch_.Cancel());
        break;
    default: break;
    }
    return true;
}

void LabWindow::ApplyGesture(const std::vector<TTouchAction>& actions)
{
    if (bench_ != nullptr) ApplyTouch(*bench_, actions);
    // The ring appears or goes when the long press state changes. Both its old and its new place
    // are invalidated, as cueAt_ may move between them.
    if (touch_.LongPressed() != cue_) {
        RECT old = CueRect();
        InvalidateRect(benchWindow_, &old, FALSE);
        cue_ = !cue_;
        // The ring is placed when it appears; when it goes, cueAt_ stays, so that the invalidation
        // below covers what was drawn.
        if (cue_ && !actions.empty()) cueAt_ = {actions.front().X, actions.front().Y};
        RECT now = CueRect();
        InvalidateRect(benchWindow_, &now, FALSE);
    }
    // The timer wakes the gesture machine when time alone must decide. Due at 5020 with the clock
    // at 5000 gives 20 ms; a deadline already past gives the system's minimum, where a negative
    // wait would turn into a huge unsigned one. Setting the same id again replaces the earlier
    // timer.
    if (const auto due = touch_.Deadline())
        SetTimer(benchWindow_, TouchTimer, static_cast<UINT>(std::max<std::int64_t>(USER_TIMER_MINIMUM, *due - Now())),
                 nullptr);
    else
        KillTimer(benchWindow_, TouchTimer);
    Refresh();
}

// A ring round where the long press took effect, in device pixels.
RECT LabWindow::CueRect() const
{
    // 45 logical pixels each way, 22 on either side of the pressed one; the 23 allows for the
    // exclusive edge.
    return Scaled(Rect(cueAt_.x - 22, cueAt_.y - 22, cueAt_.x + 23, cueAt_.y + 23), scale_);
}

// A menu entry's picture (premultiplied alpha), centred in its place.
void LabWindow::DrawMenuPicture(HDC dc, HBITMAP picture, const RECT& place)
{
    BITMAP size{};
    // A handle that is not a bitmap draws nothing.
    if (GetObjectW(picture, sizeof size, &size) == 0) return;
    const int w = size.bmWidth;
    // The height is made positive whichever way up the bitmap reports its rows.
    const int h = std::abs(size.bmHeight);
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(source, picture);
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    AlphaBlend(dc, place.left + (place.right - place.left - w) / 2, place.top + (place.bottom - place.top - h) / 2, w, h,
               source, 0, 0, w, h, blend);
    // The picture must be out of the device context before that is deleted; the picture itself
    // still belongs to the caller.
    SelectObject(source, old);
    DeleteDC(source);
}

void LabWindow::PaintPanels(HDC dc, const RECT& dirty)
{
    // The far edges round up, so that a logical pixel partly in the damage is drawn whole: a right
    // edge of 7 at scale 2 gives (7 + 1) / 2 = 4, which paints up to 8. The paint's own clipping
    // cuts off the excess.
    const TRect r = Rect(win32::ToLogical(dirty.left, scale_), win32::ToLogical(dirty.top, scale_),
                         (dirty.right + scale_ - 1) / scale_, (dirty.bottom + scale_ - 1) / scale_);
    panelSurface_.Blit(dc, r, scale_);
}

LRESULT LabWindow::Main(UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window_, &ps);
        PaintPanels(dc, ps.rcPaint);
        EndPaint(window_, &ps);
        return 0;
    }
    // Says the background is done, so Windows does not flash a plain colour before the paint.
    case WM_ERASEBKGND: return 1;
    case WM_MOVE:
    case WM_SIZE:
        StoreGeometry();
        return 0;
    case WM_DPICHANGED: {
        const int scale = win32::ScaleForDpi(HIWORD(wp));
        const auto* suggested = reinterpret_cast<const RECT*>(lp);
        // Only the suggested place is used. The size comes from SetScale, because the scale is a
        // whole number and the suggested size follows the exact DPI.
        SetWindowPos(window_, nullptr, suggested->left, suggested->top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        SetScale(scale);
        StoreGeometry();
        return 0;
    }
    case RefreshMessage:
        // Cleared here as well, because SyncFromModel returns before Refresh when the form is
        // gone.
        refreshQueued_ = false;
        SyncFromModel();
        return 0;
    case WM_MOUSEMOVE: {
        const int x = win32::ToLogical(GET_X_LPARAM(lp), scale_);
        const int y = win32::ToLogical(GET_Y_LPARAM(lp), scale_);
        // The middle button was let go where the bench could not hear it. Passing this move on
        // makes BenchMouse send the missing release.
        if (middleHeard_ && (wp & MK_MBUTTON) == 0 && bench_ != nullptr) {
            POINT at{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
            MapWindowPoints(window_, benchWindow_, &at, 1);
            BenchMouse(WM_MOUSEMOVE, wp, MAKELPARAM(at.x, at.y));
        }
        if (!tracking_) {
            // Windows sends WM_MOUSELEAVE once per request, so tracking_ is cleared when it comes
            // and the next move asks again.
            TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, window_, 0};
            tracking_ = TrackMouseEvent(&track) != 0;
        }
        // While a button is held no other may light up: over the held one it is hot, over anything
        // else none is.
        SetHot(pressed_ < 0 || ButtonAt(x, y) == pressed_ ? ButtonAt(x, y) : -1);
        return 0;
    }
    case WM_MOUSELEAVE:
        tracking_ = false;
        if (pressed_ < 0) SetHot(-1);
        return 0;
    case WM_LBUTTONDOWN: {
        const int b = ButtonAt(win32::ToLogical(GET_X_LPARAM(lp), scale_), win32::ToLogical(GET_Y_LPARAM(lp), scale_));
        if (b < 0) return 0;
        pressed_ = b;
        // The mouse is usually over the button already, and SetHot would then skip the redraw that
        // shows it pressed.
        hot_ = -1;
        SetCapture(window_);
        SetHot(b);
        return 0;
    }
    case WM_LBUTTONUP: {
        if (pressed_ < 0) return 0;
        const int was = pressed_;
        const int b = ButtonAt(win32::ToLogical(GET_X_LPARAM(lp), scale_), win32::ToLogical(GET_Y_LPARAM(lp), scale_));
        // Cleared before the capture is released, because ReleaseCapture sends WM_CAPTURECHANGED
        // at once and that handler drops a press still standing.
        pressed_ = -1;
        if (GetCapture() == window_) ReleaseCapture();
        hot_ = -1;
        SetHot(b);
        // A click needs the press and the release on the same button. It comes last, since its
        // handler may end the form and empty buttons_.
        if (b == was) Click(buttons_[static_cast<std::size_t>(b)].Model);
        return 0;
    }
    case WM_MBUTTONUP:
        // The middle button is not captured, so the release of a press heard by the bench can
        // arrive here; it is passed on in the bench's coordinates.
        if (middleHeard_ && bench_ != nullptr) {
            POINT at{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
            MapWindowPoints(window_, benchWindow_, &at, 1);
            BenchMouse(WM_MBUTTONUP, wp, MAKELPARAM(at.x, at.y));
        }
        return 0;
    case WM_CAPTURECHANGED:
        // Something else took the mouse during a press: the button rises and nothing is clicked.
        if (pressed_ >= 0) {
            pressed_ = -1;
            DrawPanels();
            InvalidateRect(window_, nullptr, FALSE);
        }
        return 0;
    case WM_MOUSEWHEEL:
        if (bench_ != nullptr) {
            // The wheel scrolls up and down when it can, and sideways when only the horizontal bar
            // is shown.
            HWND bar = IsWindowVisible(vert_) ? vert_ : IsWindowVisible(horz_) ? horz_ : nullptr;
            const int notches = GET_WHEEL_DELTA_WPARAM(wp) / WHEEL_DELTA;
            if (bar != nullptr && notches != 0) {
                // A delta of -240 is two notches down, so six steps of 8, or 48 logical pixels.
                // Each step goes through Scrolled, which clamps it and tests that the bench is
                // still there.
                const int steps = std::abs(notches) * WheelSteps;
                for (int i = 0; i < steps; ++i) Scrolled(bar, notches > 0 ? SB_LINEUP : SB_LINEDOWN);
            }
        }
        return 0;
    case WM_HSCROLL:
    case WM_VSCROLL:
        Scrolled(reinterpret_cast<HWND>(lp), LOWORD(wp));
        return 0;
    case WM_GETDLGCODE:
        // Tab and the arrows are the laboratory's, not a dialog's navigation.
        return DLGC_WANTALLKEYS | DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTCHARS;
    case WM_KEYDOWN:
        if (!ForwardKey(wp, KeyboardShift())) break;
        // After the key has been handled, so that the focus reported is the one it led to.
        if (access_ != nullptr) access_->ReportFocus();
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // The focus band is drawn only while the window has the keyboard; stop_ keeps its place
        // meanwhile.
        keyFocus_ = msg == WM_SETFOCUS;
        DrawPanels();
        InvalidateRect(window_, nullptr, FALSE);
        if (keyFocus_ && access_ != nullptr) access_->ReportFocus();
        return 0;
    case WM_GETOBJECT:
        if (access_ == nullptr) break;
        // Zero means the request was not for one of our objects, and Windows' default answers it.
        if (const LRESULT object = access_->Object(window_, wp, lp)) return object;
        break;
    case WM_MEASUREITEM: {
        // The menu entries carry their bitmap's handle in itemData; the entry takes the picture's
        // size. Anything else is left to the default.
        auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
        BITMAP picture{};
        if (item->CtlType != ODT_MENU || item->itemData == 0 ||
            GetObjectW(reinterpret_cast<HBITMAP>(item->itemData), sizeof picture, &picture) == 0)
            break;
        item->itemWidth = static_cast<UINT>(picture.bmWidth);
        item->itemHeight = static_cast<UINT>(std::abs(picture.bmHeight));
        return TRUE;
    }
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
        if (item->CtlType != ODT_MENU || item->itemData == 0) break;
        DrawMenuPicture(item->hDC, reinterpret_cast<HBITMAP>(item->itemData), item->rcItem);
        return TRUE;
    }
    case WM_ENTERIDLE:
        // An open menu runs its own message loop, and this is the host's chance to work meanwhile.
        if (wp == MSGF_MENU && OnMenuIdle) OnMenuIdle();
        return 0;
    case WM_DROPFILES: {
        auto drop = reinterpret_cast<HDROP>(wp);
        std::wstring path(MAX_PATH * 8, L'\0');
        // Index 0 takes the first file when several are dropped. The result is the length without
        // the closing zero, and the string is cut to it below.
        const UINT n = DragQueryFileW(drop, 0, path.data(), static_cast<UINT>(path.size()));
        // The path has been copied by now, so the drop's memory can be released before the host is
        // called.
        DragFinish(drop);
        path.resize(n);
        if (n > 0 && OnFileDropped) OnFileDropped(path);
        return 0;
    }
    case WM_CLOSE:
        // Called while the window and the model still stand, so the host can still use them.
        if (OnClose) OnClose();
        DestroyWindow(window_);
        return 0;
    case WM_DESTROY:
        // Ends the host's message loop once the window is gone.
        PostQuitMessage(0);
        return 0;
    default: break;
    }
    return DefWindowProcW(window_, msg, wp, lp);
}

LRESULT LabWindow::BenchMessage(UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_PAINT: {
        // Only the damaged rectangles, each scaled by whole pixels.
        HRGN region = CreateRectRgn(0, 0, 0, 0);
        // Must come before BeginPaint, which empties the update region. Above NULLREGION means
        // there is something in it; an error is below.
        const bool hasRegion = GetUpdateRgn(benchWindow_, region, FALSE) > NULLREGION;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(benchWindow_, &ps);
        std::vector<RECT> rects;
        if (hasRegion) {
            // The first call asks for the size, the second fills the buffer, which holds a header
            // and then nCount rectangles.
            const DWORD size = GetRegionData(region, 0, nullptr);
            std::vector<unsigned char> data(size);
            auto* rgn = reinterpret_cast<RGNDATA*>(data.data());
            if (size > 0 && GetRegionData(region, size, rgn) == size) {
                const auto* r = reinterpret_cast<const RECT*>(rgn->Buffer);
                rects.assign(r, r + rgn->rdh.nCount);
            }
        }
        // If the region could not be read, its bounding rectangle is painted instead.
        if (rects.empty()) rects.push_back(ps.rcPaint);
        for (const RECT& d : rects) {
            const TRect r = Rect(win32::ToLogical(d.left, scale_), win32::ToLogical(d.top, scale_),
                                 (d.right + scale_ - 1) / scale_, (d.bottom + scale_ - 1) / scale_);
            benchSurface_.Blit(dc, r, scale_);
        }
        // Drawn after the image, so that the ring lies over it.
        if (cue_) {
            // The long press took effect: the finger now holds the right button.
            HPEN pen = CreatePen(PS_SOLID, 3 * scale_, static_cast<COLORREF>(10 | 36 << 8 | 106 << 16));
            HGDIOBJ oldPen = SelectObject(dc, pen);
            HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
            const RECT c = CueRect();
            // The pen is 3 * scale_ wide and centred on its line, so it reaches 1.5 * scale_
            // outwards. The inset of 2 * scale_ keeps it within CueRect, the area ApplyGesture
            // invalidates when the ring goes.
            const int inset = 2 * scale_;
            Ellipse(dc, c.left + inset, c.top + inset, c.right - inset, c.bottom - inset);
            // The old objects go back first, as a pen still selected must not be deleted.
            SelectObject(dc, oldBrush);
            SelectObject(dc, oldPen);
            DeleteObject(pen);
        }
        EndPaint(benchWindow_, &ps);
        DeleteObject(region);
        return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_SETCURSOR:
        // TRUE stops Windows from setting a cursor of its own; over anything but the client area
        // the default applies.
        if (LOWORD(lp) == HTCLIENT) {
            SetCursor(SystemCursor(CursorOf(bench_)));
            return TRUE;
        }
        break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_MOUSEMOVE:
        BenchMouse(msg, wp, lp);
        return 0;
    case WM_POINTERDOWN:
    case WM_POINTERUPDATE:
    case WM_POINTERUP:
    case WM_POINTERCAPTURECHANGED:
        // When the pointer is not ours, the default handling turns it into the mouse messages
        // above.
        if (BenchPointer(msg, wp, lp)) return 0;
        break;
    case WM_TIMER:
        if (wp != TouchTimer) break;
        // The timer repeats until ApplyGesture sets it anew or stops it, according to the next
        // deadline.
        ApplyGesture(touch_.Tick(Now()));
        return 0;
    case WM_MOUSEWHEEL: return SendMessageW(window_, msg, wp, lp);
    case WM_CAPTURECHANGED: return 0;
    case WM_GETOBJECT:
        if (access_ == nullptr) break;
        if (const LRESULT object = access_->Object(benchWindow_, wp, lp)) return object;
        break;
    default: break;
    }
    return DefWindowProcW(benchWindow_, msg, wp, lp);
}
