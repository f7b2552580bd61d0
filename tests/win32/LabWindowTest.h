// A lab window on the screen (under Wine, on Xvfb) and a twin laboratory
// with no window, with a tube and a water bottle set out alike on both, and
// keys pressed as Windows delivers them.
#pragma once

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

struct Press {
    WPARAM Vk;
    TShiftState Shift; // ssShift, ssCtrl
};

// The key as the laboratory names it, for the twin bench.
inline TKey KeyOf(WPARAM vk)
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

class LabWindowTest : public ::testing::Test {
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
