// The lab window's bench files: the file button's menu (open, save, save
// as) with the system's file dialogs, files from the command line or dropped
// on the window, and the autosave that brings the bench back after a crash.
#pragma once

#include "app/SolubilityForm.h"
#include "document/BenchFile.h"
#include "frontend/qt/ComponentWatch.h"

#include <QMenu>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

class QtHost;
class QWidget;

class BenchFiles {
public:
    enum class Purpose { Open, Save };
    // Asks the pupil for a file; an empty name: cancelled. Tests replace it.
    using FileDialog = std::function<QString(Purpose, const QString& suggested, QWidget* parent)>;
    static QString SystemDialog(Purpose purpose, const QString& suggested, QWidget* parent);

    // autosaveFile: where the bench is kept between changes; empty: nowhere.
    BenchFiles(TSolubilityForm& form, QtHost& host, QString autosaveFile);
    ~BenchFiles();
    BenchFiles(const BenchFiles&) = delete;
    BenchFiles& operator=(const BenchFiles&) = delete;

    FileDialog AskForFile = SystemDialog;
    // A file the pupil opened holds a recording of actions (after its card shows).
    std::function<void(const document::TRecording&)> OnRecording;
    // How long after a change the bench is compared with the autosave, in ms:
    // a crash loses at most that much. A bench at rest is never looked at.
    static constexpr int AutosaveInterval = 500;

    // Each tells the pupil what went wrong, in a message box, and then says false.
    bool Open(const QString& path);
    bool Save();
    bool SaveAs();
    bool SaveTo(const QString& path);

    // At start: the file asked for, or else the autosave left by a crash.
    void Start(const QString& file);
    // The window was closed on purpose: the next start is fresh.
    void Closed();
    // Writes the autosave now if the bench changed since it was last written.
    void Autosave();
    // The bench may have changed: autosaved within AutosaveInterval.
    void Changed();

    QMenu& Menu() { return *menu_; }
    // The file that save writes to without asking; empty before one is chosen.
    const QString& CurrentFile() const { return currentFile_; }
    const QString& AutosaveFile() const { return autosaveFile_; }

private:
    void ShowMenu();
    void Cleaned();
    void ForgetAutosave();
    std::string BenchText() const;
    bool Load(const QString& path, bool fromAutosave);

    TSolubilityForm* form_;
    QtHost& host_;
    ComponentWatch watch_;
    QString autosaveFile_;
    QString currentFile_;
    document::TCard card_;
    std::string autosaved_; // the bench as last written to (or read from) the autosave
    TNotifyEvent cleanClick_; // the clean button's own click, which ours wraps
    std::unique_ptr<QMenu> menu_;
    QTimer timer_;
};
