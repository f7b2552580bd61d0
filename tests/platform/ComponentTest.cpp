/*
 * Checks component ownership, removal notices and message delivery through a probe that writes
 * what happens to it into a log shared by the test's probes. Destructors and notifications append
 * to that one vector, so comparing it with an expected list checks the order of events as well as
 * their occurrence. The class name test uses small local classes instead, and the message test
 * reads back what the probe recorded.
 */
#include "platform/Classes.h"
#include "platform/Controls.h"
#include "platform/Forms.h"
#include "platform/Timers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Logs its destruction and the notifications it receives.
class TProbe : public TComponent {
public:
    TProbe(TComponent* owner, std::string name, std::vector<std::string>& log) : TComponent(owner), log_(log)
    {
        Name = std::move(name);
    }
    // Runs before the base destructor, so a probe logs itself ahead of the components it owns and
    // ahead of the notices about its going.
    ~TProbe() override { log_.push_back("~" + Name); }
    TComponent* Partner = nullptr;
    std::vector<TMessage> Received;
    std::function<void()> OnGone;

protected:
    // By the time a probe is reported here its own destructor body has run, so c serves only for
    // its name and address. OnGone comes last because it may delete other components.
    void Notification(TComponent* c, TOperation op) override
    {
        TComponent::Notification(c, op);
        if (op != opRemove) return;
        log_.push_back(Name + " hears " + c->Name);
        if (c == Partner) Partner = nullptr;
        if (OnGone) OnGone();
    }
    void Dispatch(TMessage& m) override
    {
        // The copy is taken before handling, so a recorded message doesn't show the Result set
        // below.
        Received.push_back(m);
        if (m.Msg == WM_USER) {
            m.Result = m.WParam + m.LParam;
            return;
        }
        TComponent::Dispatch(m);
    }

private:
    // Held by reference and written to during destruction, so the vector must outlive the probe;
    // tests declare it first.
    std::vector<std::string>& log_;
};

class TTube : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
};

namespace inner {
class TNested : public TComponent {
public:
    using TComponent::TComponent;
};
} // namespace inner

} // namespace

TEST(Component, ClassNameIsTheClassOwnName)
{
    TTube tube(nullptr);
    inner::TNested nested(nullptr);
    TComponent plain(nullptr);
    EXPECT_EQ(tube.ClassName(), "TTube");
    EXPECT_EQ(nested.ClassName(), "TNested");
    EXPECT_EQ(plain.ClassName(), "TComponent");
    const TObject& asObject = tube;
    EXPECT_EQ(asObject.ClassName(), "TTube");
}

TEST(Component, OwnerDestroysWhatItOwnsLastCreatedFirst)
{
    std::vector<std::string> log;
    auto* owner = new TProbe(nullptr, "owner", log);
    new TProbe(owner, "a", log);
    auto* b = new TProbe(owner, "b", log);
    new TProbe(b, "b1", log);
    new TProbe(owner, "c", log);
    // b1 belongs to b, so only a, b and c count.
    EXPECT_EQ(owner->ComponentCount(), 3);
    EXPECT_EQ(b->Owner(), owner);
    delete owner;
    // c goes first, then b, which takes b1 with it before a's turn comes.
    EXPECT_EQ(log, (std::vector<std::string>{"~owner", "~c", "~b", "~b1", "~a"}));
}

TEST(Component, ALeavingComponentLeavesItsOwnerAndTellsIt)
{
    std::vector<std::string> log;
    TProbe owner(nullptr, "owner", log);
    auto* a = new TProbe(&owner, "a", log);
    auto* b = new TProbe(&owner, "b", log);
    a->Free();
    EXPECT_EQ(owner.ComponentCount(), 1);
    EXPECT_EQ(owner.Components(0), b);
    EXPECT_EQ(log, (std::vector<std::string>{"~a", "owner hears a"}));
}

TEST(Component, FreeNotificationWorksBothWaysAndCanBeRemoved)
{
    std::vector<std::string> log;
    auto* a = new TProbe(nullptr, "a", log);
    auto* b = new TProbe(nullptr, "b", log);
    auto* c = new TProbe(nullptr, "c", log);
    a->Partner = b;
    b->Partner = a;
    c->Partner = a;
    a->FreeNotification(b);
    a->FreeNotification(c);
    // The link was made from a's side, yet removing it from c's side is enough.
    c->RemoveFreeNotification(a);
    delete b;
    EXPECT_EQ(a->Partner, nullptr) << "a heard that b went";
    delete a;
    // Only a notice clears Partner, so the old address remains; it is compared, never followed.
    EXPECT_EQ(c->Partner, a) << "c asked no more";
    EXPECT_EQ(log, (std::vector<std::string>{"~b", "a hears b", "~a"}));
    delete c;
}

TEST(Component, NotificationComesBeforeTheComponentGoesEvenForItsChildren)
{
    std::vector<std::string> log;
    TProbe watcher(nullptr, "watcher", log);
    auto* owner = new TProbe(nullptr, "owner", log);
    auto* child = new TProbe(owner, "child", log);
    watcher.FreeNotification(child);
    watcher.FreeNotification(owner);
    delete owner;
    // The watcher hears of the owner while the child still exists.
    EXPECT_EQ(log, (std::vector<std::string>{"~owner", "watcher hears owner", "~child", "watcher hears child"}));
}

TEST(Component, ANotificationHandlerMayFreeAnotherWatcher)
{
    std::vector<std::string> log;
    auto* a = new TProbe(nullptr, "a", log);
    auto* b = new TProbe(nullptr, "b", log);
    auto* c = new TProbe(nullptr, "c", log);
    a->FreeNotification(b);
    a->FreeNotification(c);
    c->OnGone = [&] {
        delete b;
        b = nullptr;
    };
    delete a;
    EXPECT_EQ(b, nullptr);
    // c registered last but hears first, and deletes b before b's turn, so "b hears a" never
    // appears.
    EXPECT_EQ(log, (std::vector<std::string>{"~a", "c hears a", "~b"}));
    delete c;
}

TEST(Component, PerformDeliversSynchronouslyAndReturnsTheResult)
{
    std::vector<std::string> log;
    TProbe p(nullptr, "p", log);
    EXPECT_EQ(p.Perform(WM_USER, 2, 40), 42);
    EXPECT_EQ(p.Perform(WM_USER + 1, 2, 40), 0) << "the base handler leaves Result 0";
    ASSERT_EQ(p.Received.size(), 2u);
    EXPECT_EQ(p.Received[0].Msg, WM_USER);
    EXPECT_EQ(p.Received[0].WParam, 2);
    EXPECT_EQ(p.Received[0].LParam, 40);
    EXPECT_EQ(p.Received[1].Msg, WM_USER + 1);
}
