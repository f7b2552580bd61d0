/*
 * Keeps the live timers in one list and fires those that are due. A timer joins the list in its
 * constructor, leaves it in its destructor, and holds the absolute time of its next beat, measured
 * on the service's clock. Changes to a timer adjust that time or its flags and then report a
 * changed schedule. The clock either steps from tick to tick or jumps to a given time, and
 * watchers are told after each handler.
 */
#include "platform/Timers.h"

#include <algorithm>

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner)
{
    TTimerService::Instance().Add(this);
}

TTimer::~TTimer()
{
    TTimerService::Instance().Remove(this);
}

void TTimer::SetInterval(unsigned ms)
{
    // Setting the same value must not restart the interval, or repeated calls would keep pushing
    // the tick away.
    if (ms == interval_) return;
    interval_ = ms;
    Restart();
}

void TTimer::SetEnabled(bool e)
{
    if (e == enabled_) return;
    enabled_ = e;
    Restart();
}

void TTimer::SetIdle(bool idle)
{
    Rest(idle_, idle);
}

void TTimer::SetAsleep(bool asleep)
{
    Rest(asleep_, asleep);
}

void TTimer::Rest(bool& flag, bool value)
{
    if (value == flag) return;
    // The timer rests while either flag is set, so due_ is moved on only when the last of them
    // clears.
    const bool rested = idle_ || asleep_;
    flag = value;
    // The beats missed while resting are skipped, not made up.
    if (rested && !idle_ && !asleep_) due_ = NextBeat();
    TTimerService::Instance().Changed();
}

std::int64_t TTimer::NextBeat() const
{
    const std::int64_t now = TTimerService::Instance().Now();
    // A zero interval has no beats to count and would divide by zero below.
    if (interval_ == 0 || due_ > now) return due_;
    // With due_ 100, interval 50 and now 230, 130 / 50 + 1 = 3 beats give 250. At now 200 the
    // result is also 250: strictly after now.
    return due_ + ((now - due_) / interval_ + 1) * static_cast<std::int64_t>(interval_);
}

std::int64_t TTimer::DueIn() const
{
    // An idle timer's file keeps the beat it stopped on; a sleeping one's,
    // the tick it would have next had it ticked, as a waking one does.
    return (asleep_ && !idle_ ? NextBeat() : due_) - TTimerService::Instance().Now();
}

void TTimer::Resume(std::int64_t dueIn, bool idle)
{
    TTimerService& service = TTimerService::Instance();
    // The flags are set directly, not through Rest, which could replace this due time with a
    // computed beat.
    due_ = service.Now() + dueIn;
    idle_ = idle;
    asleep_ = false;
    service.Changed();
}

void TTimer::Restart()
{
    TTimerService& service = TTimerService::Instance();
    due_ = service.Now() + interval_;
    service.Changed();
}

namespace {

bool Runs(const TTimer& t)
{
    return t.Enabled() && t.Interval() > 0 && !t.Idle() && !t.Asleep();
}

} // namespace

TTimerService& TTimerService::Instance()
{
    static TTimerService service;
    return service;
}

void TTimerService::Add(TTimer* t)
{
    // Checked before anything changes, so a throw leaves the list as it was.
    if (limit_ && LiveCount() >= *limit_) throw EOutOfResources("No more timers");
    // Serials are not reused, so a new timer at a freed one's address can be told apart.
    t->serial_ = nextSerial_++;
    t->due_ = now_ + t->interval_;
    timers_.push_back(t);
    Changed();
}

void TTimerService::Remove(TTimer* t)
{
    const auto it = std::find(timers_.begin(), timers_.end(), t);
    if (it == timers_.end()) return;
    timers_.erase(it);
    Changed();
}

int TTimerService::IndexOf(const TTimer* t) const
{
    const auto it = std::find(timers_.begin(), timers_.end(), t);
    return it == timers_.end() ? -1 : static_cast<int>(it - timers_.begin());
}

void TTimerService::Changed()
{
    // Calls a copy, so the handler may replace OnScheduleChanged while it runs.
    if (const std::function<void()> handler = OnScheduleChanged) handler();
}

std::optional<std::int64_t> TTimerService::NextDue() const
{
    std::optional<std::int64_t> next;
    for (const TTimer* t : timers_)
        if (Runs(*t) && (!next || t->due_ < *next)) next = t->due_;
    return next;
}

void TTimerService::Advance(std::int64_t ms, const std::function<void()>& afterTick)
{
    const std::int64_t end = now_ + std::max<std::int64_t>(ms, 0);
    for (;;) {
        // The earliest due tick; ties in creation order (timers_ is in creation order).
        TTimer* next = nullptr;
        // The list is searched afresh each round, since a handler may add, free or reschedule
        // timers.
        for (TTimer* t : timers_)
            if (Runs(*t) && t->due_ <= end && (next == nullptr || t->due_ < next->due_)) next = t;
        if (next == nullptr) break;
        now_ = std::max(now_, next->due_);
        // Moved on before the handler runs, which may free the timer. Counting from due_ keeps the
        // beat: due at 100 with interval 100, an advance from 0 to 250 fires at 100 and 200.
        next->due_ += next->interval_;
        if (const TNotifyEvent handler = next->OnTimer) {
            handler(next);
            Ticked();
            if (afterTick) afterTick();
        }
    }
    // A handler may have run the clock further (a modal loop ticking timers).
    now_ = std::max(now_, end);
}

void TTimerService::RunDue(std::int64_t now, const std::function<void()>& afterTick)
{
    now_ = std::max(now_, now);
    struct Due {
        TTimer* Timer;
        std::int64_t At;
        std::uint64_t Serial;
    };
    // Only timers due at this point are considered; one made by a handler waits for a later call.
    std::vector<Due> due;
    for (TTimer* t : timers_)
        if (Runs(*t) && t->due_ <= now_) due.push_back({t, t->due_, t->serial_});
    std::stable_sort(due.begin(), due.end(), [](const Due& a, const Due& b) { return a.At < b.At; });
    for (const Due& d : due) {
        // A handler may have freed, disabled or rescheduled this timer.
        const auto it = std::find(timers_.begin(), timers_.end(), d.Timer);
        // The pointer is looked up in the list before it is dereferenced, since the timer may be
        // gone.
        if (it == timers_.end() || (*it)->serial_ != d.Serial || !Runs(**it) || (*it)->due_ > now_) continue;
        TTimer* t = *it;
        // Counts from now, so the phase shifts, unlike in Advance: due at 100 with interval 50, at
        // now 230 it fires once and is next due at 280.
        t->due_ = now_ + t->interval_;
        if (const TNotifyEvent handler = t->OnTimer) {
            handler(t);
            Ticked();
            if (afterTick) afterTick();
        }
    }
}

void TTimerService::CatchUp()
{
    const std::function<std::optional<std::int64_t>()> realNow = RealNow;
    if (!realNow) return;
    if (const std::optional<std::int64_t> now = realNow()) RunDue(*now);
}

int TTimerService::WatchTicks(std::function<void()> watcher)
{
    watchers_.emplace_back(nextWatch_, std::move(watcher));
    return nextWatch_++;
}

void TTimerService::UnwatchTicks(int token)
{
    std::erase_if(watchers_, [token](const auto& w) { return w.first == token; });
}

void TTimerService::Ticked()
{
    // A watcher may unwatch (its owner freed by another); copies keep it safe.
    const auto watchers = watchers_;
    for (const auto& [token, watcher] : watchers) watcher();
}

void TTimerService::Reset()
{
    now_ = 0;
    limit_.reset();
    // Each timer gets a whole interval from time 0; its flags and the watchers stay.
    for (TTimer* t : timers_) t->due_ = t->interval_;
    Changed();
}
