// The host's services that need no lab window: the clock that drives the
// timers, the message box, sound, and the program's refusal to start blind.
#include "Support.h"
#include "frontend/qt/QtHost.h"
#include "platform/Timers.h"

#include <QApplication>
#include <QAudioDevice>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMediaDevices>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSoundEffect>
#include <QStyle>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <sys/wait.h>

namespace {

// Exercises QtHost without the lab: its clock, message box, sounds, system metrics and main loop,
// and also the program itself as a child process. The fixture makes its host the current one
// before it creates Application and takes both down in reverse order, so what a test builds has a
// host for as long as it lives. The sound tests outside the fixture build their own QtHost over
// temporary folders. Several tests change the working directory, which belongs to the whole
// process, and must put it back.
class HostServicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetCurrentHost(&host);
        Application = new TApplication;
        Application->Title = "Ορβεντίλα";
    }
    void TearDown() override
    {
        delete Application;
        Application = nullptr;
        SetCurrentHost(nullptr);
    }
    QtHost host;
};

TEST_F(HostServicesTest, TheClockFiresTimersAndSleepsWhenNoneIsAlive)
{
    EXPECT_FALSE(host.ClockArmed());
    auto timer = std::make_unique<TTimer>(nullptr);
    int ticks = 0;
    timer->SetInterval(15);
    timer->OnTimer = [&](TObject*) { ++ticks; };
    EXPECT_TRUE(host.ClockArmed());
    const std::int64_t start = host.Now();
    ASSERT_TRUE(WaitFor([&] { return ticks >= 3; }));
    // Three intervals of 15 ms cannot pass in less than 45 ms, so this catches ticks that come too
    // early.
    EXPECT_GE(host.Now() - start, 45);
    timer.reset();
    // No event loop runs in between: destroying the last timer must disarm the clock at once.
    EXPECT_FALSE(host.ClockArmed());
}

TEST_F(HostServicesTest, ATimerFreedInItsOwnTickLeavesTheClockIdle)
{
    auto* timer = new TTimer(nullptr);
    timer->SetInterval(5);
    bool fired = false;
    timer->OnTimer = [&](TObject*) {
        fired = true;
        // The delete comes last because the handler belongs to the timer that goes. The timer
        // service must bear losing it in the middle of a tick and still see that none is left.
        delete timer;
    };
    ASSERT_TRUE(WaitFor([&] { return fired; }));
    EXPECT_FALSE(host.ClockArmed());
}

// A timer that can do nothing is disabled (or has no interval) while alive:
// the host must not wake for it. The service's clock moves only when the
// host wakes, so it counts the wakes.
TEST_F(HostServicesTest, TheClockSleepsWhileNoLiveTimerIsEnabled)
{
    TTimerService& service = TTimerService::Instance();
    struct Case {
        const char* Name;
        std::function<void(TTimer&, int& ticks)> Quieten;
    };
    const Case cases[] = {
        {"disabled from the start", [](TTimer& t, int&) { t.SetEnabled(false); }},
        {"disabled from outside after some ticks",
         [](TTimer& t, int& ticks) {
             ASSERT_TRUE(WaitFor([&] { return ticks >= 2; }));
             t.SetEnabled(false);
         }},
        {"disabled in its own tick",
         [](TTimer& t, int& ticks) {
             // Takes the place of the counting handler, so it has to count too. It is still
             // installed after Quieten returns, which works because t and ticks refer to objects
             // of the loop below.
             t.OnTimer = [&](TObject*) {
                 if (++ticks == 3) t.SetEnabled(false);
             };
             ASSERT_TRUE(WaitFor([&] { return ticks >= 3; }));
         }},
        {"no interval", [](TTimer& t, int&) { t.SetInterval(0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto timer = std::make_unique<TTimer>(nullptr);
        int ticks = 0;
        timer->SetInterval(10);
        timer->OnTimer = [&](TObject*) { ++ticks; };
        c.Quieten(*timer, ticks);
        EXPECT_FALSE(host.ClockArmed());
        const std::int64_t asleepAt = service.Now();
        const int ticksAsleep = ticks;
        // A condition that is never met just runs the event loop for 150 ms, time for fifteen
        // ticks at the old interval of 10 ms.
        WaitFor([] { return false; }, 150);
        EXPECT_EQ(service.Now(), asleepAt) << "the host woke";
        EXPECT_EQ(ticks, ticksAsleep);
        // Enabled again, it ticks again.
        timer->SetInterval(10);
        // Setting the interval again serves the case that had made it 0; this call serves the
        // cases that were disabled. Both are made whatever the case was.
        timer->SetEnabled(true);
        EXPECT_TRUE(host.ClockArmed());
        EXPECT_TRUE(WaitFor([&] { return ticks > ticksAsleep; }));
        // ticks is declared after timer and so dies first; without its handler the timer cannot
        // count into a variable that is gone.
        timer->OnTimer = nullptr;
    }
    EXPECT_FALSE(host.ClockArmed());
}

TEST_F(HostServicesTest, MessageBoxIsModalWithTheTitleAndOneOkWhileTimersTick)
{
    TTimer timer(nullptr);
    timer.SetInterval(5);
    int ticks = 0;
    timer.OnTimer = [&](TObject*) { ++ticks; };
    QString title, text;
    int buttons = -1;
    int ticksAtOpen = -1;
    QElapsedTimer open;
    QTimer poll;
    // ShowMessage returns only when the box is closed, so the box has to be examined and clicked
    // from a timer that fires in its event loop. activeModalWidget finds it only if it is modal.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) return;
        if (ticksAtOpen < 0) {
            ticksAtOpen = ticks;
            open.start();
        }
        // Leaves the box open until three more ticks have come. After 2 seconds it goes on anyway,
        // so that stalled timers fail the check below instead of hanging the test.
        if (ticks < ticksAtOpen + 3 && open.elapsed() < 2000) return;
        title = box->windowTitle();
        text = box->text();
        buttons = static_cast<int>(box->buttons().size());
        box->button(QMessageBox::Ok)->click();
    });
    poll.start(5);
    host.ShowMessage("No more Timers");
    EXPECT_GE(ticks, ticksAtOpen + 3);
    EXPECT_EQ(title, QString("Ορβεντίλα"));
    EXPECT_EQ(text, QString("No more Timers"));
    EXPECT_EQ(buttons, 1);
}

// A short, valid 8-bit mono wave file.
void WriteWave(const QString& path)
{
    // In unsigned 8-bit samples 0x80 is the middle, hence silence; 800 of them at 8000 a second
    // last a tenth of a second.
    const QByteArray samples(800, '\x80');
    QByteArray data;
    const auto u32 = [&](quint32 v) {
        for (int i = 0; i < 4; ++i) data.append(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    const auto u16 = [&](quint16 v) {
        data.append(static_cast<char>(v & 0xFF));
        data.append(static_cast<char>(v >> 8));
    };
    data.append("RIFF");
    // This size counts what follows it: 4 bytes of WAVE, 24 of the format chunk, 8 of the data
    // header and the samples, so 36 + 800 = 836.
    u32(36 + samples.size());
    data.append("WAVEfmt ");
    // The format chunk takes 16 bytes: PCM, one channel, samples a second, bytes a second, bytes
    // per frame and bits per sample. With one channel of one byte both rates are 8000.
    u32(16);
    u16(1);
    u16(1);
    u32(8000);
    u32(8000);
    u16(1);
    u16(8);
    data.append("data");
    u32(samples.size());
    data.append(samples);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

TEST_F(HostServicesTest, OneSoundAtATimeFromTheWorkingDirectory)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    WriteWave(dir.filePath("pourliq.wav"));
    WriteWave(dir.filePath("poursol.wav"));
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.wav"));
    const QString before = QDir::currentPath();
    QDir::setCurrent(dir.path());

    // What is heard, when an audio device is there, is what the host chose.
    const auto playing = [&]() -> QString {
        if (host.Sound() != nullptr) {
            const auto* sound = qobject_cast<const QSoundEffect*>(host.Sound());
            if (sound == nullptr) {
                ADD_FAILURE() << "the sound library made no sound effect";
                return {};
            }
            EXPECT_EQ(sound->source().toLocalFile(), host.SoundFile());
            EXPECT_EQ(sound->loopCount(), host.SoundLoops() ? QSoundEffect::Infinite : 1);
        }
        return QFileInfo(host.SoundFile()).fileName();
    };
    host.PlaySound("pourliq.wav", SND_ASYNC | SND_LOOP);
    EXPECT_EQ(playing(), QString("pourliq.wav"));
    EXPECT_TRUE(host.SoundLoops());
    // The name alone would not show which folder the file was taken from.
    EXPECT_EQ(QFileInfo(host.SoundFile()).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());

    host.PlaySound("poursol.wav", SND_ASYNC);
    EXPECT_EQ(playing(), QString("poursol.wav"));
    EXPECT_FALSE(host.SoundLoops());

    host.PlaySound(nullptr, SND_SYNC);
    EXPECT_EQ(playing(), QString());

    for (const char* silent : {"missing.wav", "folder.wav"}) {
        // A looping sound is started first, so the empty name afterwards shows that the failed
        // call also dropped what was chosen before.
        host.PlaySound("pourliq.wav", SND_ASYNC | SND_LOOP);
        host.PlaySound(silent, SND_ASYNC | SND_LOOP);
        EXPECT_EQ(playing(), QString()) << silent;
    }
    // Restored before dir goes out of scope, since its destructor removes the folder that is still
    // the working directory.
    QDir::setCurrent(before);
}

// Where a sound is looked for: the working directory first, then the data
// folder (found from the executable when installed), for bare names only.
TEST(SoundLookup, WorkingDirectoryFirstThenTheDataFolder)
{
    struct Case {
        const char* Name;
        bool InWorking;
        bool InData;
        const char* From; // "working", "data" or nullptr for silence
    };
    const Case cases[] = {
        {"pourliq.wav", true, true, "working"},
        {"pourliq.wav", true, false, "working"},
        {"pourliq.wav", false, true, "data"},
        {"pourliq.wav", false, false, nullptr},
        {"sub/pourliq.wav", false, true, nullptr},
        {"sub/pourliq.wav", true, true, "working"},
    };
    const QString before = QDir::currentPath();
    for (const Case& c : cases) {
        QTemporaryDir working, data;
        ASSERT_TRUE(working.isValid() && data.isValid());
        for (const auto& [present, dir] : {std::pair{c.InWorking, &working}, std::pair{c.InData, &data}}) {
            if (!present) continue;
            // For sub/pourliq.wav this makes sub; for a bare name path() is "." and nothing new is
            // made.
            ASSERT_TRUE(QDir(dir->path()).mkpath(QFileInfo(c.Name).path()));
            WriteWave(dir->filePath(c.Name));
        }
        QDir::setCurrent(working.path());
        QtHost host(data.path());
        host.PlaySound(c.Name, SND_ASYNC | SND_LOOP);
        const QString played = host.SoundFile();
        const QString expected = c.From == nullptr ? QString()
                                 : QFileInfo((std::string(c.From) == "working" ? working : data).filePath(c.Name))
                                       .absoluteFilePath();
        EXPECT_EQ(played, expected) << c.Name << " " << c.InWorking << c.InData;
        QDir::setCurrent(before);
    }
}

TEST(SoundLookup, AMissingSoundIsToldOnceOnOneLineAndPlaysNothing)
{
    QTemporaryDir working, data;
    ASSERT_TRUE(working.isValid() && data.isValid());
    const QString before = QDir::currentPath();
    QDir::setCurrent(working.path());
    QtHost host(data.path());
    ::testing::internal::CaptureStderr();
    // Two different names and a repeat: neither a new name nor the same one again may add a second
    // line.
    for (const char* name : {"pourliq.wav", "poursol.wav", "pourliq.wav"}) {
        host.PlaySound(name, SND_ASYNC | SND_LOOP);
        EXPECT_EQ(host.Sound(), nullptr) << name;
        EXPECT_EQ(host.SoundFile(), QString()) << name;
    }
    const std::string told = ::testing::internal::GetCapturedStderr();
    QDir::setCurrent(before);
    // The first line break must be the last character. With nothing written both sides would be
    // npos and match, so the search below is what proves that a line was written.
    EXPECT_EQ(told.find('\n'), told.size() - 1) << told;
    for (const QString& part : {QString("pourliq.wav"), QDir(working.path()).absolutePath(), data.path()})
        EXPECT_NE(told.find(part.toStdString()), std::string::npos) << told;
}

// Without an audio device Qt warns at every sound it loads: the host plays
// nothing and says why once, as for missing wave files.
TEST(NoAudioDevice, SoundsStaySilentWithOneLineOnStandardError)
{
    if (!QMediaDevices::defaultAudioOutput().isNull()) GTEST_SKIP() << "this machine has an audio device";
    QTemporaryDir working;
    ASSERT_TRUE(working.isValid());
    WriteWave(working.filePath("pourliq.wav"));
    WriteWave(working.filePath("poursol.wav"));
    const QString before = QDir::currentPath();
    QDir::setCurrent(working.path());
    QtHost host(working.path());
    ::testing::internal::CaptureStderr();
    // Four playable names and a missing one must give two lines in all, one for the device and one
    // for the missing file, so each reason is told once and does not hide the other.
    for (const char* name : {"pourliq.wav", "poursol.wav", "pourliq.wav", "missing.wav", "poursol.wav"}) {
        host.PlaySound(name, SND_ASYNC | SND_LOOP);
        EXPECT_EQ(host.Sound(), nullptr) << name;
        WaitFor([] { return false; }, 150); // a pour: Qt would warn once the sound has loaded
    }
    EXPECT_EQ(QFileInfo(host.SoundFile()).fileName(), QString("poursol.wav"));
    const std::string told = ::testing::internal::GetCapturedStderr();
    QDir::setCurrent(before);
    EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 2) << told;
    EXPECT_NE(told.find("orventila: there is no audio device; pouring stays silent\n"), std::string::npos) << told;
    EXPECT_NE(told.find("missing.wav"), std::string::npos) << told;
}

// Sound is loaded at the first sound: without its library pouring is silent,
// said once on one line, and the rest of the program goes on.
TEST(SoundLibrary, AMissingLibraryIsToldOnceOnOneLineAndPlaysNothing)
{
    QTemporaryDir working;
    ASSERT_TRUE(working.isValid());
    WriteWave(working.filePath("pourliq.wav"));
    WriteWave(working.filePath("poursol.wav"));
    const QString missing = working.filePath("no-such-library.so");
    // Neither entry can be loaded: the first does not exist, the second is a wave file. The
    // working directory is left alone here, so the host finds the sounds through its first
    // argument, the data folder.
    QtHost host(working.path(), {missing, working.filePath("pourliq.wav")});
    ::testing::internal::CaptureStderr();
    for (const char* name : {"pourliq.wav", "poursol.wav", "pourliq.wav"}) {
        host.PlaySound(name, SND_ASYNC | SND_LOOP);
        EXPECT_EQ(host.Sound(), nullptr) << name;
        // The file is still chosen: only the playing is missing.
        EXPECT_EQ(QFileInfo(host.SoundFile()).fileName(), QString(name));
    }
    const std::string told = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1) << told;
    EXPECT_EQ(told.rfind("orventila: the sound library cannot be loaded (", 0), 0u) << told;
    EXPECT_NE(told.find(missing.toStdString()), std::string::npos) << told;
    EXPECT_NE(told.find("; pouring stays silent\n"), std::string::npos) << told;
}

// Qt Multimedia weighs as much as the rest of the program's start: nothing
// the program loads at start may bring it in.
TEST(SoundLibrary, TheProgramStartsWithoutQtMultimedia)
{
    // With this variable set the dynamic loader lists the libraries the program is linked to,
    // directly or through others, and exits without running it, as ldd does. Libraries loaded
    // later at run time do not appear.
    const std::string command = "env LD_TRACE_LOADED_OBJECTS=1 '" ORVENTILA_PROGRAM "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
    ASSERT_EQ(pclose(pipe), 0) << output;
    // Shows that the listing is real; otherwise the absence checked next could come from empty
    // output.
    ASSERT_NE(output.find("libQt6Widgets"), std::string::npos) << output;
    EXPECT_EQ(output.find("Multimedia"), std::string::npos) << output;
}

TEST_F(HostServicesTest, MetricsLeadFromTheOuterFrameToTheClientArea)
{
    TForm form(nullptr);
    form.FormClientWidth = 200;
    form.FormClientHeight = 100;
    auto* panel = new TPanel(&form);
    panel->SetParent(&form);
    panel->SetBounds(0, 0, 40, 100);
    auto* button = new TSpeedButton(&form);
    button->SetParent(panel);
    button->SetBounds(1, 1, 30, 30);
    // How the lab finds the client area from the outer frame when clicked.
    QPoint computed;
    button->OnClick = [&](TObject*) {
        computed = QPoint(form.Left() + GetSystemMetrics(SM_CYFRAME),
                          form.Top() + GetSystemMetrics(SM_CXFRAME) + GetSystemMetrics(SM_CYCAPTION));
    };
    LabWindow* window = host.Show(form);
    window->ButtonFor(button)->click();
    // Qt's geometry() leaves out the window frame, so its corner is the corner of the client area.
    EXPECT_EQ(computed, window->geometry().topLeft());
    // The form's width counts both side frames: with a frame of 4 the 200 wide client would give
    // 208.
    EXPECT_EQ(form.Width(), window->width() + 2 * host.GetSystemMetrics(SM_CXFRAME));
    EXPECT_GE(host.GetSystemMetrics(SM_CYCAPTION), 0);

    const int extent = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    EXPECT_GT(extent, 0);
    EXPECT_EQ(host.GetSystemMetrics(SM_CXVSCROLL), extent);
    EXPECT_EQ(host.GetSystemMetrics(SM_CYHSCROLL), extent);
    const QSize screen = QGuiApplication::primaryScreen()->size();
    EXPECT_EQ(host.GetSystemMetrics(SM_CXSCREEN), screen.width());
    EXPECT_EQ(host.GetSystemMetrics(SM_CYSCREEN), screen.height());
}

TEST_F(HostServicesTest, RunShowsTheMainFormAndReturnsWhenItsWindowCloses)
{
    TForm* form = nullptr;
    Application->CreateForm(form);
    form->Caption = "Ορβεντίλα";
    form->FormClientWidth = 120;
    form->FormClientHeight = 80;
    bool shown = false;
    // Fires only once Run has entered the event loop, by which time the window must be up; closing
    // it is what lets Run return.
    QTimer::singleShot(0, [&] {
        shown = host.Window() != nullptr && host.Window()->isVisible() && host.Window()->Form() == form;
        if (host.Window() != nullptr) host.Window()->close();
    });
    QTimer failsafe;
    failsafe.setSingleShot(true);
    // Ends a Run that does not return on its own, so that a failure cannot hang the tests.
    QObject::connect(&failsafe, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    failsafe.start(5000);
    Application->Run();
    EXPECT_TRUE(shown);
    // Still counting means that Run came back through the closed window and not through the
    // failsafe.
    EXPECT_TRUE(failsafe.isActive());
}

TEST(ProgramStart, WithoutADisplayItSaysSoOnOneLineAndFails)
{
    const std::string command =
        "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '" ORVENTILA_PROGRAM "' 2>&1 >/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
    const int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(output.find("xvfb-run ./run.sh"), std::string::npos) << output;
    // One line only: the first line break is the last character. Empty output would match here as
    // well, but the search before it fails then.
    EXPECT_EQ(output.find('\n'), output.size() - 1) << output;
}

} // namespace
