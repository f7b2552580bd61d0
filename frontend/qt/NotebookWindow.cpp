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
#include <QSaveFile>
#include <QScreen>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <algorithm>
#include <variant>

namespace {

constexpr int ReplayStep = 40; // ms of real time between two steps of a replay
constexpr int FastSpeed = 4;

struct TReplayButtonText {
    NotebookWindow::ReplayButton Which;
    const char* Text;
};
constexpr TReplayButtonText ReplayButtons[] = {
    {NotebookWindow::ReplayButton::RealSpeed, texts::ReplayRealSpeed},
    {NotebookWindow::ReplayButton::Faster, texts::ReplayFaster},
    {NotebookWindow::ReplayButton::No, texts::ReplayNo},
    {NotebookWindow::ReplayButton::Stop, texts::ReplayStop},
};

// Whether a script holds anything the pupil did, not only waits and the view.
bool HasActions(const std::string& script)
{
    const auto parsed = document::TReplay::Parse(script);
    const auto* actions = std::get_if<std::vector<document::TReplay::TAction>>(&parsed);
    if (actions == nullptr) return false;
    using TKind = document::TReplay::TAction::TKind;
    // The last action marks the end and is never run.
    return std::any_of(actions->begin(), actions->end() - 1,
                       [](const auto& a) { return a.Kind != TKind::Resize && a.Kind != TKind::Scroll; });
}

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

    // The replay's bar: the offer of a file's recording, then the replay under way.
    // At the top, where it is seen first: what it says over its buttons.
    replayBar_ = new QWidget(this);
    replayBar_->setAccessibleName(QString::fromUtf8(texts::ReplayCaption));
    auto* replayColumn = new QVBoxLayout(replayBar_);
    replayColumn->setContentsMargins(0, 0, 0, 0);
    replayState_ = new QLabel(replayBar_);
    replayState_->setWordWrap(true);
    replayColumn->addWidget(replayState_);
    auto* replayRow = new QHBoxLayout;
    replayColumn->addLayout(replayRow);
    for (const TReplayButtonText& b : ReplayButtons) {
        auto* button = new QPushButton(QString::fromUtf8(b.Text), replayBar_);
        replayButtons_[static_cast<int>(b.Which)] = button;
        replayRow->addWidget(button);
    }
    connect(Button(ReplayButton::RealSpeed), &QPushButton::clicked, this, [this] {
        if (offered_) StartReplay(*offered_, 1);
    });
    connect(Button(ReplayButton::Faster), &QPushButton::clicked, this, [this] {
        // Offered: begins fast; under way: goes on fast.
        if (replay_) {
            speed_ = FastSpeed;
            Button(ReplayButton::Faster)->hide();
        } else if (offered_) {
            StartReplay(*offered_, FastSpeed);
        }
    });
    connect(Button(ReplayButton::No), &QPushButton::clicked, this, [this] {
        offered_.reset();
        replayBar_->hide();
    });
    connect(Button(ReplayButton::Stop), &QPushButton::clicked, this, [this] { StopReplay(); });
    layout->insertWidget(0, replayBar_);
    replayBar_->hide();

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
    form_->Notebook.OnReset = [this] { NotebookReset(); };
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
    resize(GraphWidth + 40, std::max(window->frameGeometry().height(), minimumSizeHint().height()));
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

QPushButton* NotebookWindow::Button(ReplayButton which) const
{
    return replayButtons_[static_cast<int>(which)];
}

QString NotebookWindow::ReplayState() const
{
    return replayBar_->isHidden() ? QString() : replayState_->text();
}

void NotebookWindow::ShowReplayBar(const char* state, bool offer)
{
    replayState_->setText(QString::fromUtf8(state));
    Button(ReplayButton::RealSpeed)->setVisible(offer);
    Button(ReplayButton::No)->setVisible(offer);
    Button(ReplayButton::Faster)->setVisible(offer || (replay_ && speed_ < FastSpeed));
    Button(ReplayButton::Stop)->setVisible(replay_ != nullptr);
    replayBar_->show();
    // Taller by the bar where the lab window is short.
    const int least = minimumSizeHint().height();
    if (height() < least) resize(width(), least);
}

// The core replaced the notebook: a new bench, a file opened, or a replay's
// first bench. A file whose notebook holds the pupil's actions is offered.
void NotebookWindow::NotebookReset()
{
    Reload();
    // A replay's own first bench, or one replaced under it, is not offered.
    if (beginning_ || replay_ || form_ == nullptr) return;
    offered_.reset();
    replayBar_->hide();
    const TNotebook& book = form_->Notebook;
    std::string script = book.Script();
    if (offering_ && HasActions(script)) OfferReplay({book.ScriptStart(), std::move(script)});
}

void NotebookWindow::OfferReplay(const document::TRecording& recording)
{
    offered_ = recording;
    ShowReplayBar(texts::ReplayQuestion, true);
    if (!isVisible()) Toggle();
}

bool NotebookWindow::StartReplay(const document::TRecording& recording, int speed)
{
    if (form_ == nullptr) return false;
    StopReplay();
    // Kept: Begin replaces the notebook, and with it what was offered.
    const document::TRecording kept = recording;
    // A new laboratory's bench is laid out at the size it is made at: the
    // size the recording saw from its start.
    const auto parsed = document::TReplay::Parse(kept.Script);
    if (const auto* actions = std::get_if<std::vector<document::TReplay::TAction>>(&parsed))
        for (const auto& a : *actions) {
            if (a.At > 0 || a.Kind == document::TReplay::TAction::TKind::Call ||
                a.Kind == document::TReplay::TAction::TKind::Press)
                break;
            if (a.Kind == document::TReplay::TAction::TKind::Resize) SizeBench(a.X, a.Y);
        }
    beginning_ = true;
    auto begun = document::TReplay::Begin(*form_, kept);
    beginning_ = false;
    if (auto* error = std::get_if<document::TLoadError>(&begun)) {
        host_.ShowMessage(error->Message);
        return false;
    }
    offered_.reset();
    replay_ = std::move(std::get<std::unique_ptr<document::TReplay>>(begun));
    replay_->OnResize = [this](int width, int height) { SizeBench(width, height); };
    speed_ = std::max(1, speed);
    // The replay drives the timers and the bench; the pupil's hands stay off.
    host_.HoldClock(true);
    if (LabWindow* window = host_.Window()) {
        window->SyncFromModel();
        window->setEnabled(false);
    }
    ShowReplayBar(texts::ReplayRunning, false);
    Place();
    show();
    replayClock_.start();
    replayTimer_.start();
    return true;
}

// The bench the recording saw: the lab window is sized around it, since the
// window lays the bench out at its own size after every action.
void NotebookWindow::SizeBench(int width, int height)
{
    LabWindow* window = host_.Window();
    TScrollBox* bench = form_ != nullptr ? form_->ScrollBox : nullptr;
    if (window == nullptr || bench == nullptr) return;
    window->resize(window->width() + width - bench->Width(), window->height() + height - bench->Height());
    window->SyncFromModel();
}

void NotebookWindow::PlayReplay(std::int64_t ms)
{
    if (!replay_) return;
    LabWindow* window = host_.Window();
    // Painted as the pupil's session was: after each tick and each input.
    const auto tick = [window] {
        if (window != nullptr) window->Bench()->Refresh();
    };
    const auto action = [window] {
        if (window != nullptr) window->SyncFromModel();
    };
    // An action may show a box whose loop runs this window's timer and
    // buttons: the replay goes on, and stops, once that action is over.
    if (playing_) return;
    playing_ = true;
    replay_->Play(ms, tick, action);
    playing_ = false;
    tick();
    if (stopAsked_) {
        StopReplay();
        return;
    }
    if (replay_->Finished()) {
        StopReplay();
        ShowReplayBar(texts::ReplayDone, false);
    }
}

void NotebookWindow::StopReplay()
{
    replayTimer_.stop();
    stopAsked_ = playing_;
    if (!replay_ || playing_) return;
    replay_.reset();
    replayBar_->hide();
    if (LabWindow* window = host_.Window()) window->setEnabled(true);
    host_.HoldClock(false);
}
