// The Windows host: the lab window on the Win32 API, the materials menu as a
// native popup menu, message boxes, sound from the program's own resources,
// system metrics and the one Win32 timer that drives the timer service.
#pragma once

#include "frontend/win32/BenchFiles.h"
#include "frontend/win32/LabWindow.h"
#include "frontend/win32/NotebookWindow.h"
#include "platform/Host.h"

#include "frontend/win32/WinApi.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

class Win32Host : public Host {
public:
    explicit Win32Host(HINSTANCE instance);
    ~Win32Host() override;

    void ShowMessage(const std::string& text) override;
    void PlaySound(const char* name, unsigned flags) override;
    int GetSystemMetrics(int index) override;
    void Popup(TPopupMenu& menu, int x, int y) override;
    void Run(TForm& mainForm) override;
    void Invalidate() override;

    // Before Run: where the bench is kept between changes (empty: nowhere),
    // the file opened once the window is up, and for tests a log of the
    // window's place, every sound call and every message, and the file the
    // bench's picture is written to when the window closes.
    void SetAutosaveFile(std::wstring path) { autosaveFile_ = std::move(path); }
    void OpenAtStart(std::wstring path) { startFile_ = std::move(path); }
    void SetLog(const std::wstring& path);
    void SetSnapshotFile(std::wstring path) { snapshotFile_ = std::move(path); }

    // A teacher's card: the title over the instruction.
    void ShowCard(const std::string& title, const std::string& instruction);
    // A native menu of plain entries beside the tool panel at this button's
    // top; the chosen entry's index, or -1 when dismissed.
    int TextMenu(const TSpeedButton& button, const wchar_t* const* entries, int count);

    LabWindow* Window() const { return window_.get(); }
    NotebookWindow* Notebook() const { return notebook_.get(); }
    HINSTANCE Instance() const { return instance_; }
    // The timer service's time on the real clock, in ms.
    std::int64_t Now() const;
    void Tick();
    // While held (a replay drives the timers), the host's timer waits; on
    // release the clock goes on from the laboratory's time.
    void HoldClock(bool held);

private:
    void Arm();
    void Log(const std::string& line);
    int ChooseFrom(HMENU menu, POINT at);
    std::wstring AskForFile(BenchFiles::Purpose purpose, const std::wstring& suggested);
    void WriteSnapshot();

    HINSTANCE instance_;
    std::unique_ptr<LabWindow> window_;
    std::unique_ptr<BenchFiles> files_;
    std::unique_ptr<NotebookWindow> notebook_;
    std::wstring autosaveFile_;
    std::wstring startFile_;
    std::wstring snapshotFile_;
    std::FILE* log_ = nullptr;
    HMENU openMenu_ = nullptr; // the menu shown now, until its entries are logged
    bool missingSoundTold_ = false;
    bool ticking_ = false; // a Win32 timer is set for the timer service
    bool held_ = false;
    std::int64_t origin_ = 0;
    LARGE_INTEGER frequency_{};
    LARGE_INTEGER start_{};
};
