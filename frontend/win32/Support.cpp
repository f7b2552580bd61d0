/*
 * Implements the Win32 helpers behind the host's windows, menus, dialogs and files: text
 * conversion, scaling, pixel pictures, the drag pointer, and whole-file reads and writes. Pixels
 * travel from a TBitmap through Surface::Take into the memory of a DIB section and from there
 * through Surface::Blit to a window, so a Resize to a real size must come before both.
 * WriteAtomically makes the folder, fills a temporary file and then moves it over the target.
 * Bitmaps from AlphaPicture belong to the caller; the drag pointer is made once and shared.
 */
#include "frontend/win32/Support.h"

#include <algorithm>
#include <cwchar>
#include <vector>

namespace win32 {

// The first call measures, the second fills. The length is passed explicitly, so no closing null
// is counted: the two bytes of a Greek letter become a string of size 1. Empty text returns early
// because the system call treats a length of zero as an error; a failed conversion also gives an
// empty string.
std::wstring Widen(std::string_view utf8)
{
    if (utf8.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(std::max(n, 0)), L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

std::string Narrow(std::wstring_view utf16)
{
    if (utf16.empty()) return {};
    // For CP_UTF8 the last two arguments, the replacement character and its flag, must be null or
    // the call fails.
    const int n = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(std::max(n, 0)), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), out.data(), n, nullptr, nullptr);
    return out;
}

// 120 dpi gives 168 / 96 = 1, and 144 dpi gives 192 / 96 = 2. The lower bound also covers a dpi of
// 0, since callers divide by the result.
int ScaleForDpi(int dpi)
{
    // Rounded half up, as the Qt program rounds its scale factor.
    return std::max(1, (dpi + 48) / 96);
}

// Integer division in C++ cuts towards zero, so negative values need their own branch: at scale 2,
// -1 gives -((1 + 1) / 2) = -1, where plain division would give 0 and put a mouse just outside the
// window on its first pixel.
int ToLogical(int device, int scale)
{
    return device >= 0 ? device / scale : -((-device + scale - 1) / scale);
}

// Mouse messages carry no flag for Alt, so the caller supplies it. The middle button comes from
// the argument alone; MK_MBUTTON in keys is not looked at.
TShiftState ShiftOf(WPARAM keys, bool alt, bool middle)
{
    TShiftState s = 0;
    if (keys & MK_SHIFT) s |= ssShift;
    if (alt) s |= ssAlt;
    if (keys & MK_CONTROL) s |= ssCtrl;
    if (keys & MK_LBUTTON) s |= ssLeft;
    if (keys & MK_RBUTTON) s |= ssRight;
    if (middle) s |= ssMiddle;
    return s;
}

Surface::~Surface()
{
    Free();
}

void Surface::Free()
{
    // The DC's first bitmap goes back in before anything is deleted, because GDI does not delete a
    // bitmap that is still selected into a DC.
    if (dc_ != nullptr) {
        SelectObject(dc_, old_);
        DeleteDC(dc_);
    }
    if (bitmap_ != nullptr) DeleteObject(bitmap_);
    // Every member returns to its starting value, so Free can run again and Resize can begin
    // afresh.
    dc_ = nullptr;
    bitmap_ = nullptr;
    old_ = nullptr;
    bits_ = nullptr;
    width_ = height_ = 0;
}

bool Surface::Resize(int width, int height)
{
    // An unchanged size keeps the pixels; contents are lost only when the size really changes.
    if (width == width_ && height == height_ && bits_ != nullptr) return true;
    Free();
    // An empty size counts as success and leaves no DC and no pixels; Take and Blit then return at
    // once.
    if (width <= 0 || height <= 0) return true;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top-down
    info.bmiHeader.biPlanes = 1;
    // Four bytes per pixel leave no padding at the end of a row, which is why Row can step by
    // width_ alone.
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap_ == nullptr) return false;
    dc_ = CreateCompatibleDC(nullptr);
    old_ = SelectObject(dc_, bitmap_);
    bits_ = static_cast<std::uint32_t*>(bits);
    width_ = width;
    height_ = height;
    return true;
}

void Surface::Take(const TBitmap& bitmap, const TRect& r)
{
    if (bits_ == nullptr) return;
    // Clipped to both pictures, so the row pointers below stay inside whichever is smaller.
    const TRect c = IntersectRect(r, Rect(0, 0, std::min(width_, bitmap.Width()), std::min(height_, bitmap.Height())));
    GdiFlush(); // the system may still be reading the section
    const int n = c.Width();
    for (int y = c.Top; y < c.Bottom; ++y) {
        const TColor* from = bitmap.Row(y) + c.Left;
        std::uint32_t* to = Row(y) + c.Left;
        for (int i = 0; i < n; ++i) to[i] = ToBgrx(from[i]);
    }
}

void Surface::Blit(HDC dc, const TRect& r, int scale) const
{
    if (dc_ == nullptr) return;
    const TRect c = IntersectRect(r, Rect(0, 0, width_, height_));
    if (c.IsEmpty()) return;
    if (scale == 1) {
        BitBlt(dc, c.Left, c.Top, c.Width(), c.Height(), dc_, c.Left, c.Top, native::SourceCopy);
        return;
    }
    // This mode repeats pixels without blending them. At scale 2 a rectangle at 10 with width 5
    // lands at 20 with width 10, each bench pixel a sharp 2 by 2 block.
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchBlt(dc, c.Left * scale, c.Top * scale, c.Width() * scale, c.Height() * scale, dc_, c.Left, c.Top, c.Width(),
               c.Height(), native::SourceCopy);
}

void RegisterWindowClass(HINSTANCE instance, const wchar_t* name, HCURSOR cursor, HBRUSH background, bool icon)
{
    WNDCLASSEXW c{};
    c.cbSize = sizeof c;
    c.lpszClassName = name;
    c.hInstance = instance;
    c.hCursor = cursor;
    c.hbrBackground = background;
    if (icon) {
        c.hIcon = LoadIconW(instance, L"ORVENTILA");
        // Loaded at the small icon's own size, so that the system need not shrink the large one.
        c.hIconSm = static_cast<HICON>(LoadImageW(instance, L"ORVENTILA", IMAGE_ICON, native::Metric(SM_CXSMICON),
                                                  native::Metric(SM_CYSMICON), 0));
    }
    // Messages sent while a window is being created arrive here, before AttachWindow puts the
    // object's procedure in place.
    c.lpfnWndProc = DefWindowProcW;
    RegisterClassExW(&c);
}

// The caller must delete the result with DeleteObject. Null also comes back when the system cannot
// make the bitmap.
HBITMAP AlphaPicture(const TBitmap& bitmap, int scale)
{
    if (bitmap.Empty()) return nullptr;
    const int w = bitmap.Width() * scale;
    const int h = bitmap.Height() * scale;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP result = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (result == nullptr) return nullptr;
    auto* out = static_cast<std::uint32_t*>(bits);
    const TColor clear = bitmap.TransparentColor();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Each source pixel fills a square: at scale 2, the output columns 6 and 7 both read
            // column 3. Premultiplied alpha wants colour 0 where alpha is 0; at full alpha the
            // colour stays as it is.
            const TColor c = bitmap.Pixel(x / scale, y / scale);
            out[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] =
                c == clear ? 0u : 0xFF000000u | ToBgrx(c);
        }
    return result;
}

HCURSOR DragCursor()
{
    // An arrow (X: black, o: white) with a small sheet below it, as the
    // platform's drag pointer looks; everything else shows the screen.
    static const char* const shape[] = {
        "X",          "XX",          "XoX",         "XooX",        "XoooX",       "XooooX",
        "XoooooX",    "XooooooX",    "XoooooooX",   "XooooXXXXX",  "XooXooX",     "XoX XooX",
        "XX  XooX",   "X    XooX",   "     XooX",   "      XX",    "",            "",
        "   XXXXXXXXX", "   XoooooooX", "   XoooooooX", "   XoooooooX", "   XoooooooX", "   XXXXXXXXX",
    };
    // Runs at the first call only; later calls return the same handle, so callers must not destroy
    // it.
    static HCURSOR cursor = [] {
        const int w = native::Metric(SM_CXCURSOR);
        const int h = native::Metric(SM_CYCURSOR);
        // Mask rows are padded to 16 bits: a width of 32 gives 47 / 16 * 2 = 4 bytes, a width of
        // 48 gives 6.
        const int stride = (w + 15) / 16 * 2;
        // An AND bit of 1 with an XOR bit of 0 leaves the screen as it is. Black clears the AND
        // bit; white clears it and sets the XOR bit.
        std::vector<BYTE> andMask(static_cast<std::size_t>(stride * h), 0xFF);
        std::vector<BYTE> xorMask(static_cast<std::size_t>(stride * h), 0x00);
        int y = 0;
        for (const char* row : shape) {
            for (int x = 0; row[x] != '\0' && x < w && y < h; ++x) {
                const std::size_t byte = static_cast<std::size_t>(y * stride + x / 8);
                // The leftmost pixel is the highest bit: x = 10 lies in byte 1 of its row with bit
                // 0x80 >> 2 = 0x20.
                const BYTE bit = static_cast<BYTE>(0x80 >> (x % 8));
                if (row[x] == 'X') andMask[byte] &= static_cast<BYTE>(~bit);
                if (row[x] == 'o') {
                    andMask[byte] &= static_cast<BYTE>(~bit);
                    xorMask[byte] |= bit;
                }
            }
            ++y;
        }
        // The hot spot 0, 0 is the arrow's tip. If the cursor cannot be made, the system's arrow
        // stands in.
        HCURSOR made = CreateCursor(GetModuleHandleW(nullptr), 0, 0, w, h, andMask.data(), xorMask.data());
        return made != nullptr ? made : LoadCursorW(nullptr, IDC_ARROW);
    }();
    return cursor;
}

namespace {

// Closes the handle when the scope ends. INVALID_HANDLE_VALUE means there is nothing to close;
// WriteAtomically sets it after closing early, so the handle is not closed twice.
struct Handle {
    HANDLE h;
    explicit Handle(HANDLE handle) : h(handle) {}
    ~Handle()
    {
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
};

// The result has no closing slash: "C:\a\b" gives "C:\a", "C:\a" gives "C:", and a bare file name
// gives ".", the current folder.
std::wstring FolderOf(const std::wstring& path)
{
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring(L".") : path.substr(0, slash);
}

// Climbs to the nearest folder that exists and creates the missing ones on the way back. For
// "C:\a\b" the climb stops at "C:", two characters long, then "C:\a" and "C:\a\b" are made. A file
// standing where a folder is needed gives false.
bool MakeFolders(const std::wstring& folder)
{
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    const std::wstring parent = FolderOf(folder);
    // A drive's root or a share's name ends the climb.
    if (parent != folder && parent.size() > 2 && !MakeFolders(parent)) return false;
    // Another program may create the folder between the check above and this call; that counts as
    // success.
    return CreateDirectoryW(folder.c_str(), nullptr) != 0 || GetLastError() == ERROR_ALREADY_EXISTS;
}

} // namespace

bool ReadBounded(const std::wstring& path, std::size_t limit, std::string& bytes)
{
    Handle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr));
    if (file.h == INVALID_HANDLE_VALUE) return false;
    // Only a file on a disk: a pipe or a device could block or never end.
    if (GetFileType(file.h) != FILE_TYPE_DISK) return false;
    // One byte beyond the limit is the signal: a result of limit + 1 bytes tells the caller that
    // the file is too large, while exactly limit bytes still fits.
    bytes.assign(limit + 1, '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        DWORD read = 0;
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - got, 1u << 20));
        if (!ReadFile(file.h, bytes.data() + got, want, &read, nullptr)) return false;
        // A successful read of zero bytes is the end of the file.
        if (read == 0) break;
        got += read;
    }
    bytes.resize(got);
    return true;
}

bool WriteAtomically(const std::wstring& path, std::string_view text)
{
    if (!MakeFolders(FolderOf(path))) return false;
    // In the same folder, hence on the same volume, so that the last step is a rename and not a
    // copy. CREATE_ALWAYS overwrites one left by an earlier crash.
    const std::wstring temporary = path + L".new";
    {
        // Opened without sharing, so the file must be closed before it can be moved or deleted;
        // the end of this block does that on success.
        Handle file(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                nullptr));
        if (file.h == INVALID_HANDLE_VALUE) return false;
        std::size_t done = 0;
        bool ok = true;
        while (ok && done < text.size()) {
            DWORD written = 0;
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 1u << 20));
            ok = WriteFile(file.h, text.data() + done, chunk, &written, nullptr) && written == chunk;
            done += written;
        }
        // The data must reach the disk before the rename does, or a crash could leave the new name
        // on an incomplete file.
        if (!ok || !FlushFileBuffers(file.h)) {
            CloseHandle(file.h);
            file.h = INVALID_HANDLE_VALUE;
            DeleteFileW(temporary.c_str());
            return false;
        }
    }
    if (MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    DeleteFileW(temporary.c_str());
    return false;
}

std::wstring AskForFileName(HWND owner, bool open, std::string_view caption, std::string_view filter,
                            const std::wstring& suggested)
{
    // "Name (*.ext)" and its pattern, each ended by a null, then one more.
    const std::size_t from = filter.rfind('(');
    const std::size_t to = filter.rfind(')');
    // "Name (*.ext)" gives the pattern "*.ext" and below it the extension "ext". Without brackets
    // the pattern is "*.*", whose "*" sets no default extension.
    const std::wstring pattern =
        from != std::string_view::npos && to > from ? Widen(filter.substr(from + 1, to - from - 1)) : L"*.*";
    std::wstring filters = Widen(filter);
    filters += L'\0';
    filters += pattern;
    filters += L'\0';
    filters += L'\0';
    const std::size_t dot = pattern.rfind(L'.');
    const std::wstring extension = dot != std::wstring::npos ? pattern.substr(dot + 1) : std::wstring();
    const std::wstring title = Widen(caption);
    std::wstring file(32768, L'\0');
    // The suggestion is used only for saving. Copying at most one character less than the buffer
    // holds keeps a null at its end.
    if (!open) std::copy_n(suggested.begin(), std::min(suggested.size(), file.size() - 1), file.begin());
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filters.c_str();
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.lpstrTitle = title.c_str();
    dialog.lpstrDefExt = extension.empty() || extension == L"*" ? nullptr : extension.c_str();
    dialog.Flags = OFN_EXPLORER | OFN_NOCHANGEDIR | OFN_HIDEREADONLY |
                   (open ? OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST : OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST);
    const BOOL chosen = open ? GetOpenFileNameW(&dialog) : GetSaveFileNameW(&dialog);
    // A dialog that failed looks the same to the caller as one that was cancelled.
    if (!chosen) return {};
    file.resize(std::wcslen(file.c_str()));
    return file;
}

} // namespace win32
