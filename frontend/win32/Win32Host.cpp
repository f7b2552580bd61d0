/*
 * Runs the laboratory's main form in a Win32 window and answers the platform's calls for messages,
 * sounds, menus and metrics. One re-armed thread timer drives the timer service: Arm sets it for
 * the next due time, Tick runs what is due, refreshes the window and arms again. Anything that
 * opens a modal loop calls Arm first, because it may itself have been called from a Tick that has
 * just killed the timer. Run builds the window, the bench files and the notebook, joins them
 * through callbacks into the host, and then pumps messages until quit. Paths and the log have to
 * be set before Run, which reads them while it sets up.
 */
#include "frontend/win32/Win32Host.h"

#include "frontend/qt/Texts.h"
#include "document/Png.h"
#include "platform/Timers.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace {

// Timers without a window: they also tick inside message boxes, menus and
// file dialogs, whose loops dispatch them.
Win32Host* clockOwner = nullptr;
UINT_PTR clockId = 0;
// The pending autosave's timer; nonzero means a save is already on its way. It sits at file scope
// because the timer callback that clears it has no captures.
UINT_PTR keepId = 0;

// A timer procedure carries no user pointer, so the host is found through clockOwner. A tick that
// arrives once the destructor has cleared it does nothing.
void CALLBACK ClockTick(HWND, UINT, UINT_PTR, DWORD)
{
    if (clockOwner != nullptr) clockOwner->Tick();
}

// The fallback serves boxes shown before the application object exists or after it has been
// deleted.
std::string Title()
{
    return Application != nullptr ? Application->Title : std::string("Ορβεντίλα");
}

// A wave resource is named after its file, without ".wav".
std::wstring ResourceName(const char* file)
{
    std::wstring name = win32::Widen(file);
    // Only the last dot counts: "a.b.wav" becomes "a.b", and a name without a dot stays whole.
    const std::size_t dot = name.rfind(L'.');
    if (dot != std::wstring::npos) name.resize(dot);
    return name;
}

} // namespace

Win32Host::Win32Host(HINSTANCE instance) : instance_(instance)
{
    QueryPerformanceFrequency(&frequency_);
    QueryPerformanceCounter(&start_);
    // The real clock starts at the service's own time, so the two agree at this moment and Now()
    // can be compared directly with NextDue().
    origin_ = TTimerService::Instance().Now();
    clockOwner = this;
    // Both callbacks capture this, so the destructor has to take them back before the host goes.
    // While the clock is held, RealNow gives no time at all instead of a wrong one.
    TTimerService::Instance().OnScheduleChanged = [this] { Arm(); };
    TTimerService::Instance().RealNow = [this]() -> std::optional<std::int64_t> { return held_ ? std::nullopt : std::optional{Now()}; };
}

Win32Host::~Win32Host()
{
    TTimerService::Instance().OnScheduleChanged = nullptr;
    TTimerService::Instance().RealNow = nullptr;
    if (clockId != 0) KillTimer(nullptr, clockId);
    if (keepId != 0) KillTimer(nullptr, keepId);
    clockId = keepId = 0;
    clockOwner = nullptr;
    // The notebook was built with a reference to the window, so the window goes last of the three.
    // The log is closed after them, as their callbacks can still write to it.
    files_.reset();
    notebook_.reset();
    window_.reset();
    if (log_ != nullptr) std::fclose(log_);
    if (&CurrentHost() == this) SetCurrentHost(nullptr);
}

void Win32Host::SetLog(const std::wstring& path)
{
    if (log_ != nullptr) std::fclose(log_);
    // Appends, so earlier runs' lines stay. If the file cannot be opened, log_ is null and Log
    // does nothing.
    log_ = _wfopen(path.c_str(), L"ab");
}

void Win32Host::Log(const std::string& line)
{
    if (log_ == nullptr) return;
    std::fprintf(log_, "%s\n", line.c_str());
    // Flushed after each line, so that a test can read the log while the program still runs.
    std::fflush(log_);
}

std::int64_t Win32Host::Now() const
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    // Multiplied before dividing, or the division would cut the time down to whole seconds. At
    // 10,000,000 counts a second, 25,000,000 counts give 2500 ms.
    return origin_ + (now.QuadPart - start_.QuadPart) * 1000 / frequency_.QuadPart;
}

void Win32Host::HoldClock(bool held)
{
    held_ = held;
    // Now() - origin_ is the real time since start_, whatever the origin is. With 8000 ms elapsed
    // and the service at 5000, the origin becomes -3000 and Now() gives 5000, so the time spent
    // held is never caught up in a burst.
    if (!held) origin_ = TTimerService::Instance().Now() - (Now() - origin_);
    Arm();
}

// One Win32 timer at the service's next tick; none while no timer lives or
// every live one is idle, so that the program sleeps.
void Win32Host::Arm()
{
    // Without a window, SetTimer makes a new timer at each call instead of replacing the old one,
    // so the old one has to be killed here or both would tick.
    if (clockId != 0) KillTimer(nullptr, clockId);
    clockId = 0;
    const auto next = TTimerService::Instance().NextDue();
    if (!next || held_) {
        // Logged only on the change from ticking to sleeping; repeated calls while idle add no
        // lines.
        if (ticking_) Log("clock sleeps");
        ticking_ = false;
        return;
    }
    ticking_ = true;
    // An overdue tick gives a negative difference, which the clamp raises to the shortest wait
    // Win32 allows; a very distant one is cut to INT_MAX, and the tick that comes early simply
    // arms again.
    const auto wait = static_cast<UINT>(std::clamp<std::int64_t>(*next - Now(), USER_TIMER_MINIMUM, INT_MAX));
    clockId = SetTimer(nullptr, 0, wait, ClockTick);
}

void Win32Host::Tick()
{
    // Win32 timers repeat, so this one is stopped before the handlers run. A handler that opens a
    // message box gets a fresh timer from Arm, and ticks then nest inside the box's loop.
    if (clockId != 0) KillTimer(nullptr, clockId);
    clockId = 0;
    TTimerService::Instance().RunDue(Now());
    if (window_) window_->Refresh();
    Arm();
}

void Win32Host::ShowMessage(const std::string& text)
{
    Log("message " + text);
    // The box may come from inside a tick; the clock must run in its loop.
    Arm();
    MessageBoxW(window_ ? window_->Handle() : nullptr, win32::Widen(text).c_str(), win32::Widen(Title()).c_str(), MB_OK);
}

void Win32Host::ShowCard(const std::string& title, const std::string& instruction)
{
    Log("card " + title);
    Arm();
    // Without a title the instruction stands alone, with no blank lines above it.
    const std::string text = title.empty() ? instruction : title + "\n\n" + instruction;
    MessageBoxW(window_ ? window_->Handle() : nullptr, win32::Widen(text).c_str(), win32::Widen(Title()).c_str(),
                MB_OK | MB_ICONINFORMATION);
}

void Win32Host::PlaySound(const char* name, unsigned flags)
{
    if (name == nullptr) {
        Log("sound stop");
        ::PlaySoundW(nullptr, nullptr, 0);
        return;
    }
    // Logged before the resource is looked up, so a missing sound still shows as a call.
    Log(std::string("sound ") + name + " " + std::to_string(flags));
    const std::wstring resource = ResourceName(name);
    // A missing sound also silences the one playing, so that an earlier loop does not run on. The
    // flag is shared by all names: only the first missing one is reported.
    if (FindResourceW(instance_, resource.c_str(), L"WAVE") == nullptr) {
        // A pupil pours many times, and the reason stays the same.
        if (!missingSoundTold_) std::fprintf(stderr, "orventila: no sound %s in the program; pouring stays silent\n", name);
        missingSoundTold_ = true;
        ::PlaySoundW(nullptr, nullptr, 0);
        return;
    }
    // Always asynchronous, so the bench goes on while a sound plays, and looping needs that too.
    // SND_LOOP is the only caller's flag that is used.
    DWORD how = SND_RESOURCE | SND_NODEFAULT | SND_ASYNC;
    if ((flags & SND_LOOP) != 0) how |= SND_LOOP;
    ::PlaySoundW(resource.c_str(), instance_, how);
}

// Answers in the model's pixels, that is, screen pixels divided by the window's scale. Once the
// window exists, frame and caption are measured from it; before that the system's figures are used
// at scale 1. An index not listed gives 0.
int Win32Host::GetSystemMetrics(int index)
{
    const LabWindow* w = window_.get();
    const int scale = w != nullptr ? w->Scale() : 1;
    const int dpi = w != nullptr ? native::DpiOf(w->Handle()) : 0;
    if (w != nullptr && w->Handle() != nullptr) {
        RECT frame{};
        RECT client{};
        GetWindowRect(w->Handle(), &frame);
        GetClientRect(w->Handle(), &client);
        // The client rectangle starts at 0,0; it is moved to screen coordinates so that it can be
        // compared with the frame.
        MapWindowPoints(w->Handle(), nullptr, reinterpret_cast<POINT*>(&client), 2);
        switch (index) {
        case SM_CXFRAME: return (client.left - frame.left) / scale;
        case SM_CYFRAME: return (frame.bottom - client.bottom) / scale;
        // The space above the client area holds caption and frame together, so the bottom frame is
        // taken off. With 31 pixels above, 8 below and scale 2, the caption is (31 - 8) / 2 = 11
        // and the frame 4.
        case SM_CYCAPTION: return ((client.top - frame.top) - (frame.bottom - client.bottom)) / scale;
        default: break;
        }
    }
    switch (index) {
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CXSCREEN:
    case SM_CYSCREEN:
    case SM_CXFRAME:
    case SM_CYFRAME:
    case SM_CYCAPTION: return native::Metric(index, dpi) / scale;
    default: return 0;
    }
}

// Shows the menu and waits; returns the chosen entry's id, or 0 when it was dismissed. Both
// callers therefore number their entries from 1.
int Win32Host::ChooseFrom(HMENU menu, POINT at)
{
    HWND owner = window_ ? window_->Handle() : nullptr;
    // The window must be in front, or the menu stays when the pupil clicks elsewhere.
    if (owner != nullptr) SetForegroundWindow(owner);
    Arm();
    openMenu_ = menu;
    const int chosen = TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON, at.x, at.y,
                                        owner, nullptr);
    // The usual companion of TrackPopupMenuEx with a foreground window: an empty message makes the
    // owner's queue turn over, so that the next menu does not close at once.
    if (owner != nullptr) PostMessageW(owner, WM_NULL, 0, 0);
    openMenu_ = nullptr;
    return chosen;
}

void Win32Host::Popup(TPopupMenu& menu, int x, int y)
{
    const int scale = window_ ? window_->Scale() : 1;
    HMENU native = CreatePopupMenu();
    std::vector<HBITMAP> pictures;
    std::vector<std::wstring> captions;
    captions.reserve(menu.Items.size());
    for (std::size_t i = 0; i < menu.Items.size(); ++i) {
        const TMenuItem& item = *menu.Items[i];
        MENUITEMINFOW entry{};
        entry.cbSize = sizeof entry;
        if (item.IsLine()) {
            entry.fMask = MIIM_FTYPE;
            entry.fType = MFT_SEPARATOR;
        } else {
            captions.push_back(win32::Widen(item.Caption));
            entry.fMask = MIIM_ID | MIIM_STRING;
            // The id is the position plus one, and separators count too. In a menu of entry, line,
            // entry, the last has id 3 and leads back to Items[2].
            entry.wID = static_cast<UINT>(i + 1);
            entry.dwTypeData = captions.back().data();
            // Drawn by the window (LabWindow::DrawMenuPicture) over the
            // entry's own background, see-through where the picture is.
            if (HBITMAP picture = win32::AlphaPicture(item.Bitmap, scale)) {
                pictures.push_back(picture);
                entry.fMask |= MIIM_BITMAP | MIIM_DATA;
                entry.hbmpItem = HBMMENU_CALLBACK;
                entry.dwItemData = reinterpret_cast<ULONG_PTR>(picture);
            }
        }
        InsertMenuItemW(native, static_cast<UINT>(i), TRUE, &entry);
    }
    const POINT at = window_ ? window_->ModelToScreen(x, y) : POINT{x, y};
    const int chosen = ChooseFrom(native, at);
    DestroyMenu(native);
    // The menu does not own pictures passed as item data. They are needed for drawing as long as
    // it is open, so they are freed only after it is destroyed.
    for (HBITMAP picture : pictures) DeleteObject(picture);
    if (chosen <= 0 || static_cast<std::size_t>(chosen) > menu.Items.size()) return;
    TMenuItem* item = menu.Items[static_cast<std::size_t>(chosen - 1)];
    Log("menu " + item->Name);
    // Clicked only after the native menu is gone, so the handler may open a box or another menu.
    // The window then takes over what the click changed.
    item->Click();
    if (window_) window_->SyncFromModel();
}

int Win32Host::TextMenu(const TSpeedButton& button, const wchar_t* const* entries, int count)
{
    if (!window_ || button.Parent() == nullptr) return -1;
    HMENU native = CreatePopupMenu();
    for (int i = 0; i < count; ++i) AppendMenuW(native, MF_STRING, static_cast<UINT_PTR>(i + 1), entries[i]);
    // Beside the panel at the button's top, as the materials menu opens.
    const RECT panel = window_->ScreenRect(*button.Parent());
    const RECT at = window_->ScreenRect(button);
    const int chosen = ChooseFrom(native, {panel.right + 2 * window_->Scale(), at.top + 2 * window_->Scale()});
    DestroyMenu(native);
    // A dismissed menu gives 0 and so returns -1, the same answer as when there is no window or
    // panel.
    return chosen - 1;
}

void Win32Host::Run(TForm& mainForm)
{
    window_ = std::make_unique<LabWindow>(instance_, mainForm);
    // Files and notebook exist only for the laboratory form; with any other form they stay null,
    // which is why later uses test them.
    if (auto* lab = dynamic_cast<TSolubilityForm*>(&mainForm)) {
        BenchFiles::Services services;
        services.ShowMessage = [this](const std::string& text) { ShowMessage(text); };
        services.ShowCard = [this](const std::string& title, const std::string& instruction) {
            ShowCard(title, instruction);
        };
        services.ChooseFromMenu = [this, lab] {
            // The wide strings are named locals because entries only points into them, and they
            // have to last until the menu closes.
            const std::wstring open = win32::Widen(texts::OpenEntry);
            const std::wstring save = win32::Widen(texts::SaveEntry);
            const std::wstring saveAs = win32::Widen(texts::SaveAsEntry);
            const wchar_t* const entries[] = {open.c_str(), save.c_str(), saveAs.c_str()};
            return TextMenu(*lab->FilesSB, entries, 3);
        };
        services.AskForFile = [this](BenchFiles::Purpose purpose, const std::wstring& suggested) {
            return AskForFile(purpose, suggested);
        };
        files_ = std::make_unique<BenchFiles>(*lab, std::move(services), autosaveFile_);
        window_->OnFileDropped = [this](const std::wstring& path) { files_->Open(path); };
        notebook_ = std::make_unique<NotebookWindow>(instance_, *lab, *window_);
        notebook_->ShowMessage = [this](const std::string& text) { ShowMessage(text); };
        notebook_->HoldClock = [this](bool held) { HoldClock(held); };
        notebook_->OnToggled = [this](bool shown) {
            // Where both windows are, for tests: the lab window's must not change.
            RECT outer{};
            RECT book{};
            GetWindowRect(window_->Handle(), &outer);
            GetWindowRect(notebook_->Handle(), &book);
            const auto text = [](const RECT& r) {
                return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " " +
                       std::to_string(r.bottom);
            };
            Log(std::string(shown ? "notebook shown " : "notebook hidden ") + text(outer) + " " + text(book));
        };
    }
    // The first change starts the wait and later ones do not prolong it, so steady changes cannot
    // put a save off forever; the pending save covers them.
    window_->OnChanged = [this] {
        // Kept at most twice a second while the bench changes, and never while it rests.
        if (!files_ || keepId != 0) return;
        keepId = SetTimer(nullptr, 0, BenchFiles::AutosaveInterval, [](HWND, UINT, UINT_PTR, DWORD) {
            // Cleared before saving, so that the timer does not repeat and a change made during
            // the save can schedule the next one.
            KillTimer(nullptr, keepId);
            keepId = 0;
            if (clockOwner != nullptr && clockOwner->files_) clockOwner->files_->Autosave();
        });
    };
    // Where the open menu's entries are on the screen, once, for tests.
    window_->OnMenuIdle = [this] {
        if (openMenu_ == nullptr || log_ == nullptr) return;
        const int count = GetMenuItemCount(openMenu_);
        for (int i = 0; i < count; ++i) {
            RECT r{};
            if (GetMenuItemRect(nullptr, openMenu_, static_cast<UINT>(i), &r))
                Log("entry " + std::to_string(i) + " " + std::to_string(r.left) + " " + std::to_string(r.top) + " " +
                    std::to_string(r.right) + " " + std::to_string(r.bottom));
        }
        // The idle callback can come again while the menu is open; forgetting the menu keeps its
        // entries from being logged twice.
        openMenu_ = nullptr;
    };
    window_->OnClose = [this] {
        WriteSnapshot();
        // The pupil closed the window: the next start is a fresh bench.
        if (files_) files_->Closed();
    };
    window_->Show(SW_SHOWDEFAULT);
    POINT client{0, 0};
    ClientToScreen(window_->Handle(), &client);
    const POINT bench = window_->BenchOrigin();
    Log("window " + std::to_string(client.x) + " " + std::to_string(client.y) + " " + std::to_string(bench.x) + " " +
        std::to_string(bench.y) + " " + std::to_string(window_->Scale()));
    // The autosaved bench brought back is no recording to offer; a file named is.
    if (notebook_) notebook_->Replay().SetOffering(!startFile_.empty());
    if (files_) files_->Start(startFile_);
    if (notebook_) notebook_->Replay().SetOffering(true);
    Arm();
    MSG msg;
    // Ends on WM_QUIT, which gives 0, and also on an error, which gives -1.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        // Tab and the arrows move between the notebook's controls.
        if (notebook_ && notebook_->Handle() != nullptr && IsDialogMessageW(notebook_->Handle(), &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    if (keepId != 0) KillTimer(nullptr, keepId);
    keepId = 0;
}

void Win32Host::Invalidate()
{
    if (window_) window_->ScheduleRefresh();
}

std::wstring Win32Host::AskForFile(BenchFiles::Purpose purpose, const std::wstring& suggested)
{
    const bool open = purpose == BenchFiles::Purpose::Open;
    Arm();
    return win32::AskForFileName(window_ ? window_->Handle() : nullptr, open, open ? texts::OpenCaption : texts::SaveCaption,
                                 texts::FileFilter, suggested);
}

// The bench exactly as composed, as labsim's snapshot writes it, for tests.
void Win32Host::WriteSnapshot()
{
    // Does nothing unless a path was set and the bench exists. An empty picture writes and logs
    // nothing.
    if (snapshotFile_.empty() || !window_ || window_->Bench() == nullptr) return;
    TScrollBox& bench = *window_->Bench();
    bench.Update();
    const TBitmap& image = bench.Image();
    if (image.Empty()) return;
    const bool written =
        win32::WriteAtomically(snapshotFile_, document::EncodePng(image.Width(), image.Height(), image.Pixels()));
    Log(written ? "snapshot written" : "snapshot failed");
}
