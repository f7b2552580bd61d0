// The Windows window's keys: pressed as Windows delivers them (virtual-key
// codes, Shift and Ctrl in the keyboard state), they leave the bench as the
// laboratory's own keys do (labsim's "key" commands), walk on from the
// bench's items to the panel's buttons and back, and press a button.
#include "app/Describe.h"
#include "app/SolubilityForm.h"
#include "frontend/win32/LabWindow.h"
#include "platform/Host.h"
#include "platform/Timers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Press {
    WPARAM Vk;
    TShiftState Shift; // ssShift, ssCtrl
};

// The key as the laboratory names it, for the twin bench.
TKey KeyOf(WPARAM vk)
{
    switch (vk) {
    case VK_TAB: return TKey::Tab;
    case VK_LEFT: return TKey::Left;
    case VK_RIGHT: return TKey::Right;
    case VK_UP: return TKey::Up;
    case VK_DOWN: return TKey::Down;
    case VK_RETURN: return TKey::Enter;
    case VK_SPACE: return TKey::Space;
    case VK_DELETE: return TKey::Delete;
    case VK_F1: return TKey::F1;
    default: return TKey::Escape;
    }
}

class WindowKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetCurrentHost(&host_);
        TTimerService::Instance().Reset();
        app_ = std::make_unique<TApplication>();
        Application = app_.get();
        Application->CreateForm(shown_);
        Application->CreateForm(twin_);
        window_ = std::make_unique<LabWindow>(GetModuleHandleW(nullptr), *shown_);
        window_->Show(SW_SHOWNOACTIVATE);
        twin_->DoShow();
    }
    void TearDown() override
    {
        SetKeys(0);
        window_.reset();
        Application = nullptr;
        app_.reset();
        SetCurrentHost(nullptr);
    }

    static void SetKeys(TShiftState shift)
    {
        BYTE state[256];
        GetKeyboardState(state);
        state[VK_SHIFT] = (shift & ssShift) != 0 ? 0x80 : 0;
        state[VK_CONTROL] = (shift & ssCtrl) != 0 ? 0x80 : 0;
        SetKeyboardState(state);
    }
    void Type(const std::vector<Press>& keys)
    {
        for (const Press& p : keys) {
            SetKeys(p.Shift);
            SendMessageW(window_->Handle(), WM_KEYDOWN, p.Vk, 1);
        }
        SetKeys(0);
    }
    // The same keys straight to the twin's laboratory, as labsim's "key" does.
    void TypeOnTwin(const std::vector<Press>& keys)
    {
        for (const Press& p : keys) twin_->KeyDown(KeyOf(p.Vk), p.Shift & ssShift);
    }

    // A left drag of an item by (dx, dy), on both benches.
    static void Move(TSolubilityForm& form, std::size_t item, int dx, int dy)
    {
        TScrollBox& bench = *form.ScrollBox;
        TControl* c = bench.ControlList().at(item);
        const int x = c->Left() + c->Width() / 2;
        const int y = c->Top() + c->Height() / 2;
        bench.MouseDown(mbLeft, ssLeft, x, y);
        for (int i = 1; i <= 8; ++i) bench.MouseMove(ssLeft, x + dx * i / 8, y + dy * i / 8);
        bench.MouseUp(mbLeft, 0, x + dx, y + dy);
    }
    // A tube, and a water bottle right of it, on both benches.
    void TubeAndWater()
    {
        for (TSolubilityForm* f : {shown_, twin_}) {
            const std::size_t before = f->ScrollBox->ControlList().size();
            f->CMTubeClick(nullptr);
            Move(*f, before, 80, 150);
            f->CMWaterClick(nullptr);
            Move(*f, before + 1, 250, 90);
        }
        window_->Refresh();
    }
    static std::vector<std::string> Names(const TSolubilityForm& form)
    {
        std::vector<std::string> names;
        for (const TControl* c : TBenchKeys::FocusOrder(*form.ScrollBox)) names.push_back(DescribeItem(*c, form.ShortNames));
        return names;
    }
    static std::vector<TColor> Pixels(TScrollBox& bench)
    {
        bench.Update();
        const TBitmap& image = bench.Image();
        std::vector<TColor> pixels;
        for (int y = 0; y < image.Height(); ++y)
            for (int x = 0; x < image.Width(); ++x) pixels.push_back(image.Pixel(x, y));
        return pixels;
    }
    int ButtonIndex(const TSpeedButton* b) const
    {
        const std::vector<TSpeedButton*> buttons = window_->Buttons();
        return static_cast<int>(std::find(buttons.begin(), buttons.end(), b) - buttons.begin());
    }

    HeadlessHost host_;
    std::unique_ptr<TApplication> app_;
    TSolubilityForm* shown_ = nullptr;
    TSolubilityForm* twin_ = nullptr;
    std::unique_ptr<LabWindow> window_;
};

struct Gesture {
    const char* Name;
    std::vector<Press> Keys;
    bool Changes; // the bench is not as it started
};

// The keyboard's gestures of the laboratory, each as Windows delivers it.
const Gesture Gestures[] = {
    {"PourWaterIntoTube", {{VK_TAB, 0}, {VK_TAB, 0}, {VK_SPACE, 0}, {VK_RETURN, 0}}, true},
    {"PourBySpaceTwice", {{VK_TAB, 0}, {VK_TAB, 0}, {VK_SPACE, 0}, {VK_SPACE, 0}}, true},
    {"BottleIntoTheBin", {{VK_TAB, 0}, {VK_TAB, 0}, {VK_SPACE, 0}, {VK_TAB, 0}, {VK_RETURN, 0}}, true},
    {"DeleteThrowsAway", {{VK_TAB, 0}, {VK_TAB, 0}, {VK_DELETE, 0}}, true},
    {"ArrowsMove", {{VK_TAB, 0}, {VK_LEFT, ssShift}, {VK_LEFT, 0}, {VK_DOWN, 0}, {VK_UP, ssShift}, {VK_RIGHT, 0}}, true},
    {"BackwardsFromTheEnd", {{VK_TAB, ssShift}, {VK_TAB, ssShift}, {VK_SPACE, 0}, {VK_RETURN, 0}}, true},
    {"EscapePutsBackThenUnmarks", {{VK_TAB, 0}, {VK_TAB, 0}, {VK_SPACE, 0}, {VK_ESCAPE, 0}, {VK_ESCAPE, 0}}, false},
};

class WindowGestures : public WindowKeys, public ::testing::WithParamInterface<Gesture> {};

TEST_P(WindowGestures, LeaveTheBenchAsTheLaboratorysKeys)
{
    const Gesture& g = GetParam();
    TubeAndWater();
    const std::vector<std::string> before = Names(*shown_);
    const std::vector<TColor> start = Pixels(*shown_->ScrollBox);
    Type(g.Keys);
    TypeOnTwin(g.Keys);
    TTimerService::Instance().Advance(4000);
    // The same focus, pick-up and target, the same items holding the same.
    EXPECT_EQ(TBenchKeys::FocusOrder(*shown_->ScrollBox).size(), TBenchKeys::FocusOrder(*twin_->ScrollBox).size());
    EXPECT_EQ(shown_->BenchKeys.PickedUp() == nullptr, twin_->BenchKeys.PickedUp() == nullptr);
    EXPECT_EQ(Names(*shown_), Names(*twin_));
    const std::vector<TColor> seen = Pixels(*shown_->ScrollBox);
    EXPECT_TRUE(seen == Pixels(*twin_->ScrollBox)) << "the benches' pictures differ";
    EXPECT_EQ(seen != start, g.Changes) << "the picture changed";
    if (std::string(g.Name).rfind("Pour", 0) == 0) {
        EXPECT_NE(Names(*shown_), before) << "the tube holds water";
    }
}

INSTANTIATE_TEST_SUITE_P(Table, WindowGestures, ::testing::ValuesIn(Gestures),
                         [](const auto& param) { return std::string(param.param.Name); });

TEST_F(WindowKeys, TabWalksTheItemsThenTheButtonsAndRound)
{
    TubeAndWater();
    const std::vector<TControl*> items = TBenchKeys::FocusOrder(*shown_->ScrollBox);
    const int buttons = static_cast<int>(window_->Buttons().size());
    ASSERT_GE(items.size(), 3u); // the tube, the bottle, the bin
    ASSERT_GE(buttons, 2);
    for (const TControl* item : items) {
        Type({{VK_TAB, 0}});
        EXPECT_EQ(window_->KeyStop(), LabWindow::OnBench);
        EXPECT_EQ(shown_->BenchKeys.Focused(), item);
    }
    for (int b = 0; b < buttons; ++b) {
        Type({{VK_TAB, 0}});
        EXPECT_EQ(window_->KeyStop(), b);
    }
    // Round to the bench, on its first item; back again to the last button.
    Type({{VK_TAB, 0}});
    EXPECT_EQ(window_->KeyStop(), LabWindow::OnBench);
    EXPECT_EQ(shown_->BenchKeys.Focused(), items.front());
    Type({{VK_TAB, ssShift}});
    EXPECT_EQ(window_->KeyStop(), buttons - 1);
    // Shift+Tab from the first button enters the bench at its last item.
    for (int b = buttons - 1; b > 0; --b) Type({{VK_TAB, ssShift}});
    EXPECT_EQ(window_->KeyStop(), 0);
    Type({{VK_TAB, ssShift}});
    EXPECT_EQ(window_->KeyStop(), LabWindow::OnBench);
    EXPECT_EQ(shown_->BenchKeys.Focused(), items.back());
    // Ctrl+Tab leaves the bench at once.
    Type({{VK_TAB, ssCtrl}});
    EXPECT_EQ(window_->KeyStop(), 0);
}

TEST_F(WindowKeys, KeysOnAButtonStayOffTheBenchButEscapeAndHelp)
{
    TubeAndWater();
    int notebook = 0;
    shown_->OnNotebook = [&] { ++notebook; };
    Type({{VK_TAB, 0}, {VK_TAB, 0}, {VK_SPACE, 0}});
    ASSERT_NE(shown_->BenchKeys.PickedUp(), nullptr);
    TControl* picked = shown_->BenchKeys.PickedUp();
    const int left = picked->Left();
    // On the notebook's button: arrows and Enter leave the bench be, Space presses it.
    Type({{VK_TAB, ssCtrl}});
    while (window_->KeyStop() != ButtonIndex(shown_->NotebookSB) && window_->KeyStop() != LabWindow::OnBench)
        Type({{VK_TAB, 0}});
    ASSERT_EQ(window_->KeyStop(), ButtonIndex(shown_->NotebookSB));
    Type({{VK_LEFT, 0}, {VK_RETURN, 0}});
    EXPECT_EQ(shown_->BenchKeys.PickedUp(), picked);
    EXPECT_EQ(picked->Left(), left);
    EXPECT_EQ(notebook, 0);
    Type({{VK_SPACE, 0}});
    EXPECT_EQ(notebook, 1);
    // Escape puts the picked-up item back from anywhere in the window.
    Type({{VK_ESCAPE, 0}});
    EXPECT_EQ(shown_->BenchKeys.PickedUp(), nullptr);
}

TEST_F(WindowKeys, OtherKeysAreLeftToWindows)
{
    for (WPARAM vk : {WPARAM('A'), WPARAM(VK_F2), WPARAM(VK_HOME), WPARAM(VK_INSERT)})
        EXPECT_FALSE(window_->ForwardKey(vk, 0)) << vk;
    EXPECT_EQ(SendMessageW(window_->Handle(), WM_GETDLGCODE, VK_TAB, 0) & DLGC_WANTALLKEYS, DLGC_WANTALLKEYS);
}

} // namespace
