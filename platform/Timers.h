// Timers and the timer service that fires them.
#pragma once

#include "platform/Classes.h"
#include "platform/Controls.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

// Thrown when no more timers can be made.
class EOutOfResources : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Ticks every Interval ms after it was enabled (or its Interval set), while
// Enabled and OnTimer are set. At most one tick is pending per timer: late
// ticks coalesce. Simultaneous ticks fire in creation order. A timer may be
// freed inside its own OnTimer.
class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* AOwner); // throws EOutOfResources past the limit
    ~TTimer() override;

    unsigned Interval() const { return interval_; }
    void SetInterval(unsigned ms);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool e);
    // An idle timer keeps its place in time but wakes nobody: its ticks are
    // left out (NextDue too, so a real host sleeps), and when it stops being
    // idle it ticks again on the beat it always had. For an owner whose tick
    // could do nothing for now.
    bool Idle() const { return idle_; }
    void SetIdle(bool idle);
    // A sleeping timer, too, wakes nobody and keeps its beat, but it is not
    // part of its owner's state: it says when it would tick (DueIn) as if it
    // had ticked all along. For an owner whose ticks do nothing until some
    // input comes; the owner wakes it then, and a bench file never tells
    // a sleeping timer from a ticking one.
    bool Asleep() const { return asleep_; }
    void SetAsleep(bool asleep);
    // Milliseconds until the next tick; for a bench file, which resumes the
    // timer with the same phase.
    std::int64_t DueIn() const;
    void Resume(std::int64_t dueIn, bool idle);
    TNotifyEvent OnTimer;

private:
    friend class TTimerService;
    void Restart(); // counts a whole interval from now
    // The first beat after now, the beats missed while resting skipped.
    std::int64_t NextBeat() const;
    void Rest(bool& flag, bool value);
    unsigned interval_ = 1000;
    bool enabled_ = true;
    bool idle_ = false;
    bool asleep_ = false;
    std::int64_t due_ = 0;
    std::uint64_t serial_ = 0;
};

// One per process. Time is in milliseconds from an arbitrary origin; tests
// and labsim drive it as a virtual clock, the Qt host from the real clock.
class TTimerService {
public:
    static TTimerService& Instance();

    std::int64_t Now() const { return now_; }
    // Virtual clock: moves time forward by ms, firing every due tick at its
    // own moment, in order; afterTick runs after each tick (hosts paint there).
    void Advance(std::int64_t ms, const std::function<void()>& afterTick = {});
    // Real clock: time jumps to now; each overdue timer fires once (coalesced).
    void RunDue(std::int64_t now, const std::function<void()>& afterTick = {});
    // A real host's clock moves only when a timer ticks, and stands still
    // while none is awake: it brings the clock up to now before each input,
    // so the input meets the ticks it came after and is timed when it came.
    // RealNow gives the host's real time, or nothing while the host holds
    // its clock (a replay runs it); unset (virtual clocks), CatchUp does
    // nothing.
    std::function<std::optional<std::int64_t>()> RealNow;
    void CatchUp();
    // When the next tick is due, or nothing when no timer is alive, enabled
    // and awake (neither idle nor asleep): then a host sleeps.
    std::optional<std::int64_t> NextDue() const;

    int LiveCount() const { return static_cast<int>(timers_.size()); }
    // A timer's place among the live ones, oldest first: simultaneous ticks
    // fire in this order.
    int IndexOf(const TTimer* t) const;
    // At most n live timers from now on; nothing: no limit.
    void SetLimit(std::optional<int> n) { limit_ = n; }
    std::optional<int> Limit() const { return limit_; }

    // Called whenever the schedule may have changed (a timer made, freed,
    // enabled, its interval set), so a real host can re-arm its clock.
    std::function<void()> OnScheduleChanged;

    // Observers told after every tick, however the clock is driven (the lab
    // notebook); they must not change what the timers do. Returns a token.
    int WatchTicks(std::function<void()> watcher);
    void UnwatchTicks(int token);

    // Back to time 0, no limit; live timers are kept. For tests.
    void Reset();

private:
    friend class TTimer;
    void Add(TTimer* t);
    void Remove(TTimer* t);
    void Changed();
    void Ticked();

    std::int64_t now_ = 0;
    std::uint64_t nextSerial_ = 0;
    std::optional<int> limit_;
    std::vector<TTimer*> timers_;
    std::vector<std::pair<int, std::function<void()>>> watchers_;
    int nextWatch_ = 1;
};
