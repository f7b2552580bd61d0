/*
 * Turns a recorded script into a list of timed actions and runs them on the lab window, letting
 * the timers tick in between. Begin parses the whole script before it touches the form, applies
 * the earliest sizes, then makes or loads the first bench. Play later advances the clock from one
 * action to the next and hands each to Run. The position and the next action's index persist
 * between calls of Play, so a recording can be played in slices of any length.
 */
#include "document/Replay.h"

#include "app/InputWords.h"
#include "document/Texts.h"
#include "platform/Bench.h"
#include "platform/Timers.h"

#include <algorithm>
#include <charconv>

namespace document {

namespace {

// The words are views into the line, so they are valid only while the script's text lives. A
// carriage return counts as a blank, so CRLF scripts split like LF ones.
std::vector<std::string_view> Words(std::string_view line)
{
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
        // Trailing blanks leave an empty word at the end of the line, which is dropped here.
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// Coordinates and waits within what the recorder ever writes.
constexpr long long Reach = 1'000'000;
// In ms, 86,400,000. It bounds one wait, not the sum of several.
constexpr long long LongestWait = 24LL * 3'600'000;

std::optional<long long> Whole(std::string_view word, long long least, long long most)
{
    long long value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // The whole word must be the number: "12px" stops early and is refused, as are an empty word
    // and a value too big for long long.
    if (error != std::errc() || end != word.data() + word.size() || value < least || value > most) return std::nullopt;
    return value;
}

} // namespace

std::variant<std::vector<TReplay::TAction>, std::string> TReplay::Parse(std::string_view script)
{
    std::vector<TAction> actions;
    // The running clock: wait lines move it and actions are stamped with it. "wait 200", a press,
    // "wait 50", a move give moments 200 and 250.
    std::int64_t at = 0;
    int number = 0;
    while (!script.empty()) {
        const auto end = script.find('\n');
        const std::string_view line = script.substr(0, end);
        script = end == std::string_view::npos ? std::string_view{} : script.substr(end + 1);
        ++number;
        const std::vector<std::string_view> w = Words(line);
        // Skipped lines are already counted, so the number in an error message matches the
        // script's own lines. "start" passes only before the first action.
        if (w.empty() || w[0].starts_with("#") || (w[0] == "start" && w.size() == 1 && actions.empty())) continue;
        const auto bad = [&] { return "line " + std::to_string(number) + " cannot be replayed: " + std::string(line); };
        TAction a;
        a.At = at;
        // Reads w[i] and w[i + 1] unchecked, so each caller tests the word count first in its &&
        // chain.
        const auto point = [&](std::size_t i) {
            const auto x = Whole(w[i], -Reach, Reach);
            const auto y = Whole(w[i + 1], -Reach, Reach);
            if (!x || !y) return false;
            a.X = static_cast<int>(*x);
            a.Y = static_cast<int>(*y);
            return true;
        };
        if (w[0] == "wait" && w.size() == 2) {
            const auto ms = Whole(w[1], 0, LongestWait);
            if (!ms) return bad();
            at += *ms;
            continue;
        }
        if ((w[0] == "press" || w[0] == "release") && w.size() == 4 && ButtonNamed(w[1]) && point(2)) {
            a.Kind = w[0] == "press" ? TAction::TKind::Press : TAction::TKind::Release;
            a.Button = *ButtonNamed(w[1]);
        } else if (w[0] == "move" && w.size() == 3 && point(1)) {
            a.Kind = TAction::TKind::Move;
        } else if (w[0] == "key" && (w.size() == 2 || (w.size() == 3 && w[2] == "shift")) && KeyNamed(w[1])) {
            a.Kind = TAction::TKind::Key;
            a.Key = *KeyNamed(w[1]);
            a.Shift = w.size() == 3 ? ssShift : 0;
        } else if (w[0] == "call" && w.size() == 2 && TSolubilityForm::OperationNamed(w[1]) != nullptr) {
            a.Kind = TAction::TKind::Call;
            a.Operation = std::string(w[1]);
        } else if (w[0] == "resize" && w.size() == 3 && point(1) && a.X >= 0 && a.Y >= 0 && a.X <= 4096 && a.Y <= 4096) {
            a.Kind = TAction::TKind::Resize;
        } else if (w[0] == "scroll" && w.size() == 3 && point(1)) {
            a.Kind = TAction::TKind::Scroll;
        } else {
            return bad();
        }
        actions.push_back(std::move(a));
    }
    // The script's length: its last action or its last wait.
    TAction end;
    end.At = at;
    end.Kind = TAction::TKind::Scroll;
    end.X = -1; // marks the end, never run
    actions.push_back(end);
    return actions;
}

std::variant<std::unique_ptr<TReplay>, TLoadError> TReplay::Begin(TSolubilityForm& form, const TRecording& recording,
                                                                  std::function<void(int, int)> onResize)
{
    auto parsed = Parse(recording.Script);
    if (const auto* why = std::get_if<std::string>(&parsed))
    {
        std::string message = texts::Damaged;
        message.replace(message.find("%s"), 2, *why);
        return TLoadError{message, *why};
    }
    std::vector<TAction> actions = std::move(std::get<std::vector<TAction>>(parsed));
    const std::int64_t length = actions.back().At;
    // Parse appends the end mark even to an empty script, so there is always one to read the
    // length from and remove.
    actions.pop_back();
    auto replay = std::unique_ptr<TReplay>(new TReplay(form, std::move(actions), length));
    replay->OnResize = std::move(onResize);
    // The sizes before the pupil's first action on the bench.
    for (const TAction& a : replay->actions_) {
        // These sizes are not consumed: next_ stays at 0, so Play runs them again at moment 0.
        if (a.At > 0 || a.Kind == TAction::TKind::Call || a.Kind == TAction::TKind::Press) break;
        if (a.Kind == TAction::TKind::Resize) replay->Run(a);
    }
    if (recording.Start.empty()) {
        form.NewBench();
    } else {
        auto loaded = LoadBench(form, recording.Start);
        if (auto* error = std::get_if<TLoadError>(&loaded)) return std::move(*error);
    }
    return replay;
}

TReplay::TReplay(TSolubilityForm& form, std::vector<TAction> actions, std::int64_t length)
    : form_(form), actions_(std::move(actions)), length_(length)
{
}

void TReplay::Play(std::int64_t ms, const std::function<void()>& afterTick, const std::function<void()>& afterAction)
{
    // A negative ms counts as 0, and the end never passes the recording's length.
    const std::int64_t end = std::min(length_, position_ + std::max<std::int64_t>(ms, 0));
    TTimerService& timers = TTimerService::Instance();
    for (;;) {
        // Ticks due before the next action, then the action, as the pupil's
        // input came between ticks.
        const std::int64_t until = next_ < actions_.size() ? std::min(end, actions_[next_].At) : end;
        // With actions at 100, 100 and 250, Play(200) from 0 advances 100, runs both (the second
        // after an advance of 0), advances 100 more and leaves the third for a later call.
        timers.Advance(until - position_, afterTick);
        position_ = until;
        // An action exactly at the end still runs in this call.
        if (next_ >= actions_.size() || actions_[next_].At > end) break;
        // next_ moves on before Run starts, so the action under way already counts as taken.
        Run(actions_[next_++]);
        if (afterAction) afterAction();
    }
}

void TReplay::Run(const TAction& a)
{
    TScrollBox* bench = form_.ScrollBox;
    switch (a.Kind) {
    case TAction::TKind::Press:
        // The pressed button is in the held set its own MouseDown receives, while a release takes
        // it out before MouseUp.
        held_ |= ButtonBit(a.Button);
        if (bench != nullptr) bench->MouseDown(a.Button, held_, a.X, a.Y);
        break;
    case TAction::TKind::Move:
        if (bench != nullptr) bench->MouseMove(held_, a.X, a.Y);
        break;
    case TAction::TKind::Release:
        held_ &= ~ButtonBit(a.Button);
        if (bench != nullptr) bench->MouseUp(a.Button, held_, a.X, a.Y);
        break;
    case TAction::TKind::Key:
        // As the host forwards it: the keyboard's own gestures follow.
        form_.KeyDown(a.Key, a.Shift);
        break;
    case TAction::TKind::Call:
        (form_.*TSolubilityForm::OperationNamed(a.Operation))(&form_);
        break;
    case TAction::TKind::Resize:
        if (OnResize) OnResize(a.X, a.Y);
        else if (bench != nullptr) bench->SetBounds(bench->Left(), bench->Top(), a.X, a.Y);
        break;
    case TAction::TKind::Scroll:
        if (bench != nullptr) bench->ScrollTo(a.X, a.Y);
        break;
    }
}

} // namespace document
