/*
 * Connects the shared bench-file menu to Windows. Paths arrive as wide strings, go to menu_ as
 * narrow ones and are widened again for each Win32 call. The menu is given this object, whose file
 * methods use Win32 and whose dialogs and messages go to the services the host supplied.
 */
#include "frontend/win32/BenchFiles.h"

#include "frontend/win32/Support.h"

#include <cwchar>
#include <iterator>
#include <utility>

BenchFiles::BenchFiles(TSolubilityForm& form, Services services, const std::wstring& autosaveFile)
    : services_(std::move(services)), menu_(form, *this, win32::Narrow(autosaveFile))
{
}

BenchFiles::~BenchFiles() = default;

std::wstring BenchFiles::UsersAutosaveFile()
{
    // Without LOCALAPPDATA the result is empty rather than a path starting at the root of the
    // current drive.
    const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
    if (local == nullptr || *local == L'\0') return {};
    return std::wstring(local) + L"\\Orventila\\autosave" + win32::Widen(document::FileExtension);
}

bool BenchFiles::Open(const std::wstring& path)
{
    return menu_.Open(win32::Narrow(path));
}

bool BenchFiles::SaveTo(const std::wstring& path)
{
    return menu_.SaveTo(win32::Narrow(path));
}

void BenchFiles::Start(const std::wstring& file)
{
    menu_.Start(win32::Narrow(file));
}

std::wstring BenchFiles::CurrentFile() const
{
    return win32::Widen(menu_.CurrentFile());
}

std::string BenchFiles::AskForFileName(TPurpose purpose, const std::string& suggested)
{
    return win32::Narrow(services_.AskForFile(purpose, win32::Widen(suggested)));
}

void BenchFiles::ShowFilesMenu()
{
    using Entry = document::TBenchFileMenu::TEntry;
    if (!services_.ChooseFromMenu) return;
    // The order must match what ChooseFromMenu returns: 0 opens, 1 saves, 2 saves under a name.
    // Anything else, such as -1, chooses nothing.
    static constexpr Entry entries[] = {Entry::Open, Entry::Save, Entry::SaveAs};
    const int chosen = services_.ChooseFromMenu();
    if (chosen >= 0 && chosen < static_cast<int>(std::size(entries))) menu_.Choose(entries[chosen]);
}

void BenchFiles::ShowMessage(const std::string& text)
{
    services_.ShowMessage(text);
}

void BenchFiles::ShowCard(const std::string& title, const std::string& instruction)
{
    services_.ShowCard(title, instruction);
}

bool BenchFiles::ReadFile(const std::string& path, std::size_t limit, std::string& bytes)
{
    return win32::ReadBounded(win32::Widen(path), limit, bytes);
}

bool BenchFiles::WriteFile(const std::string& path, const std::string& text)
{
    return win32::WriteAtomically(win32::Widen(path), text);
}

bool BenchFiles::FileExists(const std::string& path)
{
    // True for a folder as well, since any attributes count.
    return GetFileAttributesW(win32::Widen(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

void BenchFiles::RemoveFile(const std::string& path)
{
    DeleteFileW(win32::Widen(path).c_str());
}

std::string BenchFiles::AbsolutePath(const std::string& path)
{
    const std::wstring wide = win32::Widen(path);
    // Asked with no buffer, the call returns the size with the closing null; the second call
    // returns the length without it. For a path of 4 characters n is 5 and got is 4, so resize
    // drops the null.
    const DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (n == 0) return path;
    std::wstring out(n, L'\0');
    const DWORD got = GetFullPathNameW(wide.c_str(), n, out.data(), nullptr);
    // The full path can grow between the two calls if the current directory changes; then, as on
    // failure, the path is returned as given.
    if (got == 0 || got >= n) return path;
    out.resize(got);
    return win32::Narrow(out);
}
