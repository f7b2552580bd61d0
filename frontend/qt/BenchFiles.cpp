#include "frontend/qt/BenchFiles.h"

#include "frontend/qt/QtHost.h"
#include "frontend/qt/Texts.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <utility>

namespace {

bool ReadBounded(const QString& path, std::size_t limit, std::string& bytes)
{
    // Only a regular file: a pipe or a device could block or never end.
    if (!QFileInfo(path).isFile()) return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray read = file.read(static_cast<qint64>(limit) + 1);
    bytes.assign(read.constData(), static_cast<std::size_t>(read.size()));
    return file.error() == QFileDevice::NoError;
}

// Temporary file beside the target, flushed, then renamed over it: a crash
// leaves the old file or the new one, never half of one. The folder is made
// only when the file cannot be opened without it.
bool WriteAtomically(const QString& path, const std::string& text)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !file.open(QIODevice::WriteOnly)) return false;
    }
    // Not committed, the temporary file goes with the object.
    if (file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size())) return false;
    return file.commit();
}

} // namespace

BackgroundFile::BackgroundFile(std::string path) : path_(std::move(path)), thread_([this] { Run(); }) {}

BackgroundFile::~BackgroundFile()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void BackgroundFile::Write(std::string text)
{
    {
        const std::lock_guard lock(mutex_);
        next_ = std::move(text);
        ++asked_;
    }
    changed_.notify_all();
}

void BackgroundFile::Remove()
{
    // A text still waiting is dropped; one being written is let finish first.
    std::unique_lock lock(mutex_);
    next_.reset();
    ++asked_;
    changed_.notify_all();
    changed_.wait(lock, [this] { return !busy_; });
    QFile::remove(QString::fromStdString(path_));
}

void BackgroundFile::Finish()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !next_ && !busy_; });
}

void BackgroundFile::Run()
{
    const QString path = QString::fromStdString(path_);
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return next_ || stopping_; });
        if (!next_) return; // stopping, with nothing left to do
        std::string text = std::move(*next_);
        next_.reset();
        busy_ = true;
        lock.unlock();
        const bool written = WriteAtomically(path, text);
        lock.lock();
        busy_ = false;
        changed_.notify_all();
        if (written) continue;
        // The window was told it is kept and will not ask again while the
        // bench stays the same: the text is tried again here, unless a newer
        // one, a removal or the end comes first.
        const std::uint64_t seen = asked_;
        if (!changed_.wait_for(lock, RetryDelay, [&] { return asked_ != seen || stopping_; })) next_ = std::move(text);
    }
}

QString BenchFiles::SystemDialog(Purpose purpose, const QString& suggested, QWidget* parent)
{
    const bool open = purpose == Purpose::Open;
    QFileDialog dialog(parent, QString::fromUtf8(open ? texts::OpenCaption : texts::SaveCaption));
    dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setNameFilter(QString::fromUtf8(texts::FileFilter));
    dialog.setDefaultSuffix(QString::fromUtf8(document::FileExtension).mid(1));
    if (!suggested.isEmpty()) dialog.selectFile(suggested);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

BenchFiles::BenchFiles(TSolubilityForm& form, QtHost& host, QString autosaveFile)
    : form_(&form), host_(host),
      autosave_(autosaveFile.isEmpty() ? nullptr : std::make_unique<BackgroundFile>(Utf8(autosaveFile))),
      menu_(form, *this, Utf8(autosaveFile))
{
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this] { menu_.Autosave(); });
}

BenchFiles::~BenchFiles() = default;

// Made at its first opening: Qt's menus are code and memory that the
// window's start does not need.
QMenu& BenchFiles::Menu()
{
    if (qmenu_) return *qmenu_;
    qmenu_ = std::make_unique<QMenu>();
    using Entry = document::TBenchFileMenu::TEntry;
    for (const auto& [text, entry] : {std::pair{texts::OpenEntry, Entry::Open}, std::pair{texts::SaveEntry, Entry::Save},
                                      std::pair{texts::SaveAsEntry, Entry::SaveAs}})
        QObject::connect(qmenu_->addAction(QString::fromUtf8(text)), &QAction::triggered,
                         [this, entry = entry] { menu_.Choose(entry); });
    return *qmenu_;
}

std::string BenchFiles::AskForFileName(TPurpose purpose, const std::string& suggested)
{
    QString start = QString::fromStdString(suggested);
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (purpose == Purpose::Open)
        // Qt's dialog opens in a folder.
        start = start.isEmpty() ? documents : QFileInfo(start).absolutePath();
    else if (QFileInfo(start).isRelative())
        start = QDir(documents).filePath(start);
    return Utf8(AskForFile(purpose, start, host_.Window()));
}

void BenchFiles::ShowFilesMenu()
{
    const LabWindow* window = host_.Window();
    const QToolButton* button = window != nullptr ? window->ButtonFor(form_->FilesSB) : nullptr;
    if (button == nullptr) return;
    // Beside the panel at the button's top, as the materials menu opens.
    const QWidget* panel = button->parentWidget();
    Menu().exec(panel->mapToGlobal(QPoint(panel->width() + 2, button->y() + 2)));
}

void BenchFiles::ShowMessage(const std::string& text)
{
    host_.ShowMessage(text);
}

void BenchFiles::ShowCard(const std::string& title, const std::string& instruction)
{
    host_.ShowCard(title, instruction);
}

BackgroundFile* BenchFiles::Background(const std::string& path) const
{
    return autosave_ && autosave_->Path() == path ? autosave_.get() : nullptr;
}

bool BenchFiles::ReadFile(const std::string& path, std::size_t limit, std::string& bytes)
{
    if (BackgroundFile* file = Background(path)) file->Finish();
    return ReadBounded(QString::fromStdString(path), limit, bytes);
}

// The autosave is written in the background and said to be written: were it
// to fail, the writer tries it again until it is written or replaced.
bool BenchFiles::WriteFile(const std::string& path, const std::string& text)
{
    if (BackgroundFile* file = Background(path)) {
        file->Write(text);
        return true;
    }
    return WriteAtomically(QString::fromStdString(path), text);
}

bool BenchFiles::FileExists(const std::string& path)
{
    if (BackgroundFile* file = Background(path)) file->Finish();
    return QFileInfo::exists(QString::fromStdString(path));
}

void BenchFiles::RemoveFile(const std::string& path)
{
    if (BackgroundFile* file = Background(path)) {
        file->Remove();
        return;
    }
    QFile::remove(QString::fromStdString(path));
}

std::string BenchFiles::AbsolutePath(const std::string& path)
{
    return Utf8(QFileInfo(QString::fromStdString(path)).absoluteFilePath());
}

void BenchFiles::Opened(const document::TLoaded&)
{
    Changed();
}

// Not later than AutosaveInterval after the first change since the last
// look, however busy the bench: a pour is kept twice a second.
void BenchFiles::Changed()
{
    if (menu_.HasBench() && !menu_.AutosaveFile().empty() && !timer_.isActive()) timer_.start(AutosaveInterval);
}

void BenchFiles::Closed()
{
    timer_.stop();
    menu_.Closed();
}
