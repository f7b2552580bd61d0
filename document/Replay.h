// A replay of the pupil's recorded actions (TNotebook::Script) on the lab
// window: the recording's first bench is put in place, then every action
// runs at its own moment on the laboratory's clock, the timers ticking in
// between exactly as they did, so the bench ends as the recorded one did.
//
// A host plays it at real speed or faster by calling Play with the time
// that passed (times a speed) from its own timer, in place of driving the
// timer service itself, and keeps the pupil's input away meanwhile.
#pragma once

#include "document/BenchFile.h"
#include "platform/Keys.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace document {

class TReplay {
public:
    // Puts the recording's first bench in place (a new laboratory's, or the
    // bench file it started from) and gets ready to play; or says why not,
    // leaving the bench: a damaged start, or a line the recorder never writes.
    // onResize becomes OnResize; the size the recording saw from its start is
    // given to it before the first bench is made, since a new bench is laid
    // out (and its bin placed) at the size it is made at.
    static std::variant<std::unique_ptr<TReplay>, TLoadError> Begin(TSolubilityForm& form, const TRecording& recording,
                                                                    std::function<void(int, int)> onResize = {});

    std::int64_t Length() const { return length_; }  // ms the whole recording lasts
    std::int64_t Position() const { return position_; }
    bool Finished() const { return next_ >= actions_.size() && position_ >= length_; }

    // Plays the next ms of the recording (not past its end): ticks through
    // TTimerService::Advance and actions at their moments. afterTick as
    // Advance's; afterAction after each action (hosts paint there too).
    void Play(std::int64_t ms, const std::function<void()>& afterTick = {},
              const std::function<void()>& afterAction = {});
    // To the end at once.
    void PlayToEnd(const std::function<void()>& afterTick = {}, const std::function<void()>& afterAction = {})
    {
        Play(length_ - position_, afterTick, afterAction);
    }

    // A `resize W H` line: the bench's new size. Hosts size their window;
    // without a handler the bench itself takes the size.
    std::function<void(int width, int height)> OnResize;

    struct TAction {
        enum class TKind { Press, Move, Release, Key, Call, Resize, Scroll };
        std::int64_t At = 0;
        TKind Kind = TKind::Move;
        TMouseButton Button = mbLeft;
        TKey Key = TKey::Escape;
        TShiftState Shift = 0; // a key's
        int X = 0;
        int Y = 0;
        std::string Operation;
    };
    // The actions of a script, or the first line that is not one the
    // recorder writes (Detail, in English).
    static std::variant<std::vector<TAction>, std::string> Parse(std::string_view script);

private:
    TReplay(TSolubilityForm& form, std::vector<TAction> actions, std::int64_t length);
    void Run(const TAction& action);

    TSolubilityForm& form_;
    std::vector<TAction> actions_;
    std::size_t next_ = 0;
    std::int64_t length_ = 0;
    std::int64_t position_ = 0;
    TShiftState held_ = 0;
};

} // namespace document
