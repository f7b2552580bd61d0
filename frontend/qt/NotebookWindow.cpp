#include "frontend/qt/NotebookWindow.h"

#include "app/NotebookGraph.h"
#include "document/NotebookExport.h"
#include "frontend/qt/Pictures.h"
#include "frontend/qt/QtHost.h"
#include "frontend/qt/Texts.h"
#include "platform/Timers.h"

#include <QAccessible>
#include <QHideEvent>
#include <QShowEvent>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QSaveFile>
#include <QScreen>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <algorithm>
#include <variant>

namespace {

constexpr int ReplayStep = 40; // ms of real time between two steps of a replay

struct TExportText {
    NotebookWindow::Export What;
    const char* Button;
    const char* Filter;
    const char* Name;
};
constexpr TExportText Exports[] = {
    {NotebookWindow::Export::Csv, texts::ExportCsv, texts::CsvFilter, texts::CsvName},
    {NotebookWindow::Export::Html, texts::ExportHtml, texts::HtmlFilter, texts::HtmlName},
    {NotebookWindow::Export::Png, texts::ExportPng, texts::PngFilter, texts::PngName},
};

const TExportText& TextOf(NotebookWindow::Export what)
{
    return Exports[static_cast<int>(what)];
}

bool WriteFile(const QString& path, const std::string& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size())) return false;
    return file.commit();
}

} // namespace

NotebookWindow::NotebookWindow(TSolubilityForm& form, QtHost& host)
    : QWidget(nullptr, Qt::Window), form_(&form), host_(host), watch_([this](TComponent* gone) {
          if (gone != form_) return;
          form_ = nullptr;
          token_ = 0;
          StopReplay();
      })
{
    watch_.Watch(form_);
    setWindowTitle(QString::fromUtf8(texts::NotebookCaption));
    setAccessibleName(QString::fromUtf8(texts::NotebookCaption));

    auto* layout = new QVBoxLayout(this);
    lines_ = new QListWidget(this);
    lines_->setAccessibleName(QString::fromUtf8(texts::NotebookLines));
    lines_->setWordWrap(true);
    layout->addWidget(lines_, 1);

    auto* choose = new QHBoxLayout;
    auto* label = new QLabel(QString::fromUtf8(texts::NotebookTube), this);
    tubes_ = new QComboBox(this);
    label->setBuddy(tubes_);
    tubes_->setAccessibleName(QString::fromUtf8(texts::NotebookTube));
    choose->addWidget(label);
    choose->addWidget(tubes_, 1);
    layout->addLayout(choose);

    graph_ = new QLabel(this);
    graph_->setFixedSize(GraphWidth, GraphHeight);
    graph_->setAlignment(Qt::AlignCenter);
    layout->addWidget(graph_, 0, Qt::AlignHCenter);

    auto* buttons = new QHBoxLayout;
    for (const TExportText& e : Exports) {
        auto* button = new QPushButton(QString::fromUtf8(e.Button), this);
        exports_[static_cast<int>(e.What)] = button;
        connect(button, &QPushButton::clicked, this, [this, what = e.What] {
            const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
            const QString path = AskForFile(what, QDir(documents).filePath(QString::fromUtf8(TextOf(what).Name)), this);
            if (!path.isEmpty()) WriteExport(what, path);
        });
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);

    auto* replayRow = new QHBoxLayout;
    replayState_ = new QLabel(this);
    stop_ = new QPushButton(QString::fromUtf8(texts::ReplayStop), this);
    connect(stop_, &QPushButton::clicked, this, [this] { StopReplay(); });
    replayRow->addWidget(replayState_, 1);
    replayRow->addWidget(stop_);
    layout->addLayout(replayRow);
    replayState_->hide();
    stop_->hide();

    connect(tubes_, &QComboBox::currentIndexChanged, this, [this] { DrawGraph(); });
    // The graph follows the tube while the window shows, a few times a second.
    graphTimer_.setInterval(500);
    connect(&graphTimer_, &QTimer::timeout, this, [this] {
        if (!isVisible() || form_ == nullptr) return;
        // A tube's first sample may come after the line that made it.
        if (form_->Notebook.Tubes().size() != static_cast<std::size_t>(tubes_->count()))
            RefreshTubes();
        else
            DrawGraph();
    });

    // The status line that speaks: in the lab window, where a screen reader
    // is, of no size so that the window looks and lays out as before.
    if (LabWindow* window = host_.Window()) {
        status_ = new QLabel(window);
        status_->setObjectName(QStringLiteral("announcements"));
        status_->setGeometry(0, 0, 0, 0);
        status_->show();
    }
    clock_.start();
    announceTimer_.setSingleShot(true);
    connect(&announceTimer_, &QTimer::timeout, this, [this] { Announce(); });

    replayTimer_.setInterval(ReplayStep);
    connect(&replayTimer_, &QTimer::timeout, this, [this] {
        const std::int64_t passed = replayClock_.restart() * speed_;
        PlayReplay(passed);
    });

    form_->OnNotebook = [this] { Toggle(); };
    form_->Notebook.OnReset = [this] { Reload(); };
    token_ = form_->Notebook.Subscribe([this](const TNoteLine& line) { AddLine(line); });
    Reload();
}

NotebookWindow::~NotebookWindow()
{
    StopReplay();
    if (form_ == nullptr) return;
    watch_.Unwatch(form_);
    form_->OnNotebook = nullptr;
    form_->Notebook.OnReset = nullptr;
    form_->Notebook.Unsubscribe(token_);
}

void NotebookWindow::Place()
{
    const LabWindow* window = host_.Window();
    if (placed_ || window == nullptr) return;
    placed_ = true;
    resize(GraphWidth + 40, window->frameGeometry().height());
    // Beside the lab window, on the side with room; over it only on a small screen.
    const QRect lab = window->frameGeometry();
    const QScreen* screen = window->screen();
    const QRect room = screen != nullptr ? screen->availableGeometry() : QRect();
    int x = lab.right() + 1;
    if (room.isValid() && x + width() > room.right()) x = std::max(room.left(), lab.left() - width() - 1);
    move(x, lab.top());
}

void NotebookWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    graphTimer_.start();
}

void NotebookWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    graphTimer_.stop();
}

void NotebookWindow::Toggle()
{
    if (isVisible()) {
        hide();
        return;
    }
    Place();
    Reload();
    show();
    raise();
}

void NotebookWindow::Reload()
{
    lines_->clear();
    announcer_.Clear();
    if (form_ == nullptr) return;
    for (const TNoteLine& line : form_->Notebook.Lines()) lines_->addItem(QString::fromStdString(LineText(line)));
    lines_->scrollToBottom();
    RefreshTubes();
}

void NotebookWindow::AddLine(const TNoteLine& line)
{
    lines_->addItem(QString::fromStdString(LineText(line)));
    lines_->scrollToBottom();
    if (line.Kind == TNoteKind::Made || line.Kind == TNoteKind::Opened) RefreshTubes();
    if (!Announced(line.Kind)) return;
    announcer_.Add(line.Text);
    // Said from the event loop, so that the lines of one moment go together.
    if (!announceTimer_.isActive()) {
        const auto at = announcer_.NextAt(clock_.elapsed());
        announceTimer_.start(static_cast<int>(std::max<std::int64_t>(0, *at - clock_.elapsed())));
    }
}

void NotebookWindow::Announce()
{
    const std::int64_t now = clock_.elapsed();
    if (const auto said = announcer_.Due(now)) {
        if (status_ != nullptr) {
            const QString text = QString::fromStdString(*said);
            status_->setAccessibleName(text);
            status_->setText(text);
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
            QAccessibleAnnouncementEvent event(status_, text);
            QAccessible::updateAccessibility(&event);
#else
            // No announcement events before Qt 6.8: the status line's value changes.
            QAccessibleValueChangeEvent event(status_, text);
            QAccessible::updateAccessibility(&event);
#endif
        }
    }
    if (const auto at = announcer_.NextAt(now)) announceTimer_.start(static_cast<int>(std::max<std::int64_t>(0, *at - now)));
}

void NotebookWindow::RefreshTubes()
{
    if (form_ == nullptr) return;
    const QString current = tubes_->currentText();
    QSignalBlocker block(tubes_);
    tubes_->clear();
    for (const std::string& tube : form_->Notebook.Tubes()) tubes_->addItem(QString::fromStdString(tube));
    const int again = tubes_->findText(current);
    tubes_->setCurrentIndex(again >= 0 ? again : tubes_->count() - 1);
    DrawGraph();
}

void NotebookWindow::DrawGraph()
{
    if (form_ == nullptr) return;
    if (tubes_->count() == 0) {
        graph_->setPixmap({});
        graph_->setText(QString::fromUtf8(texts::NotebookNoTube));
        return;
    }
    TBitmap image;
    const TNotebook& book = form_->Notebook;
    DrawTubeGraph(image, book.SamplesOf(tubes_->currentText().toStdString()), book.Clock(), GraphWidth, GraphHeight);
    graph_->setPixmap(QPixmap::fromImage(ToImage(image)));
}

QPushButton* NotebookWindow::ExportButton(Export what) const
{
    return exports_[static_cast<int>(what)];
}

QString NotebookWindow::SystemDialog(Export what, const QString& suggested, QWidget* parent)
{
    return QFileDialog::getSaveFileName(parent, QString::fromUtf8(TextOf(what).Button), suggested,
                                        QString::fromUtf8(TextOf(what).Filter));
}

bool NotebookWindow::WriteExport(Export what, const QString& path)
{
    if (form_ == nullptr) return false;
    const std::string bytes = document::ExportNotebook(what, *form_, tubes_->currentText().toStdString());
    if (!WriteFile(path, bytes)) {
        host_.ShowMessage(texts::CannotWrite);
        return false;
    }
    return true;
}

int NotebookWindow::AskSystem(QWidget* parent)
{
    QMessageBox box(QMessageBox::Question, QString::fromUtf8(texts::ReplayCaption),
                    QString::fromUtf8(texts::ReplayQuestion), QMessageBox::NoButton, parent);
    QPushButton* real = box.addButton(QString::fromUtf8(texts::ReplayRealSpeed), QMessageBox::AcceptRole);
    QPushButton* fast = box.addButton(QString::fromUtf8(texts::ReplayFaster), QMessageBox::AcceptRole);
    QPushButton* no = box.addButton(QString::fromUtf8(texts::ReplayNo), QMessageBox::RejectRole);
    box.setDefaultButton(real);
    box.setEscapeButton(no);
    box.exec();
    if (box.clickedButton() == real) return 1;
    if (box.clickedButton() == fast) return 4;
    return 0;
}

void NotebookWindow::OfferReplay(const document::TRecording& recording)
{
    const int speed = AskReplay(host_.Window());
    if (speed > 0) StartReplay(recording, speed);
}

bool NotebookWindow::StartReplay(const document::TRecording& recording, int speed)
{
    if (form_ == nullptr) return false;
    StopReplay();
    auto begun = document::TReplay::Begin(*form_, recording);
    if (auto* error = std::get_if<document::TLoadError>(&begun)) {
        host_.ShowMessage(error->Message);
        return false;
    }
    replay_ = std::move(std::get<std::unique_ptr<document::TReplay>>(begun));
    speed_ = std::max(1, speed);
    // The replay drives the timers and the bench; the pupil's hands stay off.
    host_.HoldClock(true);
    if (LabWindow* window = host_.Window()) {
        window->SyncFromModel();
        window->setEnabled(false);
    }
    replayState_->setText(QString::fromUtf8(texts::ReplayRunning));
    replayState_->show();
    stop_->show();
    Place();
    show();
    replayClock_.start();
    replayTimer_.start();
    return true;
}

void NotebookWindow::PlayReplay(std::int64_t ms)
{
    if (!replay_) return;
    LabWindow* window = host_.Window();
    const auto paint = [window] {
        if (window != nullptr) window->SyncFromModel();
    };
    replay_->Play(ms, {}, paint);
    if (window != nullptr) window->Bench()->Refresh();
    if (replay_->Finished()) {
        StopReplay();
        replayState_->setText(QString::fromUtf8(texts::ReplayDone));
        replayState_->show();
    }
}

void NotebookWindow::StopReplay()
{
    replayTimer_.stop();
    if (!replay_) return;
    replay_.reset();
    stop_->hide();
    replayState_->hide();
    if (LabWindow* window = host_.Window()) window->setEnabled(true);
    host_.HoldClock(false);
}
