/*
 * Shows a form's notebook in a window owned by the lab window: its lines in a list, a chosen
 * tube's graph, export buttons and a bar for replays. New lines arrive through a subscription and
 * are appended, while a reset or a fresh showing refills the list from the notebook. The graph is
 * redrawn by a timer that runs only while the window is shown. The replay offer acts on the lab
 * through ReplayHost, and Message hands button presses and timed steps back to it. form_ turns
 * null if the form goes first, so later work tests it.
 */
#include "frontend/win32/NotebookWindow.h"

#include "app/NotebookGraph.h"
#include "frontend/qt/Texts.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr wchar_t NotebookClass[] = L"OrventilaNotebook";
constexpr wchar_t GraphClass[] = L"OrventilaGraph";
constexpr UINT_PTR GraphTimer = 1;
// The graph follows the tube while the window shows, a few times a second.
constexpr UINT GraphInterval = 500;
// Command ids are a base plus an index, so subtracting the base gives the enum value back: 21 is
// export 1, 32 is replay button 2. Exports use 20 to 22 and the replay 30 to 33, so the ranges
// must not grow into each other.
constexpr int TubesId = 10;
constexpr int FirstExportId = 20;
constexpr int FirstReplayId = 30;
constexpr int BarTextRows = 2;

// Bench pixels, times the lab window's scale.
constexpr int Margin = 8;
constexpr int Gap = 6;
constexpr int RowHeight = 24;
constexpr int ButtonHeight = 28;
constexpr int LeastLines = 160;
constexpr int LabelWidth = 90;

// Button is both the caption of the button and a text for the file dialog; Name is the file name
// suggested there.
struct ExportText {
    const char* Button;
    const char* Filter;
    const char* Name;
};
// In the order of document::TNotebookExport.
constexpr ExportText Exports[] = {
    {texts::ExportCsv, texts::CsvFilter, texts::CsvName},
    {texts::ExportHtml, texts::HtmlFilter, texts::HtmlName},
    {texts::ExportPng, texts::PngFilter, texts::PngName},
};

// Window classes belong to the process, so a second notebook window must not register them again.
// The graph's class has no background brush because PaintGraph fills its whole area.
void RegisterClasses(HINSTANCE instance)
{
    static bool done = false;
    if (done) return;
    done = true;
    const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    win32::RegisterWindowClass(instance, NotebookClass, arrow, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1), true);
    win32::RegisterWindowClass(instance, GraphClass, arrow, nullptr, false);
}

} // namespace

// The lab is held by reference and must outlive this window. The controls are created before the
// replay offer, whose host may lay them out.
NotebookWindow::NotebookWindow(HINSTANCE instance, TSolubilityForm& form, LabWindow& lab)
    : form_(&form), lab_(lab), watch_([this](TComponent* gone) {
          // The form went first: with form_ null, the destructor no longer touches its callbacks
          // or its notebook.
          if (gone != form_) return;
          form_ = nullptr;
          token_ = 0;
          if (window_ != nullptr) ShowWindow(window_, SW_HIDE);
      })
{
    watch_.Watch(form_);
    RegisterClasses(instance);
    scale_ = lab_.Scale();
    AskForFile = [this](Export what, const std::wstring& suggested) {
        const ExportText& e = Exports[static_cast<int>(what)];
        return win32::AskForFileName(window_, false, e.Button, e.Filter, suggested);
    };

    // Owned by the lab window: above it, minimised and closed with it.
    window_ = CreateWindowExW(0, NotebookClass, win32::Widen(texts::NotebookCaption).c_str(),
                              WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT, 400, 600,
                              lab_.Handle(), nullptr, instance, nullptr);
    // Attached only after creation, so a WM_SIZE sent from within CreateWindowExW cannot reach
    // Layout before the child windows exist.
    win32::AttachWindow<NotebookWindow, &NotebookWindow::window_, &NotebookWindow::Message>(window_, this);
    // Children start at one pixel square, and Layout gives them their places. For a child window
    // the menu argument carries its id; 0 marks those whose commands Message does not act on.
    const auto child = [&](const wchar_t* cls, const std::wstring& text, DWORD style, int id) {
        HWND h = CreateWindowExW(0, cls, text.c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 1, 1, window_,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
        return h;
    };
    lines_ = child(L"LISTBOX", {}, WS_BORDER | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP | LBS_NOINTEGRALHEIGHT, 0);
    SetWindowTextW(lines_, win32::Widen(texts::NotebookLines).c_str()); // its name for screen readers
    label_ = child(L"STATIC", win32::Widen(texts::NotebookTube), SS_LEFT | SS_CENTERIMAGE, 0);
    tubes_ = child(L"COMBOBOX", {}, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, TubesId);
    graph_ = child(GraphClass, {}, 0, 0);
    win32::AttachWindow<NotebookWindow, &NotebookWindow::graph_, &NotebookWindow::GraphMessage>(graph_, this);
    for (int i = 0; i < static_cast<int>(std::size(Exports)); ++i)
        exports_[i] = child(L"BUTTON", win32::Widen(Exports[i].Button), BS_PUSHBUTTON | WS_TABSTOP, FirstExportId + i);
    // The replay's bar, hidden until a recording is offered.
    barText_ = child(L"STATIC", {}, SS_LEFT | SS_NOPREFIX, 0);
    ShowWindow(barText_, SW_HIDE);
    for (int i = 0; i < 4; ++i) {
        barButtons_[i] = child(L"BUTTON", win32::Widen(document::ReplayButtonText(static_cast<document::TReplayButton>(i))),
                               BS_PUSHBUTTON | WS_TABSTOP, FirstReplayId + i);
        ShowWindow(barButtons_[i], SW_HIDE);
    }

    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
        // A negative lfHeight means character height, and multiplying keeps the sign: -12 at scale
        // 2 becomes -24. If the metrics cannot be read, font_ stays null and the stock font is
        // used.
        metrics.lfMessageFont.lfHeight *= scale_;
        font_ = CreateFontIndirectW(&metrics.lfMessageFont);
    }
    for (HWND h : {lines_, label_, tubes_, exports_[0], exports_[1], exports_[2], barText_, barButtons_[0],
                   barButtons_[1], barButtons_[2], barButtons_[3]})
        SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(font_ != nullptr ? font_ : GetStockObject(DEFAULT_GUI_FONT)),
                     FALSE);

    form_->OnNotebook = [this] { Toggle(); };
    // The replay listens to the notebook's resets, and tells this window after.
    replay_ = std::make_unique<document::TReplayOffer>(*form_, replayHost_);
    replay_->AfterReset = [this] { Reload(); };
    // The callback captures this, so the token is kept for unsubscribing. Reload then empties the
    // list before filling it, so lines already in the notebook appear once.
    token_ = form_->Notebook.Subscribe([this](const TNoteLine& line) { AddLine(line); });
    Reload();
}

NotebookWindow::~NotebookWindow()
{
    // The replay offer refers to the form and to the host, so it goes while both this window's
    // controls and its link to the form are still in place.
    replay_.reset();
    if (form_ != nullptr) {
        watch_.Unwatch(form_);
        form_->OnNotebook = nullptr;
        form_->Notebook.Unsubscribe(token_);
    }
    // The controls use font_ without owning it, so the windows are destroyed before the font is
    // deleted.
    win32::DestroyAttached(window_, graph_);
    if (font_ != nullptr) DeleteObject(font_);
}

// Beside the lab window on the side with room, as tall as it or taller;
// over it only on a small screen.
void NotebookWindow::Place()
{
    // Placed once, so a position the user chose later survives hiding and showing. While a window
    // is missing placed_ stays false, and the next showing tries again.
    if (placed_ || window_ == nullptr || lab_.Handle() == nullptr) return;
    placed_ = true;
    const int s = scale_;
    RECT lab{};
    GetWindowRect(lab_.Handle(), &lab);
    RECT outer{};
    RECT client{};
    GetWindowRect(window_, &outer);
    GetClientRect(window_, &client);
    // A client rectangle starts at 0,0, so its right and bottom are its size, and the differences
    // are what the frame and caption add.
    const int fw = (outer.right - outer.left) - client.right;
    const int fh = (outer.bottom - outer.top) - client.bottom;
    const int w = GraphWidth * s + 2 * Margin * s + fw;
    // The same vertical stack as in Layout, with the list at its least height and no replay bar:
    // 246 bench pixels plus GraphHeight, scaled, plus the frame. A change to the rows there needs
    // one here.
    const int least = (2 * Margin + 3 * Gap + LeastLines + RowHeight + GraphHeight + ButtonHeight) * s + fh;
    const int h = std::max<int>(lab.bottom - lab.top, least);
    int x = lab.right;
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    // With a work area of 0 to 1920, a lab from 1000 to 1500 and w of 460, the right side would
    // end at 1960, so x becomes 1000 - 460 = 540. The maximum keeps the left edge on the monitor.
    if (GetMonitorInfoW(MonitorFromWindow(lab_.Handle(), MONITOR_DEFAULTTONEAREST), &monitor) &&
        x + w > monitor.rcWork.right)
        x = std::max<int>(monitor.rcWork.left, lab.left - w);
    SetWindowPos(window_, nullptr, x, lab.top, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Works upwards from the bottom edge: the buttons, the graph and the tube row have fixed heights,
// and the list takes what remains below the replay bar. It runs on each resize and whenever the
// bar changes.
void NotebookWindow::Layout()
{
    RECT client{};
    GetClientRect(window_, &client);
    const int s = scale_;
    const int m = Margin * s;
    const int gap = Gap * s;
    const int width = client.right - 2 * m;
    const int buttonsTop = client.bottom - m - ButtonHeight * s;
    const int graphTop = buttonsTop - gap - GraphHeight * s;
    const int rowTop = graphTop - gap - RowHeight * s;
    const int bar = LayOutBar(m, width, true);
    const int linesTop = m + (bar > 0 ? bar + gap : 0);
    // At least one row high, so a very short window never gives the list a negative height.
    const int linesHeight = std::max(RowHeight * s, rowTop - gap - linesTop);
    MoveWindow(lines_, m, linesTop, width, linesHeight, TRUE);
    MoveWindow(label_, m, rowTop, LabelWidth * s, RowHeight * s, TRUE);
    // A drop-down list's height includes its open list.
    MoveWindow(tubes_, m + LabelWidth * s, rowTop, width - LabelWidth * s, RowHeight * s * 8, TRUE);
    MoveWindow(graph_, m + (width - GraphWidth * s) / 2, graphTop, GraphWidth * s, GraphHeight * s, TRUE);
    const int n = static_cast<int>(std::size(exports_));
    // Whole pixels: a width of 400 with gaps of 6 gives (400 - 12) / 3 = 129 for each button, and
    // the odd pixel stays free at the right.
    const int each = (width - (n - 1) * gap) / n;
    for (int i = 0; i < n; ++i) MoveWindow(exports_[i], m + i * (each + gap), buttonsTop, each, ButtonHeight * s, TRUE);
    // A new height changes how many lines fit, so the list is scrolled to its end again.
    ScrollToNewest();
}

// Returns the height the bar takes, 0 when hidden; with place false it measures and moves nothing.
// At scale 1 the text takes 36 pixels, so one row of buttons makes 36 + 6 + 28 = 70, and a second
// row adds 34.
int NotebookWindow::LayOutBar(int top, int width, bool place)
{
    if (!barShown_) return 0;
    const int s = scale_;
    const int gap = Gap * s;
    const int textHeight = BarTextRows * (RowHeight - 6) * s;
    if (place) MoveWindow(barText_, Margin * s, top, width, textHeight, TRUE);
    // The buttons that show, each as wide as its text, in rows.
    HDC dc = GetDC(window_);
    HGDIOBJ old = SelectObject(dc, font_ != nullptr ? font_ : GetStockObject(DEFAULT_GUI_FONT));
    int x = 0;
    int y = top + textHeight + gap;
    for (HWND b : barButtons_) {
        // The style bit is read because IsWindowVisible is also false while the parent is hidden,
        // and ShowBar lays the bar out before it shows the window.
        if ((GetWindowLongW(b, GWL_STYLE) & WS_VISIBLE) == 0) continue;
        wchar_t text[128] = {};
        const int n = GetWindowTextW(b, text, static_cast<int>(std::size(text)));
        SIZE size{};
        GetTextExtentPoint32W(dc, text, n, &size);
        const int w = std::min(width, static_cast<int>(size.cx) + 20 * s);
        // In a width of 300, buttons of 120, 120 and 90 start at 0 and 126; the third would end at
        // 342 and opens a new row. Testing x > 0 keeps a row's first button from wrapping, however
        // wide it is.
        if (x > 0 && x + w > width) {
            x = 0;
            y += ButtonHeight * s + gap;
        }
        if (place) MoveWindow(b, Margin * s + x, y, w, ButtonHeight * s, TRUE);
        x += w + gap;
    }
    // The old font goes back before the device context is released, so font_ is not left selected
    // in it.
    SelectObject(dc, old);
    ReleaseDC(window_, dc);
    return y + ButtonHeight * s - top;
}

// Shown beside the lab window without taking the keyboard from it.
void NotebookWindow::ShowUp()
{
    // An already visible window is left alone, so repeated bar updates neither refill the list nor
    // call OnToggled again.
    if (Visible()) return;
    Place();
    Reload();
    ShowWindow(window_, SW_SHOWNA);
    SetWindowPos(window_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (OnToggled) OnToggled(true);
}

void NotebookWindow::ReplayHost::SizeBench(int width, int height)
{
    // The lab window is sized round the bench the recording saw, since it
    // lays the bench out at its own size after every action.
    TScrollBox* bench = w_.form_ != nullptr ? w_.form_->ScrollBox : nullptr;
    HWND lab = w_.lab_.Handle();
    if (bench == nullptr || lab == nullptr) return;
    RECT r{};
    GetWindowRect(lab, &r);
    const int s = w_.lab_.Scale();
    // Only the difference is added, so the frame and panels keep their share: an outer width of
    // 800 with a bench of 500 and a wanted 520 becomes 840 at scale 2.
    SetWindowPos(lab, nullptr, 0, 0, r.right - r.left + (width - bench->Width()) * s,
                 r.bottom - r.top + (height - bench->Height()) * s, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    w_.lab_.SyncFromModel();
}

// A disabled window gets no mouse or keyboard input, so the user cannot interfere with a replay.
// HoldClock takes the opposite flag: EnableLab(false) calls HoldClock(true).
void NotebookWindow::ReplayHost::EnableLab(bool on)
{
    if (w_.lab_.Handle() != nullptr) EnableWindow(w_.lab_.Handle(), on);
    if (w_.HoldClock) w_.HoldClock(!on);
    if (!on) w_.lab_.SyncFromModel();
}

void NotebookWindow::ReplayHost::PaintTick()
{
    w_.lab_.Refresh();
}

// Unlike a tick, an action may replace the bench or change sizes, so the model is read again
// before painting.
void NotebookWindow::ReplayHost::PaintAction()
{
    w_.lab_.SyncFromModel();
    w_.lab_.Refresh();
}

// The controls are shown or hidden before Layout, because LayOutBar gives room only to buttons
// whose visible bit is set. Only an offered or running replay brings up a hidden window; other
// states leave it hidden.
void NotebookWindow::ReplayHost::ShowBar(const document::TReplayBar& bar)
{
    if (w_.window_ == nullptr) return;
    w_.barShown_ = bar.State != document::TReplayBar::TState::Hidden;
    SetWindowTextW(w_.barText_, win32::Widen(bar.Text).c_str());
    ShowWindow(w_.barText_, w_.barShown_ ? SW_SHOWNA : SW_HIDE);
    for (int i = 0; i < 4; ++i)
        ShowWindow(w_.barButtons_[i], bar.Shows(static_cast<document::TReplayButton>(i)) ? SW_SHOWNA : SW_HIDE);
    w_.Layout();
    using TState = document::TReplayBar::TState;
    if (bar.State == TState::Offered || bar.State == TState::Running) w_.ShowUp();
}

void NotebookWindow::ReplayHost::StartSteps(int intervalMs)
{
    // The first step counts its time from here, not from the end of an earlier replay.
    w_.lastStep_ = GetTickCount64();
    if (w_.window_ != nullptr) SetTimer(w_.window_, ReplayTimer, static_cast<UINT>(intervalMs), nullptr);
}

void NotebookWindow::ReplayHost::StopSteps()
{
    if (w_.window_ != nullptr) KillTimer(w_.window_, ReplayTimer);
}

void NotebookWindow::ReplayHost::ShowMessage(const std::string& text)
{
    if (w_.ShowMessage) w_.ShowMessage(text);
}

void NotebookWindow::Toggle()
{
    if (window_ == nullptr) return;
    if (Visible()) {
        ShowWindow(window_, SW_HIDE);
    } else {
        Place();
        Reload();
        ShowWindow(window_, SW_SHOWNA);
        SetWindowPos(window_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    // Reports the state after the change, so the listener hears true for shown and false for
    // hidden.
    if (OnToggled) OnToggled(Visible());
}

// Safe to repeat: everything is cleared and read again from the notebook. Without a form the list
// is simply left empty.
void NotebookWindow::Reload()
{
    SendMessageW(lines_, LB_RESETCONTENT, 0, 0);
    // AddLine only ever raises this width, so it must fall back with the list or the scroll range
    // would stay as wide as lines now gone.
    widest_ = 0;
    SendMessageW(lines_, LB_SETHORIZONTALEXTENT, 0, 0);
    if (form_ == nullptr) return;
    for (const TNoteLine& line : form_->Notebook.Lines()) AddLine(line);
    // Called even when no line asked for it, so the tube list and graph also match an empty
    // notebook.
    RefreshTubes();
}

void NotebookWindow::AddLine(const TNoteLine& line)
{
    const std::wstring text = win32::Widen(LineText(line));
    SendMessageW(lines_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    // Long lines scroll sideways rather than being cut.
    if (HDC dc = GetDC(lines_)) {
        // GetDC does not come with the list's font, so it is selected first; otherwise the
        // measured width would not match the drawn text.
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(lines_, WM_GETFONT, 0, 0)));
        SIZE size{};
        // Eight pixels are spare room at the end of the line. With widest_ at 300, a text of 310
        // raises it to 318, while one of 290 changes nothing.
        if (GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size) && size.cx + 8 > widest_) {
            widest_ = size.cx + 8;
            SendMessageW(lines_, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(widest_), 0);
        }
        SelectObject(dc, old);
        ReleaseDC(lines_, dc);
    }
    ScrollToNewest();
    // These kinds of line can change which tubes there are; others leave the choice and the graph
    // to the timer.
    if (line.Kind == TNoteKind::Made || line.Kind == TNoteKind::Opened) RefreshTubes();
}

void NotebookWindow::ScrollToNewest()
{
    const LRESULT count = SendMessageW(lines_, LB_GETCOUNT, 0, 0);
    // The list keeps its last page full: the newest line ends at the bottom.
    if (count > 0) SendMessageW(lines_, LB_SETTOPINDEX, static_cast<WPARAM>(count - 1), 0);
}

// The chosen tube's name, or an empty string when nothing is chosen, which DrawGraph takes as
// having no tube to draw.
std::string NotebookWindow::CurrentTube() const
{
    const LRESULT i = SendMessageW(tubes_, CB_GETCURSEL, 0, 0);
    if (i == CB_ERR) return {};
    // The reported length leaves out the terminating null, but the copy writes it. A name of two
    // characters gets a buffer of three and is cut back to two; a failed read gives an empty name.
    std::wstring text(static_cast<std::size_t>(SendMessageW(tubes_, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0)) + 1,
                      L'\0');
    const LRESULT n = SendMessageW(tubes_, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
    text.resize(n == CB_ERR ? 0 : static_cast<std::size_t>(n));
    return win32::Narrow(text);
}

void NotebookWindow::RefreshTubes()
{
    if (form_ == nullptr) return;
    // Read before the reset, which clears the selection along with the items.
    const std::wstring current = win32::Widen(CurrentTube());
    SendMessageW(tubes_, CB_RESETCONTENT, 0, 0);
    for (const std::string& tube : form_->Notebook.Tubes())
        SendMessageW(tubes_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(win32::Widen(tube).c_str()));
    const LRESULT count = SendMessageW(tubes_, CB_GETCOUNT, 0, 0);
    const LRESULT again =
        current.empty() ? CB_ERR : SendMessageW(tubes_, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                reinterpret_cast<LPARAM>(current.c_str()));
    // The tube chosen before, else the newest.
    SendMessageW(tubes_, CB_SETCURSEL, static_cast<WPARAM>(again != CB_ERR ? again : count - 1), 0);
    DrawGraph();
}

// Prepares the picture and asks for a repaint; PaintGraph does the drawing later. An empty image_
// is the sign between them that there is no tube and the text should be shown.
void NotebookWindow::DrawGraph()
{
    if (form_ == nullptr) return;
    const std::string tube = CurrentTube();
    if (tube.empty()) {
        image_ = TBitmap();
    } else {
        const TNotebook& book = form_->Notebook;
        DrawTubeGraph(image_, book.SamplesOf(tube), book.Clock(), GraphWidth, GraphHeight);
        // The surface holds its own copy of the picture at bench size, and the scale is applied
        // only when it is blitted.
        if (surface_.Resize(image_.Width(), image_.Height())) surface_.Take(image_, Rect(0, 0, image_.Width(), image_.Height()));
    }
    InvalidateRect(graph_, nullptr, FALSE);
}

// Serves both WM_PAINT and WM_PRINTCLIENT, so it draws to the given context and leaves beginning
// and ending the paint to the caller.
void NotebookWindow::PaintGraph(HDC dc)
{
    if (!image_.Empty()) {
        surface_.Blit(dc, Rect(0, 0, surface_.Width(), surface_.Height()), scale_);
        return;
    }
    RECT r{};
    GetClientRect(graph_, &r);
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    HGDIOBJ old = SelectObject(dc, font_ != nullptr ? font_ : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    const std::wstring text = win32::Widen(texts::NotebookNoTube);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SelectObject(dc, old);
}

// Exports with the tube chosen now. False means nothing was reported as written; the user gets a
// message for a failed write, but not for a missing form.
bool NotebookWindow::WriteExport(Export what, const std::wstring& path)
{
    if (form_ == nullptr) return false;
    if (!win32::WriteAtomically(path, document::ExportNotebook(what, *form_, CurrentTube()))) {
        if (ShowMessage) ShowMessage(texts::CannotWrite);
        return false;
    }
    return true;
}

void NotebookWindow::Exported(Export what)
{
    if (!AskForFile) return;
    // The enum value indexes Exports, so both must keep the same order. An empty path means no
    // file was chosen, and nothing is written.
    const std::wstring path = AskForFile(what, win32::Widen(Exports[static_cast<int>(what)].Name));
    if (!path.empty()) WriteExport(what, path);
}

LRESULT NotebookWindow::GraphMessage(UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // BeginPaint also marks the area as painted; without it Windows would keep sending
        // WM_PAINT.
        HDC dc = BeginPaint(graph_, &ps);
        PaintGraph(dc);
        EndPaint(graph_, &ps);
        return 0;
    }
    case WM_PRINTCLIENT: PaintGraph(reinterpret_cast<HDC>(wp)); return 0;
    // Claims the erasing as done, since PaintGraph covers the area and a separate erase would
    // flicker.
    case WM_ERASEBKGND: return 1;
    default: return DefWindowProcW(graph_, msg, wp, lp);
    }
}

LRESULT NotebookWindow::Message(UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_SIZE:
        Layout();
        return 0;
    case WM_SHOWWINDOW:
        // Nothing wakes while it is hidden.
        if (wp) {
            SetTimer(window_, GraphTimer, GraphInterval, nullptr);
        } else {
            KillTimer(window_, GraphTimer);
        }
        break;
    case WM_TIMER:
        if (wp == ReplayTimer) {
            const std::uint64_t now = GetTickCount64();
            // Timer messages can come late or merge, so the replay gets the time that really
            // passed: a 50 ms timer delayed to 120 ms steps by 120. lastStep_ is set before Step,
            // so time spent inside it counts towards the next one.
            const auto passed = static_cast<std::int64_t>(now - lastStep_);
            lastStep_ = now;
            replay_->Step(passed);
            return 0;
        }
        if (wp != GraphTimer || form_ == nullptr) break;
        // A tube's first sample may come after the line that made it.
        if (form_->Notebook.Tubes().size() != static_cast<std::size_t>(SendMessageW(tubes_, CB_GETCOUNT, 0, 0)))
            RefreshTubes();
        else
            DrawGraph();
        return 0;
    case WM_COMMAND: {
        const int id = LOWORD(wp);
        // The notification code matters as well as the id, since a combo box also reports events
        // such as opening its list.
        if (id == TubesId && HIWORD(wp) == CBN_SELCHANGE) DrawGraph();
        if (id >= FirstExportId && id < FirstExportId + static_cast<int>(std::size(Exports)) && HIWORD(wp) == BN_CLICKED)
            Exported(static_cast<Export>(id - FirstExportId));
        if (id >= FirstReplayId && id < FirstReplayId + 4 && HIWORD(wp) == BN_CLICKED)
            replay_->Press(static_cast<document::TReplayButton>(id - FirstReplayId));
        return 0;
    }
    case WM_CLOSE:
        // Closing only hides the window. Returning 0 keeps DefWindowProcW from destroying it, so
        // the list and the subscription live on for the next Toggle.
        ShowWindow(window_, SW_HIDE);
        if (OnToggled) OnToggled(false);
        return 0;
    default: break;
    }
    return DefWindowProcW(window_, msg, wp, lp);
}
