// The lab window's bench files on Windows: the file button's menu (open,
// save, save as) with the system's file dialogs, a file from the command
// line or dropped on the window, and the autosave that brings the bench back
// after a crash, as the Qt program keeps them.
#pragma once

#include "app/SolubilityForm.h"
#include "document/BenchFile.h"
#include "frontend/qt/ComponentWatch.h"

#include <functional>
#include <string>

class BenchFiles {
public:
    enum class Purpose { Open, Save };
    // What the files need from the host; tests give their own.
    struct Services {
        // Asks for a file; empty: cancelled.
        std::function<std::wstring(Purpose, const std::wstring& suggested)> AskForFile;
        std::function<void(const std::string&)> ShowMessage;
        std::function<void(const std::string& title, const std::string& instruction)> ShowCard;
        // The file menu's choice: 0 open, 1 save, 2 save as, -1 none.
        std::function<int()> ChooseFromMenu;
    };
    // At most twice a second, and only when the bench changed.
    static constexpr unsigned AutosaveInterval = 500;

    // autosaveFile: where the bench is kept between changes; empty: nowhere.
    BenchFiles(TSolubilityForm& form, Services services, std::wstring autosaveFile);
    ~BenchFiles();
    BenchFiles(const BenchFiles&) = delete;
    BenchFiles& operator=(const BenchFiles&) = delete;

    // Opens a file in place of the bench; a card shows. False (and a
    // message) when it cannot be used: the bench stays as it was.
    bool Open(const std::wstring& path);
    bool Save();
    bool SaveAs();
    bool SaveTo(const std::wstring& path);
    // Once the window is up: the file named (if any), else the autosaved bench.
    void Start(const std::wstring& file);
    // Keeps the bench if it changed since it was last kept (the host's timer).
    void Autosave();
    // The pupil closed the window: the next start is a fresh bench.
    void Closed();

    const std::wstring& CurrentFile() const { return currentFile_; }
    // The autosave's place: %LOCALAPPDATA%\Orventila\autosave.orventila, or empty.
    static std::wstring UsersAutosaveFile();

private:
    bool Load(const std::wstring& path, bool fromAutosave);
    std::string BenchText() const;
    void ShowMenu();
    void Cleaned();
    void ForgetAutosave();

    TSolubilityForm* form_;
    Services services_;
    ComponentWatch watch_;
    std::wstring autosaveFile_;
    std::wstring currentFile_;
    document::TCard card_;
    std::string autosaved_;
    TNotifyEvent cleanClick_;
};
