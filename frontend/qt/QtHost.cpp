#include "frontend/qt/QtHost.h"

#include "frontend/qt/Texts.h"
#include "frontend/qt/Pictures.h"
#include "platform/Timers.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLibrary>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QScreen>
#include <QStandardPaths>
#include <QStyle>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <climits>
#include <cstdio>
#include <utility>

// Off unless asked for (QT_LOGGING_RULES="orventila.sound=true"): which file
// each sound plays, for checking an installation.
Q_LOGGING_CATEGORY(SoundLog, "orventila.sound", QtWarningMsg)

std::unique_ptr<QMenu> BuildMenu(TPopupMenu& menu, QWidget* parent)
{
    auto qmenu = std::make_unique<QMenu>(parent);
    qmenu->setAccessibleName(QString::fromUtf8(texts::MaterialsMenu));
    for (TMenuItem* item : menu.Items) {
        if (item->IsLine()) {
            qmenu->addSeparator();
            continue;
        }
        QAction* action = qmenu->addAction(ToGlyphIcon(item->Bitmap), QString::fromStdString(item->Caption));
        QObject::connect(action, &QAction::triggered, [item] { item->Click(); });
    }
    return qmenu;
}

void ReleaseFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

QString InstalledDataFolder()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + '/' + QStringLiteral(ORVENTILA_DATA_FROM_BIN));
}

QStringList InstalledSoundLibraries()
{
    const QString bin = QCoreApplication::applicationDirPath();
    const QString name = QStringLiteral(ORVENTILA_SOUND_LIBRARY);
    return {QDir::cleanPath(bin + '/' + QStringLiteral(ORVENTILA_SOUND_FROM_BIN) + '/' + name), QDir(bin).filePath(name)};
}

QtHost::QtHost(QString dataFolder, QStringList soundLibraries)
    : dataFolder_(std::move(dataFolder)), soundLibraries_(std::move(soundLibraries))
{
    elapsed_.start();
    origin_ = TTimerService::Instance().Now();
    clock_.setSingleShot(true);
    clock_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&clock_, &QTimer::timeout, [this] { Tick(); });
    TTimerService::Instance().OnScheduleChanged = [this] { Arm(); };
    TTimerService::Instance().RealNow = [this]() -> std::optional<std::int64_t> { return held_ ? std::nullopt : std::optional{Now()}; };
    Arm();
}

QtHost::~QtHost()
{
    notebook_.reset(); // it may let go of the clock
    delete menu_.data();
    TTimerService::Instance().OnScheduleChanged = nullptr;
    TTimerService::Instance().RealNow = nullptr;
    if (&CurrentHost() == this) SetCurrentHost(nullptr);
}

std::int64_t QtHost::Now() const
{
    return origin_ + elapsed_.elapsed();
}

void QtHost::HoldClock(bool held)
{
    held_ = held;
    if (!held) origin_ = TTimerService::Instance().Now() - elapsed_.elapsed();
    Arm();
}

void QtHost::Arm()
{
    if (held_) {
        clock_.stop();
        return;
    }
    const auto next = TTimerService::Instance().NextDue();
    if (!next) {
        clock_.stop(); // nothing alive: sleep
        return;
    }
    const std::int64_t wait = std::clamp<std::int64_t>(*next - Now(), 0, INT_MAX);
    clock_.start(static_cast<int>(wait));
}

void QtHost::Tick()
{
    TTimerService::Instance().RunDue(Now());
    if (window_) window_->Bench()->Refresh();
    Arm();
}

QString QtHost::Title() const
{
    if (Application != nullptr) return QString::fromStdString(Application->Title);
    return QGuiApplication::applicationDisplayName();
}

void QtHost::ShowMessage(const std::string& text)
{
    QMessageBox box(QMessageBox::NoIcon, Title(), QString::fromStdString(text), QMessageBox::Ok, window_.get());
    // A message may quote a file's contents: never read as markup.
    box.setTextFormat(Qt::PlainText);
    // The box may come from inside a tick; the clock must run in its loop.
    Arm();
    box.exec();
}

void QtHost::ShowCard(const std::string& title, const std::string& instruction)
{
    const auto html = [](const std::string& text) {
        return QString::fromStdString(text).toHtmlEscaped().replace('\n', QStringLiteral("<br>"));
    };
    QMessageBox box(QMessageBox::NoIcon, Title(), {}, QMessageBox::Ok, window_.get());
    box.setTextFormat(Qt::RichText);
    if (title.empty()) {
        box.setText(html(instruction));
    } else {
        box.setText(QStringLiteral("<b>") + html(title) + QStringLiteral("</b>"));
        box.setInformativeText(html(instruction));
    }
    Arm();
    box.exec();
}

QString QtHost::UsersAutosaveFile()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (folder.isEmpty()) return {};
    return QDir(folder).filePath(QStringLiteral("autosave") + QString::fromUtf8(document::FileExtension));
}

QString QtHost::FindSound(const QString& name) const
{
    QStringList places{QDir::current().filePath(name)};
    // Started from the desktop menu, the working directory is the home folder.
    if (!name.contains('/')) places << QDir(dataFolder_).filePath(name);
    for (const QString& place : places) {
        const QFileInfo file(place);
        if (file.isFile() && file.isReadable()) return file.absoluteFilePath();
    }
    return {};
}

void QtHost::TellOnce(bool& told, const std::string& reason)
{
    // A pupil pours many times, and the reason stays the same.
    if (!told) std::fprintf(stderr, "orventila: %s; pouring stays silent\n", reason.c_str());
    told = true;
}

bool QtHost::LoadSoundLibrary()
{
    if (soundLibraryTried_) return play_ != nullptr;
    soundLibraryTried_ = true;
    QStringList errors;
    for (const QString& place : soundLibraries_) {
        // Never unloaded: what it made may outlive any one host.
        QLibrary library(place);
        if (!library.load()) {
            errors << library.errorString();
            continue;
        }
        hasDevice_ = reinterpret_cast<soundlibrary::HasDeviceFunction>(library.resolve(soundlibrary::HasDeviceName));
        play_ = reinterpret_cast<soundlibrary::PlayFunction>(library.resolve(soundlibrary::PlayName));
        if (hasDevice_ != nullptr && play_ != nullptr) return true;
        errors << library.errorString();
        hasDevice_ = nullptr;
        play_ = nullptr;
    }
    TellOnce(noLibraryTold_, "the sound library cannot be loaded (" + errors.join(QStringLiteral("; ")).toStdString() + ")");
    return false;
}

void QtHost::PlaySound(const char* name, unsigned flags)
{
    if (sound_) qCInfo(SoundLog, "stop");
    sound_.reset();
    soundFile_.clear();
    soundLoops_ = false;
    if (name == nullptr) return;
    const QString file = FindSound(QString::fromLocal8Bit(name));
    if (file.isEmpty()) {
        TellOnce(missingSoundTold_, std::string("sound file ") + name + " is neither in " +
                                        QDir::currentPath().toStdString() + " nor in " + dataFolder_.toStdString());
        return;
    }
    soundFile_ = file;
    soundLoops_ = (flags & SND_LOOP) != 0;
    // The file each pour would play, also where no device can play it.
    qCInfo(SoundLog, "play %s%s", qPrintable(file), soundLoops_ ? " looping" : "");
    if (!LoadSoundLibrary()) return;
    if (!hasDevice_()) {
        TellOnce(noDeviceTold_, "there is no audio device");
        return;
    }
    sound_.reset(play_(file, soundLoops_));
}

int QtHost::GetSystemMetrics(int index)
{
    const QWidget* w = window_.get();
    const QRect frame = w != nullptr ? w->frameGeometry() : QRect();
    const QRect client = w != nullptr ? w->geometry() : QRect();
    const QScreen* screen = w != nullptr && w->screen() != nullptr ? w->screen() : QGuiApplication::primaryScreen();
    switch (index) {
    case SM_CXFRAME: return client.left() - frame.left();
    case SM_CYFRAME: return frame.bottom() - client.bottom();
    case SM_CYCAPTION: return (client.top() - frame.top()) - (frame.bottom() - client.bottom());
    case SM_CXVSCROLL:
    case SM_CYHSCROLL: return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    case SM_CXSCREEN: return screen != nullptr ? screen->geometry().width() : 0;
    case SM_CYSCREEN: return screen != nullptr ? screen->geometry().height() : 0;
    default: return 0;
    }
}

bool QtHost::MenuUpToDate(const TPopupMenu& menu) const
{
    if (menu_.isNull() || menuModel_ != &menu || menu_->parent() != window_.get() ||
        menuEntries_.size() != menu.Items.size())
        return false;
    for (std::size_t i = 0; i < menuEntries_.size(); ++i) {
        const MenuEntry& e = menuEntries_[i];
        const TMenuItem* item = menu.Items[i];
        if (e.Item != item || e.Caption != item->Caption || e.Bitmap.Width() != item->Bitmap.Width() ||
            e.Bitmap.Height() != item->Bitmap.Height() || e.Bitmap.Pixels() != item->Bitmap.Pixels())
            return false;
    }
    return true;
}

void QtHost::ForgetMenuModel(const TComponent* gone)
{
    for (const MenuEntry& e : menuEntries_)
        if (e.Item != gone) menuWatch_.Unwatch(const_cast<TMenuItem*>(e.Item));
    if (menuModel_ != nullptr && menuModel_ != gone) menuWatch_.Unwatch(const_cast<TPopupMenu*>(menuModel_));
    menuEntries_.clear();
    menuModel_ = nullptr;
}

// The menu is built once and shown again at every opening: a new one each
// time would make new icons, and their pictures would pile up in Qt's caches.
void QtHost::Popup(TPopupMenu& menu, int x, int y)
{
    if (!MenuUpToDate(menu)) {
        // Not deleted now: the old menu may be the one whose entry runs this.
        if (!menu_.isNull()) menu_->deleteLater();
        ForgetMenuModel(nullptr);
        menu_ = BuildMenu(menu, window_.get()).release();
        menuModel_ = &menu;
        menuWatch_.Watch(&menu);
        for (TMenuItem* item : menu.Items) {
            menuEntries_.push_back({item, item->Caption, item->Bitmap});
            menuWatch_.Watch(item);
        }
    }
    const QPointer<QMenu> shown = menu_;
    shown->exec(QPoint(x, y));
}

LabWindow* QtHost::Show(TForm& form)
{
    QGuiApplication::setApplicationDisplayName(Title());
    // Lets the desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(ORVENTILA_APP_ID));
    notebook_.reset();
    files_.reset();
    window_ = std::make_unique<LabWindow>(form);
    window_->setWindowIcon(QIcon::fromTheme(QStringLiteral(ORVENTILA_APP_ID)));
    if (auto* lab = dynamic_cast<TSolubilityForm*>(&form)) {
        files_ = std::make_unique<BenchFiles>(*lab, *this, autosaveFile_);
        window_->Bench()->OnRefresh = [this] { files_->Changed(); };
        window_->OnFileDropped = [this](const QString& path) { files_->Open(path); };
        notebook_ = std::make_unique<NotebookHost>(*lab, *this);
        // A cleaning frees a whole bench: given back once the new one is drawn.
        lab->CleanSB->OnClick = [cleaned = lab->CleanSB->OnClick](TObject* sender) {
            if (cleaned) cleaned(sender);
            QTimer::singleShot(0, [] { ReleaseFreedMemory(); });
        };
    }
    window_->show();
    return window_.get();
}

void QtHost::Run(TForm& mainForm)
{
    Show(mainForm);
    // Once the window is up, so that a card or a message shows over it.
    if (files_)
        QTimer::singleShot(0, window_.get(), [this] {
            // The autosave after a crash comes back as it was, not offered for a replay.
            notebook_->Replay().SetOffering(!startFile_.isEmpty());
            files_->Start(startFile_);
            notebook_->Replay().SetOffering(true);
        });
    QApplication::exec();
    // The pupil closed the window: the next start is a fresh bench.
    if (files_) files_->Closed();
}

void QtHost::Invalidate()
{
    if (window_) window_->ScheduleSync();
}
