// The replay's offer and play as every desktop host has it, with the host's
// window played by the test: when it is offered, what the bar says and
// shows, when the lab window is off, and how a replay starts, runs and ends.
#include "app/SolubilityForm.h"
#include "document/BenchFile.h"
#include "document/ReplayOffer.h"
#include "document/Texts.h"
#include "platform/Host.h"
#include "platform/Timers.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using document::TRecording;
using document::TReplayBar;
using document::TReplayButton;
using document::TReplayOffer;
using TState = TReplayBar::TState;

// Used both to compare bars and to pick random presses. The random test takes an index modulo 4,
// so the length of this list and that number have to stay in step.
constexpr TReplayButton AllButtons[] = {TReplayButton::RealSpeed, TReplayButton::Faster, TReplayButton::No,
                                        TReplayButton::Stop};

// Plays the host's window by writing down what it is asked. Sizes, the lab switch and the bar go
// into Log, while the timer and the paints are kept as flags and counts, so they do not appear
// when a test compares the whole Log.
class FakeHost : public document::TReplayHost {
public:
    std::vector<std::string> Log; // what the host was asked, in order
    TReplayBar Bar;
    bool LabOn = true;
    bool Stepping = false;
    int Interval = 0;
    int Ticks = 0;
    int Actions = 0;
    std::vector<std::string> Said;
    std::function<void()> DuringAction; // run inside each action's paint
    TSolubilityForm* Form = nullptr;

    void SizeBench(int width, int height) override
    {
        Log.push_back("size " + std::to_string(width) + " " + std::to_string(height));
        // As a window does: the form lays its bench out at the new size.
        if (Form != nullptr) {
            // The request gives the size of the bench alone, so the width of the panel beside it
            // is added to get the form's client width. Realign then gives the scroll box the width
            // asked for.
            Form->FormClientWidth = Form->ScrollBoxPanel->Width() + width;
            Form->FormClientHeight = height;
            Form->SetBounds(Form->Left(), Form->Top(), Form->FormClientWidth, Form->FormClientHeight);
            Form->Realign();
        }
    }
    void EnableLab(bool on) override
    {
        Log.push_back(on ? "lab on" : "lab off");
        LabOn = on;
    }
    void PaintTick() override { ++Ticks; }
    void PaintAction() override
    {
        ++Actions;
        if (DuringAction) DuringAction();
    }
    void ShowBar(const TReplayBar& bar) override
    {
        // Only the text of the bar is logged; state and buttons are read from the copy in Bar.
        Log.push_back(std::string("bar ") + bar.Text);
        Bar = bar;
    }
    void StartSteps(int intervalMs) override
    {
        Stepping = true;
        Interval = intervalMs;
    }
    void StopSteps() override { Stepping = false; }
    void ShowMessage(const std::string& text) override { Said.push_back(text); }
};

class ReplayOfferTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The host and a cleared timer service must be in place before the form is made. The offer
        // comes last because it needs the finished form, and host_.Form is set before it so that a
        // size request always finds the form.
        SetCurrentHost(&headless_);
        TTimerService::Instance().Reset();
        form_ = std::make_unique<TSolubilityForm>(nullptr);
        form_->Loaded();
        form_->DoShow();
        host_.Form = form_.get();
        offer_ = std::make_unique<TReplayOffer>(*form_, host_);
        // Marks each reset in the host's log, so tests can check its place among the other
        // requests.
        offer_->AfterReset = [this] { host_.Log.push_back("reset"); };
    }
    void TearDown() override
    {
        // Taken down in reverse order: the offer works on the form and goes first, and the current
        // host is cleared when nothing uses it any more.
        offer_.reset();
        form_.reset();
        SetCurrentHost(nullptr);
    }
    // Counts everything on the bench, including what a new laboratory already holds. Tests
    // therefore compare with a count taken on an empty bench, not with a fixed number.
    std::size_t Items() const { return form_->ScrollBox->ControlList().size(); }
    // A notebook brought back with this recording, as opening a file does.
    void Restore(const std::string& script)
    {
        // Only the script is filled in. Everything else in the saved notebook keeps its default.
        TNotebook::TSaved saved;
        saved.Script = script;
        form_->Notebook.Restore(std::move(saved));
    }
    // A short session: a tube, a water bottle, time passing between.
    TRecording RecordSession()
    {
        // A new bench begins a new recording. On its clock the tube comes at 300 ms, the bottle at
        // 700 and the end at 1200; the step lengths in the tests below are chosen around these
        // moments.
        form_->NewBench();
        TTimerService::Instance().Advance(300);
        form_->CMTubeClick(nullptr);
        TTimerService::Instance().Advance(400);
        form_->CMWaterClick(nullptr);
        TTimerService::Instance().Advance(500);
        return {form_->Notebook.ScriptStart(), form_->Notebook.Script()};
    }
    static bool Same(const TReplayBar& a, const TReplayBar& b)
    {
        // Compares what the pupil would see: each button, the state and the text by its
        // characters, since Text is a plain pointer and equal texts may lie at different
        // addresses.
        for (TReplayButton button : AllButtons)
            if (a.Shows(button) != b.Shows(button)) return false;
        return a.State == b.State && std::string(a.Text) == b.Text;
    }

    HeadlessHost headless_;
    FakeHost host_;
    std::unique_ptr<TSolubilityForm> form_;
    std::unique_ptr<TReplayOffer> offer_;
};

TEST_F(ReplayOfferTest, ANotebookBroughtBackIsOfferedOnlyWhenItHoldsThePupilsActions)
{
    // Calls, presses, moves and keys count as actions. Waits, resizes and scrolls do not, so a
    // script made only of those is not offered, and neither is any script while Offering is false.
    const struct {
        const char* Script;
        bool Offering;
        bool Offered;
    } cases[] = {
        {"start\nwait 200\ncall CMTubeClick\nwait 100\n", true, true},
        {"start\npress left 10 10\nmove 20 20\nrelease left 20 20\n", true, true},
        {"start\nwait 50\nmove 20 20\n", true, true},
        {"start\nkey tab\n", true, true},
        {"start\nwait 200\nwait 300\n", true, false},
        {"start\nresize 500 300\nwait 100\nscroll 0 40\nresize 600 300\n", true, false},
        {"start\n", true, false},
        {"", true, false},
        // A line the recorder never writes: nothing to replay.
        {"start\ncall CMTubeClick\nfly away\n", true, false},
        // The autosave brought back at start is not offered.
        {"start\nwait 200\ncall CMTubeClick\n", false, false},
    };
    // The same offer object runs through all the cases, so a case that is not offered also shows
    // that an earlier offer is taken back.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Script);
        offer_->SetOffering(c.Offering);
        // Remembers where this case's log entries begin. The check of the size after Restore keeps
        // the index below within the log.
        const std::size_t before = host_.Log.size();
        Restore(c.Script);
        ASSERT_GT(host_.Log.size(), before);
        EXPECT_EQ(host_.Log[before], "reset") << "the host shows the new lines first";
        EXPECT_EQ(offer_->Offered(), c.Offered);
        EXPECT_EQ(host_.Bar.State, c.Offered ? TState::Offered : TState::Hidden);
        if (c.Offered) {
            EXPECT_STREQ(host_.Bar.Text, document::texts::ReplayQuestion);
            // The offer shows every button except Stop, which belongs to a running replay.
            for (TReplayButton b : AllButtons) EXPECT_EQ(host_.Bar.Shows(b), b != TReplayButton::Stop);
            EXPECT_EQ(host_.Log.back(), std::string("bar ") + document::texts::ReplayQuestion);
        }
        EXPECT_FALSE(offer_->Replaying());
        EXPECT_TRUE(host_.LabOn);
    }
}

TEST_F(ReplayOfferTest, AnOfferGoesWithTheNextBenchAndTheReplaysOwnFirstBenchIsNotOffered)
{
    Restore("start\ncall CMTubeClick\n");
    ASSERT_TRUE(offer_->Offered());
    form_->NewBench();
    EXPECT_FALSE(offer_->Offered());
    EXPECT_EQ(host_.Bar.State, TState::Hidden);

    // A recording that starts from a bench file whose own notebook holds actions.
    const TRecording earlier = RecordSession();
    const std::string start = document::SaveBench(*form_);
    // Checks the premise: the bench file carries a notebook that would be offered if it were
    // opened by hand. Without actions in it the test would prove nothing.
    ASSERT_TRUE(TReplayOffer::HasActions(earlier.Script));
    offer_->Offer({start, "start\nwait 100\ncall CMRodClick\nwait 100\n"});
    host_.Log.clear();
    offer_->Press(TReplayButton::RealSpeed);
    ASSERT_TRUE(offer_->Replaying());
    EXPECT_FALSE(offer_->Offered());
    EXPECT_EQ(host_.Bar.State, TState::Running);
    // The exact list is the proof: making the first bench logs two resets, and no bar with the
    // question appears between them and the start. The script has no resize, so no size is logged
    // either.
    EXPECT_EQ(host_.Log, (std::vector<std::string>{"reset", "reset", "lab off",
                                                   std::string("bar ") + document::texts::ReplayRunning}))
        << "the first bench's notebook was not offered";
}

TEST_F(ReplayOfferTest, StartFasterStopNoAndTheEndShowWhatTheyShould)
{
    const TRecording recording = RecordSession();
    const std::size_t recorded = Items();
    // Builds an expected bar. The button's enumerator value is its index in Buttons, and buttons
    // that are not named stay off.
    const auto bar = [](TState state, const char* text, std::vector<TReplayButton> shown) {
        TReplayBar b;
        b.State = state;
        b.Text = text;
        for (TReplayButton s : shown) b.Buttons[static_cast<int>(s)] = true;
        return b;
    };
    using B = TReplayButton;
    const TReplayBar offered = bar(TState::Offered, document::texts::ReplayQuestion, {B::RealSpeed, B::Faster, B::No});
    const TReplayBar slow = bar(TState::Running, document::texts::ReplayRunning, {B::Faster, B::Stop});
    const TReplayBar fast = bar(TState::Running, document::texts::ReplayRunning, {B::Stop});
    const TReplayBar done = bar(TState::Done, document::texts::ReplayDone, {});
    const TReplayBar hidden = bar(TState::Hidden, "", {});

    // No: the offer goes, and its buttons no longer start anything.
    offer_->Offer(recording);
    EXPECT_TRUE(Same(host_.Bar, offered));
    offer_->Press(B::No);
    EXPECT_TRUE(Same(host_.Bar, hidden));
    EXPECT_FALSE(offer_->Offered());
    // Pressed after the offer was turned down, so there is no recording left for these buttons to
    // start.
    offer_->Press(B::RealSpeed);
    offer_->Press(B::Faster);
    EXPECT_FALSE(offer_->Replaying());

    // Real speed, then faster while under way, to the end.
    offer_->Offer(recording);
    offer_->Press(B::RealSpeed);
    EXPECT_TRUE(Same(host_.Bar, slow));
    EXPECT_EQ(offer_->Speed(), 1);
    EXPECT_FALSE(host_.LabOn);
    EXPECT_TRUE(host_.Stepping);
    EXPECT_EQ(host_.Interval, TReplayOffer::StepInterval);
    // Taken just after the start, when the replay has made its first bench and nothing has been
    // played on it.
    const std::size_t empty = Items(); // a new laboratory's bench
    EXPECT_LT(empty, recorded);
    offer_->Step(250); // 250 ms: before the tube came at 300
    EXPECT_EQ(Items(), empty);
    offer_->Press(B::Faster);
    EXPECT_TRUE(Same(host_.Bar, fast));
    EXPECT_EQ(offer_->Speed(), TReplayOffer::FastSpeed);
    // The fast speed multiplies the time: 25 ms become 100 and bring the replay to 350, past the
    // tube at 300 but before the bottle at 700.
    offer_->Step(25); // 100 ms more: the tube came
    EXPECT_EQ(Items(), empty + 1);
    EXPECT_TRUE(offer_->Replaying());
    // Far more than the 850 ms that are left, so the replay has to end by itself at the end of the
    // recording.
    offer_->Step(1000);
    EXPECT_FALSE(offer_->Replaying());
    EXPECT_TRUE(Same(host_.Bar, done));
    EXPECT_TRUE(host_.LabOn);
    EXPECT_FALSE(host_.Stepping);
    EXPECT_EQ(Items(), recorded);

    // Faster from the offer; stopped halfway: the bench stays where it got to.
    offer_->Offer(recording);
    offer_->Press(B::Faster);
    EXPECT_TRUE(Same(host_.Bar, fast));
    // Started fast, 100 ms become 400, again between the tube at 300 and the bottle at 700.
    offer_->Step(100); // 400 ms: the tube, not yet the water
    EXPECT_EQ(Items(), empty + 1);
    offer_->Press(B::Stop);
    EXPECT_FALSE(offer_->Replaying());
    EXPECT_TRUE(Same(host_.Bar, hidden));
    EXPECT_TRUE(host_.LabOn);
    EXPECT_FALSE(host_.Stepping);
    // Long enough to play the whole recording, so an unchanged count shows that nothing of it is
    // still pending.
    offer_->Step(10000);
    EXPECT_EQ(Items(), empty + 1) << "a stopped replay plays no more";
    EXPECT_TRUE(host_.Said.empty());
}

TEST_F(ReplayOfferTest, AReplayEndsInTheRecordedBench)
{
    const TRecording recording = RecordSession();
    // The same update comes before both saves, so the two texts describe the bench in the same
    // condition.
    form_->ScrollBox->Update();
    const std::string recorded = document::SaveBench(*form_);
    // Opened as a file: the recording comes back and is offered.
    form_->NewBench();
    // LoadBench returns a variant, and holding a TLoadError means that the file could not be read.
    // A successful load brings back the notebook, and that makes the offer.
    ASSERT_FALSE(std::holds_alternative<document::TLoadError>(document::LoadBench(*form_, recorded)));
    ASSERT_TRUE(offer_->Offered());
    offer_->Press(TReplayButton::RealSpeed);
    // Plays in the steps a real timer would use. The limit of 100 keeps a replay that never ends
    // from hanging the test; the assertion after the loop reports it instead.
    for (int i = 0; i < 100 && offer_->Replaying(); ++i) offer_->Step(TReplayOffer::StepInterval);
    ASSERT_FALSE(offer_->Replaying());
    EXPECT_GE(host_.Actions, 2);
    form_->ScrollBox->Update();
    // The saved file includes the notebook, so the replay must leave behind the same recording as
    // well as the same bench.
    EXPECT_EQ(document::SaveBench(*form_), recorded);
    EXPECT_EQ(recording.Script, form_->Notebook.Script());
}

TEST_F(ReplayOfferTest, ADamagedRecordingIsToldAndTheLabStaysOn)
{
    // The script alone is readable and holds an action. The fault lies in the starting bench,
    // which is read only when the replay is started, so the message comes at the press.
    offer_->Offer({"{not a bench", "start\ncall CMTubeClick\n"});
    host_.Log.clear();
    offer_->Press(TReplayButton::RealSpeed);
    EXPECT_FALSE(offer_->Replaying());
    ASSERT_EQ(host_.Said.size(), 1u);
    EXPECT_TRUE(host_.LabOn);
    EXPECT_FALSE(host_.Stepping);
    // Looks through the whole log because the lab must not be switched off even for a moment
    // before the failure is found.
    for (const std::string& line : host_.Log) EXPECT_NE(line, "lab off");
}

TEST_F(ReplayOfferTest, AReplayWithinItsOwnActionIsIgnoredAndAStopThenWaitsForTheActionsEnd)
{
    // Three tubes, at 100, 200 and 300 ms. Only the first may appear, because the stop is pressed
    // while it is being painted.
    offer_->Offer({"", "start\nwait 100\ncall CMTubeClick\nwait 100\ncall CMTubeClick\nwait 100\ncall "
                       "CMTubeClick\nwait 100\n"});
    offer_->Press(TReplayButton::RealSpeed);
    const std::size_t empty = Items();
    bool inside = false;
    host_.DuringAction = [&] {
        // As a box's own loop would: the timer and the stop button.
        inside = true;
        // Either call would play all three tubes if it were not ignored. The count of actions has
        // to stay at 1.
        offer_->Step(10000);
        offer_->Play(10000);
        EXPECT_EQ(host_.Actions, 1) << "no action ran inside another";
        // Stop is only noted here. The replay is still running and the lab still off until the
        // action that is under way returns.
        offer_->Press(TReplayButton::Stop);
        EXPECT_TRUE(offer_->Replaying()) << "the replay stops after the action, not within it";
        EXPECT_FALSE(host_.LabOn);
        host_.DuringAction = nullptr;
    };
    // Reaches the first tube at 100 ms and enters the callback from its paint. When Play returns,
    // the action is over and the stop has taken effect.
    offer_->Play(150);
    EXPECT_TRUE(inside);
    EXPECT_FALSE(offer_->Replaying());
    EXPECT_TRUE(host_.LabOn);
    EXPECT_EQ(host_.Bar.State, TState::Hidden);
    EXPECT_EQ(Items(), empty + 1);
    EXPECT_EQ(host_.Actions, 1);
}

TEST_F(ReplayOfferTest, TheLabWindowIsSizedBeforeTheReplaysFirstBenchIsMade)
{
    // Recorded at another size than the form's own.
    const int width = form_->ScrollBox->Width() + 120;
    const int height = form_->ScrollBox->Height() + 60;
    // The first resize comes before any wait and so belongs to the start. The second stands after
    // two waits of 100 ms and is due at 200.
    const std::string script = "start\nresize " + std::to_string(width) + " " + std::to_string(height) +
                               "\nwait 100\ncall CMTubeClick\nwait 100\nresize 300 200\nwait 100\n";
    offer_->Offer({"", script});
    host_.Log.clear();
    offer_->Press(TReplayButton::RealSpeed);
    ASSERT_GE(host_.Log.size(), 2u);
    // If the bench were made before the size was set, "reset" would be logged first and the items
    // would be laid out for the wrong window.
    EXPECT_EQ(host_.Log[0], "size " + std::to_string(width) + " " + std::to_string(height));
    EXPECT_EQ(host_.Log[1], "reset") << "the first bench came after the size";
    EXPECT_EQ(form_->ScrollBox->Width(), width);
    // Later sizes come at their moments.
    offer_->Play(150);
    // rfind with position 0 tests only whether the entry begins with this text. At 150 ms the
    // second size is not due yet; the next 100 ms take the replay to 250 and past it.
    EXPECT_EQ(host_.Log.back().rfind("size 300 200", 0), std::string::npos);
    offer_->Play(100);
    EXPECT_NE(std::find(host_.Log.begin(), host_.Log.end(), "size 300 200"), host_.Log.end());
}

// Whatever the pupil presses, whenever the timer runs and a file comes: the
// lab window is off and the timer runs exactly while a replay runs, and the
// bar always says what the controller is doing.
TEST_F(ReplayOfferTest, RandomPressesKeepTheBarTheLabAndTheTimerInStep)
{
    const TRecording recording = RecordSession();
    for (unsigned seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        // Fixed seeds give the same sequence of random numbers on each run, so a failure can be
        // repeated from the seed in the trace.
        std::mt19937 random(seed);
        for (int step = 0; step < 120; ++step) {
            // Three of the seven values fall to default, so button presses are the most frequent
            // event. The others offer a recording, restore a notebook with or without actions, run
            // the timer or switch the offering, which is turned on three times out of four.
            switch (random() % 7) {
            case 0: offer_->Offer(recording); break;
            case 1: Restore(random() % 2 ? recording.Script : "start\nwait 100\n"); break;
            case 2: offer_->Step(random() % 300); break;
            case 3: offer_->SetOffering(random() % 4 != 0); break;
            default: offer_->Press(AllButtons[random() % 4]); break;
            }
            const TReplayBar& bar = offer_->Bar();
            // Checked after each event: the host's copy of the bar must equal the controller's
            // own, so a change that was not passed on is found at the step where it happened.
            ASSERT_TRUE(Same(host_.Bar, bar)) << "the host was told the bar";
            ASSERT_EQ(host_.LabOn, !offer_->Replaying());
            ASSERT_EQ(host_.Stepping, offer_->Replaying());
            ASSERT_EQ(bar.State == TState::Running, offer_->Replaying());
            ASSERT_EQ(bar.State == TState::Offered, offer_->Offered());
            ASSERT_EQ(bar.Shows(TReplayButton::Stop), offer_->Replaying());
            ASSERT_EQ(bar.Shows(TReplayButton::No), offer_->Offered());
            ASSERT_EQ(bar.State == TState::Hidden, std::string(bar.Text).empty());
        }
        // Ends a replay that may still be running. An open offer and the offering switch are
        // carried into the next seed.
        offer_->Press(TReplayButton::Stop);
    }
}

} // namespace
