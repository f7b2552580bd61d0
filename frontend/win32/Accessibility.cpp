/*
 * Answers MSAA questions about the lab window and its bench, and speaks bench events through a
 * status control of no size. Panel and Bench build a fresh AccessibleContent for each question,
 * and an AccessibleObject turns it into child ids, names, states and places. Notebook lines take
 * another path: Listen feeds them to the announcer, and a timer on the status control leads
 * through Tick to Announce, which sets the text and raises the events. ReportFocus reads the same
 * contents, so the child ids in its events match those the objects answer to. The objects can
 * outlive the window in a reader's hands, so the destructor disconnects them before letting go.
 */
#include "frontend/win32/Accessibility.h"

#include "app/Describe.h"
#include "app/SolubilityForm.h"
#include "frontend/qt/Texts.h"
#include "frontend/win32/LabWindow.h"
#include "frontend/win32/Support.h"

#include <initguid.h>

#include <algorithm>
#include <cstdint>

namespace win32 {

namespace {

// The UI Automation property that makes the status line a polite live region.
DEFINE_GUID(LiveSettingProperty, 0xc12bcd8e, 0x2a8e, 0x4950, 0x8a, 0xe7, 0x36, 0x25, 0x11, 0x1d, 0x58, 0xeb);
constexpr long LivePolite = 1;
// Timer ids belong to their window, here status_. Setting this id again replaces the waiting
// timer, so at most one is pending however many lines arrive.
constexpr UINT_PTR AnnounceTimer = 1;

RECT ScreenRectOf(HWND hwnd)
{
    RECT r{};
    GetWindowRect(hwnd, &r);
    return r;
}

// An empty text becomes a null BSTR, which Say reports as S_FALSE, MSAA's answer for a property
// without a value. Otherwise the caller owns the new string and must free it.
BSTR Text(const std::wstring& s)
{
    return s.empty() ? nullptr : SysAllocStringLen(s.data(), static_cast<UINT>(s.size()));
}

} // namespace

// COM objects delete themselves in Release; the interface has no destructor.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
// An IAccessible whose children are simple elements or windows, answered
// from its content as it is at each question; after Disconnect (the window
// is gone) it answers that it is no longer there.
class AccessibleObject final : public IAccessible {
public:
    AccessibleObject(HWND window, std::function<AccessibleContent()> content)
        : window_(window), content_(std::move(content))
    {
    }
    // The function captures the Accessibility that made it. Dropping it here means a late question
    // gets CO_E_OBJNOTCONNECTED instead of reaching a destroyed owner.
    void Disconnect() { content_ = nullptr; }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override
    {
        if (out == nullptr) return E_POINTER;
        if (id == IID_IUnknown || id == IID_IDispatch || id == IID_IAccessible) {
            *out = static_cast<IAccessible*>(this);
            // The pointer handed out carries a reference of its own, which the caller releases.
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The count is kept in a local because refs_ no longer exists once the object has deleted
        // itself.
        const LONG left = InterlockedDecrement(&refs_);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

    // IDispatch: not through scripts.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override
    {
        if (n == nullptr) return E_POINTER;
        *n = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }

    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** out) override
    {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        if (!content_) return CO_E_OBJNOTCONNECTED;
        // The parent of a client area is the window object around it, which the system supplies.
        return AccessibleObjectFromWindow(window_, static_cast<DWORD>(OBJID_WINDOW), IID_IDispatch,
                                          reinterpret_cast<void**>(out));
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* n) override
    {
        if (n == nullptr) return E_POINTER;
        if (!content_) return CO_E_OBJNOTCONNECTED;
        *n = static_cast<LONG>(content_().Elements.size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override
    {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        const AccessibleElement* e = nullptr;
        AccessibleContent c;
        if (HRESULT h = Find(child, c, e); h != S_OK) return h;
        if (e == nullptr) return E_INVALIDARG;
        // S_FALSE with a null pointer tells the reader to go on asking this object, using the
        // child id. Elements with a window hand out that window's own client object instead.
        if (e->Window == nullptr) return S_FALSE; // a simple element
        return AccessibleObjectFromWindow(e->Window, static_cast<DWORD>(OBJID_CLIENT), IID_IDispatch,
                                          reinterpret_cast<void**>(out));
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* out) override
    {
        return Say(child, out, [](const AccessibleContent& c, const AccessibleElement* e) {
            // In these small functions a null element stands for the object itself, as Find leaves
            // it for CHILDID_SELF.
            return e != nullptr ? e->Name : c.Name;
        });
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* out) override
    {
        return Say(child, out, [](const AccessibleContent&, const AccessibleElement*) { return std::wstring(); });
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* out) override
    {
        return Say(child, out, [](const AccessibleContent& c, const AccessibleElement* e) {
            return e != nullptr ? e->Description : c.Description;
        });
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* out) override
    {
        return Number(child, out, [](const AccessibleContent& c, const AccessibleElement* e) {
            return e != nullptr ? e->Role : c.Role;
        });
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* out) override
    {
        return Number(child, out, [](const AccessibleContent& c, const AccessibleElement* e) {
            if (e != nullptr) return e->State;
            // Whether the object itself has the focus is worked out with the content. When one of
            // its elements has it, the state stands on that element.
            return static_cast<long>(STATE_SYSTEM_FOCUSABLE | (c.SelfFocused ? STATE_SYSTEM_FOCUSED : 0));
        });
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* out) override
    {
        return Say(child, out, [](const AccessibleContent&, const AccessibleElement*) { return std::wstring(); });
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, LONG* topic) override
    {
        if (file != nullptr) *file = nullptr;
        if (topic != nullptr) *topic = 0;
        return DISP_E_MEMBERNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* out) override
    {
        return Say(child, out, [](const AccessibleContent&, const AccessibleElement*) { return std::wstring(); });
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* out) override
    {
        if (out == nullptr) return E_POINTER;
        VariantInit(out);
        if (!content_) return CO_E_OBJNOTCONNECTED;
        const AccessibleContent c = content_();
        // A focused element comes before the object itself. Focus 2 on the bench answers child id
        // 3; with neither focused, the variant stays empty and the answer is S_FALSE.
        if (c.Focus >= 0 && c.Focus < static_cast<int>(c.Elements.size())) return Child(c, c.Focus, out);
        if (!c.SelfFocused) return S_FALSE;
        out->vt = VT_I4;
        out->lVal = CHILDID_SELF;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* out) override
    {
        if (out == nullptr) return E_POINTER;
        VariantInit(out);
        return content_ ? S_FALSE : CO_E_OBJNOTCONNECTED;
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* out) override
    {
        return Say(child, out, [](const AccessibleContent&, const AccessibleElement*) { return std::wstring(); });
    }
    HRESULT STDMETHODCALLTYPE accSelect(LONG, VARIANT) override { return DISP_E_MEMBERNOTFOUND; }
    HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) override
    {
        if (left == nullptr || top == nullptr || width == nullptr || height == nullptr) return E_POINTER;
        const AccessibleElement* e = nullptr;
        AccessibleContent c;
        if (HRESULT h = Find(child, c, e); h != S_OK) return h;
        // Elements carry their place in screen pixels already, while the object itself is measured
        // from its window at the moment of asking.
        const RECT r = e != nullptr ? e->Place : ScreenRectOf(window_);
        *left = r.left;
        *top = r.top;
        *width = r.right - r.left;
        *height = r.bottom - r.top;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* out) override
    {
        if (out == nullptr) return E_POINTER;
        VariantInit(out);
        const AccessibleElement* e = nullptr;
        AccessibleContent c;
        if (HRESULT h = Find(start, c, e); h != S_OK) return h;
        const int n = static_cast<int>(c.Elements.size());
        // Find points e into c.Elements, so the difference is the zero-based index. It is valid
        // only while c lives.
        const int at = e != nullptr ? static_cast<int>(e - c.Elements.data()) : -1;
        int to = -1;
        switch (direction) {
        // First and last child make sense only from the object itself, the sideways directions
        // only from an element; other pairs leave -1 and end as S_FALSE. With four elements, next
        // from child id 4 gives at 3 and to 4, which is past the end. The range check also covers
        // an object without elements, where first child gives 0 and last child gives -1.
        case NAVDIR_FIRSTCHILD: to = e == nullptr ? 0 : -1; break;
        case NAVDIR_LASTCHILD: to = e == nullptr ? n - 1 : -1; break;
        case NAVDIR_NEXT:
        case NAVDIR_DOWN:
        case NAVDIR_RIGHT: to = e != nullptr ? at + 1 : -1; break;
        case NAVDIR_PREVIOUS:
        case NAVDIR_UP:
        case NAVDIR_LEFT: to = e != nullptr ? at - 1 : -1; break;
        default: return E_INVALIDARG;
        }
        if (to < 0 || to >= n) return S_FALSE;
        return Child(c, to, out);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* out) override
    {
        if (out == nullptr) return E_POINTER;
        VariantInit(out);
        if (!content_) return CO_E_OBJNOTCONNECTED;
        const AccessibleContent c = content_();
        const POINT p{x, y};
        // The last drawn is on top.
        for (int i = static_cast<int>(c.Elements.size()) - 1; i >= 0; --i) {
            const AccessibleElement& e = c.Elements[static_cast<std::size_t>(i)];
            // Hidden elements stay in the list to keep the ids in step, so they must be passed
            // over here or they would catch points meant for what is visible.
            if ((e.State & STATE_SYSTEM_INVISIBLE) == 0 && PtInRect(&e.Place, p)) return Child(c, i, out);
        }
        // A point inside the window but on no element belongs to the object itself; outside the
        // window there is no hit.
        const RECT whole = ScreenRectOf(window_);
        if (!PtInRect(&whole, p)) return S_FALSE;
        out->vt = VT_I4;
        out->lVal = CHILDID_SELF;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT) override { return DISP_E_MEMBERNOTFOUND; }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

private:
    // Private, so that nothing but Release can end the object while a reader still holds a
    // reference.
    ~AccessibleObject() = default;

    // The element child names (none for the object itself).
    HRESULT Find(const VARIANT& child, AccessibleContent& c, const AccessibleElement*& e) const
    {
        // The caller supplies c because e points into its vector: both must stay together for as
        // long as e is used.
        if (!content_) return CO_E_OBJNOTCONNECTED;
        if (child.vt != VT_I4) return E_INVALIDARG;
        c = content_();
        e = nullptr;
        if (child.lVal == CHILDID_SELF) return S_OK;
        // Child ids start at 1, since 0 is CHILDID_SELF: id 1 is Elements[0], and id 5 of four
        // elements is refused. An id is only a position in the content of this question and may
        // name another item once the list has changed.
        if (child.lVal < 1 || child.lVal > static_cast<LONG>(c.Elements.size())) return E_INVALIDARG;
        e = &c.Elements[static_cast<std::size_t>(child.lVal - 1)];
        return S_OK;
    }
    // Element i as a child id, or as the object of its window.
    static HRESULT Child(const AccessibleContent& c, int i, VARIANT* out)
    {
        const AccessibleElement& e = c.Elements[static_cast<std::size_t>(i)];
        // The object's reference passes to the caller with the variant. If the window's object
        // cannot be had, the element is still named by its child id, index 0 as id 1.
        if (e.Window != nullptr) {
            IDispatch* object = nullptr;
            if (SUCCEEDED(AccessibleObjectFromWindow(e.Window, static_cast<DWORD>(OBJID_CLIENT), IID_IDispatch,
                                                     reinterpret_cast<void**>(&object)))) {
                out->vt = VT_DISPATCH;
                out->pdispVal = object;
                return S_OK;
            }
        }
        out->vt = VT_I4;
        out->lVal = i + 1;
        return S_OK;
    }
    // Shared by the text properties: finds the element, lets the given function choose its text
    // and hands it over as a BSTR. The result is cleared first, so a caller never reads an old
    // pointer after a failure.
    template <class F>
    HRESULT Say(const VARIANT& child, BSTR* out, F text) const
    {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        const AccessibleElement* e = nullptr;
        AccessibleContent c;
        if (HRESULT h = Find(child, c, e); h != S_OK) return h;
        *out = Text(text(c, e));
        return *out != nullptr ? S_OK : S_FALSE;
    }
    // The counterpart of Say for role and state, which MSAA passes as VT_I4 variants. On failure
    // the variant stays empty.
    template <class F>
    HRESULT Number(const VARIANT& child, VARIANT* out, F number) const
    {
        if (out == nullptr) return E_POINTER;
        VariantInit(out);
        const AccessibleElement* e = nullptr;
        AccessibleContent c;
        if (HRESULT h = Find(child, c, e); h != S_OK) return h;
        out->vt = VT_I4;
        out->lVal = number(c, e);
        return S_OK;
    }

    // Starts at one for the reference the Accessibility holds from new until its destructor
    // releases it.
    LONG refs_ = 1;
    HWND window_;
    // Empty after Disconnect, which is how the methods know that the window is gone.
    std::function<AccessibleContent()> content_;
};
#pragma GCC diagnostic pop

Accessibility::Accessibility(LabWindow& window) : window_(window)
{
    // S_FALSE, when the thread had COM already, counts as success and still needs its own
    // CoUninitialize. A failure, such as another threading model on this thread, must not be
    // balanced, hence com_.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    com_ = SUCCEEDED(com);
    // SS_NOPREFIX keeps an ampersand in an announcement as it is instead of making it an
    // underline.
    status_ = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_NOPREFIX, 0, 0, 0, 0, window.Handle(),
                              nullptr, GetModuleHandleW(nullptr), nullptr);
    // Tick is static and gets only the window handle; this is its way back to the object.
    SetWindowLongPtrW(status_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    IAccPropServices* props = nullptr;
    // The live region mark is an extra: if the service cannot be had, the status control and its
    // events work without it.
    if (com_ && SUCCEEDED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices,
                                           reinterpret_cast<void**>(&props)))) {
        VARIANT polite;
        VariantInit(&polite);
        polite.vt = VT_I4;
        polite.lVal = LivePolite;
        props->SetHwndProp(status_, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, LiveSettingProperty, polite);
        props->Release();
    }
    // Both window handles must exist by now. The functions capture this, so the destructor has to
    // disconnect the objects.
    panel_ = new AccessibleObject(window.Handle(), [this] { return Panel(); });
    bench_ = new AccessibleObject(window.BenchHandle(), [this] { return Bench(); });
    Listen();
}

Accessibility::~Accessibility()
{
    // The subscription captures this as well, so it must end before the members do. After FormGone
    // lab_ is null and the notebook is left alone.
    if (lab_ != nullptr) lab_->Notebook.Unsubscribe(token_);
    if (status_ != nullptr) {
        // KillTimer does not take back a WM_TIMER already in the queue. Clearing the user data
        // makes such a late Tick find null and do nothing.
        KillTimer(status_, AnnounceTimer);
        SetWindowLongPtrW(status_, GWLP_USERDATA, 0);
    }
    // Screen readers may still hold them: they answer that nothing is there.
    for (AccessibleObject* o : {panel_, bench_}) {
        o->Disconnect();
        o->Release();
    }
    // Comes after the objects are released, and only to balance a successful CoInitializeEx. It
    // must run on the thread that made this object.
    if (com_) CoUninitialize();
}

void Accessibility::Listen()
{
    // Any other form, or none, gives null: nothing is subscribed, and the destructor has nothing
    // to undo.
    lab_ = dynamic_cast<TSolubilityForm*>(window_.Form());
    if (lab_ == nullptr) return;
    token_ = lab_->Notebook.Subscribe([this](const TNoteLine& line) {
        if (!Announced(line.Kind)) return;
        announcer_.Add(line.Text);
        // Said from the message loop, so that the lines of one moment go together.
        const auto now = static_cast<std::int64_t>(GetTickCount64());
        // NextAt answers on the GetTickCount64 clock, while SetTimer wants a delay: 10250 at a
        // present of 10000 is 250 ms. A moment already past is raised to 0, as a negative
        // difference would become a huge unsigned delay. Even a delay of 0 waits for the message
        // loop.
        if (const auto at = announcer_.NextAt(now); at && status_ != nullptr)
            SetTimer(status_, AnnounceTimer, static_cast<UINT>(std::max<std::int64_t>(0, *at - now)), &Tick);
    });
}

// Must be called when the form goes before this object does; otherwise the destructor would
// unsubscribe through a dangling lab_.
void Accessibility::FormGone()
{
    // The notebook went with its form: nothing to unsubscribe from.
    lab_ = nullptr;
    announcer_.Clear();
}

void CALLBACK Accessibility::Tick(HWND hwnd, UINT, UINT_PTR id, DWORD)
{
    // Windows timers repeat until killed. This one is meant to fire once, and Announce sets it
    // again if more is waiting.
    KillTimer(hwnd, id);
    if (auto* self = reinterpret_cast<Accessibility*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA))) self->Announce();
}

void Accessibility::Announce()
{
    const auto now = static_cast<std::int64_t>(GetTickCount64());
    if (const auto said = announcer_.Due(now)) {
        // The text is set before the events, because a reader answers them by asking for the name.
        SetWindowTextW(status_, Widen(*said).c_str());
        // Two events for two kinds of listener: those that follow name changes, and those that
        // follow live regions.
        NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, status_, OBJID_CLIENT, CHILDID_SELF);
        NotifyWinEvent(EVENT_OBJECT_LIVEREGIONCHANGED, status_, OBJID_CLIENT, CHILDID_SELF);
    }
    // Nothing else would wake the announcer for what is still held back, so the next timer is set
    // even when nothing was said this time.
    if (const auto at = announcer_.NextAt(now))
        SetTimer(status_, AnnounceTimer, static_cast<UINT>(std::max<std::int64_t>(0, *at - now)), &Tick);
}

LRESULT Accessibility::Object(HWND hwnd, WPARAM wp, LPARAM lp)
{
    // OBJID_CLIENT is a negative 32-bit value, and in a 64-bit process lp may come with or without
    // its sign extended. Cutting both sides to LONG makes them compare equal either way.
    if (static_cast<LONG>(lp) != static_cast<LONG>(OBJID_CLIENT)) return 0;
    AccessibleObject* o = hwnd == window_.Handle() ? panel_ : hwnd == window_.BenchHandle() ? bench_ : nullptr;
    // The reader gets a reference of its own through the result; the one held in panel_ or bench_
    // stays here.
    return o != nullptr ? LresultFromObject(IID_IAccessible, wp, static_cast<IAccessible*>(o)) : 0;
}

// The order is fixed: the buttons, then the bench, then the status line. KeyStop counts the
// buttons from 0 and is used as an index here and in ReportFocus, so anything new must go after
// them. With five buttons, the bench is index 5 and child id 6, the status line child id 7.
AccessibleContent Accessibility::Panel() const
{
    AccessibleContent c;
    c.Name = window_.Form() != nullptr ? Widen(window_.Form()->Caption) : std::wstring();
    c.Role = ROLE_SYSTEM_CLIENT;
    const bool focused = GetFocus() == window_.Handle();
    const std::vector<TSpeedButton*> buttons = window_.Buttons();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const TSpeedButton& b = *buttons[i];
        AccessibleElement e;
        e.Name = Widen(b.Hint());
        e.Description = Widen(texts::KeysHint);
        e.Role = ROLE_SYSTEM_PUSHBUTTON;
        e.State = STATE_SYSTEM_FOCUSABLE;
        // A hidden button is marked, not left out: skipping it would shift the later indices away
        // from KeyStop.
        if (!b.Visible() || b.Parent() == nullptr) e.State |= STATE_SYSTEM_INVISIBLE;
        if (focused && window_.KeyStop() == static_cast<int>(i)) e.State |= STATE_SYSTEM_FOCUSED;
        e.Place = window_.ScreenRect(b);
        c.Elements.push_back(std::move(e));
    }
    AccessibleElement bench;
    bench.Name = Widen(texts::BenchName);
    bench.Role = ROLE_SYSTEM_LIST;
    bench.Window = window_.BenchHandle();
    bench.Place = ScreenRectOf(window_.BenchHandle());
    c.Elements.push_back(std::move(bench));
    AccessibleElement status;
    status.Role = ROLE_SYSTEM_STATICTEXT;
    // With a window set, get_accChild hands out the control's own object, which has the
    // announcement as its name.
    status.Window = status_;
    status.Place = ScreenRectOf(status_);
    c.Elements.push_back(std::move(status));
    // OnBench is not an index into the elements, so it is translated to the bench's place, right
    // after the last button.
    if (focused) c.Focus = window_.KeyStop() == LabWindow::OnBench ? static_cast<int>(buttons.size()) : window_.KeyStop();
    return c;
}

AccessibleContent Accessibility::Bench() const
{
    AccessibleContent c;
    c.Name = Widen(texts::BenchName);
    c.Description = Widen(texts::KeysHint);
    c.Role = ROLE_SYSTEM_LIST;
    const TScrollBox* bench = window_.Bench();
    const auto* lab = bench != nullptr ? dynamic_cast<const TSolubilityForm*>(bench->Owner()) : nullptr;
    // Without a laboratory the bench is still a named list, only empty and without focus.
    if (lab == nullptr) return c;
    // The Win32 focus stays with the main window even while the keyboard works on the bench;
    // KeyStop tells the two apart.
    const bool focused = GetFocus() == window_.Handle() && window_.KeyStop() == LabWindow::OnBench;
    const TBenchKeys& keys = lab->BenchKeys;
    // While an item is picked up, the keyboard moves among the places to pour, so the target
    // counts as focused and not the item in hand.
    const TControl* current = keys.PickedUp() != nullptr ? keys.Target() : keys.Focused();
    const POINT origin = window_.BenchOrigin();
    const int s = window_.Scale();
    const TRect shown = Rect(0, 0, bench->ClientAreaWidth(), bench->ClientAreaHeight());
    // This order decides the child ids, so Focus and the ids ReportFocus sends have to come from
    // the same list.
    const std::vector<TControl*> items = TBenchKeys::FocusOrder(*bench);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const TControl& item = *items[i];
        AccessibleElement e;
        e.Name = Widen(DescribeItem(item, lab->ShortNames));
        // The item in hand is tested first, so if it were the target too it would be described as
        // picked up.
        if (&item == keys.PickedUp()) e.Description = Widen(texts::PickedUp);
        else if (&item == keys.Target()) e.Description = Widen(texts::PourHere);
        e.Role = ROLE_SYSTEM_LISTITEM;
        e.State = STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_SELECTABLE;
        if (&item == keys.PickedUp()) e.State |= STATE_SYSTEM_SELECTED;
        if (focused && &item == current) e.State |= STATE_SYSTEM_FOCUSED;
        const TRect r = Rect(item.Left(), item.Top(), item.Left() + item.Width(), item.Top() + item.Height());
        // Compared in bench units, before scaling. An item that is partly in view does not count
        // as off screen; only an overlap without width or height does.
        if (IntersectRect(r, shown).Width() <= 0 || IntersectRect(r, shown).Height() <= 0)
            e.State |= STATE_SYSTEM_OFFSCREEN;
        // Bench units become screen pixels: with origin.x 100 and scale 2, an item at 10 with
        // width 30 reaches from 120 to 180.
        e.Place = {origin.x + r.Left * s, origin.y + r.Top * s, origin.x + r.Right * s, origin.y + r.Bottom * s};
        if (focused && &item == current) c.Focus = static_cast<int>(i);
        c.Elements.push_back(std::move(e));
    }
    // On an empty bench, or when no item is current, the list itself takes the focus so that the
    // reader still has something to name.
    c.SelfFocused = focused && c.Focus < 0;
    return c;
}

void Accessibility::ReportFocus()
{
    if (GetFocus() != window_.Handle()) return;
    HWND where = window_.Handle();
    // The zero-based stop becomes a one-based child id; the bench branch replaces it.
    LONG child = window_.KeyStop() + 1;
    std::wstring name;
    if (window_.KeyStop() == LabWindow::OnBench) {
        const AccessibleContent c = Bench();
        where = window_.BenchHandle();
        // On the bench the event goes to the bench's own window with the id of the item there, or
        // to the list itself when no item is focused.
        child = c.Focus >= 0 ? c.Focus + 1 : CHILDID_SELF;
        name = c.Focus >= 0 ? c.Elements[static_cast<std::size_t>(c.Focus)].Name : c.Name;
    } else {
        const AccessibleContent c = Panel();
        if (window_.KeyStop() < static_cast<int>(c.Elements.size())) name = c.Elements[static_cast<std::size_t>(window_.KeyStop())].Name;
    }
    const bool moved = where != reportedWindow_ || child != reportedChild_;
    // A new place is reported as focus; the same place under a new name, as when an item's
    // description changes, only as a name change. If both are as before, nothing is sent.
    if (!moved && name == reportedName_) return;
    reportedWindow_ = where;
    reportedChild_ = child;
    reportedName_ = name;
    NotifyWinEvent(moved ? EVENT_OBJECT_FOCUS : EVENT_OBJECT_NAMECHANGE, where, OBJID_CLIENT, child);
}

} // namespace win32
