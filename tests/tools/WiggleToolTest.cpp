// The rod, the pen and the marker: one family that moves in the eight-step
// wiggle while engaged. The pen and marker are engaged by a paper strip here;
// the rod's tube is in TubeToolsTest.
#include "tests/tools/ToolsFixture.h"

#include "tools/Paper.h"
#include "tools/Rod.h"
#include "tools/WritingTools.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Runs the same checks over several tool classes by looping over two tables, one with the rod, pen
// and marker and one with just the two that write. Each entry carries a factory and the values
// expected of that class, and the fixture places what the factory returns on the bench. Most tests
// drop a writer on a strip with a right drag, advance the timer service in steps of 50, and
// compare the tool's place with its starting point plus an offset from AfterStep. Tools and strips
// made in a loop are deleted at the end of each round, so the next kind meets an empty place.
struct ToolKind {
    const char* ClassName;
    std::function<TWiggleTool*(TComponent*)> Make;
    const char* Picture;
    const char* Message;
    TPoint Size;
};

// Hides the concrete class behind a factory returning the common base, so one loop can build all
// the tools.
template <class T>
ToolKind Kind(const char* name, const char* picture, const char* message, TPoint size)
{
    return {name, [](TComponent* owner) { return new T(owner); }, picture, message, size};
}

const std::vector<ToolKind>& Kinds()
{
    // Built once and returned by reference, so the entries keep their addresses between calls.
    static const std::vector<ToolKind> kinds{
        Kind<TRod>("TRod", "ROD", "Rod image not loaded", {7, 250}),
        Kind<TPen>("TPen", "PEN", "Pen image not loaded", {30, 110}),
        Kind<TMarker>("TMarker", "MARKER", "Marker image not loaded", {40, 120}),
    };
    return kinds;
}

struct WriterKind {
    const char* ClassName;
    std::function<TWritingTool*(TComponent*)> Make;
    // How far the tool's left edge lies to the left of the strip's middle column once it has
    // settled.
    int LeftInset;
    // Pointers to members let one test body read or set the flag this writer turns on, and the one
    // it must leave alone.
    bool TPaper::*Ink;
    bool TPaper::*OtherInk;
};

const std::vector<WriterKind>& Writers()
{
    static const std::vector<WriterKind> writers{
        {"TPen", [](TComponent* o) -> TWritingTool* { return new TPen(o); }, 1, &TPaper::HasPenInk, &TPaper::HasMarkerInk},
        {"TMarker", [](TComponent* o) -> TWritingTool* { return new TMarker(o); }, 5, &TPaper::HasMarkerInk,
         &TPaper::HasPenInk},
    };
    return writers;
}

// Offsets from the starting point after each of the eight steps.
const TPoint AfterStep[8] = {{-1, -1}, {-2, -1}, {-3, -1}, {-4, 0}, {-3, 1}, {-2, 1}, {-1, 1}, {0, 0}};

class WiggleToolTest : public ToolsFixture {
protected:
    // One tick is 50, the interval of the motion timer, and not the 100 of the base fixture's
    // Tick.
    static void Ticks(int n) { TTimerService::Instance().Advance(50 * static_cast<std::int64_t>(n)); }
    TWiggleTool* PutKind(const ToolKind& kind, int left = 1, int top = 1) { return Adopt(kind.Make(bench), left, top); }
    TWritingTool* PutWriter(const WriterKind& kind, int left, int top) { return Adopt(kind.Make(bench), left, top); }
};

TEST_F(WiggleToolTest, ANewToolStandsStillWithItsPicture)
{
    for (const ToolKind& kind : Kinds()) {
        SCOPED_TRACE(kind.ClassName);
        TWiggleTool* t = PutKind(kind);
        EXPECT_EQ(t->ClassName(), kind.ClassName);
        EXPECT_EQ(SizeOf(*t), kind.Size);
        EXPECT_TRUE(t->Picture->Transparent());
        EXPECT_EQ(t->MotionTimer, nullptr);
        EXPECT_EQ(t->Partner, nullptr);
        EXPECT_FALSE(t->Moving);
        // Home is (0, 0) until a left drag or the test sets it, whatever place the tool was put
        // at; several tests below rely on this.
        EXPECT_EQ(TPoint(t->HomeLeft, t->HomeTop), TPoint(0, 0));
        EXPECT_TRUE(host.Messages.empty());
        delete t;
    }
    TRod* rod = Put<TRod>();
    EXPECT_FALSE(rod->Stirring);
    EXPECT_EQ(rod->StirStep, 1);
    TPen* pen = Put<TPen>();
    EXPECT_FALSE(pen->Writing);
    EXPECT_EQ(pen->WriteStep, 1);
}

TEST_F(WiggleToolTest, EveryFieldIsListedForInspectionUnderTheClassNames)
{
    FieldNames rod, marker;
    Put<TRod>()->InspectFields(rod);
    Put<TMarker>()->InspectFields(marker);
    EXPECT_EQ(rod.Names, (std::vector<std::string>{"Stirring", "GrabX", "GrabY", "Moving", "StirStep", "Partner",
                                                   "HomeLeft", "HomeTop", "Timer"}));
    EXPECT_EQ(marker.Names, (std::vector<std::string>{"Writing", "GrabX", "GrabY", "Moving", "WriteStep", "Partner",
                                                      "HomeLeft", "HomeTop", "Timer"}));
}

TEST_F(WiggleToolTest, MissingPicturesLeaveA64By64Tool)
{
    for (const ToolKind& kind : Kinds()) {
        SCOPED_TRACE(kind.ClassName);
        // Messages pile up in the host, so they are cleared for each kind to compare with exactly
        // one.
        host.Messages.clear();
        TResourceRegistry::Instance().Hide(kind.Picture);
        TWiggleTool* t = PutKind(kind, 30, 40);
        TResourceRegistry::Instance().UnhideAll();
        EXPECT_EQ(host.Messages, std::vector<std::string>{kind.Message});
        // Without a picture the size falls back to 64 by 64: 30 + 64 = 94 and 40 + 64 = 104.
        EXPECT_EQ(t->BoundsRect(), Rect(30, 40, 94, 104));
        EXPECT_EQ(t->Picture, nullptr);
        delete t;
    }
}

TEST_F(WiggleToolTest, NothingIsAcceptedByATool)
{
    std::vector<TControl*> all{Water(), Cylinder(1, 5), Put<TPaper>()};
    for (const ToolKind& kind : Kinds()) all.push_back(PutKind(kind));
    for (const ToolKind& kind : Kinds()) {
        // The target is a new tool, so each kind is also offered another of its own kind, not
        // itself.
        TWiggleTool* target = PutKind(kind);
        for (TControl* source : all) EXPECT_FALSE(target->DragOver(source, 3, 3, dsDragMove)) << kind.ClassName;
    }
}

TEST_F(WiggleToolTest, AFirstLeftPressJumpsHomeToTheCornerBeforeTheMove)
{
    for (const ToolKind& kind : Kinds()) {
        SCOPED_TRACE(kind.ClassName);
        TWiggleTool* t = PutKind(kind, 1, 1);
        // Grabbed at (2, 2) of the tool, which first jumps from (1, 1) to (0, 0).
        Drag(mbLeft, 3, 3, 23, 13);
        // The drop point (23, 13) less the grab point (2, 2) gives (21, 11), and that place also
        // becomes the new home.
        EXPECT_EQ(PlaceOf(*t), TPoint(21, 11));
        EXPECT_EQ(TPoint(t->HomeLeft, t->HomeTop), TPoint(21, 11));
        // A right drag that goes nowhere keeps the home.
        Drag(mbRight, 23, 13, 200, 40);
        EXPECT_EQ(TPoint(t->HomeLeft, t->HomeTop), TPoint(21, 11));
        delete t;
    }
}

TEST_F(WiggleToolTest, AToolSettlesOnTheStripWithItsTipOnTheDot)
{
    for (const WriterKind& kind : Writers()) {
        SCOPED_TRACE(kind.ClassName);
        auto* strip = Put<TPaper>(200, 100);
        TWritingTool* tool = PutWriter(kind, 20, 20);
        DropOn(*tool, *strip);
        // The strip's middle column is 200 + 5, so the pen's left edge lands at 204 and the
        // marker's at 200.
        EXPECT_EQ(tool->Left(), 10 / 2 + 200 - kind.LeftInset);
        // The bottom edge is at row 65 of the strip, inside the dot's box, for both tools although
        // their heights differ.
        EXPECT_EQ(tool->Top() + tool->Height(), 100 + 65);
        EXPECT_TRUE(tool->Writing);
        EXPECT_NE(tool->MotionTimer, nullptr);
        EXPECT_EQ(tool->MotionTimer->Interval(), 50u);
        EXPECT_EQ(tool->Partner, strip);
        // The link runs both ways; the strip uses its side to refuse a second tool and to send
        // this one home.
        EXPECT_EQ(strip->Partner, tool);
        EXPECT_TRUE(strip->*kind.Ink);
        EXPECT_FALSE(strip->*kind.OtherInk);
        // The strip went behind everything; the tool is drawn over it.
        EXPECT_EQ(bench->Controls(0), strip);
        delete tool;
        delete strip;
    }
}

TEST_F(WiggleToolTest, TheWritingMotionFollowsTheWiggleStepByStep)
{
    for (const WriterKind& kind : Writers()) {
        SCOPED_TRACE(kind.ClassName);
        auto* strip = Put<TPaper>(200, 100);
        TWritingTool* tool = PutWriter(kind, 20, 20);
        DropOn(*tool, *strip);
        const TPoint start = PlaceOf(*tool);
        // Sixteen ticks make two full rounds. The last offset is (0, 0), so the second round must
        // retrace the first without drifting.
        for (int step = 1; step <= 16; ++step) {
            Ticks(1);
            const TPoint off = AfterStep[(step - 1) % 8];
            EXPECT_EQ(PlaceOf(*tool), TPoint(start.X + off.X, start.Y + off.Y)) << "tick " << step;
            // WriteStep names the step to be taken next: it is 2 after the first tick, 8 after the
            // seventh and 1 again after the eighth.
            EXPECT_EQ(tool->WriteStep, step % 8 + 1);
        }
        delete tool;
        delete strip;
    }
}

TEST_F(WiggleToolTest, AWriterClickedGoesHomeAndWritingAgainStartsAtStepOne)
{
    for (const WriterKind& kind : Writers()) {
        SCOPED_TRACE(kind.ClassName);
        auto* strip = Put<TPaper>(200, 100);
        TWritingTool* tool = PutWriter(kind, 20, 20);
        // Put records no home, so it is set by hand; otherwise the click would send the tool to
        // (0, 0).
        tool->HomeLeft = 20;
        tool->HomeTop = 20;
        DropOn(*tool, *strip);
        // Three ticks leave WriteStep at 4, in the middle of a round, so its return to 1 below is
        // a real reset.
        Ticks(3);
        TTimer* timer = tool->MotionTimer;
        Click(*tool);
        EXPECT_EQ(PlaceOf(*tool), TPoint(20, 20));
        EXPECT_FALSE(tool->Writing);
        EXPECT_EQ(tool->WriteStep, 1);
        EXPECT_EQ(tool->Partner, nullptr);
        EXPECT_EQ(strip->Partner, nullptr);
        EXPECT_EQ(PlaceOf(*strip), TPoint(200, 100));
        EXPECT_TRUE(strip->*kind.Ink);
        EXPECT_FALSE(tool->Moving);
        // The timer stays and idles, waking nobody; the tool stands still.
        EXPECT_EQ(tool->MotionTimer, timer);
        EXPECT_TRUE(timer->Idle());
        // NextDue speaks for the whole service, so this holds only while no other timer on the
        // bench is running.
        EXPECT_FALSE(TTimerService::Instance().NextDue().has_value());
        Ticks(5);
        EXPECT_EQ(PlaceOf(*tool), TPoint(20, 20));

        DropOn(*tool, *strip);
        EXPECT_EQ(tool->MotionTimer, timer);
        EXPECT_FALSE(timer->Idle());
        const TPoint start = PlaceOf(*tool);
        Ticks(1);
        // Step one moves by (-1, -1). Going on from step 4 would instead have moved by (-1, +1),
        // from (-3, -1) to (-4, 0) in the table.
        EXPECT_EQ(PlaceOf(*tool), TPoint(start.X - 1, start.Y - 1));
        // The strip can be moved again once the tool is home.
        Click(*tool);
        // Pressed at (5, 75) of the strip, which first jumps home to (0, 0).
        Drag(mbLeft, 205, 175, 225, 185);
        // The grab point (5, 75) is kept through the jump: 225 - 5 = 220 and 185 - 75 = 110.
        EXPECT_EQ(PlaceOf(*strip), TPoint(220, 110));
        delete tool;
        delete strip;
    }
}

TEST_F(WiggleToolTest, ALeftPressOnTheStripSendsTheToolHomeAndLeavesTheStripWhereItIs)
{
    auto* strip = Put<TPaper>(200, 100);
    TPen* pen = Put<TPen>(20, 20);
    pen->HomeLeft = 20;
    pen->HomeTop = 20;
    DropOn(*pen, *strip);
    Ticks(2);
    // The press is at row 75 of the strip while the pen ends near row 65, so it reaches the strip
    // and not the pen. It is spent on sending the pen home, and no move starts.
    Drag(mbLeft, 205, 175, 260, 200); // below the pen's tip
    EXPECT_EQ(PlaceOf(*pen), TPoint(20, 20));
    EXPECT_EQ(pen->Partner, nullptr);
    EXPECT_EQ(strip->Partner, nullptr);
    EXPECT_EQ(PlaceOf(*strip), TPoint(200, 100));
    EXPECT_FALSE(strip->Moving);
    EXPECT_TRUE(strip->HasPenInk);
}

TEST_F(WiggleToolTest, SwitchingOffFreesTheTimerAndSwitchingTwiceMakesOne)
{
    TPen* pen = Put<TPen>();
    const int before = TTimerService::Instance().LiveCount();
    pen->SetWriting(true);
    TTimer* timer = pen->MotionTimer;
    // A repeated switch-on must keep the running timer; a second one would be left without an
    // owner and raise LiveCount by two.
    pen->SetWriting(true);
    EXPECT_EQ(pen->MotionTimer, timer);
    EXPECT_EQ(TTimerService::Instance().LiveCount(), before + 1);
    pen->SetWriting(false);
    // SetWriting(false) frees the timer, unlike the click that sends a tool home, which keeps it
    // idle for the next use. A pointer taken earlier, such as `timer`, must not be used after
    // this.
    EXPECT_EQ(pen->MotionTimer, nullptr);
    EXPECT_EQ(TTimerService::Instance().LiveCount(), before);
}

TEST_F(WiggleToolTest, WithoutATimerThePenSitsStillButTheDotIsMadeAndAClickEndsIt)
{
    auto* strip = Put<TPaper>(200, 100);
    TPen* pen = Put<TPen>(20, 20);
    // With the limit at the number of timers already alive, the next one cannot be created.
    TTimerService::Instance().SetLimit(TTimerService::Instance().LiveCount());
    DropOn(*pen, *strip);
    EXPECT_EQ(host.Messages, std::vector<std::string>{"No more Timers"});
    EXPECT_TRUE(pen->Writing);
    EXPECT_EQ(pen->MotionTimer, nullptr);
    EXPECT_TRUE(strip->HasPenInk);
    const TPoint placed = PlaceOf(*pen);
    Ticks(8);
    EXPECT_EQ(PlaceOf(*pen), placed);
    Click(*pen);
    EXPECT_EQ(pen->Partner, nullptr);
    // No home was set for this pen, so the click takes it to (0, 0) and not back to (20, 20).
    EXPECT_EQ(PlaceOf(*pen), TPoint(0, 0));
}

TEST_F(WiggleToolTest, AStripRefusesTheOtherInkAndAToolThatIsAlreadyWriting)
{
    for (const WriterKind& kind : Writers()) {
        SCOPED_TRACE(kind.ClassName);
        auto* strip = Put<TPaper>(200, 100);
        TWritingTool* tool = PutWriter(kind, 20, 20);
        // Picks the writer that is not `kind` by comparing addresses, which works because Writers
        // returns the same static vector each time.
        TWritingTool* other = PutWriter(Writers()[&kind == &Writers()[0] ? 1 : 0], 60, 20);
        EXPECT_TRUE(strip->DragOver(tool, 3, 3, dsDragMove));
        EXPECT_TRUE(strip->DragOver(other, 3, 3, dsDragMove));
        // The flag is set without a drop, so the refusal below comes from the ink alone and not
        // from a partner.
        strip->*kind.Ink = true;
        EXPECT_TRUE(strip->DragOver(tool, 3, 3, dsDragMove));
        EXPECT_FALSE(strip->DragOver(other, 3, 3, dsDragMove));

        auto* second = Put<TPaper>(300, 100);
        DropOn(*tool, *strip);
        ASSERT_EQ(tool->Partner, strip);
        // The second strip is clean and free; it refuses because the tool itself is engaged.
        EXPECT_FALSE(second->DragOver(tool, 3, 3, dsDragMove));
        // A strip being marked takes no second tool either.
        EXPECT_FALSE(strip->DragOver(PutWriter(kind, 100, 20), 3, 3, dsDragMove));
        Click(*tool);
        // Once the click has ended the writing, the same tool is welcome on the same second strip.
        EXPECT_TRUE(second->DragOver(tool, 3, 3, dsDragMove));
        delete tool;
        delete other;
        delete strip;
        delete second;
    }
}

TEST_F(WiggleToolTest, AStripRefusesItselfAndEverythingButPenAndMarker)
{
    auto* strip = Put<TPaper>(200, 100);
    // The list holds the strip itself, another strip, the one wiggle tool that does not write, a
    // bottle and a filled cylinder.
    for (TControl* source : std::vector<TControl*>{strip, Put<TPaper>(), Put<TRod>(), Water(), Cylinder(1, 3)})
        EXPECT_FALSE(strip->DragOver(source, 3, 3, dsDragMove)) << source->ClassName();
}

TEST_F(WiggleToolTest, AWritingToolIsNotThrownAwayAndAFreeOneIs)
{
    auto* bin = PutBin<TRecordingBin>();
    auto* strip = Put<TPaper>(200, 50);
    TMarker* marker = Put<TMarker>(20, 20);
    DropOn(*marker, *strip);
    // The watch tells whether the marker has been destroyed without touching the marker, which may
    // already be gone.
    TDeathWatch watch(marker);
    DropOn(*marker, *bin);
    EXPECT_FALSE(watch.Gone);
    // A click on the strip frees the marker and sends it home, so the next DropOn works out its
    // centre afresh from there.
    Click(*strip);
    bin->Watch = &watch;
    DropOn(*marker, *bin);
    EXPECT_TRUE(watch.Gone);
    // One entry, true: the bin was reset once, with the marker still alive, and the marker was
    // destroyed only after that. From here on `marker` must not be used.
    EXPECT_EQ(bin->ItemAliveAtReset, std::vector<bool>{true});
    EXPECT_EQ(strip->Partner, nullptr);
}

} // namespace
