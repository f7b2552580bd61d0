// A real host's clock moves only when a timer ticks and stands still while
// none is awake. Bench input brings it up to the real time first: a pour
// begun after a quiet while is then recorded as long as it was, and its
// replay on the virtual clock ends in the pupil's bench.
#include "app/SolubilityForm.h"
#include "document/BenchFile.h"
#include "document/Replay.h"
#include "platform/Host.h"
#include "platform/Timers.h"
#include "tube/Tube.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace {

class RealClockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetCurrentHost(&headless_);
        TTimerService::Instance().Reset();
        real_ = TTimerService::Instance().Now();
        TTimerService::Instance().RealNow = [this]() -> std::optional<std::int64_t> {
            return held_ ? std::nullopt : std::optional{real_};
        };
        form_ = std::make_unique<TSolubilityForm>(nullptr);
        form_->Loaded();
        form_->DoShow();
        form_->NewBench();
    }
    void TearDown() override
    {
        form_.reset();
        TTimerService::Instance().RealNow = nullptr;
        SetCurrentHost(nullptr);
    }
    TScrollBox& Bench() const { return *form_->ScrollBox; }
    // Real time passing as a real host sees it: the clock moves only at a
    // tick that came due, and not at all while no timer is awake.
    void Pass(std::int64_t ms)
    {
        for (const std::int64_t end = real_ + ms; real_ < end;) {
            real_ += 10;
            const auto due = TTimerService::Instance().NextDue();
            if (due && *due <= real_) TTimerService::Instance().RunDue(real_);
        }
    }
    TControl* Newest() const { return Bench().ControlList().back(); }
    static TPoint Centre(const TControl& c) { return {c.Left() + c.Width() / 2, c.Top() + c.Height() / 2}; }
    // A hand moving the mouse with a button held, in small steps.
    void Drag(TMouseButton button, TPoint from, TPoint to)
    {
        const TShiftState held = button == mbLeft ? ssLeft : ssRight;
        Bench().MouseDown(button, held, from.X, from.Y);
        for (int i = 1; i <= 10; ++i)
            Bench().MouseMove(held, from.X + (to.X - from.X) * i / 10, from.Y + (to.Y - from.Y) * i / 10);
        Bench().MouseUp(button, 0, to.X, to.Y);
    }
    void Click(TPoint at)
    {
        Bench().MouseDown(mbLeft, ssLeft, at.X, at.Y);
        Bench().MouseUp(mbLeft, 0, at.X, at.Y);
    }
    const TTube& Tube() const
    {
        for (const TControl* c : Bench().ControlList())
            if (const auto* tube = dynamic_cast<const TTube*>(c)) return *tube;
        throw std::logic_error("no tube on the bench");
    }
    std::vector<TNoteLine> LinesOf(TNoteKind kind) const
    {
        std::vector<TNoteLine> found;
        for (const TNoteLine& line : form_->Notebook.Lines())
            if (line.Kind == kind) found.push_back(line);
        return found;
    }

    HeadlessHost headless_;
    std::unique_ptr<TSolubilityForm> form_;
    std::int64_t real_ = 0;
    bool held_ = false;
};

TEST_F(RealClockTest, APourAfterAQuietWhileIsRecordedAsLongAsItWasAndItsReplayEndsInThePupilsBench)
{
    form_->CMTubeClick(nullptr);
    Drag(mbLeft, Centre(*Newest()), {Centre(*Newest()).X + 200, Centre(*Newest()).Y + 100});
    form_->CMWaterClick(nullptr);
    Drag(mbLeft, Centre(*Newest()), {Centre(*Newest()).X + 50, Centre(*Newest()).Y + 150});
    Pass(4000); // the pupil thinks; nothing ticks
    Drag(mbRight, Centre(*Newest()), Centre(Tube()));
    Pass(600);
    Click(Centre(Tube()));
    Pass(1000);
    const double poured = Tube().Liquid;
    ASSERT_GT(poured, 0);
    const auto started = LinesOf(TNoteKind::PourStarted);
    const auto ended = LinesOf(TNoteKind::PourEnded);
    ASSERT_EQ(started.size(), 1u);
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_GE(started[0].Time, 4000) << "the pour began after the quiet while";
    EXPECT_NEAR(static_cast<double>(ended[0].Time - started[0].Time), 600, 100);

    // The host holds its clock while a replay runs it.
    held_ = true;
    const document::TRecording recording{form_->Notebook.ScriptStart(), form_->Notebook.Script()};
    auto begun = document::TReplay::Begin(*form_, recording);
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<document::TReplay>>(begun));
    std::get<std::unique_ptr<document::TReplay>>(begun)->PlayToEnd();
    EXPECT_DOUBLE_EQ(Tube().Liquid, poured);
}

// A timer the input enables counts its interval from the input, not from
// the last tick before the quiet while; and a key is bench input too.
TEST_F(RealClockTest, InputCatchesTheClockUpButAHeldClockStaysPut)
{
    const std::int64_t before = TTimerService::Instance().Now();
    Pass(3000);
    EXPECT_EQ(TTimerService::Instance().Now(), before) << "nothing awake: the clock sleeps";
    form_->KeyDown(TKey::Tab, 0);
    EXPECT_EQ(TTimerService::Instance().Now(), before + 3000);
    Pass(500);
    held_ = true;
    Bench().MouseMove(0, 5, 5);
    EXPECT_EQ(TTimerService::Instance().Now(), before + 3000);
    held_ = false;
    Bench().MouseMove(0, 6, 6);
    EXPECT_EQ(TTimerService::Instance().Now(), before + 3500);

    TTimer timer(nullptr);
    timer.SetEnabled(false);
    timer.SetInterval(200);
    int ticks = 0;
    timer.OnTimer = [&](TObject*) { ++ticks; };
    Pass(1000);
    const auto notebook = Bench().OnInput;
    Bench().OnInput = [&](const TBenchInput& input, bool after) {
        if (!after) timer.SetEnabled(true);
        notebook(input, after);
    };
    Bench().MouseMove(0, 7, 7);
    Bench().OnInput = notebook;
    Pass(190);
    EXPECT_EQ(ticks, 0) << "the first tick comes a whole interval after the input";
    Pass(20);
    EXPECT_EQ(ticks, 1);
}

} // namespace
