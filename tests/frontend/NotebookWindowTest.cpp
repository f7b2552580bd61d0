// The lab notebook in the Qt host: its window beside the lab window, its
// lines and graph, its exports, the replay of a recording and the screen
// reader's announcements.
#include "Support.h"
#include "app/NotebookGraph.h"
#include "app/SolubilityForm.h"
#include "document/BenchFile.h"
#include "document/NotebookExport.h"
#include "frontend/qt/Pictures.h"
#include "frontend/qt/QtHost.h"
#include "frontend/qt/Texts.h"
#include "platform/Timers.h"
#include "tube/Tube.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

std::string ReadAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll().toStdString();
}

class NotebookWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        host = std::make_unique<QtHost>();
        SetCurrentHost(host.get());
        Application = new TApplication;
        Application->Initialize();
        Application->Title = "Ορβεντίλα";
        Application->CreateForm(form);
        window = host->Show(*form);
        QCoreApplication::processEvents();
        if (MakesNotebook()) {
            notebook = host->Notebook();
            ASSERT_NE(notebook, nullptr);
        }
        // The session's time is the test's: timers tick only when it says.
        host->HoldClock(true);
    }
    void TearDown() override
    {
        delete Application;
        Application = nullptr;
        SetCurrentHost(nullptr);
        host.reset();
    }

    virtual bool MakesNotebook() const { return true; }

    // Time passes on the laboratory's clock, the timers ticking.
    static void Wait(std::int64_t ms) { TTimerService::Instance().Advance(ms); }

    std::string BenchFile() const
    {
        form->ScrollBox->Update();
        return document::SaveBench(*form);
    }

    // The host's clock: the bench painted after each tick, as QtHost's is.
    void Live(std::int64_t ms) const
    {
        TTimerService::Instance().Advance(ms, [this] { window->Bench()->Refresh(); });
    }

    // A pupil's session at random, painted as the window paints it (after
    // each input and each tick): materials from the menu, drags and pours
    // between the items (the bin too), waits between.
    void RandomSession(unsigned seed)
    {
        std::mt19937 random(seed);
        void (TSolubilityForm::*const made[])(TObject*) = {
            &TSolubilityForm::CMTubeClick,  &TSolubilityForm::CMWaterClick, &TSolubilityForm::CMNaClClick,
            &TSolubilityForm::CMSugarClick, &TSolubilityForm::CMTubeClick,  &TSolubilityForm::CMCylinder10mlClick,
        };
        const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        const auto input = [&](auto&& deliver) {
            deliver(*form->ScrollBox);
            window->Bench()->Refresh();
        };
        for (int step = 0; step < 40; ++step) {
            std::vector<TControl*> items;
            for (TControl* c : form->ScrollBox->ControlList()) items.push_back(c);
            if (items.size() < 3 || pick(4) == 0) {
                (form->*made[pick(std::size(made))])(form);
                window->Bench()->Refresh();
                Live(pick(400));
                continue;
            }
            TControl* from = items[static_cast<std::size_t>(pick(static_cast<int>(items.size())))];
            TControl* to = items[static_cast<std::size_t>(pick(static_cast<int>(items.size())))];
            const bool pour = pick(3) != 0;
            const TMouseButton button = pour ? mbRight : mbLeft;
            const TShiftState held = pour ? ssRight : ssLeft;
            const int x0 = from->Left() + from->Width() / 2, y0 = from->Top() + from->Height() / 2;
            const int x1 = to->Left() + to->Width() / 2 + pick(30) - 15, y1 = to->Top() + pick(40);
            input([&](TScrollBox& b) { b.MouseDown(button, held, x0, y0); });
            for (int k = 1; k <= 4; ++k) {
                Live(30);
                input([&](TScrollBox& b) { b.MouseMove(held, x0 + (x1 - x0) * k / 4, y0 + (y1 - y0) * k / 4); });
            }
            input([&](TScrollBox& b) { b.MouseUp(button, 0, x1, y1); });
            Live(pick(3000));
            // A pour goes on until a click on the bench stops it, now and then.
            if (pick(2) == 0) {
                input([&](TScrollBox& b) { b.MouseDown(mbLeft, ssLeft, x1, y1); });
                input([&](TScrollBox& b) { b.MouseUp(mbLeft, 0, x1, y1); });
                Live(pick(500));
            }
        }
        Live(700);
    }

    // A tube, water poured into it for a while and stopped; whilePouring
    // runs as soon as the pour has begun.
    void ShortLesson(const std::function<void()>& whilePouring = {})
    {
        form->CMTubeClick(form);
        form->CMWaterClick(form);
        TScrollBox& bench = *form->ScrollBox;
        TControl* tube = bench.ControlList()[bench.ControlList().size() - 2];
        TControl* water = bench.ControlList().back();
        water->SetLeft(240);
        water->SetTop(20);
        const int x = water->Left() + water->Width() / 2, y = water->Top() + water->Height() / 2;
        bench.MouseDown(mbRight, ssRight, x, y);
        bench.MouseMove(ssRight, tube->Left() + tube->Width() / 2, tube->Top() + 60);
        bench.MouseUp(mbRight, 0, tube->Left() + tube->Width() / 2, tube->Top() + 60);
        if (whilePouring) whilePouring();
        Wait(2500);
        bench.MouseDown(mbLeft, ssLeft, tube->Left() + tube->Width() / 2, tube->Top() + 120);
        bench.MouseUp(mbLeft, 0, tube->Left() + tube->Width() / 2, tube->Top() + 120);
        Wait(1000);
    }

    // Where pictures are kept for looking at: ORVENTILA_SHOTS, or the test's folder.
    QString ShotsFolder() const
    {
        const QByteArray shots = qgetenv("ORVENTILA_SHOTS");
        return shots.isEmpty() ? folder.path() : QString::fromLocal8Bit(shots);
    }

    // The lab window and the notebook side by side, saved as name.
    bool PictureBoth(const QString& name) const
    {
        QCoreApplication::processEvents();
        window->Bench()->Refresh();
        QCoreApplication::processEvents();
        const QPixmap left = window->grab();
        const QPixmap right = notebook->grab();
        QImage both(left.width() + 8 + right.width(), std::max(left.height(), right.height()), QImage::Format_RGB32);
        both.fill(QColor(0x3a, 0x6e, 0xa5));
        {
            QPainter painter(&both);
            painter.drawPixmap(0, 0, left);
            painter.drawPixmap(left.width() + 8, 0, right);
        }
        return both.save(ShotsFolder() + '/' + name);
    }

    QTemporaryDir folder;
    std::unique_ptr<QtHost> host;
    TSolubilityForm* form = nullptr;
    LabWindow* window = nullptr;
    NotebookWindow* notebook = nullptr;
};

TEST_F(NotebookWindowTest, TheButtonShowsItBesideTheLabWindowWhichKeepsItsSizeAndLayout)
{
    const QRect lab = window->geometry();
    const QRect bench = window->Bench()->geometry();
    window->ButtonFor(form->NotebookSB)->click();
    ASSERT_TRUE(WaitFor([&] { return notebook->isVisible(); }));
    EXPECT_TRUE(notebook->isWindow());
    window->ButtonFor(form->NotebookSB)->click();
    ASSERT_TRUE(WaitFor([&] { return !notebook->isVisible(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(window->geometry(), lab);
    EXPECT_EQ(window->Bench()->geometry(), bench);
}

TEST_F(NotebookWindowTest, ItShowsEveryLineWithTheNewestInViewAndExportsThemAsCsv)
{
    notebook->Toggle();
    for (int i = 0; i < 25; ++i) form->CMTubeClick(form);
    form->CMWaterClick(form);
    QCoreApplication::processEvents();
    const auto& lines = form->Notebook.Lines();
    ASSERT_GE(lines.size(), 26u);
    ASSERT_EQ(notebook->Lines()->count(), static_cast<int>(lines.size()));
    for (int i = 0; i < notebook->Lines()->count(); ++i)
        EXPECT_EQ(notebook->Lines()->item(i)->text().toStdString(), LineText(lines[static_cast<std::size_t>(i)]));
    QListWidgetItem* newest = notebook->Lines()->item(notebook->Lines()->count() - 1);
    EXPECT_TRUE(notebook->Lines()->viewport()->rect().contains(notebook->Lines()->visualItemRect(newest)))
        << "the newest line is in view";
    EXPECT_FALSE(notebook->Lines()->viewport()->rect().intersects(notebook->Lines()->visualItemRect(notebook->Lines()->item(0))));

    const QString path = folder.filePath("τετράδιο.csv");
    notebook->AskForFile = [&](NotebookWindow::Export what, const QString&, QWidget*) {
        EXPECT_EQ(what, NotebookWindow::Export::Csv);
        return path;
    };
    notebook->ExportButton(NotebookWindow::Export::Csv)->click();
    const auto rows = document::ParseCsv(ReadAll(path));
    ASSERT_EQ(rows.size(), lines.size() + 1) << "a heading and a row per line";
    EXPECT_EQ(rows[1][2], "Σωλήνας 1");
    EXPECT_EQ(rows.back().back(), lines.back().Text);
}

TEST_F(NotebookWindowTest, TheGraphIsTheLaboratorysDrawingOfTheChosenTube)
{
    notebook->Toggle();
    form->CMTubeClick(form);
    form->CMTubeClick(form);
    QCoreApplication::processEvents();
    Wait(300);
    const auto tubes = form->Notebook.Tubes();
    ASSERT_FALSE(tubes.empty());
    ASSERT_TRUE(WaitFor([&] { return notebook->TubeChoice()->count() == static_cast<int>(tubes.size()); }));
    notebook->TubeChoice()->setCurrentIndex(0);
    TBitmap expected;
    DrawTubeGraph(expected, form->Notebook.SamplesOf(tubes[0]), form->Notebook.Clock(), GraphWidth, GraphHeight);
    EXPECT_EQ(notebook->Graph()->pixmap().toImage().convertToFormat(QImage::Format_RGB32),
              ToImage(expected).convertToFormat(QImage::Format_RGB32));
    const QString png = folder.filePath("graph.png");
    ASSERT_TRUE(notebook->WriteExport(NotebookWindow::Export::Png, png));
    QImage written(png);
    EXPECT_EQ(written.convertToFormat(QImage::Format_RGB32), ToImage(expected).convertToFormat(QImage::Format_RGB32));
}

// The recording of a random session, replayed in the window, ends in the
// same bench: the same file (items, notebook and recording) and the same picture.
TEST_F(NotebookWindowTest, AReplayEndsInTheRecordedBench)
{
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        form->NewBench();
        QCoreApplication::processEvents(); // the window takes the new bench
        RandomSession(seed);
        const std::string recorded = BenchFile();
        const std::vector<TColor> picture = form->ScrollBox->Image().Pixels();
        const document::TRecording recording{form->Notebook.ScriptStart(), form->Notebook.Script()};

        form->NewBench();
        ASSERT_TRUE(notebook->StartReplay(recording, 4));
        EXPECT_FALSE(window->isEnabled()) << "the pupil's hands stay off during a replay";
        // Steps of uneven length, as a real timer gives them, with the
        // window's own events (and the real clock, were it not held) between.
        std::mt19937 steps(seed);
        for (int guard = 0; notebook->Replaying() && guard < 100000; ++guard) {
            notebook->PlayReplay(static_cast<std::int64_t>(steps() % 400));
            QCoreApplication::processEvents();
        }
        EXPECT_FALSE(notebook->Replaying());
        EXPECT_TRUE(window->isEnabled());
        EXPECT_TRUE(BenchFile() == recorded) << "the bench files differ";
        EXPECT_TRUE(form->ScrollBox->Image().Pixels() == picture) << "the snapshots differ";
        host->HoldClock(true);
    }
}

// On the real clock, which stands still while no timer is awake: a pour
// begun after a quiet while is recorded as long as it lasted, not with the
// quiet while in it, and its replay pours what the pupil poured.
TEST_F(NotebookWindowTest, APourAfterAQuietWhileOfRealTimeIsRecordedAsLongAsItWas)
{
    host->HoldClock(false);
    TScrollBox& bench = *form->ScrollBox;
    const auto centre = [](const TControl& c) { return TPoint{c.Left() + c.Width() / 2, c.Top() + c.Height() / 2}; };
    const auto drag = [&](TMouseButton button, TPoint from, TPoint to) {
        const TShiftState held = button == mbLeft ? ssLeft : ssRight;
        bench.MouseDown(button, held, from.X, from.Y);
        for (int i = 1; i <= 10; ++i)
            bench.MouseMove(held, from.X + (to.X - from.X) * i / 10, from.Y + (to.Y - from.Y) * i / 10);
        bench.MouseUp(button, 0, to.X, to.Y);
    };
    const auto live = [](int ms) {
        QElapsedTimer t;
        t.start();
        WaitFor([&] { return t.elapsed() >= ms; }, ms + 1000);
    };
    form->CMTubeClick(form);
    TTube* tube = dynamic_cast<TTube*>(bench.ControlList().back());
    ASSERT_NE(tube, nullptr);
    drag(mbLeft, centre(*tube), {centre(*tube).X + 200, centre(*tube).Y + 100});
    form->CMWaterClick(form);
    TControl* water = bench.ControlList().back();
    drag(mbLeft, centre(*water), {centre(*water).X + 50, centre(*water).Y + 150});
    live(500); // the pupil thinks; nothing ticks
    drag(mbRight, centre(*water), centre(*tube));
    live(400);
    bench.MouseDown(mbLeft, ssLeft, centre(*tube).X, centre(*tube).Y);
    bench.MouseUp(mbLeft, 0, centre(*tube).X, centre(*tube).Y);
    const double poured = tube->Liquid;
    ASSERT_GT(poured, 0);
    std::int64_t began = -1, ended = -1;
    for (const TNoteLine& line : form->Notebook.Lines()) {
        if (line.Kind == TNoteKind::PourStarted) began = line.Time;
        if (line.Kind == TNoteKind::PourEnded) ended = line.Time;
    }
    EXPECT_GE(began, 500) << "the pour began after the quiet while";
    EXPECT_GE(ended - began, 400);
    EXPECT_LT(ended - began, 800) << "the quiet while is no part of the pour";
    const document::TRecording recording{form->Notebook.ScriptStart(), form->Notebook.Script()};

    form->NewBench();
    ASSERT_TRUE(notebook->StartReplay(recording, 4));
    for (int guard = 0; notebook->Replaying() && guard < 100000; ++guard) {
        notebook->PlayReplay(100);
        QCoreApplication::processEvents();
    }
    ASSERT_FALSE(notebook->Replaying());
    const TTube* replayed = nullptr;
    for (const TControl* c : form->ScrollBox->ControlList())
        if (const auto* t = dynamic_cast<const TTube*>(c)) replayed = t;
    ASSERT_NE(replayed, nullptr);
    // A late tick of the real clock coalesces (a busy machine), the replay's
    // never do: within two ticks, far from the quiet while's worth more.
    EXPECT_NEAR(replayed->Liquid, poured, 1.0);
    host->HoldClock(true);
}

// Recorded in a lab window of another size: the replay gives the bench the
// recorded size (the window follows), so that it ends in the same bench.
TEST_F(NotebookWindowTest, AReplayTakesTheRecordedBenchSize)
{
    const QSize before = window->size();
    window->resize(before + QSize(120, 80));
    QCoreApplication::processEvents();
    form->NewBench();
    QCoreApplication::processEvents();
    ASSERT_EQ(form->ScrollBox->Width(), window->Bench()->width());
    const int recordedWidth = form->ScrollBox->Width();
    RandomSession(11);
    const std::string recorded = BenchFile();
    const document::TRecording recording{form->Notebook.ScriptStart(), form->Notebook.Script()};

    window->resize(before);
    QCoreApplication::processEvents();
    ASSERT_NE(form->ScrollBox->Width(), recordedWidth);
    ASSERT_TRUE(notebook->StartReplay(recording, 4));
    for (int guard = 0; notebook->Replaying() && guard < 100000; ++guard) {
        notebook->PlayReplay(250);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(form->ScrollBox->Width(), recordedWidth);
    EXPECT_EQ(window->Bench()->geometry().size(), QSize(form->ScrollBox->Width(), form->ScrollBox->Height()))
        << "the window shows the bench whole";
    EXPECT_TRUE(BenchFile() == recorded) << "the bench files differ";
}

// A file saved after a session, opened again: the notebook window offers its
// replay without asking anything in a box; played, it ends in the saved bench.
TEST_F(NotebookWindowTest, OpeningAFileWithARecordingOffersItsReplayWithoutBlocking)
{
    RandomSession(7);
    const QString path = folder.filePath("μαθητής.orventila");
    ASSERT_TRUE(host->Files()->SaveTo(path));
    const std::string saved = ReadAll(path);
    form->NewBench();
    EXPECT_FALSE(notebook->Offered()) << "a new bench has nothing to replay";

    ASSERT_TRUE(host->Files()->Open(path)); // returns at once: nothing modal
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    ASSERT_TRUE(notebook->Offered());
    EXPECT_TRUE(notebook->isVisible());
    EXPECT_TRUE(window->isEnabled()) << "until the replay begins the bench is the pupil's";
    EXPECT_FALSE(notebook->Replaying());
    EXPECT_EQ(notebook->ReplayState(), QString::fromUtf8(document::texts::ReplayQuestion));
    for (const auto which : {NotebookWindow::ReplayButton::RealSpeed, NotebookWindow::ReplayButton::Faster,
                             NotebookWindow::ReplayButton::No})
        EXPECT_TRUE(notebook->Button(which)->isVisible());
    EXPECT_FALSE(notebook->Button(NotebookWindow::ReplayButton::Stop)->isVisible());

    notebook->Button(NotebookWindow::ReplayButton::RealSpeed)->click();
    ASSERT_TRUE(notebook->Replaying());
    EXPECT_FALSE(window->isEnabled());
    EXPECT_EQ(notebook->ReplayState(), QString::fromUtf8(document::texts::ReplayRunning));
    EXPECT_TRUE(notebook->Button(NotebookWindow::ReplayButton::Stop)->isVisible());
    EXPECT_TRUE(notebook->Button(NotebookWindow::ReplayButton::Faster)->isVisible()) << "real speed can go faster";
    EXPECT_EQ(form->Notebook.Lines().size(), 0u) << "the replay begins at the recording's first bench";
    for (int guard = 0; notebook->Replaying() && guard < 100000; ++guard) notebook->PlayReplay(100);
    EXPECT_FALSE(notebook->Replaying());
    EXPECT_TRUE(window->isEnabled());
    EXPECT_EQ(notebook->ReplayState(), QString::fromUtf8(document::texts::ReplayDone));
    EXPECT_EQ(BenchFile(), saved);
}

// The offer refused, or the replay stopped half-way: the bench is the
// pupil's again, and the real clock drives it.
TEST_F(NotebookWindowTest, AnOfferRefusedOrAReplayStoppedGivesTheBenchBack)
{
    RandomSession(8);
    const QString path = folder.filePath("bench.orventila");
    ASSERT_TRUE(host->Files()->SaveTo(path));
    const std::string saved = ReadAll(path);

    ASSERT_TRUE(host->Files()->Open(path));
    ASSERT_TRUE(notebook->Offered());
    notebook->Button(NotebookWindow::ReplayButton::No)->click();
    EXPECT_FALSE(notebook->Offered());
    EXPECT_TRUE(notebook->ReplayState().isEmpty());
    EXPECT_EQ(BenchFile(), saved) << "refused, the opened bench stays";

    ASSERT_TRUE(host->Files()->Open(path));
    notebook->Button(NotebookWindow::ReplayButton::Faster)->click();
    ASSERT_TRUE(notebook->Replaying());
    EXPECT_FALSE(notebook->Button(NotebookWindow::ReplayButton::Faster)->isVisible()) << "already fast";
    notebook->PlayReplay(1000);
    notebook->Button(NotebookWindow::ReplayButton::Stop)->click();
    EXPECT_FALSE(notebook->Replaying());
    EXPECT_TRUE(window->isEnabled());
    EXPECT_TRUE(notebook->ReplayState().isEmpty());
    EXPECT_NE(BenchFile(), saved) << "stopped half-way";
    // Let go: the real clock runs the timers again (a pour may go on).
    form->CMTubeClick(form);
    EXPECT_EQ(host->ClockArmed(), TTimerService::Instance().NextDue().has_value());
}

// Files without anything the pupil did (a bench saved as it was made, or
// only waited on) offer nothing.
TEST_F(NotebookWindowTest, AFileWithoutActionsOffersNoReplay)
{
    Wait(1500);
    const QString path = folder.filePath("idle.orventila");
    ASSERT_TRUE(host->Files()->SaveTo(path));
    ASSERT_TRUE(host->Files()->Open(path));
    EXPECT_FALSE(notebook->Offered());
    EXPECT_TRUE(notebook->ReplayState().isEmpty());
    EXPECT_FALSE(notebook->isVisible());
}

// The notebook window is made only when needed: by the pupil's button, or
// by the offer of a file's replay. Until it shows, it draws no graph.
class NotebookMadeLaterTest : public NotebookWindowTest {
protected:
    bool MakesNotebook() const override { return false; }
    bool Made() const { return host->NotebookSide()->WindowMade(); }
};

TEST_F(NotebookMadeLaterTest, ByTheOfferOfAReplayAndItDrawsItsGraphOnlyWhenShown)
{
    const auto made = [&] { return Made(); };
    ASSERT_NE(host->NotebookSide(), nullptr);
    EXPECT_FALSE(made()) << "not at start";
    ShortLesson();
    QCoreApplication::processEvents();
    EXPECT_FALSE(made()) << "not for the notebook's lines";
    ASSERT_NE(window->Announcements(), nullptr) << "the status line is the lab window's";

    // The offer makes it, shown, with the bar.
    const QString path = folder.filePath("made.orventila");
    ASSERT_TRUE(host->Files()->SaveTo(path));
    EXPECT_FALSE(made());
    ASSERT_TRUE(host->Files()->Open(path));
    ASSERT_TRUE(made());
    notebook = host->Notebook();
    EXPECT_TRUE(notebook->isVisible());
    EXPECT_TRUE(notebook->Offered());
    EXPECT_EQ(notebook->ReplayState(), QString::fromUtf8(document::texts::ReplayQuestion));
    EXPECT_EQ(notebook->Lines()->count(), static_cast<int>(form->Notebook.Lines().size()));

    // Hidden, new tubes do not redraw the graph; shown, it is the tube's.
    notebook->Toggle();
    ASSERT_FALSE(notebook->isVisible());
    notebook->Graph()->setPixmap({});
    form->CMTubeClick(form);
    form->CMTubeClick(form);
    Wait(300);
    QCoreApplication::processEvents();
    EXPECT_TRUE(notebook->Graph()->pixmap().isNull()) << "drawn while hidden";
    notebook->Toggle();
    ASSERT_TRUE(notebook->isVisible());
    const std::string tube = notebook->TubeChoice()->currentText().toStdString();
    ASSERT_FALSE(tube.empty());
    TBitmap expected;
    DrawTubeGraph(expected, form->Notebook.SamplesOf(tube), form->Notebook.Clock(), GraphWidth, GraphHeight);
    EXPECT_EQ(notebook->Graph()->pixmap().toImage().convertToFormat(QImage::Format_RGB32),
              ToImage(expected).convertToFormat(QImage::Format_RGB32));

}

TEST_F(NotebookMadeLaterTest, ByThePupilsButton)
{
    form->CMTubeClick(form);
    EXPECT_FALSE(Made());
    window->ButtonFor(form->NotebookSB)->click();
    ASSERT_TRUE(Made());
    notebook = host->Notebook();
    EXPECT_TRUE(WaitFor([&] { return notebook->isVisible(); }));
    EXPECT_EQ(notebook->Lines()->count(), static_cast<int>(form->Notebook.Lines().size()));
}

// What a screen reader hears: the status line in the lab window, as it
// changes. (Offscreen, Qt 6.4 has no accessibility bridge and hands no
// update events to a handler, so the line itself is watched.)
QStringList heard;
QLabel* speaker = nullptr;
bool Listen()
{
    const QString now = speaker->text();
    if (!now.isEmpty() && (heard.isEmpty() || heard.back() != now)) heard.push_back(now);
    return false;
}

TEST_F(NotebookWindowTest, APoursStartAndEndAreAnnouncedPolitely)
{
    heard.clear();
    speaker = window->Announcements();
    ASSERT_NE(speaker, nullptr);
    ShortLesson([] { WaitFor([] { return Listen() || !heard.empty(); }, 3000); });
    WaitFor([] { return Listen() || heard.size() >= 2; }, 3000);
    std::vector<std::string> pours;
    for (const TNoteLine& line : form->Notebook.Lines())
        if (line.Kind == TNoteKind::PourStarted || line.Kind == TNoteKind::PourEnded) pours.push_back(line.Text);
    ASSERT_EQ(pours.size(), 2u) << "one start and one end";
    // Each said once, in order; the making of items is not said.
    EXPECT_EQ(heard.join(QStringLiteral(" | ")).toStdString(), pours[0] + " | " + pours[1]);
}

TEST_F(NotebookWindowTest, TheStatusLineIsMadeWithTheFirstLineToSayWhenNoScreenReaderListens)
{
    ASSERT_FALSE(QAccessible::isActive()) << "offscreen, no screen reader listens";
    const auto line = [&] { return window->findChild<QLabel*>(QStringLiteral("announcements")); };
    form->CMTubeClick(form);
    form->CMWaterClick(form);
    QCoreApplication::processEvents();
    EXPECT_EQ(line(), nullptr) << "the making of items is not said";
    heard.clear();
    ShortLesson([&] {
        if (line() != nullptr) {
            speaker = line();
            WaitFor([] { return Listen() || !heard.empty(); }, 3000);
        }
    });
    ASSERT_NE(line(), nullptr) << "made for the pour's lines";
    EXPECT_EQ(line(), window->Announcements());
    EXPECT_TRUE(line()->isVisible());
    EXPECT_EQ(line()->size(), QSize(0, 0)) << "the window looks as without it";
    speaker = line();
    WaitFor([] { return Listen() || heard.size() >= 2; }, 3000);
    ASSERT_FALSE(heard.isEmpty());
    EXPECT_EQ(heard.front().toStdString(), [&] {
        for (const TNoteLine& l : form->Notebook.Lines())
            if (l.Kind == TNoteKind::PourStarted) return l.Text;
        return std::string();
    }()) << "the first line said is the pour's start";
}

} // namespace

namespace {

// The notebook beside the bench after a short lesson, as one picture (kept
// where ORVENTILA_SHOTS says, for looking at).
TEST_F(NotebookWindowTest, TheNotebookBesideTheBenchPictured)
{
    ShortLesson();
    notebook->Toggle();
    EXPECT_GT(notebook->Lines()->count(), 3);
    EXPECT_TRUE(PictureBoth(QStringLiteral("qt-notebook-beside-bench.png")));
    EXPECT_TRUE(notebook->WriteExport(NotebookWindow::Export::Html, ShotsFolder() + QStringLiteral("/qt-notebook.html")));
}

// A file with a recording just opened: the notebook offers its replay
// beside the bench, as one picture.
TEST_F(NotebookWindowTest, TheOfferOfAReplayPictured)
{
    ShortLesson();
    const QString path = folder.filePath("lesson.orventila");
    ASSERT_TRUE(host->Files()->SaveTo(path));
    ASSERT_TRUE(host->Files()->Open(path));
    ASSERT_TRUE(notebook->Offered());
    EXPECT_TRUE(PictureBoth(QStringLiteral("qt-notebook-replay-offer.png")));
}

} // namespace
