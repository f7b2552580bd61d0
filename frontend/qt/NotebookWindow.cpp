/*
 * Opens a notebook window beside the laboratory window and drives the replay of a recorded
 * session. The host makes the window on first need, feeds the replay measured time from a timer,
 * and carries out what the replay asks of the lab window and of the bar. The window gets the
 * notebook's lines by subscription, redraws the chosen tube's graph on its own timer, writes
 * exports, and hands bar presses back to the replay. Both objects watch the form and clear their
 * pointer when it goes, so code that needs the form tests that pointer first.
 */
#include "frontend/qt/NotebookWindow.h"

#include "app/NotebookGraph.h"
#include "document/NotebookExport.h"
#include "frontend/qt/Pictures.h"
#include "frontend/qt/QtHost.h"
#include "frontend/qt/Texts.h"
#include "platform/Timers.h"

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

// The order here is the order of the buttons in the bar, left to right.
constexpr document::TReplayButton ReplayButtons[] = {
    document::TReplayButton::RealSpeed, document::TReplayButton::Faster, document::TReplayButton::No,
    document::TReplayButton::Stop};

struct TExportText {
    NotebookWindow::Export What;
    const char* Button;
    const char* Filter;
    const char* Name;
};
// TextOf uses the enum's value as the index, so the rows must follow the order of Export: Html has
// to have the value 1 to find the second row.
constexpr TExportText Exports[] = {
    {NotebookWindow::Export::Csv, texts::ExportCsv, texts::CsvFilter, texts::CsvName},
    {NotebookWindow::Export::Html, texts::ExportHtml, texts::HtmlFilter, texts::HtmlName},
    {NotebookWindow::Export::Png, texts::ExportPng, texts::PngFilter, texts::PngName},
};

const TExportText& TextOf(NotebookWindow::Export what)
{
    return Exports[static_cast<int>(what)];
}

// QSaveFile writes to a temporary file and puts it in place only at commit, so a failed open or a
// short write leaves an existing file at this path as it was.
bool WriteFile(const QString& path, const std::string& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size())) return false;
    return file.commit();
}

} // namespace

NotebookHost::NotebookHost(TSolubilityForm& form, QtHost& host)
    : form_(&form), host_(host), watch_([this](TComponent* gone) {
          if (gone != form_) return;
          form_ = nullptr;
      }),
      replay_(form, *this)
{
    watch_.Watch(form_);
    steps_.setTimerType(Qt::PreciseTimer);
    // The step gets the time that really passed, not the nominal interval: if a 20 ms tick comes
    // after 35 ms, the replay advances by 35.
    QObject::connect(&steps_, &QTimer::timeout, [this] { replay_.Step(stepClock_.restart()); });
    // Reload clears the waiting announcements too; the direct call covers the case where no
    // notebook window has been made yet.
    replay_.AfterReset = [this] {
        if (LabWindow* window = host_.Window()) window->ClearAnnouncements();
        if (window_) window_->Reload();
    };
    form.OnNotebook = [this] { Window()->Toggle(); };
}

NotebookHost::~NotebookHost()
{
    // The replay stops while everything it may call back still exists. The form can outlive this
    // host, so its callback, which captures this, is taken away as well.
    replay_.Stop();
    replay_.AfterReset = nullptr;
    if (form_ == nullptr) return;
    watch_.Unwatch(form_);
    form_->OnNotebook = nullptr;
}

NotebookWindow* NotebookHost::Window()
{
    // A window already made is returned even after the form is gone; null comes back only when
    // there is neither a window nor a form to make one from.
    if (window_ || form_ == nullptr) return window_.get();
    window_ = std::make_unique<NotebookWindow>(*form_, host_, replay_);
    // Made while the controller already shows something.
    if (replay_.Bar().State != document::TReplayBar::TState::Hidden) window_->ShowBar(replay_.Bar());
    return window_.get();
}

// The bench the recording saw: the lab window is sized around it, since the
// window lays the bench out at its own size after every action.
void NotebookHost::SizeBench(int width, int height)
{
    LabWindow* window = host_.Window();
    TScrollBox* bench = form_ != nullptr ? form_->ScrollBox : nullptr;
    if (window == nullptr || bench == nullptr) return;
    // Only the difference is added, so what surrounds the bench keeps its size: a window 800 wide
    // with a bench of 600 becomes 840 for a recorded 640.
    window->resize(window->width() + width - bench->Width(), window->height() + height - bench->Height());
    window->SyncFromModel();
}

void NotebookHost::EnableLab(bool on)
{
    LabWindow* window = host_.Window();
    if (on) {
        if (window != nullptr) window->setEnabled(true);
        host_.HoldClock(false);
        return;
    }
    // The clock is held before the last sync, and with or without a lab window. The sync brings
    // the bench up to date before the window is disabled.
    host_.HoldClock(true);
    if (window != nullptr) {
        window->SyncFromModel();
        window->setEnabled(false);
    }
}

// Painted as the pupil's session was: after each tick and each input.
void NotebookHost::PaintTick()
{
    if (LabWindow* window = host_.Window()) window->Bench()->Refresh();
}

void NotebookHost::PaintAction()
{
    // A full sync rather than a repaint, because an action may have replaced the bench or changed
    // the layout.
    if (LabWindow* window = host_.Window()) window->SyncFromModel();
}

void NotebookHost::ShowBar(const document::TReplayBar& bar)
{
    using TState = document::TReplayBar::TState;
    // An offer and a replay under way show the window; otherwise only one
    // already made follows.
    if (bar.State == TState::Offered || bar.State == TState::Running) Window();
    // A window just made by the call above has already taken the controller's bar; applying it
    // again changes nothing, since an offer toggles only a window that is not visible.
    if (window_) window_->ShowBar(bar);
}

void NotebookHost::StartSteps(int intervalMs)
{
    // Started before the timer, so that the first step measures from here and not from an earlier
    // run.
    stepClock_.start();
    steps_.start(intervalMs);
}

void NotebookHost::StopSteps()
{
    steps_.stop();
}

void NotebookHost::ShowMessage(const std::string& text)
{
    host_.ShowMessage(text);
}

NotebookWindow::NotebookWindow(TSolubilityForm& form, QtHost& host, document::TReplayOffer& replay)
    : QWidget(nullptr, Qt::Window), form_(&form), host_(host), watch_([this](TComponent* gone) {
          // The notebook goes with the form, so the subscription is simply forgotten and the
          // destructor has nothing to undo.
          if (gone != form_) return;
          form_ = nullptr;
          token_ = 0;
      }),
      replay_(replay)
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
        // The kind is captured by value for a click that comes long after the loop. An empty path
        // means that no file was chosen, and nothing is written.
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
    replayBar_->setAccessibleName(QString::fromUtf8(document::texts::ReplayCaption));
    auto* replayColumn = new QVBoxLayout(replayBar_);
    replayColumn->setContentsMargins(0, 0, 0, 0);
    replayState_ = new QLabel(replayBar_);
    replayState_->setWordWrap(true);
    replayColumn->addWidget(replayState_);
    auto* replayRow = new QHBoxLayout;
    replayColumn->addLayout(replayRow);
    for (const ReplayButton which : ReplayButtons) {
        auto* button = new QPushButton(QString::fromUtf8(document::ReplayButtonText(which)), replayBar_);
        replayButtons_[static_cast<int>(which)] = button;
        replayRow->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, which] { replay_.Press(which); });
    }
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

    // Lines from now on arrive through AddLine; Reload then fills in those written before the
    // window existed.
    token_ = form_->Notebook.Subscribe([this](const TNoteLine& line) { AddLine(line); });
    Reload();
}

NotebookWindow::~NotebookWindow()
{
    if (form_ == nullptr) return;
    watch_.Unwatch(form_);
    // The subscription captures this, so it must end before the window does if the notebook lives
    // on.
    form_->Notebook.Unsubscribe(token_);
}

void NotebookWindow::Place()
{
    const LabWindow* window = host_.Window();
    // Placed once, so that a position the user chose later is kept. Without a lab window the flag
    // stays unset and the next call tries again.
    if (placed_ || window == nullptr) return;
    placed_ = true;
    resize(GraphWidth + 40, std::max(window->frameGeometry().height(), minimumSizeHint().height()));
    // Beside the lab window, on the side with room; over it only on a small screen.
    const QRect lab = window->frameGeometry();
    const QScreen* screen = window->screen();
    const QRect room = screen != nullptr ? screen->availableGeometry() : QRect();
    // QRect's right() is the last column inside, hence the 1. With a screen of 0 to 1919, a lab
    // window from 700 to 1499 and a width of 500, x = 1500 would reach past the edge, so x becomes
    // 700 - 500 - 1 = 199. A lab window at 300 would give -201, which is held at the screen's left
    // edge.
    int x = lab.right() + 1;
    if (room.isValid() && x + width() > room.right()) x = std::max(room.left(), lab.left() - width() - 1);
    move(x, lab.top());
}

void NotebookWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // DrawGraph only marks the graph stale while the window is hidden; the drawing put off then is
    // done here.
    if (graphStale_) DrawGraph();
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
    // Place and Reload come before show, so the window first appears in its position and with its
    // lines filled in.
    Place();
    Reload();
    show();
    raise();
}

void NotebookWindow::Reload()
{
    lines_->clear();
    if (LabWindow* window = host_.Window()) window->ClearAnnouncements();
    if (form_ == nullptr) return;
    for (const TNoteLine& line : form_->Notebook.Lines()) lines_->addItem(QString::fromStdString(LineText(line)));
    lines_->scrollToBottom();
    RefreshTubes();
}

void NotebookWindow::AddLine(const TNoteLine& line)
{
    lines_->addItem(QString::fromStdString(LineText(line)));
    lines_->scrollToBottom();
    // Only these kinds refresh the choice at once; a tube that appears otherwise is found by the
    // graph timer, which compares the counts.
    if (line.Kind == TNoteKind::Made || line.Kind == TNoteKind::Opened) RefreshTubes();
}

void NotebookWindow::RefreshTubes()
{
    if (form_ == nullptr) return;
    const QString current = tubes_->currentText();
    // Clearing and refilling would signal index changes and draw the graph from a half-filled
    // list. Signals stay blocked to the end of the method, and the graph is drawn once, directly.
    QSignalBlocker block(tubes_);
    tubes_->clear();
    for (const std::string& tube : form_->Notebook.Tubes()) tubes_->addItem(QString::fromStdString(tube));
    const int again = tubes_->findText(current);
    // The chosen tube is kept by its name, wherever it now stands. If it is gone the last one is
    // taken; with no tubes this gives -1, no selection.
    tubes_->setCurrentIndex(again >= 0 ? again : tubes_->count() - 1);
    DrawGraph();
}

void NotebookWindow::DrawGraph()
{
    // Hidden, nobody sees it: drawn when shown.
    graphStale_ = !isVisible();
    if (form_ == nullptr || graphStale_) return;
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

// A cancelled dialog returns an empty string, which the export buttons take as nothing to do.
QString NotebookWindow::SystemDialog(Export what, const QString& suggested, QWidget* parent)
{
    return QFileDialog::getSaveFileName(parent, QString::fromUtf8(TextOf(what).Button), suggested,
                                        QString::fromUtf8(TextOf(what).Filter));
}

// The content is complete in memory before the file is opened. False without a message means the
// form is gone; a failed write also tells the user.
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
    // isHidden looks at the bar's own state, so a bar that is set to show inside a hidden window
    // still gives its text.
    return replayBar_->isHidden() ? QString() : replayState_->text();
}

void NotebookWindow::ShowBar(const document::TReplayBar& bar)
{
    using TState = document::TReplayBar::TState;
    if (bar.State == TState::Hidden) {
        replayBar_->hide();
        return;
    }
    replayState_->setText(QString::fromUtf8(bar.Text));
    for (const ReplayButton which : ReplayButtons) Button(which)->setVisible(bar.Shows(which));
    // Shown before the minimum height is read, because a layout leaves hidden widgets out. The
    // window only grows: 300 high with a minimum of 340 becomes 340.
    replayBar_->show();
    // Taller by the bar where the lab window is short.
    const int least = minimumSizeHint().height();
    if (height() < least) resize(width(), least);
    // Offered: shown beside the lab window; under way: shown and kept in place.
    if (bar.State == TState::Offered && !isVisible()) Toggle();
    // Place does nothing once the window has been placed, and show brings back one that was closed
    // after the offer.
    if (bar.State == TState::Running) {
        Place();
        show();
    }
}
