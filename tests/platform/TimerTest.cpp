#include "platform/Timers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class TimerTest : public testing::Test {
protected:
    TimerTest()
    {
        EXPECT_EQ(service.LiveCount(), 0) << "a test left timers behind";
        service.Reset();
        service.OnScheduleChanged = [this] { ++scheduleChanges; };
    }
    ~TimerTest() override
    {
        service.OnScheduleChanged = nullptr;
        service.Reset();
    }

    // A timer owned by the test's owner that logs "name@time".
    TTimer* Make(const std::string& name, unsigned interval)
    {
        auto* t = new TTimer(&owner);
        t->Name = name;
        t->SetInterval(interval);
        t->OnTimer = [this, name](TObject*) { log.push_back(name + "@" + std::to_string(service.Now())); };
        return t;
    }

    TTimerService& service = TTimerService::Instance();
    TComponent owner{nullptr};
    std::vector<std::string> log;
    int scheduleChanges = 0;
};

using Log = std::vector<std::string>;

// An idle timer wakes nobody, neither the virtual clock nor a real host, and
// afterwards ticks on its old beat, the beats it missed skipped.
TEST_F(TimerTest, AnIdleTimerWakesNobodyAndKeepsItsBeat)
{
    TTimer* t = Make("a", 50);
    service.Advance(120);
    EXPECT_EQ(log, (std::vector<std::string>{"a@50", "a@100"}));
    const int changes = scheduleChanges;
    t->SetIdle(true);
    EXPECT_GT(scheduleChanges, changes);
    EXPECT_FALSE(service.NextDue().has_value());
    service.Advance(200);
    service.RunDue(400);
    EXPECT_EQ(log.size(), 2u);
    // Back at 400, exactly on a beat that idled: the next one is 450.
    t->SetIdle(false);
    EXPECT_EQ(service.NextDue(), 450);
    service.Advance(60);
    EXPECT_EQ(log, (std::vector<std::string>{"a@50", "a@100", "a@450"}));
    delete t;
}

// A sleeping timer rests like an idle one, but says when it would tick had
// it ticked all along (what a bench file keeps), so that a file cannot tell
// it from a ticking one. An idle timer keeps the beat it stopped on.
TEST_F(TimerTest, ASleepingTimerWakesNobodyAndSaysWhenItWouldTick)
{
    TTimer* sleeping = Make("s", 100);
    TTimer* idle = Make("i", 100);
    TTimer* ticking = Make("t", 100);
    service.Advance(30);
    const int changes = scheduleChanges;
    sleeping->SetAsleep(true);
    idle->SetIdle(true);
    EXPECT_GT(scheduleChanges, changes + 1);
    EXPECT_EQ(service.NextDue(), 100);
    service.Advance(1250);
    EXPECT_EQ(log, (Log{"t@100", "t@200", "t@300", "t@400", "t@500", "t@600", "t@700", "t@800", "t@900", "t@1000",
                        "t@1100", "t@1200"}));
    EXPECT_EQ(sleeping->DueIn(), ticking->DueIn());
    EXPECT_EQ(sleeping->DueIn(), 20);
    EXPECT_EQ(idle->DueIn(), 100 - 1280);
    // Both asleep and idle: the idle beat is what a file keeps.
    idle->SetAsleep(true);
    EXPECT_EQ(idle->DueIn(), 100 - 1280);
    idle->SetIdle(false);
    EXPECT_EQ(service.NextDue(), 1300);
    EXPECT_EQ(idle->DueIn(), 20);
    // Resuming from a file wakes it.
    sleeping->Resume(7, false);
    EXPECT_FALSE(sleeping->Asleep());
    log.clear();
    service.Advance(30);
    EXPECT_EQ(log, (Log{"s@1287", "t@1300"}));
    sleeping->SetAsleep(true);
    sleeping->SetAsleep(false);
    EXPECT_EQ(sleeping->DueIn(), 1387 - service.Now());
    delete sleeping;
    delete idle;
    delete ticking;
}

} // namespace

TEST_F(TimerTest, AdvanceFiresEachTickAtItsOwnMomentTiesInCreationOrder)
{
    Make("b", 100);
    Make("a", 50);
    Make("c", 100);
    int after = 0;
    service.Advance(250, [&] { ++after; });
    EXPECT_EQ(log, (Log{"a@50", "b@100", "a@100", "c@100", "a@150", "b@200", "a@200", "c@200", "a@250"}));
    EXPECT_EQ(after, 9);
    EXPECT_EQ(service.Now(), 250);
    EXPECT_EQ(service.NextDue(), 300);
}

TEST_F(TimerTest, CountsFromWhenEnabledOrItsIntervalIsSet)
{
    TTimer* t = Make("t", 100);
    service.Advance(30);
    t->SetInterval(40); // due at 70
    service.Advance(50);
    t->SetEnabled(false);
    service.Advance(100);
    t->SetEnabled(true); // at 180, due at 220
    service.Advance(45);
    t->SetInterval(40); // the same value changes nothing
    service.Advance(40);
    EXPECT_EQ(log, (Log{"t@70", "t@220", "t@260"}));
    EXPECT_EQ(service.Now(), 265);
}

TEST_F(TimerTest, DisabledHandlerlessOrZeroIntervalTimersNeverFire)
{
    Make("off", 10)->SetEnabled(false);
    Make("zero", 10)->SetInterval(0);
    auto* silent = new TTimer(&owner);
    silent->SetInterval(10);
    service.Advance(100);
    EXPECT_TRUE(log.empty());
}

// A host sleeps when nothing is due: a live timer that cannot tick is not due.
TEST_F(TimerTest, NothingIsDueWhileNoLiveTimerCanTick)
{
    TTimer* off = Make("off", 10);
    off->SetEnabled(false);
    Make("zero", 10)->SetInterval(0);
    service.Advance(35);
    EXPECT_FALSE(service.NextDue().has_value());
    off->SetEnabled(true); // at 35, due at 45
    EXPECT_EQ(service.NextDue(), 45);
    service.Advance(20);
    off->SetEnabled(false);
    EXPECT_FALSE(service.NextDue().has_value());
    EXPECT_EQ(log, (Log{"off@45", "off@55"}));
}

TEST_F(TimerTest, RunDueCoalescesLateTicks)
{
    Make("a", 100);
    Make("b", 30);
    service.RunDue(350);
    EXPECT_EQ(log, (Log{"b@350", "a@350"})) << "each once, the longest overdue first";
    log.clear();
    service.RunDue(375);
    EXPECT_EQ(log, Log{}) << "next due is now + interval";
    service.RunDue(450);
    EXPECT_EQ(log, (Log{"b@450", "a@450"}));
    EXPECT_EQ(service.NextDue(), 480);
}

TEST_F(TimerTest, ATimerMayBeFreedInItsOwnHandlerOrFreeAnother)
{
    TTimer* self = Make("self", 10);
    TTimer* victim = Make("victim", 10);
    TTimer* killer = Make("killer", 5);
    self->OnTimer = [&](TObject* sender) {
        log.push_back("self");
        delete static_cast<TTimer*>(sender);
    };
    killer->OnTimer = [&](TObject* sender) {
        log.push_back("killer");
        delete victim;
        delete static_cast<TTimer*>(sender);
    };
    service.Advance(100);
    EXPECT_EQ(log, (Log{"killer", "self"}));
    EXPECT_EQ(service.LiveCount(), 0);
    EXPECT_EQ(owner.ComponentCount(), 0);
}

TEST_F(TimerTest, RunDueSurvivesHandlersThatFreeAndCreateTimers)
{
    TTimer* first = Make("first", 10);
    TTimer* second = Make("second", 10);
    first->OnTimer = [&](TObject* sender) {
        delete second;
        delete static_cast<TTimer*>(sender);
        Make("fresh", 10); // may reuse a freed address: it must not fire now
    };
    service.RunDue(15);
    EXPECT_EQ(log, Log{});
    EXPECT_EQ(service.LiveCount(), 1);
    service.RunDue(25);
    EXPECT_EQ(log, Log{"fresh@25"});
}

TEST_F(TimerTest, TimersCreatedInAHandlerCountFromThatMoment)
{
    TTimer* parent = Make("parent", 30);
    parent->OnTimer = [&](TObject*) {
        log.push_back("parent@" + std::to_string(service.Now()));
        if (owner.ComponentCount() == 1) Make("child", 20);
    };
    service.Advance(100);
    EXPECT_EQ(log, (Log{"parent@30", "child@50", "parent@60", "child@70", "parent@90", "child@90"}));
}

TEST_F(TimerTest, TheLimitMakesCreationThrowAndTheOwnerStaysClean)
{
    service.SetLimit(2);
    Make("a", 10);
    TTimer* b = Make("b", 10);
    EXPECT_THROW(new TTimer(&owner), EOutOfResources);
    EXPECT_EQ(owner.ComponentCount(), 2) << "a failed timer leaves no trace in its owner";
    EXPECT_EQ(service.LiveCount(), 2);
    delete b;
    EXPECT_NO_THROW(Make("c", 10));
    service.SetLimit(std::nullopt);
    EXPECT_NO_THROW(Make("d", 10));
    service.SetLimit(0);
    EXPECT_THROW(Make("e", 10), EOutOfResources);
    EXPECT_EQ(service.Limit(), 0);
}

TEST_F(TimerTest, ScheduleChangesAreAnnounced)
{
    TTimer* t = Make("t", 10);
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"create", [&] { Make("u", 10); }},
        {"interval", [&] { t->SetInterval(20); }},
        {"disable", [&] { t->SetEnabled(false); }},
        {"enable", [&] { t->SetEnabled(true); }},
        {"free", [&] { delete t; }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        scheduleChanges = 0;
        change();
        EXPECT_GT(scheduleChanges, 0);
    }
    EXPECT_EQ(service.NextDue(), 10);
}

TEST_F(TimerTest, OwnerFreesItsTimersAndNoTimerMeansNothingDue)
{
    {
        TComponent item(nullptr);
        auto* t = new TTimer(&item);
        t->SetInterval(100);
        EXPECT_EQ(service.LiveCount(), 1);
        EXPECT_EQ(service.NextDue(), 100);
    }
    EXPECT_EQ(service.LiveCount(), 0);
    EXPECT_FALSE(service.NextDue().has_value());
}

// A modal box inside a handler keeps the clock running: time never goes back.
TEST_F(TimerTest, HandlersMayRunTheClockThemselves)
{
    TTimer* modal = Make("modal", 100);
    Make("other", 30);
    bool shown = false;
    modal->OnTimer = [&](TObject*) {
        log.push_back("modal@" + std::to_string(service.Now()));
        if (shown) return;
        shown = true;
        service.Advance(100);
        log.push_back("back@" + std::to_string(service.Now()));
    };
    service.Advance(150);
    EXPECT_EQ(log, (Log{"other@30", "other@60", "other@90", "modal@100", "other@120", "other@150", "other@180",
                        "modal@200", "back@200"}));
    EXPECT_EQ(service.Now(), 200);
}
