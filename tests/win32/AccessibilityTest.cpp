// What a screen reader gets from the Windows window through MSAA, asked as
// one asks (AccessibleObjectFromWindow) under Wine: the bench's items by
// their Greek descriptions, the panel's buttons by their hints, the
// keyboard's focus as events and as the objects' focus, and announcements
// as the status line's new name.
#include "LabWindowTest.h"

#include <oleacc.h>

#include <string>
#include <tuple>
#include <vector>

namespace {

using Event = std::tuple<DWORD, HWND, LONG, LONG>; // event, window, object, child

// The hook callback takes no user data, so this pointer is how it finds the running test's list.
// SetUp aims it at events_ and TearDown sets it back to null, and while it is null Hear drops what
// arrives.
std::vector<Event>* heard = nullptr;

void CALLBACK Hear(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG object, LONG child, DWORD, DWORD)
{
    if (heard != nullptr) heard->emplace_back(event, hwnd, object, child);
}

// Each test has COM and an event hook for its own length. Input goes in through Type, Pump lets
// the events arrive in events_, and the helpers below turn COM answers into plain strings and
// numbers that can be compared.
class WindowAccess : public LabWindowTest {
protected:
    void SetUp() override
    {
        LabWindowTest::SetUp();
        // AccessibleObjectFromWindow needs COM on this thread. If this fails the rest of SetUp and
        // the test body are skipped, but TearDown still runs, with hook_ still null.
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        heard = &events_;
        // The range from focus to name change also takes in the events numbered between them, so
        // readers of events_ must filter by event. Out of context means that calls come on this
        // thread while it fetches messages: no lock is needed, but nothing is heard until Pump
        // runs.
        hook_ = SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_NAMECHANGE, nullptr, &Hear, GetCurrentProcessId(), 0,
                                WINEVENT_OUTOFCONTEXT);
        SetForegroundWindow(window_->Handle());
        SetFocus(window_->Handle());
    }
    void TearDown() override
    {
        // The hook goes before the window does, so closing the window records nothing. COM is left
        // last, after the base class has finished with the window.
        if (hook_ != nullptr) UnhookWinEvent(hook_);
        heard = nullptr;
        LabWindowTest::TearDown();
        CoUninitialize();
    }

    // The caller owns the reference and must Release it. A failure is recorded here and gives
    // null, which is why the tests assert on the result before using it.
    static IAccessible* Object(HWND hwnd)
    {
        IAccessible* object = nullptr;
        EXPECT_TRUE(SUCCEEDED(AccessibleObjectFromWindow(hwnd, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                                         reinterpret_cast<void**>(&object))));
        return object;
    }
    // MSAA names a simple child by a number in a VT_I4 variant: CHILDID_SELF (0) is the object
    // itself and children count from 1.
    static VARIANT Child(LONG id)
    {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_I4;
        v.lVal = id;
        return v;
    }
    // Takes the getter as a member pointer, so names and descriptions share the string handling.
    // When a getter gives no text the pointer stays null and reads as "", which is what the check
    // for a fourth item relies on.
    static std::string Read(HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, BSTR*), IAccessible* o, LONG id)
    {
        BSTR text = nullptr;
        (o->*get)(Child(id), &text);
        const std::string s = text != nullptr ? win32::Narrow(text) : std::string();
        // The caller owns a returned BSTR; freeing null is allowed.
        SysFreeString(text);
        return s;
    }
    static std::string Name(IAccessible* o, LONG id) { return Read(&IAccessible::get_accName, o, id); }
    static std::string Description(IAccessible* o, LONG id) { return Read(&IAccessible::get_accDescription, o, id); }
    // Returns -1 when the answer is not a plain number, for instance when the variant is left
    // empty.
    static LONG Number(HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, VARIANT*), IAccessible* o, LONG id)
    {
        VARIANT v;
        VariantInit(&v);
        (o->*get)(Child(id), &v);
        return v.vt == VT_I4 ? v.lVal : -1;
    }
    // Gives the child id that has the focus, -2 when the answer is another object to ask in turn,
    // and -1 when there is neither.
    static LONG FocusOf(IAccessible* o)
    {
        VARIANT v;
        VariantInit(&v);
        o->get_accFocus(&v);
        const LONG id = v.vt == VT_I4 ? v.lVal : v.vt == VT_DISPATCH ? -2 : -1;
        // A VT_DISPATCH answer carries a reference, which this releases.
        VariantClear(&v);
        return id;
    }
    // Lets the message loop deliver events and timers for ms.
    static void Pump(DWORD ms)
    {
        const ULONGLONG end = GetTickCount64() + ms;
        MSG msg;
        do {
            // PeekMessageW returns at once on an empty queue, so the time limit holds even when
            // nothing comes. The queue is emptied at least once, even for 0 ms.
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            Sleep(5);
        } while (GetTickCount64() < end);
    }
    std::vector<Event> Focuses() const
    {
        std::vector<Event> out;
        for (const Event& e : events_)
            if (std::get<0>(e) == EVENT_OBJECT_FOCUS) out.push_back(e);
        return out;
    }

    std::vector<Event> events_;
    HWINEVENTHOOK hook_ = nullptr;
};

TEST_F(WindowAccess, BenchItemsAreNamedByTheirDescriptions)
{
    TubeAndWater();
    IAccessible* bench = Object(window_->BenchHandle());
    ASSERT_NE(bench, nullptr);
    EXPECT_EQ(Name(bench, CHILDID_SELF), "Πάγκος εργαστηρίου");
    EXPECT_EQ(Number(&IAccessible::get_accRole, bench, CHILDID_SELF), ROLE_SYSTEM_LIST);
    LONG count = 0;
    ASSERT_EQ(bench->get_accChildCount(&count), S_OK);
    const std::vector<TControl*> items = TBenchKeys::FocusOrder(*shown_->ScrollBox);
    // Child ids follow the keyboard's focus order, so items[i] is child i + 1: the bottle is
    // items[1] and child 2.
    ASSERT_EQ(count, static_cast<LONG>(items.size()));
    ASSERT_EQ(count, 3); // the tube, the bottle, the bin
    EXPECT_EQ(Name(bench, 1), "Σωλήνας 1: άδειος");
    EXPECT_EQ(Name(bench, 2), "Μπουκάλι νερού 1: Νερό — γεμάτο");
    EXPECT_EQ(Name(bench, 3), DescribeItem(*items[2], shown_->ShortNames));
    EXPECT_EQ(Number(&IAccessible::get_accRole, bench, 2), ROLE_SYSTEM_LISTITEM);
    EXPECT_EQ(Name(bench, 4), "") << "no fourth item";
    // Where the bottle is, on the screen, and what is found there.
    LONG x = 0, y = 0, w = 0, h = 0;
    ASSERT_EQ(bench->accLocation(&x, &y, &w, &h, Child(2)), S_OK);
    // accLocation answers in screen pixels while Width is in bench units; a width of 20 at scale 2
    // would be 80 / 2 = 40 pixels.
    EXPECT_EQ(w, items[1]->Width() * window_->Scale());
    VARIANT hit;
    VariantInit(&hit);
    // The middle of the rectangle just reported for child 2 must lead back to child 2.
    ASSERT_EQ(bench->accHitTest(x + w / 2, y + h / 2, &hit), S_OK);
    EXPECT_EQ(hit.vt, VT_I4);
    EXPECT_EQ(hit.lVal, 2);
    bench->Release();
}

TEST_F(WindowAccess, PanelButtonsByTheirHintsBesideTheBenchAndTheStatusLine)
{
    IAccessible* panel = Object(window_->Handle());
    ASSERT_NE(panel, nullptr);
    const std::vector<TSpeedButton*> buttons = window_->Buttons();
    LONG count = 0;
    ASSERT_EQ(panel->get_accChildCount(&count), S_OK);
    // The buttons come first, then two more children. With 10 buttons the count is 12 and the
    // bench, at count - 1, is child 11.
    ASSERT_EQ(count, static_cast<LONG>(buttons.size()) + 2);
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const LONG id = static_cast<LONG>(i) + 1;
        EXPECT_FALSE(buttons[i]->Hint().empty());
        EXPECT_EQ(Name(panel, id), buttons[i]->Hint());
        EXPECT_EQ(Description(panel, id), "F1: βοήθεια για το πληκτρολόγιο");
        EXPECT_EQ(Number(&IAccessible::get_accRole, panel, id), ROLE_SYSTEM_PUSHBUTTON);
    }
    // The bench is a child with an object of its own.
    IDispatch* child = nullptr;
    ASSERT_EQ(panel->get_accChild(Child(count - 1), &child), S_OK);
    ASSERT_NE(child, nullptr);
    IAccessible* bench = nullptr;
    // get_accChild hands over an IDispatch, so IAccessible has to be asked for. Both are
    // references of their own and both are released.
    ASSERT_EQ(child->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&bench)), S_OK);
    EXPECT_EQ(Name(bench, CHILDID_SELF), "Πάγκος εργαστηρίου");
    bench->Release();
    child->Release();
    panel->Release();
}

TEST_F(WindowAccess, KeyboardFocusIsReportedAndAnswered)
{
    TubeAndWater();
    ASSERT_EQ(GetFocus(), window_->Handle());
    IAccessible* bench = Object(window_->BenchHandle());
    IAccessible* panel = Object(window_->Handle());
    ASSERT_NE(bench, nullptr);
    ASSERT_NE(panel, nullptr);
    // Lets the events from setting out the bench and taking the focus arrive first, so that
    // clearing the list really leaves it empty.
    Pump(50);
    events_.clear();
    Type({{VK_TAB, 0}, {VK_TAB, 0}});
    Pump(100);
    const HWND b = window_->BenchHandle();
    // The whole list is compared, so a focus reported twice for one Tab would fail as surely as
    // one not reported.
    EXPECT_EQ(Focuses(), (std::vector<Event>{{EVENT_OBJECT_FOCUS, b, OBJID_CLIENT, 1}, {EVENT_OBJECT_FOCUS, b, OBJID_CLIENT, 2}}));
    EXPECT_EQ(FocusOf(bench), 2);
    EXPECT_NE(Number(&IAccessible::get_accState, bench, 2) & STATE_SYSTEM_FOCUSED, 0);
    EXPECT_EQ(Number(&IAccessible::get_accState, bench, 1) & STATE_SYSTEM_FOCUSED, 0);
    // Picked up: the focus is on where it would pour.
    events_.clear();
    Type({{VK_SPACE, 0}});
    Pump(100);
    EXPECT_EQ(Focuses(), (std::vector<Event>{{EVENT_OBJECT_FOCUS, b, OBJID_CLIENT, 1}}));
    EXPECT_EQ(Description(bench, 2), "Σηκωμένο για άδειασμα");
    EXPECT_EQ(Description(bench, 1), "Εδώ θα αδειάσει");
    // Selection and focus part here: the lifted bottle, child 2, is selected while the focus event
    // named the tube, child 1.
    EXPECT_NE(Number(&IAccessible::get_accState, bench, 2) & STATE_SYSTEM_SELECTED, 0);
    // A key that moves nothing says nothing again.
    events_.clear();
    Type({{VK_LEFT, 0}});
    Pump(100);
    EXPECT_TRUE(Focuses().empty());
    // On a panel button: the window's object has the focus there.
    Type({{VK_ESCAPE, 0}, {VK_TAB, ssCtrl}});
    Pump(100);
    ASSERT_FALSE(Focuses().empty());
    // Just the last event is checked, since Escape may report a focus of its own before Ctrl+Tab
    // does.
    EXPECT_EQ(Focuses().back(), (Event{EVENT_OBJECT_FOCUS, window_->Handle(), OBJID_CLIENT, 1}));
    EXPECT_EQ(FocusOf(panel), 1);
    EXPECT_NE(Number(&IAccessible::get_accState, panel, 1) & STATE_SYSTEM_FOCUSED, 0);
    // Back on the bench, the window's object points at the bench's.
    Type({{VK_TAB, ssShift}});
    EXPECT_EQ(FocusOf(panel), -2);
    bench->Release();
    panel->Release();
}

TEST_F(WindowAccess, WhatHappensRenamesTheStatusLine)
{
    TubeAndWater();
    IAccessible* status = Object(window_->Access()->Status());
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(Name(status, CHILDID_SELF), "");
    Pump(1100); // past the gap after anything said while setting out
    events_.clear();
    Type({{VK_TAB, 0}, {VK_TAB, 0}, {VK_SPACE, 0}, {VK_RETURN, 0}});
    // This moves the program's own timers on without waiting; the Pump after it spends real time,
    // so that Windows messages and timers are served too.
    TTimerService::Instance().Advance(4000);
    Pump(1500);
    std::vector<std::string> said;
    // The notebook is the measure of what should be said, less the kinds of line that are not
    // announced.
    for (const TNoteLine& line : shown_->Notebook.Lines())
        if (Announced(line.Kind)) said.push_back(line.Text);
    ASSERT_FALSE(said.empty());
    const std::string name = Name(status, CHILDID_SELF);
    // Searches within the name, as it may hold more than the last line.
    EXPECT_NE(name.find(said.back()), std::string::npos) << name;
    bool renamed = false;
    // Name changes from the process's other windows pass the same hook, so the window must match
    // as well as the event.
    for (const Event& e : events_)
        renamed = renamed || (std::get<0>(e) == EVENT_OBJECT_NAMECHANGE && std::get<1>(e) == window_->Access()->Status());
    EXPECT_TRUE(renamed);
    status->Release();
}

} // namespace
