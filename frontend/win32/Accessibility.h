// What screen readers find in the lab window through MSAA (oleacc): the
// panel's buttons named by their hints, the bench as a list of its items
// named by their Greek descriptions (app/Describe.h) in the keyboard's
// order, the keyboard's focus reported as it moves, and a status line of no
// size whose name is each announcement of what happens on the bench
// (app/Announcer.h), so that the window looks as before.
#pragma once

#include "app/Announcer.h"
#include "frontend/win32/WinApi.h"

#include <oleacc.h>

#include <functional>
#include <string>
#include <vector>

class LabWindow;
class TSolubilityForm;

namespace win32 {

// One child of an accessible object: a simple element, or a window that
// has an accessible object of its own.
struct AccessibleElement {
    std::wstring Name;
    std::wstring Description;
    long Role = ROLE_SYSTEM_LISTITEM;
    long State = 0;
    RECT Place{}; // screen pixels
    HWND Window = nullptr;
};

// What an accessible object shows, read afresh on every question.
struct AccessibleContent {
    std::wstring Name;
    std::wstring Description;
    long Role = ROLE_SYSTEM_CLIENT;
    std::vector<AccessibleElement> Elements;
    int Focus = -1;           // the focused element, or none
    bool SelfFocused = false; // the object itself has the focus
};

class AccessibleObject;

class Accessibility {
public:
    explicit Accessibility(LabWindow& window);
    ~Accessibility();
    Accessibility(const Accessibility&) = delete;
    Accessibility& operator=(const Accessibility&) = delete;

    // WM_GETOBJECT for the window or its bench; 0 when the question is not ours.
    LRESULT Object(HWND hwnd, WPARAM wp, LPARAM lp);
    // Tells screen readers where the keyboard is when it moved, or that the
    // focused item's name changed.
    void ReportFocus();
    // The laboratory of the window is going: its notebook goes with it.
    void FormGone();
    HWND Status() const { return status_; }

    // What each object shows now (for the objects, and tests).
    AccessibleContent Panel() const;
    AccessibleContent Bench() const;

private:
    static void CALLBACK Tick(HWND hwnd, UINT, UINT_PTR, DWORD);
    void Listen();
    void Announce();

    LabWindow& window_;
    TSolubilityForm* lab_ = nullptr;
    int token_ = 0;
    HWND status_ = nullptr;
    AccessibleObject* panel_ = nullptr;
    AccessibleObject* bench_ = nullptr;
    TAnnouncer announcer_;
    bool com_ = false;
    // What was last reported, so that a key held down is not said again and again.
    HWND reportedWindow_ = nullptr;
    LONG reportedChild_ = -1;
    std::wstring reportedName_;
};

} // namespace win32
