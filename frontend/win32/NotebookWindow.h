// The lab notebook beside the lab window on Windows: its lines (the newest
// in view), the graph of a chosen tube blitted from the core's pixels, and
// exports (CSV, a printable page, a graph as PNG) with the system's save
// dialog; above them, while a file's recording is offered or replayed, the
// replay's bar. A window of its own, owned by the lab window, so that showing and
// hiding it leaves the lab window's size and layout alone.
#pragma once

#include "app/SolubilityForm.h"
#include "document/NotebookExport.h"
#include "document/ReplayOffer.h"
#include "frontend/win32/LabWindow.h"
#include "frontend/win32/Support.h"
#include "platform/ComponentWatch.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class NotebookWindow {
public:
    using Export = document::TNotebookExport;

    NotebookWindow(HINSTANCE instance, TSolubilityForm& form, LabWindow& lab);
    ~NotebookWindow();
    NotebookWindow(const NotebookWindow&) = delete;
    NotebookWindow& operator=(const NotebookWindow&) = delete;

    // Shown beside the lab window, or hidden when shown.
    void Toggle();
    bool Visible() const { return window_ != nullptr && IsWindowVisible(window_); }

    // Asks where to write an export; empty: cancelled. Tests replace it.
    std::function<std::wstring(Export, const std::wstring& suggested)> AskForFile;
    // Runs when the window was shown or hidden (for the host's log).
    std::function<void(bool shown)> OnToggled;
    // Tells the pupil what went wrong.
    std::function<void(const std::string&)> ShowMessage;
    // Writes the export to path; false (and a message) when it cannot.
    bool WriteExport(Export what, const std::wstring& path);
    // True while a replay drives the laboratory's clock: the host's own waits.
    std::function<void(bool held)> HoldClock;
    // The replay of an opened file's recording, offered and played here.
    document::TReplayOffer& Replay() { return *replay_; }
    // The replay's timer lives only while a replay runs.
    static constexpr UINT_PTR ReplayTimer = 2;

    // For tests.
    HWND Handle() const { return window_; }
    HWND Lines() const { return lines_; }
    HWND TubeChoice() const { return tubes_; }
    HWND Graph() const { return graph_; }
    HWND ExportButton(Export what) const { return exports_[static_cast<int>(what)]; }
    HWND ReplayText() const { return barText_; }
    HWND ReplayButton(document::TReplayButton b) const { return barButtons_[static_cast<int>(b)]; }
    // The graph as last drawn (empty without a tube).
    const TBitmap& GraphImage() const { return image_; }

private:
    // The window operations the replay asks for.
    class ReplayHost : public document::TReplayHost {
    public:
        explicit ReplayHost(NotebookWindow& window) : w_(window) {}
        void SizeBench(int width, int height) override;
        void EnableLab(bool on) override;
        void PaintTick() override;
        void PaintAction() override;
        void ShowBar(const document::TReplayBar& bar) override;
        void StartSteps(int intervalMs) override;
        void StopSteps() override;
        void ShowMessage(const std::string& text) override;

    private:
        NotebookWindow& w_;
    };

    LRESULT Message(UINT msg, WPARAM wp, LPARAM lp);
    LRESULT GraphMessage(UINT msg, WPARAM wp, LPARAM lp);
    void PaintGraph(HDC dc);
    void Place();
    void Layout();
    void Reload();
    void AddLine(const TNoteLine& line);
    void ScrollToNewest();
    void RefreshTubes();
    void DrawGraph();
    std::string CurrentTube() const;
    void Exported(Export what);
    void ShowUp();
    // The bar's height in device pixels at this width (0 while hidden); lays
    // its parts out from top when place.
    int LayOutBar(int top, int width, bool place);

    TSolubilityForm* form_;
    LabWindow& lab_;
    ComponentWatch watch_;
    int token_ = 0;
    int scale_ = 1;
    bool placed_ = false;
    HWND window_ = nullptr;
    HWND lines_ = nullptr;
    HWND label_ = nullptr;
    HWND tubes_ = nullptr;
    HWND graph_ = nullptr;
    HWND exports_[3] = {};
    HFONT font_ = nullptr;
    int widest_ = 0; // the longest line's width, for the list's horizontal scroll bar
    TBitmap image_;
    win32::Surface surface_;
    HWND barText_ = nullptr;
    HWND barButtons_[4] = {};
    bool barShown_ = false;
    std::uint64_t lastStep_ = 0; // when the replay last stepped (GetTickCount64)
    ReplayHost replayHost_{*this};
    std::unique_ptr<document::TReplayOffer> replay_;
};
