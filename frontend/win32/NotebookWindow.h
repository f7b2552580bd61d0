// The lab notebook beside the lab window on Windows: its lines (the newest
// in view), the graph of a chosen tube blitted from the core's pixels, and
// exports (CSV, a printable page, a graph as PNG) with the system's save
// dialog. A window of its own, owned by the lab window, so that showing and
// hiding it leaves the lab window's size and layout alone.
#pragma once

#include "app/SolubilityForm.h"
#include "document/NotebookExport.h"
#include "frontend/win32/LabWindow.h"
#include "frontend/win32/Support.h"
#include "platform/ComponentWatch.h"

#include <functional>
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

    // For tests.
    HWND Handle() const { return window_; }
    HWND Lines() const { return lines_; }
    HWND TubeChoice() const { return tubes_; }
    HWND Graph() const { return graph_; }
    HWND ExportButton(Export what) const { return exports_[static_cast<int>(what)]; }
    // The graph as last drawn (empty without a tube).
    const TBitmap& GraphImage() const { return image_; }

private:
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
};
