// The Windows program: the Win32 host, the application object and the lab window.
#include "app/SolubilityForm.h"
#include "frontend/win32/Win32Host.h"
#include "platform/Forms.h"

#include <cwchar>
#include <string>

namespace {

std::wstring Environment(const wchar_t* name)
{
    const wchar_t* value = _wgetenv(name);
    return value != nullptr ? std::wstring(value) : std::wstring();
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    Win32Host host(instance);
    SetCurrentHost(&host);
    host.SetAutosaveFile(BenchFiles::UsersAutosaveFile());
    // For tests: a log of the window's place, the sounds and the messages,
    // and where the bench's picture goes when the window closes.
    if (const std::wstring log = Environment(L"ORVENTILA_LOG"); !log.empty()) host.SetLog(log);
    if (const std::wstring shot = Environment(L"ORVENTILA_SNAPSHOT"); !shot.empty()) host.SetSnapshotFile(shot);
    // A bench file to open, as the file manager passes it.
    int argc = 0;
    if (wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc)) {
        for (int i = 1; i < argc; ++i) {
            if (argv[i][0] == L'-' || argv[i][0] == L'/') continue;
            host.OpenAtStart(argv[i]);
            break;
        }
        LocalFree(argv);
    }
    Application = new TApplication;

    TSolubilityForm* SolubilityForm = nullptr;
    Application->Initialize();
    Application->Title = "Ορβεντίλα";
    Application->CreateForm(SolubilityForm);
    Application->Run();

    // The window, the bench and every item go with the application, while
    // the host is still there for their last sound calls.
    delete Application;
    Application = nullptr;
    SetCurrentHost(nullptr);
    return 0;
}
