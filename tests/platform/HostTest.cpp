/*
 * Checks the global host that platform calls such as ShowMessage, PlaySound and Popup go through,
 * then the application and form classes above it. The host tests install a headless host with
 * SetCurrentHost, make the calls and read back what the host recorded. The current host is shared
 * state held by address, so a test that installs a local host resets it to nullptr before that
 * object goes out of scope. The form tests at the end install no host and only check layout and
 * window parameters.
 */
#include "platform/Forms.h"
#include "platform/Host.h"

#include <gtest/gtest.h>

namespace {

class HostTest : public testing::Test {
protected:
    HostTest() { SetCurrentHost(&host); }
    // Runs before the host member is destroyed, so the global does not outlive the object it
    // points to.
    ~HostTest() override { SetCurrentHost(nullptr); }
    HeadlessHost host;
};

// Remembers the form it ran.
class RunHost : public HeadlessHost {
public:
    // Returns at once instead of looping over events, so app.Run() comes back and the test can
    // look at Ran.
    void Run(TForm& form) override { Ran = &form; }
    TForm* Ran = nullptr;
};

class TMainForm : public TForm {
public:
    explicit TMainForm(TComponent* owner) : TForm(owner) {}
    void Loaded() override { WasLoaded = true; }
    bool WasLoaded = false;
};

} // namespace

TEST(Host, AStandInIsAlwaysThere)
{
    SetCurrentHost(nullptr);
    Host& standIn = CurrentHost();
    // There is nothing to expect here; the call only has to return with no host installed.
    ShowMessage("silence");
    EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 16);
    HeadlessHost mine;
    SetCurrentHost(&mine);
    EXPECT_EQ(&CurrentHost(), &mine);
    SetCurrentHost(nullptr);
    EXPECT_EQ(&CurrentHost(), &standIn);
}

TEST_F(HostTest, MessagesAndSoundsAreRecorded)
{
    ShowMessage("Tube image not loaded");
    EXPECT_EQ(host.Messages, (std::vector<std::string>{"Tube image not loaded"}));
    EXPECT_TRUE(PlaySound("pourliq.wav", 0, SND_ASYNC | SND_LOOP));
    EXPECT_EQ(host.CurrentSound, "pourliq.wav");
    PlaySound("poursol.wav", 0, SND_ASYNC | SND_LOOP);
    EXPECT_EQ(host.CurrentSound, "poursol.wav");
    // A null name stops the sound. It is still recorded as a third entry, with Stop set and an
    // empty name.
    PlaySound(nullptr, 0, SND_SYNC);
    EXPECT_EQ(host.CurrentSound, "");
    ASSERT_EQ(host.Sounds.size(), 3u);
    EXPECT_EQ(host.Sounds[0].Name, "pourliq.wav");
    EXPECT_EQ(host.Sounds[0].Flags, SND_ASYNC | SND_LOOP);
    EXPECT_FALSE(host.Sounds[1].Stop);
    EXPECT_TRUE(host.Sounds[2].Stop);
    EXPECT_EQ(host.Sounds[2].Name, "");
}

TEST_F(HostTest, SystemMetrics)
{
    const std::vector<std::pair<int, int>> cases = {{SM_CXFRAME, 4},    {SM_CYFRAME, 4},     {SM_CYCAPTION, 19},
                                                    {SM_CXVSCROLL, 16}, {SM_CYHSCROLL, 16},  {SM_CXSCREEN, 1024},
                                                    {SM_CYSCREEN, 768}};
    for (const auto& [index, value] : cases) EXPECT_EQ(GetSystemMetrics(index), value) << index;
}

TEST_F(HostTest, PopupMenuGoesToTheHostAndItemsClick)
{
    TForm form(nullptr);
    auto* menu = new TPopupMenu(&form);
    auto* item = new TMenuItem(&form);
    item->Caption = "Νερό";
    int clicks = 0;
    TObject* sender = nullptr;
    item->OnClick = [&](TObject* s) {
        ++clicks;
        sender = s;
    };
    menu->Items.push_back(item);
    menu->Popup(120, 80);
    ASSERT_EQ(host.Popups.size(), 1u);
    EXPECT_EQ(host.Popups[0].Menu, menu);
    EXPECT_EQ(host.Popups[0].X, 120);
    EXPECT_EQ(host.Popups[0].Y, 80);
    // Popup only recorded the menu, so the choice is made by hand through the recorded pointer.
    host.Popups[0].Menu->Items[0]->Click();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(sender, item);
    TMenuItem line(nullptr);
    line.Caption = "-";
    EXPECT_TRUE(line.IsLine());
    // The separator has no OnClick, so this click has to cope with an empty handler.
    line.Click();
}

TEST(Application, CreatesFormsRunsTheMainOneAndClearsTheGlobal)
{
    EXPECT_EQ(Application, nullptr);
    RunHost host;
    SetCurrentHost(&host);
    {
        // The inner scope destroys the application while the host still exists, and lets the check
        // after it see the global cleared.
        TApplication app;
        EXPECT_EQ(Application, &app);
        app.Initialize();
        TMainForm* first = nullptr;
        TMainForm* second = nullptr;
        app.CreateForm(first);
        app.CreateForm(second);
        EXPECT_TRUE(first->WasLoaded);
        EXPECT_EQ(app.MainForm, first);
        EXPECT_EQ(first->Owner(), &app);
        app.Run();
        EXPECT_EQ(host.Ran, first);
    }
    EXPECT_EQ(Application, nullptr);
    SetCurrentHost(nullptr);
}

TEST(Forms, RealignPutsLeftPanelsFirstAndGivesTheClientTheRest)
{
    TForm form(nullptr);
    form.FormClientWidth = 536;
    form.FormClientHeight = 348;
    auto* bench = new TScrollBox(&form);
    auto* panel = new TPanel(&form);
    // The bench is parented before the panel, yet the left panel must be placed first: it takes x
    // 0 to 37 and the bench gets 37 to 536.
    bench->Align = alClient;
    panel->Align = alLeft;
    panel->SetWidth(37);
    bench->SetParent(&form);
    panel->SetParent(&form);
    auto* top = new TPanel(&form);
    top->Align = alTop;
    top->SetHeight(10);
    // A hidden panel takes no room. Once shown, its 10 pixels push the other two down to y = 10.
    top->SetVisible(false);
    top->SetParent(&form);
    form.Realign();
    EXPECT_EQ(panel->BoundsRect(), Rect(0, 0, 37, 348));
    EXPECT_EQ(bench->BoundsRect(), Rect(37, 0, 536, 348));
    top->SetVisible(true);
    form.Realign();
    EXPECT_EQ(top->BoundsRect(), Rect(0, 0, 536, 10));
    EXPECT_EQ(panel->BoundsRect(), Rect(0, 10, 37, 348));
    EXPECT_EQ(bench->BoundsRect(), Rect(37, 10, 536, 348));
}

TEST(Forms, ShowCallsOnShowAndCreateParamsDescribesTheWindow)
{
    TForm form(nullptr);
    form.Caption = "Ορβεντίλα";
    form.SetBounds(10, 20, 544, 375);
    int shows = 0;
    form.OnShow = [&](TObject* sender) {
        EXPECT_EQ(sender, &form);
        ++shows;
    };
    form.DoShow();
    EXPECT_EQ(shows, 1);
    TCreateParams params;
    form.CreateParams(params);
    EXPECT_EQ(params.Caption, "Ορβεντίλα");
    EXPECT_EQ(params.Width, 544);
    EXPECT_EQ(params.Height, 375);
    TSpeedButton button(&form);
    int clicks = 0;
    button.OnClick = [&](TObject*) { ++clicks; };
    button.Click();
    EXPECT_EQ(clicks, 1);
}
