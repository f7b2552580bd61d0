#include "document/ReplayOffer.h"

#include "document/Texts.h"

#include <algorithm>
#include <variant>

namespace document {

const char* ReplayButtonText(TReplayButton button)
{
    static constexpr const char* Texts[] = {texts::ReplayRealSpeed, texts::ReplayFaster, texts::ReplayNo,
                                            texts::ReplayStop};
    return Texts[static_cast<int>(button)];
}

bool TReplayOffer::HasActions(const std::string& script)
{
    const auto parsed = TReplay::Parse(script);
    const auto* actions = std::get_if<std::vector<TReplay::TAction>>(&parsed);
    if (actions == nullptr || actions->empty()) return false;
    using TKind = TReplay::TAction::TKind;
    // The last action marks the end and is never run.
    return std::any_of(actions->begin(), actions->end() - 1,
                       [](const auto& a) { return a.Kind != TKind::Resize && a.Kind != TKind::Scroll; });
}

TReplayOffer::TReplayOffer(TSolubilityForm& form, TReplayHost& host)
    : form_(&form), host_(host), watch_([this](TComponent* gone) {
          if (gone != form_) return;
          form_ = nullptr;
          Stop();
      })
{
    watch_.Watch(form_);
    form_->Notebook.OnReset = [this] { NotebookReset(); };
}

TReplayOffer::~TReplayOffer()
{
    playing_ = false;
    Stop();
    if (form_ == nullptr) return;
    watch_.Unwatch(form_);
    form_->Notebook.OnReset = nullptr;
}

void TReplayOffer::Show(TReplayBar::TState state)
{
    using TState = TReplayBar::TState;
    bar_ = {};
    bar_.State = state;
    const bool offer = state == TState::Offered;
    switch (state) {
    case TState::Hidden: break;
    case TState::Offered: bar_.Text = texts::ReplayQuestion; break;
    case TState::Running: bar_.Text = texts::ReplayRunning; break;
    case TState::Done: bar_.Text = texts::ReplayDone; break;
    }
    bar_.Buttons[static_cast<int>(TReplayButton::RealSpeed)] = offer;
    bar_.Buttons[static_cast<int>(TReplayButton::No)] = offer;
    bar_.Buttons[static_cast<int>(TReplayButton::Faster)] = offer || (replay_ && speed_ < FastSpeed);
    bar_.Buttons[static_cast<int>(TReplayButton::Stop)] = replay_ != nullptr;
    host_.ShowBar(bar_);
}

// The core replaced the notebook: a new bench, a file opened, or a replay's
// first bench. A file whose notebook holds the pupil's actions is offered.
void TReplayOffer::NotebookReset()
{
    if (AfterReset) AfterReset();
    // A replay's own first bench, or one replaced under it, is not offered.
    if (beginning_ || replay_ || form_ == nullptr) return;
    const bool wasShown = bar_.State != TReplayBar::TState::Hidden;
    offered_.reset();
    const TNotebook& book = form_->Notebook;
    std::string script = book.Script();
    if (offering_ && HasActions(script))
        Offer({book.ScriptStart(), std::move(script)});
    else if (wasShown)
        Show(TReplayBar::TState::Hidden);
}

void TReplayOffer::Offer(const TRecording& recording)
{
    if (replay_) return;
    offered_ = recording;
    Show(TReplayBar::TState::Offered);
}

void TReplayOffer::Press(TReplayButton button)
{
    switch (button) {
    case TReplayButton::RealSpeed:
        if (offered_ && !replay_) Start(*offered_, 1);
        break;
    case TReplayButton::Faster:
        // Offered: begins fast; under way: goes on fast.
        if (replay_) {
            speed_ = FastSpeed;
            Show(TReplayBar::TState::Running);
        } else if (offered_) {
            Start(*offered_, FastSpeed);
        }
        break;
    case TReplayButton::No:
        if (replay_) break;
        offered_.reset();
        Show(TReplayBar::TState::Hidden);
        break;
    case TReplayButton::Stop: Stop(); break;
    }
}

bool TReplayOffer::Start(const TRecording& recording, int speed)
{
    if (form_ == nullptr || playing_) return false;
    Stop();
    // Kept: Begin replaces the notebook, and with it what was offered.
    const TRecording kept = recording;
    beginning_ = true;
    auto begun = TReplay::Begin(*form_, kept, [this](int width, int height) { host_.SizeBench(width, height); });
    beginning_ = false;
    if (auto* error = std::get_if<TLoadError>(&begun)) {
        host_.ShowMessage(error->Message);
        return false;
    }
    offered_.reset();
    replay_ = std::move(std::get<std::unique_ptr<TReplay>>(begun));
    speed_ = std::max(1, speed);
    // The replay drives the timers and the bench; the pupil's hands stay off.
    host_.EnableLab(false);
    Show(TReplayBar::TState::Running);
    host_.StartSteps(StepInterval);
    return true;
}

void TReplayOffer::Play(std::int64_t ms)
{
    // An action may show a box whose loop runs the host's timer and the
    // bar's buttons: the replay goes on, and stops, once that action is over.
    if (!replay_ || playing_) return;
    playing_ = true;
    replay_->Play(ms, [this] { host_.PaintTick(); }, [this] { host_.PaintAction(); });
    playing_ = false;
    host_.PaintTick();
    if (stopAsked_) {
        Stop();
        return;
    }
    if (replay_->Finished()) {
        Stop();
        Show(TReplayBar::TState::Done);
    }
}

void TReplayOffer::Stop()
{
    host_.StopSteps();
    stopAsked_ = playing_;
    if (!replay_ || playing_) return;
    replay_.reset();
    Show(TReplayBar::TState::Hidden);
    host_.EnableLab(true);
}

} // namespace document
