// The Qt 6 host: the real window, the materials menu, message boxes, sound,
// system metrics and the one clock that drives the timer service.
#pragma once

#include "frontend/qt/BenchFiles.h"
#include "frontend/qt/ComponentWatch.h"
#include "frontend/qt/LabWindow.h"
#include "frontend/qt/NotebookWindow.h"
#include "frontend/qt/SoundLibrary.h"
#include "platform/Host.h"
#include "platform/Forms.h"

#include <QElapsedTimer>
#include <QMenu>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A menu for the model: entries in order, "-" as separators, the items'
// pictures as icons; triggering an entry runs the model item's Click.
std::unique_ptr<QMenu> BuildMenu(TPopupMenu& menu, QWidget* parent = nullptr);

// The folder of the installed wave files, found from the executable's own
// folder so that a relocated installation finds its own.
QString InstalledDataFolder();
// Where the sound library is looked for, in order: where it is installed,
// found from the executable's own folder, then beside the executable (a
// build folder).
QStringList InstalledSoundLibraries();

// Gives the memory the allocator keeps from freed blocks back to the system
// (glibc keeps it for the process otherwise); nothing elsewhere.
void ReleaseFreedMemory();

class QtHost : public Host {
public:
    explicit QtHost(QString dataFolder = InstalledDataFolder(),
                    QStringList soundLibraries = InstalledSoundLibraries());
    ~QtHost() override;

    void ShowMessage(const std::string& text) override;
    void PlaySound(const char* name, unsigned flags) override;
    int GetSystemMetrics(int index) override;
    void Popup(TPopupMenu& menu, int x, int y) override;
    void Run(TForm& mainForm) override;
    void Invalidate() override;

    // Builds and shows the window for the form (what Run does before the loop).
    LabWindow* Show(TForm& form);
    LabWindow* Window() const { return window_.get(); }
    // The lab window's bench files, or null for another form.
    BenchFiles* Files() const { return files_.get(); }
    // The lab window's notebook, made now if it is not yet; null for another form.
    NotebookWindow* Notebook() const { return notebook_ ? notebook_->Window() : nullptr; }
    // Its replay and the rest of it that lives with the bench; null for another form.
    NotebookHost* NotebookSide() const { return notebook_.get(); }

    // Before Show: where the bench is autosaved (empty, the default: nowhere),
    // and the file Run opens once the window is up.
    void SetAutosaveFile(QString path) { autosaveFile_ = std::move(path); }
    void OpenAtStart(QString path) { startFile_ = std::move(path); }
    // The autosave's place in the user's data folder.
    static QString UsersAutosaveFile();

    // A teacher's card: its title as the heading over the instruction.
    void ShowCard(const std::string& title, const std::string& instruction);

    // The sound the lab plays now: its file (empty: silence) and whether it loops.
    const QString& SoundFile() const { return soundFile_; }
    bool SoundLoops() const { return soundLoops_; }
    // What makes it heard (a QSoundEffect), or null: silence, no audio
    // device, or no sound library.
    const QObject* Sound() const { return sound_.get(); }
    // Where a bare sound name is looked for after the working directory.
    const QString& DataFolder() const { return dataFolder_; }
    // True while a tick is scheduled.
    bool ClockArmed() const { return clock_.isActive(); }
    // The timer service's time on the real clock, in ms.
    std::int64_t Now() const;
    // While held the real clock drives no timer (a replay drives them);
    // let go, the real clock goes on from the service's time.
    void HoldClock(bool held);

private:
    void Arm();
    void Tick();
    QString Title() const;
    QString FindSound(const QString& name) const;
    // Loads the sound library the first time it is asked; false, said once,
    // when it cannot be loaded.
    bool LoadSoundLibrary();
    // The reason pouring stays silent, on standard error the first time only.
    static void TellOnce(bool& told, const std::string& reason);
    // Whether the menu built last shows this model as it is now.
    bool MenuUpToDate(const TPopupMenu& menu) const;
    // Stops watching the model of the menu built last and its entries, but
    // for gone, which is being destroyed.
    void ForgetMenuModel(const TComponent* gone);

    std::unique_ptr<LabWindow> window_;
    std::unique_ptr<BenchFiles> files_;
    std::unique_ptr<NotebookHost> notebook_;
    QString autosaveFile_;
    QString startFile_;
    std::unique_ptr<QObject> sound_;
    QString soundFile_;
    bool soundLoops_ = false;
    QString dataFolder_;
    bool missingSoundTold_ = false;
    bool noDeviceTold_ = false;
    bool noLibraryTold_ = false;
    QStringList soundLibraries_;
    bool soundLibraryTried_ = false;
    soundlibrary::HasDeviceFunction hasDevice_ = nullptr;
    soundlibrary::PlayFunction play_ = nullptr;
    QTimer clock_;
    QElapsedTimer elapsed_;
    // The menu built last, kept for the next opening while its model and the
    // entries' captions and pictures stay as they were; a child of the
    // window, so that it goes with it.
    struct MenuEntry {
        const TMenuItem* Item;
        std::string Caption;
        TBitmap Bitmap;
    };
    QPointer<QMenu> menu_;
    const TPopupMenu* menuModel_ = nullptr;
    std::vector<MenuEntry> menuEntries_;
    ComponentWatch menuWatch_{[this](TComponent* gone) { ForgetMenuModel(gone); }};
    std::int64_t origin_ = 0;
    bool held_ = false;
};
