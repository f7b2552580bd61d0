// The notebook window of the Windows program beside a real lab window:
// shown and hidden by the panel's button without moving or resizing the lab
// window, every line in its list with the newest in view, the exports
// written as the laboratory makes them, and the graph on the screen pixel
// for pixel the laboratory's drawing.
#include "app/NotebookGraph.h"
#include "document/BenchFile.h"
#include "document/NotebookExport.h"
#include "document/ReplayOffer.h"
#include "document/Texts.h"
#include "frontend/qt/Texts.h"
#include "frontend/win32/LabWindow.h"
#include "frontend/win32/NotebookWindow.h"
#include "frontend/win32/Support.h"
#include "platform/Host.h"
#include "platform/Timers.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace {

// RECT is a plain Win32 struct with no comparison of its own. The tests write EXPECT_TRUE(a == b)
// because EXPECT_EQ compares inside gtest's own namespace, where an operator in this unnamed
// namespace is not found.
bool operator==(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Hands ReadBounded a limit of 1u << 24, that is 16,777,216 bytes. A failed read is noted with
// EXPECT, since gtest's ASSERT macros cannot stand in a function that returns a value; the caller
// then goes on with whatever was read.
std::string ReadAll(const std::wstring& path)
{
    std::string bytes;
    EXPECT_TRUE(win32::ReadBounded(path, 1u << 24, bytes));
    return bytes;
}

// One form shared by a real lab window and a notebook window. The tests act on the form or send
// messages to the windows, then compare what the controls hold with what the laboratory's own
// functions give for the same notebook. Two clocks are at work: TTimerService moves only by
// Advance, while Win32 timers need real time and a pumped message loop.
class NotebookWindowTest : public ::testing::Test {
protected:
    // The order matters: the host and the reset timers come before the application, the form
    // before the windows that refer to it, and the notebook last because it takes both the form
    // and the lab window.
    void SetUp() override
    {
        SetCurrentHost(&host_);
        TTimerService::Instance().Reset();
        app_ = std::make_unique<TApplication>();
        Application = app_.get();
        Application->CreateForm(form_);
        lab_ = std::make_unique<LabWindow>(GetModuleHandleW(nullptr), *form_);
        lab_->Show(SW_SHOWNOACTIVATE);
        notebook_ = std::make_unique<NotebookWindow>(GetModuleHandleW(nullptr), *form_, *lab_);
        // Messages are gathered instead of shown, so a test can check that nothing was said or
        // exactly which text was.
        notebook_->ShowMessage = [this](const std::string& text) { messages_.push_back(text); };
        wchar_t temp[MAX_PATH];
        ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
        // The process id keeps the folders of two test runs at the same time apart. GetTempPathW
        // ends its path with a backslash, so none is added here.
        folder_ = std::wstring(temp) + L"orventila-notebook-" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(folder_.c_str(), nullptr);
    }
    void TearDown() override
    {
        // Taken down in the reverse of SetUp: the notebook goes before the lab window it refers
        // to, and both before the application. The global Application is cleared first, so that it
        // never points at a destroyed object.
        notebook_.reset();
        lab_.reset();
        Application = nullptr;
        app_.reset();
        SetCurrentHost(nullptr);
        // The files go first, because RemoveDirectoryW removes only an empty folder. A path that
        // was handed out but never written just fails to delete, which does no harm.
        for (const std::wstring& f : created_) DeleteFileW(f.c_str());
        RemoveDirectoryW(folder_.c_str());
    }

    // Every file a test writes in the folder should get its name here: the path is noted for
    // TearDown before the file exists, so it is cleaned up even when the test fails halfway. The
    // result is a copy, so a later call cannot invalidate it.
    std::wstring Path(const wchar_t* name)
    {
        created_.push_back(folder_ + L"\\" + name);
        return created_.back();
    }
    // Lets the windows handle what was sent or posted to them.
    static void Pump()
    {
        // The null window means every window of this thread, child controls included. The loop
        // ends once the queue is empty and does not wait for a timer that is not due yet; WaitFor
        // is for that.
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    // Pumps until the test holds, at most a few seconds (the graph's timer
    // picks up a tube whose first sample came after its line).
    static bool WaitFor(const std::function<bool()>& test)
    {
        // 300 rounds with a sleep of 10 ms give at least 3 seconds before giving up. The test is
        // asked after each pumping, so a condition that already holds returns without sleeping.
        // False means the time ran out, and the caller has to assert on it.
        for (int i = 0; i < 300; ++i) {
            Pump();
            if (test()) return true;
            Sleep(10);
        }
        return false;
    }
    // In screen coordinates, frame included, so it shows a move as well as a change of size.
    static RECT WindowRect(HWND h)
    {
        RECT r{};
        GetWindowRect(h, &r);
        return r;
    }
    // Left and top of a client rectangle are always 0, so right and bottom are its width and
    // height.
    static RECT ClientRect(HWND h)
    {
        RECT r{};
        GetClientRect(h, &r);
        return r;
    }
    std::wstring ListText(int i) const
    {
        HWND list = notebook_->Lines();
        // LB_GETTEXTLEN leaves out the closing null but LB_GETTEXT writes it, hence the one extra
        // character; the count LB_GETTEXT returns then trims it off. A line of 5 characters gets a
        // buffer of 6 and ends with size 5. The index must be that of an existing line, 0 to
        // ListCount() - 1.
        std::wstring text(static_cast<std::size_t>(SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0)) + 1, L'\0');
        text.resize(static_cast<std::size_t>(SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()))));
        return text;
    }
    // A tube and a bottle of water from the menu, the water poured into the
    // tube for a while with the right button; the pour stopped by a click.
    void PourWaterIntoANewTube()
    {
        form_->CMTubeClick(nullptr);
        form_->CMWaterClick(nullptr);
        TScrollBox& bench = *form_->ScrollBox;
        // Relies on each menu click adding its item at the end of the list: with 5 controls after
        // both clicks, the tube is at index 3 and the bottle at 4.
        TControl* tube = bench.ControlList()[bench.ControlList().size() - 2];
        TControl* water = bench.ControlList().back();
        water->SetLeft(240);
        water->SetTop(20);
        // The drag ends on the tube's middle line, 60 below its top, so the bottle is let go over
        // the tube wherever the menu has put it.
        const int x = tube->Left() + tube->Width() / 2;
        bench.MouseDown(mbRight, ssRight, water->Left() + water->Width() / 2, water->Top() + water->Height() / 2);
        bench.MouseMove(ssRight, x, tube->Top() + 60);
        bench.MouseUp(mbRight, 0, x, tube->Top() + 60);
        // The pouring happens in this simulated time, not in real time. Without it the click below
        // would end the pour before any water had run.
        TTimerService::Instance().Advance(2500);
        bench.MouseDown(mbLeft, ssLeft, x, tube->Top() + 120);
        bench.MouseUp(mbLeft, 0, x, tube->Top() + 120);
        TTimerService::Instance().Advance(1000);
    }
    // Asks the list box itself and not the notebook's model, so that the two can be compared.
    int ListCount() const { return static_cast<int>(SendMessageW(notebook_->Lines(), LB_GETCOUNT, 0, 0)); }

    HeadlessHost host_;
    std::unique_ptr<TApplication> app_;
    // Filled in by CreateForm and not deleted by the fixture; the windows hold references to the
    // same form.
    TSolubilityForm* form_ = nullptr;
    std::unique_ptr<LabWindow> lab_;
    std::unique_ptr<NotebookWindow> notebook_;
    std::wstring folder_;
    std::vector<std::wstring> created_;
    std::vector<std::string> messages_;
};

TEST_F(NotebookWindowTest, TheButtonShowsItBesideTheLabWindowWhichKeepsItsPlaceSizeAndLayout)
{
    HWND lab = lab_->Handle();
    // Everything is measured before the notebook is first shown. Later rounds compare with these
    // values and not with the round before, so a small shift cannot creep in unnoticed.
    const RECT outer = WindowRect(lab);
    const RECT client = ClientRect(lab);
    const POINT bench = lab_->BenchOrigin();
    const int width = form_->Width(), height = form_->Height();
    const int clientWidth = form_->FormClientWidth, clientHeight = form_->FormClientHeight;
    ASSERT_FALSE(notebook_->Visible());

    form_->NotebookSB->Click();
    Pump();
    ASSERT_TRUE(notebook_->Visible());
    // Windows keeps an owned window above its owner and hides it when the owner is minimized.
    EXPECT_EQ(GetWindow(notebook_->Handle(), GW_OWNER), lab) << "it goes with the lab window";
    const RECT beside = WindowRect(notebook_->Handle());
    EXPECT_EQ(beside.top, outer.top);
    EXPECT_GE(beside.bottom - beside.top, outer.bottom - outer.top);
    // Beside it where the screen has room, else against the screen's edge.
    MONITORINFO monitor{};
    // GetMonitorInfoW fails unless the size is filled in first.
    monitor.cbSize = sizeof monitor;
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(lab, MONITOR_DEFAULTTONEAREST), &monitor));
    // The right side is tried first, then the left, then the work area's left edge. With a work
    // area of 0 to 1280, a lab window from 100 to 900 and a notebook 400 wide, 900 + 400 is past
    // 1280 and 100 - 400 is below 0, so the notebook's left must be 0.
    if (outer.right + (beside.right - beside.left) <= monitor.rcWork.right)
        EXPECT_EQ(beside.left, outer.right);
    else if (outer.left - (beside.right - beside.left) >= monitor.rcWork.left)
        EXPECT_EQ(beside.right, outer.left);
    else
        EXPECT_EQ(beside.left, monitor.rcWork.left);
    EXPECT_EQ(ClientRect(notebook_->Graph()).right, GraphWidth * lab_->Scale());

    // The first round hides it by the button and the second by WM_CLOSE; both must end alike, and
    // the button must bring the same window back each time.
    for (int i = 0; i < 2; ++i) {
        // Hidden by the button and by its own close box, shown again between.
        if (i == 0) form_->NotebookSB->Click();
        else SendMessageW(notebook_->Handle(), WM_CLOSE, 0, 0);
        Pump();
        EXPECT_FALSE(notebook_->Visible());
        EXPECT_NE(notebook_->Handle(), nullptr) << "closing only hides it";
        EXPECT_TRUE(IsWindowVisible(lab));
        EXPECT_TRUE(WindowRect(lab) == outer);
        EXPECT_TRUE(ClientRect(lab) == client);
        EXPECT_EQ(lab_->BenchOrigin().x, bench.x);
        EXPECT_EQ(lab_->BenchOrigin().y, bench.y);
        EXPECT_EQ(form_->Width(), width);
        EXPECT_EQ(form_->Height(), height);
        EXPECT_EQ(form_->FormClientWidth, clientWidth);
        EXPECT_EQ(form_->FormClientHeight, clientHeight);
        form_->NotebookSB->Click();
        Pump();
        EXPECT_TRUE(notebook_->Visible());
        EXPECT_TRUE(WindowRect(notebook_->Handle()) == beside) << "it comes back where it was";
    }
}

TEST_F(NotebookWindowTest, ItListsEveryLineWithTheNewestInViewAndStartsAfreshWithANewNotebook)
{
    // This line is written while the notebook is hidden, the others while it is shown, so both
    // ways into the list are covered.
    form_->CMTubeClick(nullptr); // before the window shows
    notebook_->Toggle();
    for (int i = 0; i < 24; ++i) form_->CMTubeClick(nullptr);
    form_->CMWaterClick(nullptr);
    form_->CMNaClClick(nullptr);
    Pump();
    const auto& lines = form_->Notebook.Lines();
    // 1 tube before showing, 24 after, the water and the salt make 27 lines at least; the notebook
    // may hold others besides. So many are needed for the list to have to scroll.
    ASSERT_GE(lines.size(), 27u);
    ASSERT_EQ(ListCount(), static_cast<int>(lines.size()));
    for (int i = 0; i < ListCount(); ++i)
        EXPECT_EQ(win32::Narrow(ListText(i)), LineText(lines[static_cast<std::size_t>(i)])) << "line " << i;

    const int top = static_cast<int>(SendMessageW(notebook_->Lines(), LB_GETTOPINDEX, 0, 0));
    const int rowHeight = static_cast<int>(SendMessageW(notebook_->Lines(), LB_GETITEMHEIGHT, 0, 0));
    ASSERT_GT(rowHeight, 0);
    const int rows = ClientRect(notebook_->Lines()).bottom / rowHeight;
    EXPECT_GT(top, 0) << "the first lines scrolled away";
    EXPECT_LT(ListCount() - 1, top + rows) << "the newest line is in view";

    // The count is compared with the model's and not with 0, so the test holds whatever lines a
    // new notebook begins with.
    form_->Notebook.Restart();
    Pump();
    EXPECT_EQ(ListCount(), static_cast<int>(form_->Notebook.Lines().size()));
}

TEST_F(NotebookWindowTest, TheExportButtonsWriteWhatTheLaboratoryMakesAndAFailureIsTold)
{
    PourWaterIntoANewTube();
    form_->CMTubeClick(nullptr);
    TTimerService::Instance().Advance(300);
    notebook_->Toggle();
    Pump();
    // The first tube, so that the graph exported is not simply the newest.
    SendMessageW(notebook_->TubeChoice(), CB_SETCURSEL, 0, 0);
    // CB_SETCURSEL changes the choice without telling the parent, so the notification a user's
    // choice would cause is sent by hand. The low word is the box's control id, the high word the
    // event.
    SendMessageW(notebook_->Handle(), WM_COMMAND, MAKEWPARAM(10, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(notebook_->TubeChoice()));
    const std::vector<std::string> tubes = form_->Notebook.Tubes();
    ASSERT_EQ(tubes.size(), 2u);

    struct Case {
        NotebookWindow::Export What;
        const wchar_t* File;
        std::string Suggested;
    };
    const Case cases[] = {
        {NotebookWindow::Export::Csv, L"lines.csv", texts::CsvName},
        {NotebookWindow::Export::Html, L"page.html", texts::HtmlName},
        {NotebookWindow::Export::Png, L"graph.png", texts::PngName},
    };
    for (const Case& c : cases) {
        // Made anew for each case, so the size of 1 checked below proves that the button asked for
        // a name exactly once.
        std::vector<std::wstring> suggested;
        const std::wstring path = Path(c.File);
        // Stands in for the file dialog. It holds references to this round's variables, so it must
        // be replaced before an export button is pressed again after the round; the next round and
        // the cancelled case both do so.
        notebook_->AskForFile = [&](NotebookWindow::Export what, const std::wstring& name) {
            EXPECT_EQ(what, c.What);
            suggested.push_back(name);
            return path;
        };
        SendMessageW(notebook_->ExportButton(c.What), BM_CLICK, 0, 0);
        Pump();
        ASSERT_EQ(suggested.size(), 1u) << c.Suggested;
        EXPECT_EQ(win32::Narrow(suggested[0]), c.Suggested);
        const std::string written = ReadAll(path);
        switch (c.What) {
        case NotebookWindow::Export::Csv:
            EXPECT_EQ(written, document::NotebookCsv(form_->Notebook.Lines()));
            // The file has one row more than the notebook has lines: 5 lines give 6 rows.
            EXPECT_EQ(document::ParseCsv(written).size(), form_->Notebook.Lines().size() + 1);
            break;
        case NotebookWindow::Export::Png:
            // The picture has the graph's own size, without the window's scale, so the file does
            // not depend on the screen.
            EXPECT_EQ(written, document::TubeGraphPng(form_->Notebook.SamplesOf(tubes[0]), form_->Notebook.Clock(),
                                                      GraphWidth, GraphHeight));
            // Proves that the choice made above counts: had the second tube been exported, the
            // bytes would match here.
            EXPECT_NE(written, document::TubeGraphPng(form_->Notebook.SamplesOf(tubes[1]), form_->Notebook.Clock(),
                                                      GraphWidth, GraphHeight));
            break;
        case NotebookWindow::Export::Html:
            EXPECT_EQ(written, document::ExportNotebook(c.What, *form_, tubes[0]));
            break;
        }
    }
    EXPECT_TRUE(messages_.empty());

    // Cancelled: nothing written, nothing said.
    notebook_->AskForFile = [](NotebookWindow::Export, const std::wstring&) { return std::wstring(); };
    // An empty path from AskForFile is how a cancelled dialog is reported.
    SendMessageW(notebook_->ExportButton(NotebookWindow::Export::Csv), BM_CLICK, 0, 0);
    Pump();
    EXPECT_TRUE(messages_.empty());
    // A folder where the file should go: it cannot be written.
    EXPECT_FALSE(notebook_->WriteExport(NotebookWindow::Export::Csv, folder_));
    // The list was empty until now, so comparing all of it also shows that the failure is told
    // once only.
    EXPECT_EQ(messages_, std::vector<std::string>{texts::CannotWrite});
}

TEST_F(NotebookWindowTest, TheGraphOnTheScreenIsTheLaboratorysDrawingOfTheChosenTube)
{
    notebook_->Toggle();
    Pump();
    EXPECT_EQ(SendMessageW(notebook_->TubeChoice(), CB_GETCOUNT, 0, 0), 0);
    EXPECT_TRUE(notebook_->GraphImage().Empty()) << "no tube, no graph";

    PourWaterIntoANewTube();
    form_->CMTubeClick(nullptr);
    TTimerService::Instance().Advance(1500);
    Pump();
    // Were the pour to miss, both tubes would be empty and their graphs could not be told apart,
    // so the test stops here.
    ASSERT_NE(form_->Notebook.SamplesOf(form_->Notebook.Tubes()[0]).back().Liquid, 0.0) << "the water went in";
    const std::vector<std::string> tubes = form_->Notebook.Tubes();
    // The box may be filled only at the graph's next timer tick, which needs real time; one
    // pumping may not be enough.
    ASSERT_TRUE(WaitFor([&] {
        return SendMessageW(notebook_->TubeChoice(), CB_GETCOUNT, 0, 0) == static_cast<LRESULT>(tubes.size());
    }));
    EXPECT_EQ(SendMessageW(notebook_->TubeChoice(), CB_GETCURSEL, 0, 0), 0) << "the tube chosen stays as others come";
    const auto choose = [&](int i) {
        SendMessageW(notebook_->TubeChoice(), CB_SETCURSEL, static_cast<WPARAM>(i), 0);
        SendMessageW(notebook_->Handle(), WM_COMMAND, MAKEWPARAM(10, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(notebook_->TubeChoice()));
    };
    // The second tube is chosen first and the first one after it, so the graph has to be redrawn
    // for each choice. Checking only the tube chosen at the start would not show that choosing
    // works.
    choose(1);
    TBitmap second;
    DrawTubeGraph(second, form_->Notebook.SamplesOf(tubes[1]), form_->Notebook.Clock(), GraphWidth, GraphHeight);
    EXPECT_TRUE(notebook_->GraphImage().Pixels() == second.Pixels());
    choose(0);

    TBitmap expected;
    DrawTubeGraph(expected, form_->Notebook.SamplesOf(tubes[0]), form_->Notebook.Clock(), GraphWidth, GraphHeight);
    // Guards the check below: if both drawings were equal, a graph stuck on the second tube would
    // pass.
    ASSERT_FALSE(expected.Pixels() == second.Pixels()) << "the two tubes' graphs differ";
    const int scale = lab_->Scale();
    const int w = GraphWidth * scale, h = GraphHeight * scale;
    // What the graph paints, into a picture of our own.
    win32::Surface painted;
    ASSERT_TRUE(painted.Resize(w, h));
    // The window paints its client area into the given device context, so nothing that covers it
    // on the screen can get into the picture.
    SendMessageW(notebook_->Graph(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(painted.Dc()), PRF_CLIENT);
    // GDI may hold drawing calls back in a batch; they must be carried out before the pixels are
    // read straight from memory.
    GdiFlush();
    int wrong = 0;
    // Each pixel of the drawing fills a square of scale by scale on the screen: at scale 2, screen
    // pixel (5, 3) must show drawing pixel (2, 1). The mask leaves out the fourth byte, which
    // carries no colour. Differences are counted, so a wrong graph gives one failure and not
    // thousands.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((painted.Row(y)[x] & 0xFFFFFFu) != win32::ToBgrx(expected.Pixel(x / scale, y / scale))) ++wrong;
    EXPECT_EQ(wrong, 0) << "of " << w * h << " pixels";
}



// The replay of an opened file's recording, in the notebook window's bar.
class NotebookReplayTest : public NotebookWindowTest {
protected:
    // A short session on the lab window's bench: a tube, a water bottle,
    // time passing between; its bench file and its picture.
    void RecordSession()
    {
        // Starts from a new bench, so the recording holds this session alone, whatever a test did
        // before.
        form_->NewBench();
        TTimerService::Instance().Advance(300);
        form_->CMTubeClick(nullptr);
        TTimerService::Instance().Advance(400);
        form_->CMWaterClick(nullptr);
        TTimerService::Instance().Advance(500);
        form_->ScrollBox->Update();
        // The file and the picture must both be taken before the second NewBench clears the
        // session away. That clearing makes sure that what is seen after Open comes from the file.
        recorded_ = document::SaveBench(*form_);
        picture_ = Picture();
        form_->NewBench();
        // The form was changed directly and not through the window, so the window is brought into
        // line with it.
        lab_->SyncFromModel();
    }
    // Opens the recorded file as the file menu does.
    void Open() { ASSERT_FALSE(std::holds_alternative<document::TLoadError>(document::LoadBench(*form_, recorded_))); }
    std::vector<TColor> Picture()
    {
        form_->ScrollBox->Update();
        const TBitmap& image = form_->ScrollBox->Image();
        std::vector<TColor> pixels;
        for (int y = 0; y < image.Height(); ++y)
            for (int x = 0; x < image.Width(); ++x) pixels.push_back(image.Pixel(x, y));
        return pixels;
    }
    // Reads the control's own style bit. IsWindowVisible would also ask whether the parents are
    // visible and so would mix up a hidden button with a hidden notebook.
    static bool Shown(HWND h) { return (GetWindowLongW(h, GWL_STYLE) & WS_VISIBLE) != 0; }
    std::string BarText() const
    {
        wchar_t text[256] = {};
        GetWindowTextW(notebook_->ReplayText(), text, 256);
        return win32::Narrow(text);
    }
    // The bar's buttons that show, as the pupil sees them.
    std::vector<document::TReplayButton> Buttons() const
    {
        // Collected in the order of the enum's values, 0 to 3, so the lists the tests expect must
        // be written in that order.
        std::vector<document::TReplayButton> shown;
        for (int i = 0; i < 4; ++i) {
            const auto b = static_cast<document::TReplayButton>(i);
            if (Shown(notebook_->ReplayButton(b))) shown.push_back(b);
        }
        return shown;
    }
    // Sends the parent the message a clicked button sends, so neither mouse nor focus is needed. A
    // hidden button cannot be pressed by a pupil, hence the check; its failure leaves only this
    // method, and the calling test goes on.
    void Press(document::TReplayButton b)
    {
        HWND button = notebook_->ReplayButton(b);
        ASSERT_TRUE(Shown(button));
        SendMessageW(notebook_->Handle(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
                     reinterpret_cast<LPARAM>(button));
    }
    // KillTimer succeeds only if the timer exists, so the answer comes at the price of stopping
    // it. Ask only where no replay should be running: during one, this would halt it.
    bool TimerRuns() { return KillTimer(notebook_->Handle(), NotebookWindow::ReplayTimer) != FALSE; }

    std::string recorded_;
    std::vector<TColor> picture_;
};

using B = document::TReplayButton;

TEST_F(NotebookReplayTest, OpeningAFileWithARecordingOffersItsReplayInTheShownWindow)
{
    RecordSession();
    // Makes sure that it is the opening of the file that shows the window.
    ASSERT_FALSE(notebook_->Visible());
    Open();
    Pump();
    EXPECT_TRUE(notebook_->Visible()) << "the offer is shown";
    EXPECT_EQ(BarText(), document::texts::ReplayQuestion);
    EXPECT_EQ(Buttons(), (std::vector<B>{B::RealSpeed, B::Faster, B::No}));
    // Goes through all four, Stop included, so the label of a button not yet shown is checked too.
    for (int i = 0; i < 4; ++i) {
        wchar_t text[128] = {};
        GetWindowTextW(notebook_->ReplayButton(static_cast<B>(i)), text, 128);
        EXPECT_EQ(win32::Narrow(text), document::ReplayButtonText(static_cast<B>(i)));
    }
    // At the top, above the lines; no box asked anything.
    const RECT text = WindowRect(notebook_->ReplayText());
    const RECT lines = WindowRect(notebook_->Lines());
    const RECT no = WindowRect(notebook_->ReplayButton(B::No));
    EXPECT_LT(text.top, lines.top);
    EXPECT_LE(no.bottom, lines.top);
    EXPECT_TRUE(messages_.empty());
    EXPECT_TRUE(IsWindowEnabled(lab_->Handle()));
    EXPECT_FALSE(TimerRuns()) << "no replay runs yet";
    // The offer alone must not clear or change the bench.
    EXPECT_TRUE(Picture() == picture_) << "the opened bench stays until the replay is asked for";
}

TEST_F(NotebookReplayTest, AcceptingPlaysToTheSavedBenchWithTheLabWindowOff)
{
    RecordSession();
    Open();
    Pump();
    Press(B::RealSpeed);
    EXPECT_TRUE(notebook_->Replay().Replaying());
    EXPECT_FALSE(IsWindowEnabled(lab_->Handle())) << "the pupil's hands are off during the replay";
    EXPECT_EQ(BarText(), document::texts::ReplayRunning);
    EXPECT_EQ(Buttons(), (std::vector<B>{B::Faster, B::Stop}));
    // Changes the speed in the middle of the replay, which also helps it end within WaitFor's few
    // seconds.
    Press(B::Faster);
    EXPECT_EQ(Buttons(), (std::vector<B>{B::Stop}));
    // Played by the window's own timer from the message loop.
    EXPECT_TRUE(WaitFor([this] { return !notebook_->Replay().Replaying(); }));
    EXPECT_EQ(BarText(), document::texts::ReplayDone);
    EXPECT_TRUE(Buttons().empty());
    EXPECT_TRUE(IsWindowEnabled(lab_->Handle()));
    EXPECT_FALSE(TimerRuns()) << "the replay's timer outlived it";
    form_->ScrollBox->Update();
    // The whole saved file is compared, not just the items on the bench, so a replay that leaves
    // anything saved different fails even if the picture is the same.
    EXPECT_EQ(document::SaveBench(*form_), recorded_);
    EXPECT_TRUE(Picture() == picture_) << "the replayed bench looks otherwise";
    EXPECT_TRUE(messages_.empty());
}

TEST_F(NotebookReplayTest, NoAndStopGiveTheBenchBack)
{
    const struct {
        const char* Name;
        bool Start; // the replay begins before the button
        B Button;
    } cases[] = {{"no", false, B::No}, {"stop", true, B::Stop}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Recorded and opened again for each case, since the one before has used up its offer and
        // may have left the bench changed.
        RecordSession();
        Open();
        Pump();
        if (c.Start) {
            Press(B::RealSpeed);
            // Without a running replay, the stop case would prove nothing.
            ASSERT_TRUE(notebook_->Replay().Replaying());
        }
        Press(c.Button);
        EXPECT_FALSE(notebook_->Replay().Replaying());
        EXPECT_FALSE(Shown(notebook_->ReplayText())) << "the bar is gone";
        EXPECT_TRUE(Buttons().empty());
        EXPECT_TRUE(IsWindowEnabled(lab_->Handle()));
        EXPECT_FALSE(TimerRuns());
        // Nothing more of the recording is played.
        const std::size_t before = form_->ScrollBox->ControlList().size();
        // 2000 is longer than the whole recorded session of 300 + 400 + 500 = 1200, so a replay
        // still tied to the timer service would have time to add its items.
        TTimerService::Instance().Advance(2000);
        EXPECT_EQ(form_->ScrollBox->ControlList().size(), before) << "a stopped replay played on";
        // The picture is compared only where no replay began; a stopped one has already played
        // part of the recording onto the bench.
        if (!c.Start) {
            EXPECT_TRUE(Picture() == picture_) << "No changed the opened bench";
        }
    }
}

} // namespace
