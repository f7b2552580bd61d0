/*
 * Feeds a scroll box, the bench, with made-up mouse presses, moves, releases and escapes, and
 * compares the text log its child controls write with the expected one. The bench decides who
 * hears an event from the capture, the control under the cursor and the state of a drag, which is
 * first pending, then active, then ended by a release or an escape. Scripts use bench coordinates,
 * while mouse, drag-over and drop entries use those of the control that logs them, so 15,20 on a
 * control at 10,10 reads 5,10. The later tests let handlers delete controls, or the bench itself,
 * in the middle of an event.
 */
#include "platform/Controls.h"

#include "Fixtures.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

const char* StateName(TDragState s)
{
    return s == dsDragEnter ? "enter" : s == dsDragMove ? "move" : "leave";
}

// A control that logs its mouse and drag events in "name event x,y" form.
class TLogged : public TSwatch {
public:
    // The bench is both owner and parent. The log is held by reference and shared by the controls,
    // which is what makes the order of events between them visible; it has to outlive them.
    TLogged(TWinControl* bench, const std::string& name, TRect bounds, std::vector<std::string>& log)
        : TSwatch(bench, bench, bounds, clBlack), log_(log)
    {
        Name = name;
        OnMouseDown = [this](TObject*, TMouseButton b, TShiftState, int x, int y) {
            // The number is the button's enum value: 0 for left, 1 for right and 2 for middle in
            // the expected logs.
            Log("down" + std::to_string(b), x, y);
            // With Immediate false the drag stays pending until the mouse has moved far enough;
            // with true it is active at once. The press is logged first, so it comes before any
            // drag-over that BeginDrag causes.
            if (b == mbRight && StartsDrag) BeginDrag(Immediate);
        };
        OnMouseMove = [this](TObject*, TShiftState, int x, int y) { Log("move", x, y); };
        OnMouseUp = [this](TObject*, TMouseButton b, TShiftState, int x, int y) {
            Log("up" + std::to_string(b), x, y);
        };
        OnEndDrag = [this](TObject*, TObject* target, int x, int y) {
            // The target is null when nothing took the drop, and the point is then 0,0. Otherwise
            // the point is in the target's coordinates, not in those of the source that logs it.
            Log(std::string("end ") + (target ? static_cast<TComponent*>(target)->Name : "none"), x, y);
        };
    }
    // Answers drags with the given verdict.
    void Accepts(bool yes)
    {
        // A control on which Accepts was never called has no drag-over handler: it logs nothing
        // while a drag passes over it, and it counts as refusing.
        OnDragOver = [this, yes](TObject*, TObject* source, int x, int y, TDragState state, bool& accept) {
            Log(std::string("over ") + static_cast<TComponent*>(source)->Name + " " + StateName(state), x, y);
            accept = yes;
        };
        OnDragDrop = [this](TObject*, TObject* source, int x, int y) {
            Log("drop " + static_cast<TComponent*>(source)->Name, x, y);
        };
    }
    // Clear this to let a right press act as a plain press, with capture and release but no drag.
    bool StartsDrag = true;
    bool Immediate = false;

private:
    void Log(const std::string& what, int x, int y)
    {
        log_.push_back(Name + " " + what + " " + std::to_string(x) + "," + std::to_string(y));
    }
    std::vector<std::string>& log_;
};

class InputTest : public testing::Test {
protected:
    InputTest()
    {
        // Three squares of 30 by 30 on a 200 by 150 bench: src at the upper left, yes to its right
        // and no below yes. The points in the scripts are chosen against these bounds; 150,20 and
        // 180,140, for instance, hit bare bench.
        bench->SetBounds(0, 0, 200, 150);
        src = new TLogged(bench, "src", Rect(10, 10, 40, 40), log);
        yes = new TLogged(bench, "yes", Rect(100, 10, 130, 40), log);
        no = new TLogged(bench, "no", Rect(100, 80, 130, 110), log);
        yes->Accepts(true);
        no->Accepts(false);
        bench->Update();
    }
    // The log is a member and is destroyed only after this body has run, so it still exists while
    // the controls go.
    ~InputTest() override { delete bench; }

    // Runs a script of "d x y" (right press), "D x y" (left press), "p x y"
    // (middle press), "m x y", "u x y" (right release), "U x y" (left
    // release), "r x y" (middle release), "esc".
    void Play(const std::string& script)
    {
        std::istringstream in(script);
        std::string op;
        while (in >> op) {
            // Escape carries no coordinates, so it has to be handled before the two numbers are
            // read.
            if (op == "esc") {
                bench->KeyEscape();
                continue;
            }
            int x = 0;
            int y = 0;
            in >> x >> y;
            if (op == "d") bench->MouseDown(mbRight, ssRight, x, y);
            if (op == "D") bench->MouseDown(mbLeft, ssLeft, x, y);
            if (op == "p") bench->MouseDown(mbMiddle, ssMiddle, x, y);
            // Moves report no button held even in the middle of a drag, so the bench must remember
            // the presses itself.
            if (op == "m") bench->MouseMove(0, x, y);
            if (op == "u") bench->MouseUp(mbRight, 0, x, y);
            if (op == "U") bench->MouseUp(mbLeft, 0, x, y);
            if (op == "r") bench->MouseUp(mbMiddle, 0, x, y);
        }
    }

    std::vector<std::string> log;
    TScrollBox* bench = new TScrollBox(nullptr);
    // These do not own the controls. A test whose handler deletes one also sets the pointer to
    // null.
    TLogged* src = nullptr;
    TLogged* yes = nullptr;
    TLogged* no = nullptr;
};

using Log = std::vector<std::string>;

} // namespace

TEST_F(InputTest, PressCapturesTheMouseUntilTheLastButtonIsReleased)
{
    src->StartsDrag = false;
    // The left release at 170,140 leaves the right button down, so src keeps the capture and still
    // hears the move at 180,145 as 170,135. Only after the right release does the move at 120,20
    // go to yes, as 20,10.
    Play("D 15 20  m 150 140  d 160 140  U 170 140  m 180 145  u 120 20  m 120 20");
    EXPECT_EQ(log, (Log{"src down0 5,10", "src move 140,130", "src down1 150,130", "src up0 160,130",
                        "src move 170,135", "src up1 110,10", "yes move 20,10"}));
    EXPECT_EQ(bench->Capture(), nullptr);
}

TEST_F(InputTest, MovesWithoutCaptureGoToTheControlUnderTheCursor)
{
    // The point 5,5 is bare bench and logs nothing. The release at 102,82 had no press before it,
    // yet still reaches the control under the cursor.
    Play("m 5 5  m 12 13  m 101 81  U 102 82");
    EXPECT_EQ(log, (Log{"src move 2,3", "no move 1,1", "no up0 2,2"}));
    EXPECT_EQ(bench->ControlAt(5, 5), nullptr);
    // Now yes covers src at 20,20, and it was created later, so it lies on top.
    yes->SetBounds(0, 0, 50, 50);
    EXPECT_EQ(bench->ControlAt(20, 20), yes) << "the topmost child";
    yes->Hide();
    EXPECT_EQ(bench->ControlAt(20, 20), src) << "hidden children are passed over";
}

TEST_F(InputTest, DragScenarios)
{
    struct Case {
        const char* Name;
        std::string Script;
        Log Expected;
    };
    // A drag starts at 5 pixels, so the move from 20,20 to 24,16 is not enough and the source only
    // hears that the drag ended on nothing. An accepted release logs a drop with no leave before
    // it; a refused one logs the leave and then the end. A release at a new point first enters the
    // control there: 111,22 gives an enter at 11,12 and the drop at the same point.
    const std::vector<Case> cases = {
        {"released before the threshold", "d 20 20  m 24 16  u 24 16", {"src down1 10,10", "src end none 0,0"}},
        {"refused everywhere",
         "d 20 20  m 20 25  m 45 25  m 110 90  m 112 91  u 112 91",
         {"src down1 10,10", "no over src enter 10,10", "no over src move 12,11", "no over src leave 12,11",
          "src end none 0,0"}},
        {"accepted and dropped",
         "d 20 20  m 25 20  m 110 20  m 111 22  u 111 22",
         {"src down1 10,10", "yes over src enter 10,10", "yes over src move 11,12", "yes drop src 11,12",
          "src end yes 11,12"}},
        {"release at a new point moves there first",
         "d 20 20  m 20 26  u 111 22",
         {"src down1 10,10", "yes over src enter 11,12", "yes drop src 11,12", "src end yes 11,12"}},
        {"accepted, then left for nothing",
         "d 20 20  m 110 20  m 150 20  u 150 20",
         {"src down1 10,10", "yes over src enter 10,10", "yes over src leave 50,10", "src end none 0,0"}},
        {"escape, and the rest of the press is ignored", "d 20 20  m 110 20  esc  m 111 20  u 20 20",
         {"src down1 10,10", "yes over src enter 10,10", "yes over src leave 10,10", "src end none 0,0"}},
        {"escape while pending", "d 20 20  esc  u 20 20", {"src down1 10,10", "src end none 0,0"}},
        {"any button ends it",
         "d 20 20  D 20 20  m 110 20  U 110 20  u 110 20",
         {"src down1 10,10", "yes over src enter 10,10", "yes drop src 10,10", "src end yes 10,10"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        log.clear();
        Play(c.Script);
        EXPECT_EQ(log, c.Expected);
        // The cases share one bench, so whatever a case left behind would also spoil the next one.
        EXPECT_FALSE(bench->DragActive() || bench->DragPending());
        EXPECT_EQ(bench->Capture(), nullptr);
    }
}

TEST_F(InputTest, TheDraggedControlIsAskedTooAndMiceWorkAgainAfterADrag)
{
    // This gives src a drag-over handler, so it now logs being asked about its own drag.
    src->Accepts(false);
    // The leave is logged at 100,10, the new mouse position seen from src and far outside it.
    // After the escape the right button is still down, so the move and the release at 30,30 are
    // swallowed; only the left press after them is heard again.
    Play("d 20 20  m 20 26  m 110 20  esc  m 30 30  u 30 30  D 30 30  U 30 30");
    EXPECT_EQ(log, (Log{"src down1 10,10", "src over src enter 10,16", "src over src leave 100,10",
                        "yes over src enter 10,10", "yes over src leave 10,10", "src end none 0,0", "src down0 20,20",
                        "src up0 20,20"}));
}

// A control pressed with the left button before another button dragged it
// still hears the left release, whether it comes after the drag or ends it.
TEST_F(InputTest, TheLeftReleaseAfterADragReachesTheControlItPressed)
{
    struct Case {
        const char* Name;
        std::string Script;
        Log Expected;
    };
    // A left press that src heard is owed its release. In the second case the left release at
    // 110,20 does two things: it drops on yes, and then, after the end of the drag, it reaches src
    // as 100,10. In the last case the left press came during the drag and was not delivered, so
    // its release is not delivered either.
    const std::vector<Case> cases = {
        {"the right release ends the drag first",
         "D 20 20  d 20 20  m 40 40  m 20 20  u 20 20  U 20 20  m 30 30",
         {"src down0 10,10", "src down1 10,10", "src end none 0,0", "src up0 10,10", "src move 20,20"}},
        {"the left release ends the drag",
         "D 20 20  d 20 20  m 110 20  U 110 20  u 110 20  m 111 21",
         {"src down0 10,10", "src down1 10,10", "yes over src enter 10,10", "yes drop src 10,10",
          "src end yes 10,10", "src up0 100,10", "yes move 11,11"}},
        {"escape, then the left release", "D 20 20  d 20 20  m 40 20  esc  U 40 20  u 40 20",
         {"src down0 10,10", "src down1 10,10", "src end none 0,0", "src up0 30,10"}},
        {"a left press made during the drag is owed nothing",
         "d 20 20  m 40 40  D 40 40  u 40 40  U 40 40",
         {"src down1 10,10", "src end none 0,0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        log.clear();
        Play(c.Script);
        EXPECT_EQ(log, c.Expected);
        EXPECT_EQ(bench->Capture(), nullptr);
    }
}

TEST_F(InputTest, AMiddlePressCapturesNothing)
{
    // The press reaches src but does not hold the mouse, so the left press that follows goes to
    // yes, and the middle release at 20,20 goes to src merely because src is under the cursor.
    Play("p 20 20");
    EXPECT_EQ(bench->Capture(), nullptr);
    Play("D 110 20  m 112 22  U 112 22  r 20 20");
    EXPECT_EQ(log, (Log{"src down2 10,10", "yes down0 10,10", "yes move 12,12", "yes up0 12,12", "src up2 10,10"}));
    // Under a left press's capture a middle press goes to the capturing control.
    log.clear();
    // At 110,20 the cursor is over yes, but src holds the capture and hears both middle events at
    // 110 - 10 = 100.
    Play("D 20 20  p 110 20  r 110 20  U 110 20");
    EXPECT_EQ(log, (Log{"src down0 10,10", "src down2 100,10", "src up2 100,10", "src up0 100,10"}));
}

TEST_F(InputTest, TheCursorShowsWhetherTheControlUnderADragAcceptsIt)
{
    struct Step {
        const char* Script;
        TCursor Expected;
    };
    // The steps build on each other: state is carried from one to the next. Both src, which has no
    // drag-over handler, and the bare bench at 180,140 show the refusing cursor. After the escape
    // the cursor is back to normal although the right button is still down.
    const std::vector<Step> steps = {
        {"m 20 20", crDefault},  {"d 20 20", crDefault},  {"m 22 20", crDefault}, // before the threshold
        {"m 30 20", crNoDrop},   {"m 110 20", crDrag},    {"m 112 22", crDrag},
        {"m 110 90", crNoDrop},  {"m 180 140", crNoDrop}, {"m 110 20", crDrag},
        {"u 110 20", crDefault}, {"d 20 20", crDefault},  {"m 110 20", crDrag},
        {"esc", crDefault},      {"u 110 20", crDefault},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.Script);
        Play(step.Script);
        EXPECT_EQ(bench->Cursor(), step.Expected);
    }
}

TEST_F(InputTest, ThresholdIsFivePixelsInEitherDirection)
{
    for (const TPoint& to : std::vector<TPoint>{{25, 20}, {15, 20}, {20, 25}, {20, 15}}) {
        Play("d 20 20");
        EXPECT_TRUE(bench->DragPending());
        // Dragging is already true while the drag is only pending.
        EXPECT_TRUE(src->Dragging());
        // One pixel short of the threshold, then on it.
        const auto shortOf = [](int v) { return v > 20 ? v - 1 : v < 20 ? v + 1 : v; };
        // The helper moves each coordinate one pixel back towards 20: 25 becomes 24, 15 becomes
        // 16, and 20 stays. Four pixels must leave the drag pending, the fifth must start it.
        bench->MouseMove(ssRight, shortOf(to.X), shortOf(to.Y));
        EXPECT_TRUE(bench->DragPending());
        bench->MouseMove(ssRight, to.X, to.Y);
        EXPECT_TRUE(bench->DragActive());
        EXPECT_EQ(bench->DragSource(), src);
        // The target is the control under the cursor, whether or not it accepts; src has no
        // handler here to accept with.
        EXPECT_EQ(bench->DragTarget(), src);
        // Releasing over bare bench ends the drag without a drop, so the next direction starts
        // from an idle bench.
        Play("u 0 0");
    }
}

TEST_F(InputTest, ImmediateDragAsksTheControlUnderTheCursorAtOnce)
{
    src->Immediate = true;
    src->Accepts(false);
    Play("d 20 20");
    EXPECT_TRUE(bench->DragActive());
    // No move was needed: the enter is logged at the press point itself.
    EXPECT_EQ(log, (Log{"src down1 10,10", "src over src enter 10,10"}));
}

TEST_F(InputTest, MouseHandlersAreSilentDuringADrag)
{
    // src logs no move at 22,20 although the drag is still pending there. The left press at 102,82
    // is not heard, but the left release ends the drag, and the right release after it logs
    // nothing.
    Play("d 20 20  m 22 20  m 30 20  m 101 81  m 102 82  D 102 82  U 102 82  u 102 82");
    EXPECT_EQ(log, (Log{"src down1 10,10", "no over src enter 1,1", "no over src move 2,2", "no over src leave 2,2",
                        "src end none 0,0"}));
}

TEST_F(InputTest, SourceMayFreeItselfInEndDrag)
{
    // One target accepts and the other refuses, so the source frees itself both after a drop and
    // after a drag that ended on nothing.
    for (TLogged* target : {yes, no}) {
        auto* item = new TLogged(bench, "item", Rect(50, 50, 60, 60), log);
        // This replaces the logging handler set by the constructor. The entry is written before
        // the delete, because the sender must not be used afterwards.
        item->OnEndDrag = [&log = log](TObject* sender, TObject* t, int, int) {
            log.push_back(std::string("item ends on ") + (t ? static_cast<TComponent*>(t)->Name : "none"));
            delete static_cast<TControl*>(sender);
        };
        log.clear();
        bench->MouseDown(mbRight, ssRight, 55, 55);
        bench->MouseMove(ssRight, target->Left() + 5, target->Top() + 5);
        bench->MouseUp(mbRight, 0, target->Left() + 5, target->Top() + 5);
        EXPECT_EQ(log.back(), "item ends on " + std::string(target == yes ? "yes" : "none"));
        // Only src, yes and no are left, so the deleted item has also gone from its parent's list.
        EXPECT_EQ(bench->ControlCount(), 3);
        EXPECT_EQ(bench->DragSource(), nullptr);
        EXPECT_EQ(bench->Capture(), nullptr);
        // Mouse events over the place where the item was would reach it if the bench still held a
        // pointer to it.
        Play("m 55 55  D 55 55  U 55 55");
        bench->Update();
    }
}

TEST_F(InputTest, TargetMayFreeItselfWhileAskedOrOnTheDrop)
{
    yes->OnDragOver = [this](TObject* sender, TObject*, int, int, TDragState, bool& accept) {
        // The answer is yes, but the control that gave it is gone when the call returns. The
        // release then finds no target, and the source is told none.
        accept = true;
        delete static_cast<TControl*>(sender);
        yes = nullptr;
    };
    Play("d 20 20  m 110 20  m 112 22  u 112 22");
    EXPECT_EQ(log.back(), "src end none 0,0");
    EXPECT_EQ(yes, nullptr);

    no->OnDragDrop = [this](TObject* sender, TObject*, int, int) {
        delete static_cast<TControl*>(sender);
        no = nullptr;
    };
    no->OnDragOver = [](TObject*, TObject*, int, int, TDragState, bool& accept) { accept = true; };
    log.clear();
    Play("d 20 20  m 110 90  u 110 90");
    EXPECT_EQ(no, nullptr);
    // The drop was delivered, but its target no longer exists when the drag ends, so the source
    // hears none and 0,0 instead of a dead pointer.
    EXPECT_EQ(log, (Log{"src down1 10,10", "src end none 0,0"}));
}

TEST_F(InputTest, CaptureHolderMayFreeItselfInItsHandler)
{
    // A left press normally gives the pressed control the capture; here that control is gone by
    // the time its handler returns.
    src->OnMouseDown = [](TObject* sender, TMouseButton, TShiftState, int, int) {
        delete static_cast<TControl*>(sender);
    };
    Play("D 20 20");
    EXPECT_EQ(bench->Capture(), nullptr);
    // Both events go to yes because it lies under the cursor. A capture still held for src would
    // have sent them to freed memory.
    Play("m 110 20  U 110 20");
    EXPECT_EQ(log, (Log{"yes move 10,10", "yes up0 10,10"}));
}

TEST_F(InputTest, DragSourceFreedByAnotherControlEndsTheDragQuietly)
{
    yes->OnDragOver = [this](TObject*, TObject* source, int, int, TDragState, bool& accept) {
        log.push_back("yes frees src");
        accept = true;
        delete static_cast<TControl*>(source);
        src = nullptr;
    };
    Play("d 20 20  m 110 20");
    EXPECT_EQ(src, nullptr);
    EXPECT_FALSE(bench->DragActive());
    EXPECT_EQ(bench->Capture(), nullptr);
    // No end event is logged, since the control that would hear it is gone. The move and the
    // release at 112,22 still belong to the interrupted press and are swallowed; the first move
    // after the release reaches yes as 13,12.
    Play("m 112 22  u 112 22  m 113 22");
    EXPECT_EQ(log, (Log{"src down1 10,10", "yes frees src", "yes move 13,12"}));
}

TEST_F(InputTest, BenchFreedInTheMiddleOfADragLeavesNothingDangling)
{
    struct Case {
        const char* Name;
        // Takes the bench pointer by reference, so that the handler it installs can delete the
        // bench and set the pointer to null, which is how the loop below learns of it.
        std::function<void(TScrollBox*&)> Arm;
        std::string Script;
    };
    const std::vector<Case> cases = {
        {"in drag-over",
         [this](TScrollBox*& b) {
             yes->OnDragOver = [&b](TObject*, TObject*, int, int, TDragState, bool&) {
                 delete b;
                 b = nullptr;
             };
         },
         "d 20 20  m 110 20"},
        {"in the drop",
         [this](TScrollBox*& b) {
             yes->OnDragDrop = [&b](TObject*, TObject*, int, int) {
                 delete b;
                 b = nullptr;
             };
         },
         "d 20 20  m 110 20  u 110 20"},
        {"in end-drag",
         [this](TScrollBox*& b) {
             src->OnEndDrag = [&b](TObject*, TObject*, int, int) {
                 delete b;
                 b = nullptr;
             };
         },
         "d 20 20  m 110 20  u 110 20"},
        {"in a mouse handler", [this](TScrollBox*& b) {
             src->OnMouseDown = [&b](TObject*, TMouseButton, TShiftState, int, int) {
                 delete b;
                 b = nullptr;
             };
         },
         "D 20 20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TScrollBox* b = new TScrollBox(nullptr);
        // After the swap the fixture holds the new bench and the local pointer the old one, which
        // is deleted. The controls have to be created again on the new bench.
        std::swap(b, bench);
        delete b;
        bench->SetBounds(0, 0, 200, 150);
        src = new TLogged(bench, "src", Rect(10, 10, 40, 40), log);
        yes = new TLogged(bench, "yes", Rect(100, 10, 130, 40), log);
        yes->Accepts(true);
        c.Arm(bench);
        // The handler sets bench to null while a call on it is still running, so the calls go
        // through this copy. Play is not used because it would go on calling through bench after
        // that.
        TScrollBox* const before = bench;
        std::istringstream in(c.Script);
        std::string op;
        // The null check comes first: once the bench is gone, no further step is read or sent
        // through the stale copy.
        while (bench != nullptr && in >> op) {
            int x = 0;
            int y = 0;
            in >> x >> y;
            if (op == "d") before->MouseDown(mbRight, ssRight, x, y);
            if (op == "D") before->MouseDown(mbLeft, ssLeft, x, y);
            if (op == "m") before->MouseMove(0, x, y);
            if (op == "u") before->MouseUp(mbRight, 0, x, y);
        }
        EXPECT_EQ(bench, nullptr);
        bench = new TScrollBox(nullptr);
    }
}

// Every event slot: a handler may free its own control, and may replace
// the very handler that is running.
TEST(ControlEvents, AHandlerMayFreeItsControl)
{
    using Fire = std::function<void(TControl&)>;
    using Arm = std::function<void(TControl&, std::function<void(TObject*)>)>;
    struct Case {
        const char* Name;
        // Puts the given callback into one event slot, wrapped in a lambda that has the slot's
        // signature and passes on only the sender.
        Arm Install;
        // Calls the matching method on the control directly, without the bench's routing, so each
        // slot is tested on its own.
        Fire Trigger;
    };
    const std::vector<Case> cases = {
        {"mouse down",
            [](TControl& c, auto done) {
                c.OnMouseDown = [done](TObject* s, TMouseButton, TShiftState, int, int) {
                    done(s);
                };
            },
            [](TControl& c) {
                c.MouseDown(mbLeft, 0, 1, 1);
            }},
        {"mouse move",
            [](TControl& c, auto done) {
                c.OnMouseMove = [done](TObject* s, TShiftState, int, int) {
                    done(s);
                };
            },
            [](TControl& c) {
                c.MouseMove(0, 1, 1);
            }},
        {"mouse up",
            [](TControl& c, auto done) {
                c.OnMouseUp = [done](TObject* s, TMouseButton, TShiftState, int, int) {
                    done(s);
                };
            },
            [](TControl& c) {
                c.MouseUp(mbLeft, 0, 1, 1);
            }},
        {"drag over",
            [](TControl& c, auto done) {
                c.OnDragOver = [done](TObject* s, TObject*, int, int, TDragState, bool&) {
                    done(s);
                };
            },
            [](TControl& c) {
                // The null source does no harm, as the installed handler ignores it.
                c.DragOver(nullptr, 1, 1, dsDragMove);
            }},
        {"drop",
            [](TControl& c, auto done) {
                c.OnDragDrop = [done](TObject* s, TObject*, int, int) {
                    done(s);
                };
            },
            [](TControl& c) {
                c.DragDrop(nullptr, 1, 1);
            }},
        {"end drag",
            [](TControl& c, auto done) {
                c.OnEndDrag = [done](TObject* s, TObject*, int, int) {
                    done(s);
                };
            },
            [](TControl& c) {
                c.EndDrag(nullptr, 0, 0);
            }},
        {"click",
            [](TControl& c, auto done) {
                c.OnClick = [done](TObject* s) {
                    done(s);
                };
            },
            [](TControl& c) {
                c.Click();
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TScrollBox bench(nullptr);
        auto* control = new TSwatch(&bench, &bench, Rect(0, 0, 5, 5), clBlack);
        int calls = 0;
        c.Install(*control, [&](TObject* sender) {
            ++calls;
            auto* self = static_cast<TControl*>(sender);
            // Clearing all seven slots always includes the one that is running, so one callback
            // serves every case. The delete comes last, as self cannot be used after it.
            self->OnMouseDown = nullptr;
            self->OnMouseMove = nullptr;
            self->OnMouseUp = nullptr;
            self->OnDragOver = nullptr;
            self->OnDragDrop = nullptr;
            self->OnEndDrag = nullptr;
            self->OnClick = nullptr;
            delete self;
        });
        c.Trigger(*control);
        // The control no longer exists here, so only the counter and the bench are looked at. A
        // count of one shows that the handler ran and was not called again.
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(bench.ControlCount(), 0);
    }
}
