// The Windows window's keys: pressed as Windows delivers them (virtual-key
// codes, Shift and Ctrl in the keyboard state), they leave the bench as the
// laboratory's own keys do (labsim's "key" commands), walk on from the
// bench's items to the panel's buttons and back, and press a button.
#include "LabWindowTest.h"

#include <string>
#include <vector>

namespace {

using WindowKeys = LabWindowTest;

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
