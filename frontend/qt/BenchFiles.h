// The lab window's bench files: the file button's menu (open, save, save
// as) with the system's file dialogs, files from the command line or dropped
// on the window, and the autosave that brings the bench back after a crash.
// What to do is the core's (document/BenchFileMenu.h); this is the Qt side.
#pragma once

#include "app/SolubilityForm.h"
#include "document/BenchFileMenu.h"

#include <QMenu>
#include <QString>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

class QtHost;
class QWidget;

// Writes one file (the autosave) away from the window's thread: flushing it
// to the disk can take tens of milliseconds, and a pour would stand still
// meanwhile. Only the newest text waits to be written; a removal comes after
// the write being done and drops one waiting. What waits is written before
// it goes.
class BackgroundFile {
public:
    explicit BackgroundFile(std::string path);
    ~BackgroundFile();
    BackgroundFile(const BackgroundFile&) = delete;
    BackgroundFile& operator=(const BackgroundFile&) = delete;

    // A write that failed (a full disk, a folder taken away) is tried again after this.
    static constexpr std::chrono::milliseconds RetryDelay{1000};

    const std::string& Path() const { return path_; }
    // All or nothing, as WriteAtomically; replaces a text still waiting.
    void Write(std::string text);
    // At once, when a write being done has finished.
    void Remove();
    // Returns once everything asked for is done.
    void Finish();

private:
    void Run();

    const std::string path_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<std::string> next_; // the text to write next
    std::uint64_t asked_ = 0; // writes and removals asked for
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

class BenchFiles : private document::TBenchFileHost {
public:
    using Purpose = TPurpose;
    // Asks the pupil for a file; an empty name: cancelled. Tests replace it.
    using FileDialog = std::function<QString(Purpose, const QString& suggested, QWidget* parent)>;
    static QString SystemDialog(Purpose purpose, const QString& suggested, QWidget* parent);

    // autosaveFile: where the bench is kept between changes; empty: nowhere.
    BenchFiles(TSolubilityForm& form, QtHost& host, QString autosaveFile);
    ~BenchFiles() override;
    BenchFiles(const BenchFiles&) = delete;
    BenchFiles& operator=(const BenchFiles&) = delete;

    FileDialog AskForFile = SystemDialog;
    static constexpr int AutosaveInterval = static_cast<int>(document::TBenchFileMenu::AutosaveInterval);

    // Each tells the pupil what went wrong, in a message box, and then says false.
    bool Open(const QString& path) { return menu_.Open(Utf8(path)); }
    bool Save() { return menu_.Save(); }
    bool SaveAs() { return menu_.SaveAs(); }
    bool SaveTo(const QString& path) { return menu_.SaveTo(Utf8(path)); }

    // At start: the file asked for, or else the autosave left by a crash.
    void Start(const QString& file) { menu_.Start(Utf8(file)); }
    // The window was closed on purpose: the next start is fresh.
    void Closed();
    // Writes the autosave now if the bench changed since it was last written.
    void Autosave() { menu_.Autosave(); }
    // The bench may have changed: autosaved within AutosaveInterval.
    void Changed();

    QMenu& Menu();
    // The file that save writes to without asking; empty before one is chosen.
    QString CurrentFile() const { return QString::fromStdString(menu_.CurrentFile()); }
    QString AutosaveFile() const { return QString::fromStdString(menu_.AutosaveFile()); }

private:
    static std::string Utf8(const QString& s) { return s.toStdString(); }
    // The autosave's writer when path is the autosave's, else null.
    BackgroundFile* Background(const std::string& path) const;
    std::string AskForFileName(TPurpose purpose, const std::string& suggested) override;
    void ShowFilesMenu() override;
    void ShowMessage(const std::string& text) override;
    void ShowCard(const std::string& title, const std::string& instruction) override;
    bool ReadFile(const std::string& path, std::size_t limit, std::string& bytes) override;
    bool WriteFile(const std::string& path, const std::string& text) override;
    bool FileExists(const std::string& path) override;
    void RemoveFile(const std::string& path) override;
    std::string AbsolutePath(const std::string& path) override;
    void Opened(const document::TLoaded& loaded) override;

    TSolubilityForm* form_;
    QtHost& host_;
    std::unique_ptr<QMenu> qmenu_;
    QTimer timer_;
    // Null without an autosave; made before and gone after the menu, which
    // uses it.
    std::unique_ptr<BackgroundFile> autosave_;
    document::TBenchFileMenu menu_;
};
