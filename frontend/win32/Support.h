// What the Windows host's parts share: text in UTF-16, whole-pixel scaling,
// pictures as device-independent bitmaps, the mouse's keys, and files.
#pragma once

#include "frontend/win32/WinApi.h"
#include "platform/Controls.h"
#include "platform/Graphics.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace win32 {

// The laboratory speaks UTF-8, Windows UTF-16.
std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

// Whole device pixels per bench pixel for a screen's dots per inch: 96 is
// one, 144 (150 %) and 192 are two; never less than one.
int ScaleForDpi(int dpi);
// A device coordinate in bench pixels, rounded down (a captured mouse can be
// left of or above the window).
int ToLogical(int device, int scale);

// The keys and buttons of a mouse message (its MK_ flags), the Alt key and
// the middle button as the bench heard it.
TShiftState ShiftOf(WPARAM keys, bool alt, bool middle);

// TColor is 0x00BBGGRR; a 32-bit DIB wants 0x00RRGGBB.
inline std::uint32_t ToBgrx(TColor c)
{
    return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

// A top-down 32-bit picture in memory, in bench pixels, drawn to a window
// at a whole-pixel scale without smoothing.
class Surface {
public:
    Surface() = default;
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    // Resizes (contents lost); false when the system has no room.
    bool Resize(int width, int height);
    int Width() const { return width_; }
    int Height() const { return height_; }
    std::uint32_t* Row(int y) { return bits_ + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_); }
    // For drawing into it with GDI (call GdiFlush before reading Row).
    HDC Dc() const { return dc_; }
    // Copies r of the bitmap (same size as the surface) in, clipped.
    void Take(const TBitmap& bitmap, const TRect& r);
    // Draws r (bench pixels) at the device point of its top left corner times scale.
    void Blit(HDC dc, const TRect& r, int scale) const;

private:
    void Free();
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
    std::uint32_t* bits_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};

// A glyph or menu picture as a 32-bit bitmap with premultiplied alpha, its
// transparent colour see-through, each pixel scale times scale. Null when empty.
HBITMAP AlphaPicture(const TBitmap& bitmap, int scale);

// The procedure of a window that belongs to an object of type T: the window's
// GWLP_USERDATA holds the object, handle is the member that holds the window.
// Messages reach member only while both links stand; WM_NCDESTROY, the last
// message, cuts them, so nothing reaches a window or an object that is gone.
template <class T, HWND T::*handle, LRESULT (T::*member)(UINT, WPARAM, LPARAM)>
LRESULT CALLBACK ObjectProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    auto* self = reinterpret_cast<T*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self == nullptr || self->*handle == nullptr) return DefWindowProcW(hwnd, msg, wp, lp);
    if (msg == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        self->*handle = nullptr;
        return DefWindowProcW(hwnd, msg, wp, lp);
    }
    return (self->*member)(msg, wp, lp);
}

// Hands a window made by the object self (its class registered with
// RegisterWindowClass) to self through ObjectProc.
template <class T, HWND T::*handle, LRESULT (T::*member)(UINT, WPARAM, LPARAM)>
void AttachWindow(HWND hwnd, T* self)
{
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ObjectProc<T, handle, member>));
}

// Cuts a window made by AttachWindow and its attached child off from their
// object, then destroys the window (the child with it), so that no message of
// the destruction reaches an object that is going.
inline void DestroyAttached(HWND& window, HWND& child)
{
    if (window == nullptr) return;
    const HWND going = window;
    SetWindowLongPtrW(going, GWLP_USERDATA, 0);
    if (child != nullptr) SetWindowLongPtrW(child, GWLP_USERDATA, 0);
    window = child = nullptr;
    DestroyWindow(going);
}

// Registers a window class whose procedure is set per window later; icon:
// the program's own; background: null when the window paints every pixel.
void RegisterWindowClass(HINSTANCE instance, const wchar_t* name, HCURSOR cursor, HBRUSH background, bool icon);

// The pointer of a drag over the bench: an arrow with a small sheet.
HCURSOR DragCursor();

// Reads at most limit + 1 bytes of a regular file, so that the loader can say
// "too large" without the whole of a huge file in memory.
bool ReadBounded(const std::wstring& path, std::size_t limit, std::string& bytes);
// Writes a new file beside the target, flushes it and puts it in place of the
// target: a crash leaves the old file or the new one, never half of one.
// Creates the target's folder when missing.
bool WriteAtomically(const std::wstring& path, std::string_view text);

// The system's open or save dialog. filter: "Name (*.ext)", the pattern in
// the last brackets; a name saved without an ending gets ".ext". suggested:
// the file shown at first. Empty: cancelled.
std::wstring AskForFileName(HWND owner, bool open, std::string_view caption, std::string_view filter,
                            const std::wstring& suggested);

} // namespace win32
