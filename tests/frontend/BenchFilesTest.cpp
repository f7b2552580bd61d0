// Bench files in the lab window: the file button's menu, files opened from
// the command line or dropped on the window, bad files, and the autosave
// that survives a crash but not a cleaning or a deliberate close.
#include "Support.h"
#include "app/SolubilityForm.h"
#include "document/BenchFile.h"
#include "frontend/qt/QtHost.h"
#include "frontend/qt/Texts.h"
#include "tools/Paper.h"
#include "tools/Rod.h"
#include "tube/Tube.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string ReadAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll().toStdString();
}

void WriteAll(const QString& path, const std::string& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(text.data(), static_cast<qint64>(text.size())), static_cast<qint64>(text.size()));
}

// Lets the event loop run for a while.
void Pause(int ms)
{
    WaitFor([] { return false; }, ms);
}

// Answers every message box the host shows with OK and keeps what it said.
class MessageBoxes {
public:
    struct Said {
        QString Text;
        QString Informative;
        Qt::TextFormat Format;
    };
    MessageBoxes()
    {
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) return;
            Shown.push_back({box->text(), box->informativeText(), box->textFormat()});
            box->button(QMessageBox::Ok)->click();
        });
        poll_.start(5);
    }
    std::vector<Said> Shown;

private:
    QTimer poll_;
};

class BenchFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        Start();
    }
    void TearDown() override { Stop(); }

    // The program starting: a new host, application and lab window.
    void Start()
    {
        host = std::make_unique<QtHost>();
        SetCurrentHost(host.get());
        Application = new TApplication;
        Application->Initialize();
        Application->Title = "Ορβεντίλα";
        Application->CreateForm(form);
        host->SetAutosaveFile(AutosaveFile());
        window = host->Show(*form);
        QCoreApplication::processEvents();
        files = host->Files();
        ASSERT_NE(files, nullptr);
        files->AskForFile = [this](BenchFiles::Purpose purpose, const QString&, QWidget*) {
            asked.push_back(purpose);
            return answer;
        };
    }
    // The program ending as a crash ends it: the autosave stays.
    void Stop()
    {
        delete Application;
        Application = nullptr;
        SetCurrentHost(nullptr);
        host.reset();
        form = nullptr;
        files = nullptr;
    }

    QString AutosaveFile() const { return folder.filePath("data/autosave.orventila"); }
    QString Path(const char* name) const { return folder.filePath(name); }
    // The bench as a file holds it, once painted: items keep what they drew.
    std::string Bench() const
    {
        form->ScrollBox->Update();
        return document::SaveBench(*form);
    }
    // A bench that differs from a fresh one in several ways.
    void Furnish() const
    {
        form->CMTubeClick(form);
        form->ScrollBox->ControlList().back()->SetLeft(120);
        form->CMWaterClick(form);
        form->ScrollBox->ControlList().back()->SetTop(60);
        form->CMNaClClick(form);
    }
    // Clicks the file button and picks the menu's entry.
    bool Choose(const char* entry) const
    {
        bool found = false;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr) return;
            for (QAction* action : menu->actions())
                if (action->text() == QString::fromUtf8(entry)) {
                    found = true;
                    menu->close();
                    action->trigger();
                    return;
                }
            menu->close();
        });
        window->ButtonFor(form->FilesSB)->click();
        return found;
    }

    QTemporaryDir folder;
    std::unique_ptr<QtHost> host;
    TSolubilityForm* form = nullptr;
    LabWindow* window = nullptr;
    BenchFiles* files = nullptr;
    std::vector<BenchFiles::Purpose> asked;
    QString answer;
};

TEST_F(BenchFilesTest, TheFileButtonStandsBelowTheOtherTwoAndTheWindowKeepsItsSize)
{
    EXPECT_EQ(window->size(), QSize(536, 348));
    QToolButton* button = window->ButtonFor(form->FilesSB);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->geometry(), QRect(1, 73, 34, 34));
    EXPECT_EQ(button->toolTip(), QString("Αρχεία πειράματος"));
    EXPECT_FALSE(button->icon().isNull());
    EXPECT_EQ(window->ButtonFor(form->CleanSB)->geometry(), QRect(1, 1, 34, 34));
    EXPECT_EQ(window->ButtonFor(form->SubstancesSB)->geometry(), QRect(1, 37, 34, 34));

    QStringList entries;
    QTimer::singleShot(0, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (const QAction* action : menu->actions()) entries << action->text();
            menu->close();
        }
    });
    button->click();
    EXPECT_EQ(entries, QStringList({"Άνοιγμα…", "Αποθήκευση", "Αποθήκευση ως…"}));
}

TEST_F(BenchFilesTest, SavedThroughTheMenuTheFileOpensTheSameBenchAgain)
{
    Furnish();
    const std::string saved = Bench();
    answer = Path("lesson.orventila");
    ASSERT_TRUE(Choose(texts::SaveEntry));
    ASSERT_EQ(asked, std::vector<BenchFiles::Purpose>{BenchFiles::Purpose::Save}); // no file yet: asks
    EXPECT_EQ(ReadAll(answer), saved);
    EXPECT_EQ(files->CurrentFile(), answer);

    // Saving again goes to the same file without asking.
    form->CMRodClick(form);
    ASSERT_TRUE(Choose(texts::SaveEntry));
    EXPECT_EQ(asked.size(), 1u);
    const std::string withRod = Bench();
    EXPECT_EQ(ReadAll(answer), withRod);
    // Save as always asks; a cancelled dialog writes nothing.
    answer.clear();
    ASSERT_TRUE(Choose(texts::SaveAsEntry));
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 1);

    window->ButtonFor(form->CleanSB)->click();
    ASSERT_TRUE(WaitFor([&] { return form->ScrollBox->ControlCount() == 1; }));
    answer = Path("lesson.orventila");
    ASSERT_TRUE(Choose(texts::OpenEntry));
    EXPECT_EQ(asked.back(), BenchFiles::Purpose::Open);
    EXPECT_EQ(Bench(), withRod);
    EXPECT_TRUE(WaitFor([&] { return window->Bench()->Bench() == form->ScrollBox; }));
}

TEST_F(BenchFilesTest, ACardShowsItsTitleOverItsInstructionWhenOpened)
{
    const std::string text = document::SaveBench(*form, {"Ποιο στερεό διαλύεται;", "Ρίξε <λίγο> αλάτι\nστο νερό."});
    WriteAll(Path("card.orventila"), text);
    MessageBoxes boxes;
    ASSERT_TRUE(files->Open(Path("card.orventila")));
    ASSERT_EQ(boxes.Shown.size(), 1u);
    EXPECT_TRUE(boxes.Shown[0].Text.contains("Ποιο στερεό διαλύεται;"));
    EXPECT_TRUE(boxes.Shown[0].Informative.contains("Ρίξε &lt;λίγο&gt; αλάτι<br>στο νερό.")) << boxes.Shown[0].Informative.toStdString();
    // The card goes on with the bench when it is saved again.
    ASSERT_TRUE(files->SaveTo(Path("again.orventila")));
    EXPECT_EQ(ReadAll(Path("again.orventila")), text);
}

TEST_F(BenchFilesTest, BadFilesSayWhatIsWrongAndLeaveTheBench)
{
    Furnish();
    const std::string good = Bench();
    WriteAll(Path("truncated.orventila"), good.substr(0, good.size() / 2));
    WriteAll(Path("notjson.orventila"), "Ορβεντίλα");
    // What the message quotes of a file is shown as it is written.
    std::string markup = good;
    markup.replace(markup.find("\"TTube\""), 7, "\"<b>TTube</b>\"");
    WriteAll(Path("markup.orventila"), markup);
    WriteAll(Path("huge.orventila"), std::string(document::LargestFile + 10, ' '));
    QDir(folder.path()).mkdir("folder.orventila");
    struct Case {
        const char* File;
        bool Readable; // else the host's own message
    };
    for (const Case c : {Case{"truncated.orventila", true}, Case{"notjson.orventila", true}, Case{"huge.orventila", true},
                         Case{"markup.orventila", true},
                         Case{"missing.orventila", false}, Case{"folder.orventila", false}}) {
        SCOPED_TRACE(c.File);
        Furnish();
        const std::string before = Bench();
        const TScrollBox* bench = form->ScrollBox;
        MessageBoxes boxes;
        EXPECT_FALSE(files->Open(Path(c.File)));
        ASSERT_EQ(boxes.Shown.size(), 1u);
        const QString said = boxes.Shown[0].Text;
        if (c.Readable)
            EXPECT_FALSE(said.isEmpty() || said == QString::fromUtf8(texts::CannotRead));
        else
            EXPECT_EQ(said, QString::fromUtf8(texts::CannotRead));
        EXPECT_EQ(boxes.Shown[0].Format, Qt::PlainText);
        EXPECT_EQ(form->ScrollBox, bench);
        EXPECT_EQ(Bench(), before);
        EXPECT_TRUE(files->CurrentFile().isEmpty());
    }
}

TEST_F(BenchFilesTest, AFileDroppedOnTheWindowOpens)
{
    Furnish();
    const std::string text = Bench();
    WriteAll(Path("dropped.orventila"), text);
    window->ButtonFor(form->CleanSB)->click();
    ASSERT_NE(Bench(), text);

    QMimeData notAFile;
    notAFile.setText("dropped.orventila");
    QDragEnterEvent refused(QPoint(200, 100), Qt::CopyAction, &notAFile, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &refused);
    EXPECT_FALSE(refused.isAccepted());

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(Path("dropped.orventila"))});
    QDragEnterEvent enter(QPoint(200, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(200, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_TRUE(WaitFor([&] { return Bench() == text; }));
    EXPECT_EQ(files->CurrentFile(), Path("dropped.orventila"));
}

TEST_F(BenchFilesTest, TheAutosaveFollowsChangesAndBringsTheBenchBackAtTheNextStart)
{
    files->Start({});
    // An untouched bench leaves nothing behind.
    Pause(2 * BenchFiles::AutosaveInterval);
    EXPECT_FALSE(QFile::exists(AutosaveFile()));

    Furnish();
    std::string text = Bench();
    ASSERT_TRUE(WaitFor([&] { return ReadAll(AutosaveFile()) == text; }));
    form->CMSugarClick(form);
    text = Bench();
    ASSERT_TRUE(WaitFor([&] { return ReadAll(AutosaveFile()) == text; }));

    Stop(); // a crash
    Start();
    MessageBoxes boxes;
    files->Start({});
    EXPECT_EQ(Bench(), text);
    EXPECT_TRUE(boxes.Shown.empty());
    EXPECT_TRUE(files->CurrentFile().isEmpty());

    // Cleaning starts fresh, now and at the next start.
    window->ButtonFor(form->CleanSB)->click();
    EXPECT_FALSE(QFile::exists(AutosaveFile()));
    Pause(2 * BenchFiles::AutosaveInterval);
    EXPECT_FALSE(QFile::exists(AutosaveFile()));
}

TEST_F(BenchFilesTest, ADeliberateCloseForgetsTheAutosave)
{
    Furnish();
    const std::string text = Bench();
    ASSERT_TRUE(WaitFor([&] { return ReadAll(AutosaveFile()) == text; }));
    QTimer::singleShot(0, [&] { host->Window()->close(); });
    host->Run(*form);
    EXPECT_FALSE(QFile::exists(AutosaveFile()));
    form->CMRodClick(form);
    Pause(2 * BenchFiles::AutosaveInterval);
    EXPECT_FALSE(QFile::exists(AutosaveFile()));
}

// While the pupil works without a pause, the autosave is never further
// behind than its interval: a crash at any moment finds every change older
// than that. (A write put off until the changes stop, or done less often,
// would leave it seconds behind.)
TEST_F(BenchFilesTest, ABusyBenchIsNeverKeptFurtherBehindThanTheInterval)
{
    files->Start({});
    form->CMTubeClick(form);
    TControl* tube = form->ScrollBox->ControlList().back();
    QElapsedTimer clock;
    clock.start();
    // Each state of the bench and when it came; the file holds one of them.
    std::vector<std::pair<qint64, std::string>> states{{clock.elapsed(), Bench()}};
    qint64 worst = 0;
    for (int step = 1; step <= 60; ++step) {
        tube->SetLeft(100 + step);
        host->Window()->Bench()->Refresh();
        states.emplace_back(clock.elapsed(), Bench());
        Pause(50);
        const std::string kept = ReadAll(AutosaveFile());
        const qint64 now = clock.elapsed();
        // No file yet: a crash would bring back the fresh bench.
        std::size_t held = kept.empty() ? 0 : states.size();
        for (std::size_t i = 0; i < states.size(); ++i)
            if (states[i].second == kept) held = i;
        ASSERT_LT(held, states.size()) << "the autosave holds a bench that never was";
        // Lost in a crash now: everything since the state after the one held.
        if (held + 1 < states.size()) worst = std::max(worst, now - states[held + 1].first);
    }
    // Half again for the event loop on a busy machine, and the write itself.
    EXPECT_LE(worst, 2 * BenchFiles::AutosaveInterval);
    EXPECT_TRUE(WaitFor([&] { return ReadAll(AutosaveFile()) == states.back().second; }));
}

// The autosave is written in the background: a cleaning or a closed window
// right after a write was asked for must still leave no file behind.
TEST_F(BenchFilesTest, CleaningOrClosingRightAfterAChangeLeavesNoAutosave)
{
    files->Start({});
    for (const bool close : {false, true})
        for (int attempt = 0; attempt < 10; ++attempt) {
            SCOPED_TRACE(std::string(close ? "closed" : "cleaned") + ", attempt " + std::to_string(attempt));
            Furnish();
            files->Autosave(); // now, not after the interval
            if (close) {
                files->Closed();
            } else {
                window->ButtonFor(form->CleanSB)->click();
            }
            Stop(); // all the program's work done, as at its end
            EXPECT_FALSE(QFile::exists(AutosaveFile()));
            Start();
            files->Start({});
            EXPECT_EQ(Bench(), document::SaveBench(*form)) << "not fresh";
            EXPECT_EQ(form->ScrollBox->ControlList().size(), 1u) << "only the bin";
        }
}

// A crash right after the autosave was asked for: the next start finds it.
// The window hears "kept" before the write is done; a write that then fails
// (here: a file stands where the folder should be) must not leave the bench
// unkept for as long as the pupil changes nothing.
TEST_F(BenchFilesTest, AnAutosaveThatCouldNotBeWrittenIsWrittenOnceItCan)
{
    files->Start({});
    QFile blocker(Path("data"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Furnish();
    const std::string text = Bench();
    files->Autosave();
    Pause(BenchFiles::AutosaveInterval);
    ASSERT_FALSE(QFile::exists(AutosaveFile()));
    ASSERT_TRUE(QFile::remove(Path("data")));
    // Nothing changes on the bench meanwhile.
    EXPECT_TRUE(WaitFor([&] { return ReadAll(AutosaveFile()) == text; }, 5000));
}

TEST_F(BenchFilesTest, TheChangeAskedToBeKeptComesBackAfterACrash)
{
    files->Start({});
    Furnish();
    const std::string text = Bench();
    files->Autosave();
    Stop();
    Start();
    files->Start({});
    EXPECT_EQ(Bench(), text);
}

TEST_F(BenchFilesTest, ADamagedAutosaveIsRemovedAndTheBenchStartsFresh)
{
    const std::string fresh = Bench();
    Furnish();
    const std::string text = Bench();
    Stop();
    QDir().mkpath(QFileInfo(AutosaveFile()).absolutePath());
    WriteAll(AutosaveFile(), text.substr(0, text.size() - 20));
    Start();
    MessageBoxes boxes;
    files->Start({});
    EXPECT_EQ(Bench(), fresh);
    EXPECT_FALSE(QFile::exists(AutosaveFile()));
    EXPECT_TRUE(boxes.Shown.empty());
}

// The program as the file manager starts it: the file's bench comes up, and
// a killed program leaves it in the autosave for the next start.
TEST_F(BenchFilesTest, TheProgramOpensTheFileGivenOnItsCommandLine)
{
    Furnish();
    const std::string text = Bench();
    WriteAll(Path("given.orventila"), text);
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("XDG_DATA_HOME", Path("share"));
    program.setProcessEnvironment(environment);
    program.start(ORVENTILA_PROGRAM, {Path("given.orventila")});
    ASSERT_TRUE(program.waitForStarted());
    const QString autosave = Path("share/orventila/autosave.orventila");
    EXPECT_TRUE(WaitFor([&] { return ReadAll(autosave) == text; }, 10000)) << ReadAll(autosave);
    program.kill();
    program.waitForFinished();
    EXPECT_EQ(ReadAll(autosave), text);
}

} // namespace

namespace {

// Counts the timer events and paints the whole application receives.
class Wakeups : public QObject {
public:
    Wakeups() { QCoreApplication::instance()->installEventFilter(this); }
    ~Wakeups() override { QCoreApplication::instance()->removeEventFilter(this); }
    int Timers = 0;
    int Paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Timer) ++Timers;
        if (e->type() == QEvent::Paint) ++Paints;
        return false;
    }
};

} // namespace

// After pours, a stir and a strip put in a tube, the program at rest wakes
// for nothing: no timer, no paint, no autosave, though the rod's and the
// tube's timers are kept. The autosave kept the bench as it is.
TEST_F(BenchFilesTest, AtRestAfterAStirNothingWakesTheProgram)
{
    files->Start({});
    TScrollBox& bench = *form->ScrollBox;
    form->CMTubeClick(form);
    auto* tube = dynamic_cast<TTube*>(bench.ControlList().back());
    ASSERT_NE(tube, nullptr);
    tube->SetLeft(300);
    TSolubilityForm* const lab = form;
    auto* const view = host->Window()->Bench();
    const auto dropOnTube = [lab, view, &bench](void (TSolubilityForm::*create)(TObject*)) {
        (lab->*create)(lab);
        TControl* item = bench.ControlList().back();
        const int x = item->Left() + item->Width() / 2;
        const int y = item->Top() + item->Height() / 2;
        bench.MouseDown(mbRight, ssRight, x, y);
        for (int step = 1; step <= 10; ++step)
            bench.MouseMove(ssRight, x + (312 - x) * step / 10, y + (60 - y) * step / 10);
        bench.MouseUp(mbRight, 0, 312, 60);
        view->Refresh();
        return item;
    };
    const auto clickTube = [view, &bench] {
        bench.MouseDown(mbLeft, ssLeft, 312, 60);
        bench.MouseUp(mbLeft, 0, 312, 60);
        view->Refresh();
    };
    dropOnTube(&TSolubilityForm::CMNaClClick);
    ASSERT_TRUE(WaitFor([&] { return tube->Amount >= 1; }, 5000));
    clickTube();
    dropOnTube(&TSolubilityForm::CMWaterClick);
    ASSERT_TRUE(WaitFor([&] { return tube->Amount >= 3; }, 5000));
    clickTube();
    auto* rod = dynamic_cast<TRod*>(dropOnTube(&TSolubilityForm::CMRodClick));
    ASSERT_NE(rod, nullptr);
    ASSERT_TRUE(rod->Stirring);
    ASSERT_TRUE(WaitFor([&] { return tube->Settled; }, 10000));
    Pause(200);
    clickTube();
    ASSERT_FALSE(rod->Stirring);
    ASSERT_NE(rod->MotionTimer, nullptr);
    form->CMTubeClick(form);
    auto* second = dynamic_cast<TTube*>(bench.ControlList().back());
    second->SetLeft(300);
    tube->SetLeft(200);
    dropOnTube(&TSolubilityForm::CMPaperClick);
    ASSERT_NE(second->Paper, nullptr);
    ASSERT_NE(second->PourTimer, nullptr);
    // The last change is autosaved within its half-second.
    Pause(BenchFiles::AutosaveInterval + 100);
    ASSERT_EQ(ReadAll(AutosaveFile()), Bench());
    const QDateTime written = QFileInfo(AutosaveFile()).lastModified();

    EXPECT_FALSE(TTimerService::Instance().NextDue().has_value());
    Wakeups wakeups;
    Pause(2000);
    EXPECT_EQ(wakeups.Timers, 0);
    EXPECT_EQ(wakeups.Paints, 0);
    EXPECT_EQ(QFileInfo(AutosaveFile()).lastModified(), written);
}
