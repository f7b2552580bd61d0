// The replay of a file's recording as every desktop host offers and plays
// it: when a bench file whose notebook holds the pupil's actions is opened,
// a bar offers its replay (real speed or faster) without asking in a box;
// the replay then runs from the host's repeating timer with the lab window
// off, and the bar says where it is. The host gives the window operations;
// this class decides what happens and what the bar shows.
#pragma once

#include "app/SolubilityForm.h"
#include "document/BenchFile.h"
#include "document/Replay.h"
#include "platform/ComponentWatch.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace document {

enum class TReplayButton { RealSpeed, Faster, No, Stop };

// What the replay's bar shows. Text is empty while the bar is hidden.
struct TReplayBar {
    enum class TState { Hidden, Offered, Running, Done };
    TState State = TState::Hidden;
    const char* Text = "";
    bool Buttons[4] = {}; // visible, by TReplayButton
    bool Shows(TReplayButton b) const { return Buttons[static_cast<int>(b)]; }
};

// A button's text, from the core's text table.
const char* ReplayButtonText(TReplayButton button);

class TReplayHost {
public:
    virtual ~TReplayHost() = default;
    // Sizes the lab window so that its bench is width × height, and lays it out.
    virtual void SizeBench(int width, int height) = 0;
    // The pupil's hands on the lab window: off while a replay runs. The host
    // also holds its own clock then, since the replay drives the timers.
    virtual void EnableLab(bool on) = 0;
    // Paints the bench after a timer tick, and the whole window after an action.
    virtual void PaintTick() = 0;
    virtual void PaintAction() = 0;
    // The bar changed. Offered and Running: the notebook window is shown.
    virtual void ShowBar(const TReplayBar& bar) = 0;
    // A repeating timer every intervalMs calling TReplayOffer::Step with the
    // real ms that passed since the last step (or since it started).
    virtual void StartSteps(int intervalMs) = 0;
    virtual void StopSteps() = 0;
    virtual void ShowMessage(const std::string& text) = 0;
};

class TReplayOffer {
public:
    static constexpr int StepInterval = 40; // ms of real time between two steps
    static constexpr int FastSpeed = 4;

    // Listens to the form's notebook (its OnReset) until destroyed or the form goes.
    TReplayOffer(TSolubilityForm& form, TReplayHost& host);
    ~TReplayOffer();
    TReplayOffer(const TReplayOffer&) = delete;
    TReplayOffer& operator=(const TReplayOffer&) = delete;

    // Told after the notebook was replaced (hosts show its lines afresh).
    std::function<void()> AfterReset;

    // Whether an opened file's recording is offered (off while the autosave
    // is brought back at start).
    void SetOffering(bool on) { offering_ = on; }
    bool Offered() const { return offered_.has_value(); }
    bool Replaying() const { return replay_ != nullptr; }
    const TReplayBar& Bar() const { return bar_; }

    // Whether a recorded script holds anything the pupil did, not only waits,
    // sizes and scrolls.
    static bool HasActions(const std::string& script);

    // Offers a recording (shows the bar); not while a replay runs.
    void Offer(const TRecording& recording);
    // A button of the bar was pressed.
    void Press(TReplayButton button);
    // Begins a replay at speed times real time; false (and a message) when
    // the recording cannot be played.
    bool Start(const TRecording& recording, int speed);
    // Stops at once, or after the action under way.
    void Stop();
    // Plays ms of the recording now (tests drive it). Ignored while an action
    // of the replay runs (a box's own loop may call it).
    void Play(std::int64_t ms);
    // The host's timer: real ms that passed, times the speed.
    void Step(std::int64_t realMs) { Play(realMs * speed_); }
    int Speed() const { return speed_; }

private:
    void NotebookReset();
    void Show(TReplayBar::TState state);

    TSolubilityForm* form_;
    TReplayHost& host_;
    ComponentWatch watch_;
    TReplayBar bar_;
    std::unique_ptr<TReplay> replay_;
    std::optional<TRecording> offered_;
    int speed_ = 1;
    bool offering_ = true;
    bool beginning_ = false; // a replay puts its first bench in place
    bool playing_ = false;   // inside TReplay::Play
    bool stopAsked_ = false; // ... and asked to stop meanwhile
};

} // namespace document
