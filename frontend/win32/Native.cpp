// The Windows API's calls whose names the platform uses for its own.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <initializer_list>

namespace native {

namespace {

// Present from Windows 10 (1607) on; looked up so that older ones start too.
template <class F>
F Optional(const char* name)
{
    // GetModuleHandleW adds no reference to the library, so there is nothing to free afterwards. A
    // missing export gives null, and each caller tests for it.
    HMODULE user = GetModuleHandleW(L"user32.dll");
    return user != nullptr ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(user, name))) : nullptr;
}

} // namespace

int Metric(int index, int dpi)
{
    using ForDpi = int(WINAPI*)(int, UINT);
    // Looked up on the first call and kept, a null result included, so a system without the call
    // is not searched again.
    static const ForDpi forDpi = Optional<ForDpi>("GetSystemMetricsForDpi");
    // A dpi of zero or less means the caller has none, and the plain system metric answers
    // instead.
    if (dpi > 0 && forDpi != nullptr) return forDpi(index, static_cast<UINT>(dpi));
    return GetSystemMetrics(index);
}

int DpiOf(HWND window)
{
    using ForWindow = UINT(WINAPI*)(HWND);
    static const ForWindow forWindow = Optional<ForWindow>("GetDpiForWindow");
    if (window != nullptr && forWindow != nullptr) {
        const UINT dpi = forWindow(window);
        if (dpi > 0) return static_cast<int>(dpi);
    }
    // Without a window's own value, the screen's horizontal dots per inch stand in, and 96, which
    // is 100 percent scaling, when even those cannot be read.
    HDC screen = GetDC(nullptr);
    const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSX) : 96;
    if (screen != nullptr) ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 96;
}

// Present from Windows 8 on.
bool PointerType(UINT32 id, POINTER_INPUT_TYPE& type)
{
    using Get = BOOL(WINAPI*)(UINT32, POINTER_INPUT_TYPE*);
    static const Get get = Optional<Get>("GetPointerType");
    return get != nullptr && get(id, &type) != FALSE;
}

void QuietPressAndHold(HWND window)
{
    using Set = BOOL(WINAPI*)(HWND, FEEDBACK_TYPE, DWORD, UINT32, const void*);
    static const Set set = Optional<Set>("SetWindowFeedbackSetting");
    if (set == nullptr) return;
    // Each setting is passed by address with its size. Results are ignored, so one refused setting
    // does not stop the others.
    const BOOL off = FALSE;
    for (FEEDBACK_TYPE f : {FEEDBACK_TOUCH_PRESSANDHOLD, FEEDBACK_PEN_PRESSANDHOLD, FEEDBACK_TOUCH_RIGHTTAP,
                            FEEDBACK_PEN_RIGHTTAP})
        set(window, f, 0, sizeof off, &off);
}

} // namespace native
