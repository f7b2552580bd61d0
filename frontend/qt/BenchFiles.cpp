#include "frontend/qt/BenchFiles.h"

#include "frontend/qt/QtHost.h"
#include "frontend/qt/Texts.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <cstdio>
#include <string_view>
#include <utility>
#include <variant>

namespace {

// Reads at most one byte beyond the largest bench file, so that the loader
// can say "too large" without the whole of a huge file in memory.
bool ReadBounded(const QString& path, QByteArray& bytes)
{
    // Only a regular file: a pipe or a device could block or never end.
    if (!QFileInfo(path).isFile()) return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    bytes = file.read(static_cast<qint64>(document::LargestFile) + 1);
    return file.error() == QFileDevice::NoError;
}

// Temporary file beside the target, flushed, then renamed over it: a crash
// leaves the old file or the new one, never half of one.
bool WriteAtomically(const QString& path, const std::string& text)
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath())) return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    // Not committed, the temporary file goes with the object.
    if (file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size())) return false;
    return file.commit();
}

} // namespace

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
    : form_(&form), host_(host), watch_([this](TComponent* gone) {
          if (gone != form_) return;
          form_ = nullptr;
          timer_.stop();
      }),
      autosaveFile_(std::move(autosaveFile)), menu_(std::make_unique<QMenu>())
{
    watch_.Watch(form_);
    QObject::connect(menu_->addAction(QString::fromUtf8(texts::OpenEntry)), &QAction::triggered, [this] {
        const QString folder = currentFile_.isEmpty()
                                   ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                                   : QFileInfo(currentFile_).absolutePath();
        const QString path = AskForFile(Purpose::Open, folder, host_.Window());
        if (!path.isEmpty()) Open(path);
    });
    QObject::connect(menu_->addAction(QString::fromUtf8(texts::SaveEntry)), &QAction::triggered, [this] { Save(); });
    QObject::connect(menu_->addAction(QString::fromUtf8(texts::SaveAsEntry)), &QAction::triggered, [this] { SaveAs(); });

    form_->OnFilesMenu = [this] { ShowMenu(); };
    cleanClick_ = form_->CleanSB->OnClick;
    form_->CleanSB->OnClick = [this](TObject* sender) {
        if (cleanClick_) cleanClick_(sender);
        Cleaned();
    };

    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Autosave(); });
}

BenchFiles::~BenchFiles()
{
    if (form_ == nullptr) return;
    watch_.Unwatch(form_);
    form_->OnFilesMenu = nullptr;
    form_->CleanSB->OnClick = cleanClick_;
}

std::string BenchFiles::BenchText() const
{
    if (form_ == nullptr) return {};
    // Items keep what they drew: painted first, the text does not change
    // later by the painting alone.
    form_->ScrollBox->Update();
    return document::SaveBench(*form_, card_);
}

void BenchFiles::ShowMenu()
{
    const LabWindow* window = host_.Window();
    const QToolButton* button = window != nullptr ? window->ButtonFor(form_->FilesSB) : nullptr;
    if (button == nullptr) return;
    // Beside the panel at the button's top, as the materials menu opens.
    const QWidget* panel = button->parentWidget();
    menu_->exec(panel->mapToGlobal(QPoint(panel->width() + 2, button->y() + 2)));
}

bool BenchFiles::Load(const QString& path, bool fromAutosave)
{
    if (form_ == nullptr) return false;
    QByteArray bytes;
    if (!ReadBounded(path, bytes)) {
        if (!fromAutosave) host_.ShowMessage(texts::CannotRead);
        return false;
    }
    const auto result = document::LoadBench(*form_, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    if (const auto* error = std::get_if<document::TLoadError>(&result)) {
        if (fromAutosave)
            std::fprintf(stderr, "orventila: the autosaved bench %s is not usable (%s); starting fresh\n",
                         qPrintable(path), error->Detail.c_str());
        else
            host_.ShowMessage(error->Message);
        return false;
    }
    const auto& loaded = std::get<document::TLoaded>(result);
    card_ = loaded.Card;
    if (fromAutosave) {
        autosaved_ = BenchText();
        return true;
    }
    currentFile_ = QFileInfo(path).absoluteFilePath();
    // The opened bench is the one to bring back after a crash.
    autosaved_.clear();
    Changed();
    if (!card_.Empty()) host_.ShowCard(card_.Title, card_.Instruction);
    if (loaded.Recording && OnRecording) OnRecording(*loaded.Recording);
    return true;
}

bool BenchFiles::Open(const QString& path)
{
    return Load(path, false);
}

bool BenchFiles::SaveTo(const QString& path)
{
    if (form_ == nullptr) return false;
    if (!WriteAtomically(path, BenchText())) {
        host_.ShowMessage(texts::CannotWrite);
        return false;
    }
    currentFile_ = QFileInfo(path).absoluteFilePath();
    return true;
}

bool BenchFiles::Save()
{
    return currentFile_.isEmpty() ? SaveAs() : SaveTo(currentFile_);
}

bool BenchFiles::SaveAs()
{
    QString suggested = currentFile_;
    if (suggested.isEmpty()) {
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        suggested = QDir(documents).filePath(QStringLiteral("πείραμα") + QString::fromUtf8(document::FileExtension));
    }
    const QString path = AskForFile(Purpose::Save, suggested, host_.Window());
    return !path.isEmpty() && SaveTo(path);
}

void BenchFiles::Start(const QString& file)
{
    if (form_ == nullptr) return;
    autosaved_ = BenchText();
    if (!file.isEmpty()) {
        Open(file);
        return;
    }
    if (autosaveFile_.isEmpty() || !QFileInfo::exists(autosaveFile_)) return;
    if (!Load(autosaveFile_, true)) QFile::remove(autosaveFile_);
}

void BenchFiles::Autosave()
{
    if (form_ == nullptr || autosaveFile_.isEmpty()) return;
    std::string text = BenchText();
    if (text == autosaved_) return;
    if (!WriteAtomically(autosaveFile_, text)) return; // tried again at the next change
    autosaved_ = std::move(text);
}

// Not later than AutosaveInterval after the first change since the last
// look, however busy the bench: a pour is kept twice a second.
void BenchFiles::Changed()
{
    if (form_ != nullptr && !autosaveFile_.isEmpty() && !timer_.isActive()) timer_.start(AutosaveInterval);
}

void BenchFiles::ForgetAutosave()
{
    if (!autosaveFile_.isEmpty()) QFile::remove(autosaveFile_);
    autosaved_ = BenchText();
}

void BenchFiles::Cleaned()
{
    // A fresh bench: no card, and save asks for a name again.
    card_ = {};
    currentFile_.clear();
    ForgetAutosave();
}

void BenchFiles::Closed()
{
    timer_.stop();
    ForgetAutosave();
    autosaveFile_.clear();
}
