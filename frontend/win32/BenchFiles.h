// The lab window's bench files on Windows: the file button's menu (open,
// save, save as) with the system's file dialogs, a file from the command
// line or dropped on the window, and the autosave that brings the bench back
// after a crash. What to do is the core's (document/BenchFileMenu.h); this
// is the Windows side.
#pragma once

#include "app/SolubilityForm.h"
#include "document/BenchFileMenu.h"

#include <functional>
#include <string>

class BenchFiles : private document::TBenchFileHost {
public:
    using Purpose = TPurpose;
    // What the files need from the host; tests give their own.
    struct Services {
        // Asks for a file; empty: cancelled.
        std::function<std::wstring(Purpose, const std::wstring& suggested)> AskForFile;
        std::function<void(const std::string&)> ShowMessage;
        std::function<void(const std::string& title, const std::string& instruction)> ShowCard;
        // The file menu's choice: 0 open, 1 save, 2 save as, -1 none.
        std::function<int()> ChooseFromMenu;
    };
    static constexpr unsigned AutosaveInterval = document::TBenchFileMenu::AutosaveInterval;

    // autosaveFile: where the bench is kept between changes; empty: nowhere.
    BenchFiles(TSolubilityForm& form, Services services, const std::wstring& autosaveFile);
    ~BenchFiles() override;
    BenchFiles(const BenchFiles&) = delete;
    BenchFiles& operator=(const BenchFiles&) = delete;

    // Opens a file in place of the bench; a card shows. False (and a
    // message) when it cannot be used: the bench stays as it was.
    bool Open(const std::wstring& path);
    bool Save() { return menu_.Save(); }
    bool SaveAs() { return menu_.SaveAs(); }
    bool SaveTo(const std::wstring& path);
    // Once the window is up: the file named (if any), else the autosaved bench.
    void Start(const std::wstring& file);
    // Keeps the bench if it changed since it was last kept (the host's timer).
    void Autosave() { menu_.Autosave(); }
    // The pupil closed the window: the next start is a fresh bench.
    void Closed() { menu_.Closed(); }

    std::wstring CurrentFile() const;
    // The autosave's place: %LOCALAPPDATA%\Orventila\autosave.orventila, or empty.
    static std::wstring UsersAutosaveFile();

private:
    std::string AskForFileName(TPurpose purpose, const std::string& suggested) override;
    void ShowFilesMenu() override;
    void ShowMessage(const std::string& text) override;
    void ShowCard(const std::string& title, const std::string& instruction) override;
    bool ReadFile(const std::string& path, std::size_t limit, std::string& bytes) override;
    bool WriteFile(const std::string& path, const std::string& text) override;
    bool FileExists(const std::string& path) override;
    void RemoveFile(const std::string& path) override;
    std::string AbsolutePath(const std::string& path) override;

    Services services_;
    document::TBenchFileMenu menu_;
};
