// The file button's menu and what goes with it, the same in every host:
// open, save and save as, a teacher's card shown when a file opens, the
// pupil told when a file cannot be used, and the autosave that brings the
// bench back after a crash but not after a cleaning or a closed window.
// The host gives its dialogs, message boxes and files; paths are UTF-8.
#pragma once

#include "app/SolubilityForm.h"
#include "document/BenchFile.h"
#include "platform/ComponentWatch.h"

#include <cstddef>
#include <optional>
#include <string>

namespace document {

class TBenchFileHost {
public:
    enum class TPurpose { Open, Save };
    virtual ~TBenchFileHost() = default;

    // Asks the pupil for a file; empty: cancelled. suggested is the current
    // file, or when saving without one, a new file's name with no folder.
    virtual std::string AskForFileName(TPurpose purpose, const std::string& suggested) = 0;
    // The file button was pressed: the host shows the menu and, when an entry
    // is picked, calls TBenchFileMenu::Choose.
    virtual void ShowFilesMenu() = 0;
    virtual void ShowMessage(const std::string& text) = 0;
    virtual void ShowCard(const std::string& title, const std::string& instruction) = 0;

    // At most limit + 1 bytes of a regular file (so that the loader can say
    // "too large"); false when it cannot be read.
    virtual bool ReadFile(const std::string& path, std::size_t limit, std::string& bytes) = 0;
    // All or nothing: a crash leaves the old file or the new one. Makes the folder.
    virtual bool WriteFile(const std::string& path, const std::string& text) = 0;
    virtual bool FileExists(const std::string& path) = 0;
    virtual void RemoveFile(const std::string& path) = 0;
    virtual std::string AbsolutePath(const std::string& path) = 0;

    // A file the pupil chose is on the bench now (after its card).
    virtual void Opened(const TLoaded&) {}
};

class TBenchFileMenu {
public:
    enum class TEntry { Open, Save, SaveAs };
    // How long after a change the host compares the bench with the autosave,
    // in ms: a crash loses at most that much. A bench at rest is never looked at.
    static constexpr unsigned AutosaveInterval = 500;
    // What saving suggests before the bench has a file.
    static std::string NewFileName();

    // autosaveFile: where the bench is kept between changes; empty: nowhere.
    TBenchFileMenu(TSolubilityForm& form, TBenchFileHost& host, std::string autosaveFile);
    ~TBenchFileMenu();
    TBenchFileMenu(const TBenchFileMenu&) = delete;
    TBenchFileMenu& operator=(const TBenchFileMenu&) = delete;

    void Choose(TEntry entry);
    // Each tells the pupil what went wrong and then says false; the bench
    // stays as it was.
    bool Open(const std::string& path);
    bool Save();
    bool SaveAs();
    bool SaveTo(const std::string& path);

    // Once the window is up: the file named (if any), else the autosave a
    // crash left (a damaged one is removed, the bench starts fresh).
    void Start(const std::string& file);
    // Writes the autosave if the bench changed since it was last written.
    void Autosave();
    // The pupil closed the window: the next start is a fresh bench.
    void Closed();

    // False once the form is gone: nothing is left to do.
    bool HasBench() const { return form_ != nullptr; }
    // The file that save writes to without asking; empty before one is chosen.
    const std::string& CurrentFile() const { return currentFile_; }
    const std::string& AutosaveFile() const { return autosaveFile_; }

private:
    bool Load(const std::string& path, bool fromAutosave);
    std::string BenchText() const;
    void Cleaned();
    void ForgetAutosave();

    TSolubilityForm* form_;
    TBenchFileHost& host_;
    ComponentWatch watch_;
    std::string autosaveFile_;
    std::string currentFile_;
    TCard card_;
    // The bench as last written to (or read from) the autosave, as its size
    // and a hash: the text itself grows with the notebook's record, and a
    // copy of it kept all day would be as large again. None: not yet kept.
    struct TKept {
        std::size_t Size = 0;
        std::size_t Hash = 0;
        static TKept Of(const std::string& text);
        bool operator==(const TKept&) const = default;
    };
    std::optional<TKept> autosaved_;
    TNotifyEvent cleanClick_; // the clean button's own click, which ours wraps
};

} // namespace document
