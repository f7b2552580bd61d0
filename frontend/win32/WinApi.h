// <windows.h> for sources that also include the platform's headers. The
// platform names the system services as the Windows API does (PlaySound,
// GetSystemMetrics, SM_ and SND_ constants with the same values), so the
// API's own macros and its GetSystemMetrics must stay out of their way:
// native::Metric calls the real one. WM_USER and WS_CHILD keep their values.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define GetSystemMetrics OrventilaApiGetSystemMetrics_
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <mmsystem.h>
#include <shellapi.h>
#undef GetSystemMetrics
#undef PlaySound
namespace native {
// The raster operation the platform's SRCCOPY stands for.
constexpr DWORD SourceCopy = 0x00CC0020;
} // namespace native
#undef RGB
#undef GetRValue
#undef GetGValue
#undef GetBValue
#undef SRCCOPY
#undef SRCAND
#undef WM_USER
#undef WS_CHILD
#undef SM_CXSCREEN
#undef SM_CYSCREEN
#undef SM_CXVSCROLL
#undef SM_CYHSCROLL
#undef SM_CYCAPTION
#undef SM_CXFRAME
#undef SM_CYFRAME
#undef SND_SYNC
#undef SND_ASYNC
#undef SND_LOOP

namespace native {
// The system's GetSystemMetrics (for the window's screen's dots per inch
// when the system can tell them).
int Metric(int index, int dpi = 0);
// The dots per inch of a window's screen, or of the system.
int DpiOf(HWND window);
// The kind of a pointer (touch, pen, mouse); false when the system cannot tell.
bool PointerType(UINT32 id, POINTER_INPUT_TYPE& type);
// No press-and-hold feedback of the system's over the window.
void QuietPressAndHold(HWND window);
} // namespace native
