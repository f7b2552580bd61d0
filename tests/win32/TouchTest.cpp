// Touch and pen on the Windows bench: pointer messages sent to the bench
// window as Windows sends them (the pointer's kind and the clock given by the
// test, since Wine makes no pointer input of its own), compared with a twin
// bench given the mouse gestures they stand for.
#include "LabWindowTest.h"

#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// Where on the bench: the middle of the water bottle, or a point in the tube.
enum class Spot { Water, TubeTop, TubeLow, Left, Empty };

// One thing done to the window under test. Wait only moves the clock that the window reads;
// nothing comes of it until the next message, be it a Tick or a Move, makes the window look.
struct Step {
    enum Kind { Down, Move, Up, CancelledUp, CaptureLost, Wait, Tick, Lab };
    Kind What;
    Spot At = Spot::Water;
    UINT32 Id = 1;
    int Ms = 0; // Wait: the system's clock; Lab: the laboratory's
};

// What the twin's mouse does.
struct Mouse {
    enum Kind { Press, Drag, Release, Escape, Time };
    Kind What;
    TMouseButton Button = mbLeft;
    Spot At = Spot::Water;
    int Ms = 0; // Time: the laboratory's clock moves on
};

// One row of the table: Fingers is played on the window's bench, Twin on the other, and the two
// must end alike. Pours is checked on its own, since two benches on which nothing happened would
// also be alike.
struct Gesture {
    const char* Name;
    POINTER_INPUT_TYPE Type;
    std::vector<Step> Fingers;
    std::vector<Mouse> Twin;
    bool Pours; // the tube ends up holding water
};

// In the long-press rows the clock goes from 100000 to 100600 or 100700 before the next message,
// so the press becomes one of the right button. In the two cancelling rows the twin needs both
// Escape, to give up the drag, and Release, to let go of the button. The last row's twin does
// nothing, because a pointer of the mouse's kind must change nothing by itself.
const Gesture Gestures[] = {
    {"TapOnTheBottleClicksIt",
     PT_TOUCH,
     {{Step::Down, Spot::Water}, {Step::Up, Spot::Water}},
     {{Mouse::Press, mbLeft, Spot::Water}, {Mouse::Release, mbLeft, Spot::Water}},
     false},
    {"MovingAtOnceDragsWithTheLeftButton",
     PT_TOUCH,
     {{Step::Down, Spot::Water}, {Step::Move, Spot::Left}, {Step::Up, Spot::Left}},
     {{Mouse::Press, mbLeft, Spot::Water}, {Mouse::Drag, mbLeft, Spot::Left}, {Mouse::Release, mbLeft, Spot::Left}},
     false},
    {"LongPressThenMovePours",
     PT_TOUCH,
     {{Step::Down, Spot::Water}, {Step::Wait, Spot::Water, 1, 600}, {Step::Tick}, {Step::Move, Spot::TubeTop},
      {Step::Up, Spot::TubeTop}},
     {{Mouse::Press, mbRight, Spot::Water}, {Mouse::Drag, mbRight, Spot::TubeTop}, {Mouse::Release, mbRight, Spot::TubeTop}},
     true},
    {"ALateTimerStillMakesALongPress",
     PT_TOUCH,
     {{Step::Down, Spot::Water}, {Step::Wait, Spot::Water, 1, 700}, {Step::Move, Spot::TubeTop}, {Step::Up, Spot::TubeTop}},
     {{Mouse::Press, mbRight, Spot::Water}, {Mouse::Drag, mbRight, Spot::TubeTop}, {Mouse::Release, mbRight, Spot::TubeTop}},
     true},
    {"PenPoursAsAFingerDoes",
     PT_PEN,
     {{Step::Down, Spot::Water}, {Step::Wait, Spot::Water, 1, 600}, {Step::Tick}, {Step::Move, Spot::TubeTop},
      {Step::Up, Spot::TubeTop}},
     {{Mouse::Press, mbRight, Spot::Water}, {Mouse::Drag, mbRight, Spot::TubeTop}, {Mouse::Release, mbRight, Spot::TubeTop}},
     true},
    {"PourThenTapStopsIt",
     PT_TOUCH,
     {{Step::Down, Spot::Water}, {Step::Wait, Spot::Water, 1, 600}, {Step::Tick}, {Step::Move, Spot::TubeTop},
      {Step::Up, Spot::TubeTop}, {Step::Lab, Spot::Water, 1, 2500}, {Step::Down, Spot::TubeLow}, {Step::Up, Spot::TubeLow}},
     {{Mouse::Press, mbRight, Spot::Water}, {Mouse::Drag, mbRight, Spot::TubeTop}, {Mouse::Release, mbRight, Spot::TubeTop},
      {Mouse::Time, mbLeft, Spot::Water, 2500}, {Mouse::Press, mbLeft, Spot::TubeLow},
      {Mouse::Release, mbLeft, Spot::TubeLow}},
     true},
    {"LostCaptureCancelsTheRightDrag",
     PT_TOUCH,
     {{Step::Down, Spot::Water}, {Step::Wait, Spot::Water, 1, 600}, {Step::Tick}, {Step::Move, Spot::TubeTop},
      {Step::CaptureLost, Spot::TubeTop}},
     {{Mouse::Press, mbRight, Spot::Water}, {Mouse::Drag, mbRight, Spot::TubeTop}, {Mouse::Escape},
      {Mouse::Release, mbRight, Spot::TubeTop}},
     false},
    {"ACancelledLiftCancelsTheRightDrag",
     PT_TOUCH,
     {{Step::Down, Spot::Water}, {Step::Wait, Spot::Water, 1, 600}, {Step::Tick}, {Step::Move, Spot::TubeTop},
      {Step::CancelledUp, Spot::TubeTop}},
     {{Mouse::Press, mbRight, Spot::Water}, {Mouse::Drag, mbRight, Spot::TubeTop}, {Mouse::Escape},
      {Mouse::Release, mbRight, Spot::TubeTop}},
     false},
    {"ASecondFingerIsIgnored",
     PT_TOUCH,
     {{Step::Down, Spot::Water}, {Step::Down, Spot::TubeLow, 2}, {Step::Move, Spot::Empty, 2}, {Step::Up, Spot::Empty, 2},
      {Step::Move, Spot::Left}, {Step::Up, Spot::Left}},
     {{Mouse::Press, mbLeft, Spot::Water}, {Mouse::Drag, mbLeft, Spot::Left}, {Mouse::Release, mbLeft, Spot::Left}},
     false},
    {"AMousePointerIsLeftToTheMouseMessages",
     PT_MOUSE,
     {{Step::Down, Spot::Water}, {Step::Move, Spot::Left}, {Step::Up, Spot::Left}},
     {},
     false},
};

// Puts the test in place of the system at the window's two hooks, PointerType and Now, then drives
// the window with Play and the twin with PlayOnTwin. A test calls TubeAndWater before either,
// since At needs both items on the bench.
class PointerTest : public LabWindowTest {
protected:
    void SetUp() override
    {
        LabWindowTest::SetUp();
        window_->PointerType = [this](UINT32 id, POINTER_INPUT_TYPE& type) {
            const auto kind = kinds_.find(id);
            // An id the test has not listed is answered like a failed lookup, with the type left
            // alone.
            if (kind == kinds_.end()) return false;
            type = kind->second;
            return true;
        };
        window_->Now = [this] { return now_; };
    }

    TPoint At(TSolubilityForm& form, Spot spot) const
    {
        // The items are found by their place at the end of the list: water last, the tube just
        // before it. A test that adds another item has to change this and Tube below. Positions
        // are read afresh at each call, so Water and Left follow a bottle that has been moved.
        const auto& items = form.ScrollBox->ControlList();
        const TControl* tube = items[items.size() - 2];
        const TControl* water = items.back();
        const int tx = tube->Left() + tube->Width() / 2;
        switch (spot) {
        case Spot::Water: return {water->Left() + water->Width() / 2, water->Top() + water->Height() / 2};
        case Spot::TubeTop: return {tx, tube->Top() + 60};
        case Spot::TubeLow: return {tx, tube->Top() + 120};
        case Spot::Left: return {water->Left() - 120, water->Top() + 40};
        case Spot::Empty: return {10, 10};
        }
        return {};
    }

    // A pointer message to the bench window, at a bench point, in screen pixels.
    LRESULT Pointer(UINT msg, UINT32 id, TPoint at, WORD flags = 0)
    {
        // Pointer messages carry screen coordinates, unlike mouse messages, which carry the
        // window's own. At scale 2 the bench point (10, 10) becomes (20, 20) in the window, and
        // then the window's place on the screen is added.
        POINT p{at.X * window_->Scale(), at.Y * window_->Scale()};
        ClientToScreen(window_->BenchHandle(), &p);
        // The id goes in the low word and the flags in the high one. The casts to WORD keep the
        // low 16 bits of a coordinate, from which a negative one can be read back as signed.
        return SendMessageW(window_->BenchHandle(), msg, MAKEWPARAM(id, flags),
                            MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
    }
    // Sent straight to the window, so a test need not wait for the real timer, nor have one
    // running.
    void Tick() { SendMessageW(window_->BenchHandle(), WM_TIMER, LabWindow::TouchTimer, 0); }
    // Whether the touch timer runs (it does not afterwards).
    bool TimerRan() { return KillTimer(window_->BenchHandle(), LabWindow::TouchTimer) != FALSE; }

    void Play(const Step& s)
    {
        const TPoint at = At(*shown_, s.At);
        switch (s.What) {
        case Step::Down: Pointer(WM_POINTERDOWN, s.Id, at, POINTER_MESSAGE_FLAG_INCONTACT); break;
        case Step::Move: Pointer(WM_POINTERUPDATE, s.Id, at, POINTER_MESSAGE_FLAG_INCONTACT); break;
        // No contact flag here: a lifted finger no longer touches.
        case Step::Up: Pointer(WM_POINTERUP, s.Id, at); break;
        case Step::CancelledUp: Pointer(WM_POINTERUP, s.Id, at, POINTER_MESSAGE_FLAG_CANCELED); break;
        // This message brings only the pointer's id, so the step's spot plays no part.
        case Step::CaptureLost: SendMessageW(window_->BenchHandle(), WM_POINTERCAPTURECHANGED, s.Id, 0); break;
        case Step::Wait: now_ += s.Ms; break;
        case Step::Tick: Tick(); break;
        case Step::Lab: TTimerService::Instance().Advance(s.Ms); break;
        }
    }
    // Calls the scroll box directly in bench pixels, with no window, scale or gesture in between.
    // That makes the twin the measure for what the pointer messages should have done.
    void PlayOnTwin(const Mouse& m)
    {
        TScrollBox& bench = *twin_->ScrollBox;
        const TPoint at = At(*twin_, m.At);
        const TShiftState held = m.Button == mbRight ? ssRight : ssLeft;
        switch (m.What) {
        case Mouse::Press: bench.MouseDown(m.Button, held, at.X, at.Y); break;
        case Mouse::Drag: bench.MouseMove(held, at.X, at.Y); break;
        // The shift state is 0 because the button has already gone up when the release is
        // reported.
        case Mouse::Release: bench.MouseUp(m.Button, 0, at.X, at.Y); break;
        case Mouse::Escape: bench.KeyEscape(); break;
        case Mouse::Time: TTimerService::Instance().Advance(m.Ms); break;
        }
    }
    static std::string Tube(const TSolubilityForm& form)
    {
        const auto& items = form.ScrollBox->ControlList();
        return DescribeItem(*items[items.size() - 2], form.ShortNames);
    }
    // Nothing held means all four: no button, no captured control, no drag under way and none
    // about to start. Held below spells out the same four for a failure's message, so the two
    // should change together.
    static bool Idle(TScrollBox& bench)
    {
        return bench.Buttons() == 0 && bench.Capture() == nullptr && !bench.DragActive() && !bench.DragPending();
    }
    static std::string Held(TScrollBox& bench)
    {
        return "buttons " + std::to_string(bench.Buttons()) + (bench.Capture() != nullptr ? ", captured" : "") +
               (bench.DragActive() ? ", dragging" : "") + (bench.DragPending() ? ", drag pending" : "");
    }

    std::map<UINT32, POINTER_INPUT_TYPE> kinds_;
    // Milliseconds. Only the tests move it, so a slow machine cannot turn a tap into a long press.
    std::int64_t now_ = 100000;
};

class TouchGestures : public PointerTest, public ::testing::WithParamInterface<Gesture> {};

TEST_P(TouchGestures, LeaveTheBenchAsTheMouseGesturesTheyStandFor)
{
    const Gesture& g = GetParam();
    // Both ids get the row's kind, for the row in which a second finger comes down.
    kinds_ = {{1, g.Type}, {2, g.Type}};
    TubeAndWater();
    const std::string before = Tube(*shown_);
    const std::vector<TColor> start = Pixels(*shown_->ScrollBox);
    // The window's bench plays its whole row before the twin starts, yet both advance the same
    // TTimerService. In the row with a tap the first pour has already been stopped when the twin's
    // 2500 ms pass, so they add nothing to it. Pours still running at the end go on side by side
    // in the 3000 ms below.
    for (const Step& s : g.Fingers) Play(s);
    for (const Mouse& m : g.Twin) PlayOnTwin(m);
    TTimerService::Instance().Advance(3000);
    EXPECT_TRUE(Idle(*shown_->ScrollBox)) << "a button or a drag was left held";
    EXPECT_FALSE(window_->TouchCue());
    EXPECT_FALSE(TimerRan());
    EXPECT_EQ(Names(*shown_), Names(*twin_));
    EXPECT_TRUE(Pixels(*shown_->ScrollBox) == Pixels(*twin_->ScrollBox)) << "the benches' pictures differ";
    // The tube's description must have changed if the row pours and must be as before if it does
    // not.
    EXPECT_EQ(Tube(*shown_) != before, g.Pours) << Tube(*shown_);
    if (g.Twin.empty()) {
        EXPECT_TRUE(Pixels(*shown_->ScrollBox) == start) << "a mouse pointer moved something";
    }
}

// Each row's name becomes part of its test's name, so it must be unique and made of letters,
// digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Table, TouchGestures, ::testing::ValuesIn(Gestures),
                         [](const auto& param) { return std::string(param.param.Name); });

// The long-press timer exists while a finger waits, and only then.
TEST_F(PointerTest, TheTimerRunsOnlyWhileAFingerWaits)
{
    kinds_ = {{1, PT_TOUCH}, {2, PT_TOUCH}};
    TubeAndWater();
    const struct {
        // Name is what SCOPED_TRACE shows when a case fails; Runs is whether the timer should
        // still be there after Steps.
        const char* Name;
        std::vector<Step> Steps;
        bool Runs;
    } cases[] = {
        {"down", {{Step::Down, Spot::Water}}, true},
        {"a second finger", {{Step::Down, Spot::Water}, {Step::Down, Spot::TubeLow, 2}, {Step::Up, Spot::TubeLow, 2}}, true},
        {"still within the slop", {{Step::Down, Spot::Water}, {Step::Wait, Spot::Water, 1, 100}, {Step::Move, Spot::Water}}, true},
        {"moved at once", {{Step::Down, Spot::Water}, {Step::Move, Spot::Left}}, false},
        {"lifted", {{Step::Down, Spot::Water}, {Step::Up, Spot::Water}}, false},
        {"long pressed", {{Step::Down, Spot::Water}, {Step::Wait, Spot::Water, 1, 500}, {Step::Tick}}, false},
        {"capture lost", {{Step::Down, Spot::Water}, {Step::CaptureLost}}, false},
    };
    // The cases share one window and one bench, so each must hand over an idle bench to the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        for (const Step& s : c.Steps) Play(s);
        EXPECT_EQ(TimerRan(), c.Runs);
        // Every finger off, a right drag given up, before the next case.
        Play({Step::CaptureLost});
        // For most cases finger 2 was never down, so this also sends a lift that has no press
        // before it.
        Play({Step::Up, Spot::Water, 2});
        shown_->ScrollBox->KeyEscape();
        // Stops the test here, as a button left held would make the following cases fail for no
        // reason of their own.
        ASSERT_TRUE(Idle(*shown_->ScrollBox));
    }
}

// The real timer of the message loop, with the real clock, makes the long press.
TEST_F(PointerTest, AFingerHeldStillPressesTheRightButtonFromTheMessageLoop)
{
    kinds_ = {{1, PT_TOUCH}};
    // The hook has to follow the real clock here. With now_ standing still, the real timer's
    // message would arrive and find that no time had passed.
    window_->Now = [] { return static_cast<std::int64_t>(GetTickCount64()); };
    TubeAndWater();
    Play({Step::Down, Spot::Water});
    EXPECT_EQ(shown_->ScrollBox->Buttons(), 0u) << "pressed before the finger was held long enough";
    // A deadline, so that a press that never comes fails the checks below and does not hang the
    // run.
    const ULONGLONG until = GetTickCount64() + TTouchGesture::LongPress + 1500;
    MSG msg;
    // PeekMessageW does not wait, so the loop can watch the clock too; the short sleep keeps it
    // from spinning. WM_TIMER comes only through a queue read like this.
    while (shown_->ScrollBox->Buttons() == 0 && GetTickCount64() < until) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        Sleep(10);
    }
    // Equal to ssRight alone, so no left press may have come along with it.
    EXPECT_EQ(shown_->ScrollBox->Buttons(), ssRight);
    EXPECT_TRUE(window_->TouchCue());
    EXPECT_FALSE(TimerRan()) << "the timer outlived the wait";
    Play({Step::Up, Spot::Water});
    EXPECT_FALSE(window_->TouchCue());
    EXPECT_TRUE(Idle(*shown_->ScrollBox));
}

// The cue is painted round where the long press took effect, and goes with it.
TEST_F(PointerTest, TheLongPressCueIsPaintedWhileTheRightButtonIsHeld)
{
    kinds_ = {{1, PT_TOUCH}};
    TubeAndWater();
    // Taken before the press, while the bottle stands where the cue is expected.
    const TPoint water = At(*shown_, Spot::Water);
    const int s = window_->Scale();
    // On the ring: left of the middle by the ring's radius.
    const int x = (water.X - 20) * s + s;
    const int y = water.Y * s;
    // UpdateWindow has any outstanding painting done at once; without it GetPixel could read the
    // picture from before the last message.
    const auto painted = [&] {
        UpdateWindow(window_->BenchHandle());
        HDC dc = GetDC(window_->BenchHandle());
        const COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(window_->BenchHandle(), dc);
        return c;
    };
    // Red 10, green 36 and blue 106 in COLORREF's order, which makes 0x6A240A.
    const COLORREF ring = static_cast<COLORREF>(10 | 36 << 8 | 106 << 16);
    const COLORREF plain = painted();
    // If the bench already had the ring's colour at this point, the checks below would prove
    // nothing.
    ASSERT_NE(plain, ring);
    Play({Step::Down, Spot::Water});
    EXPECT_EQ(painted(), plain) << "a cue before the long press";
    Play({Step::Wait, Spot::Water, 1, 600});
    Play({Step::Tick});
    EXPECT_EQ(painted(), ring);
    Play({Step::CaptureLost});
    EXPECT_EQ(painted(), plain);
}

// Touch, pen and mouse messages in any order: when no finger is down and no
// mouse button is held, the bench holds nothing, and no timer is left.
TEST_F(PointerTest, RandomPointersAndMouseLeaveNothingHeld)
{
    TubeAndWater();
    kinds_ = {{1, PT_TOUCH}, {2, PT_TOUCH}, {3, PT_PEN}, {4, PT_MOUSE}};
    HWND bench = window_->BenchHandle();
    const Spot spots[] = {Spot::Water, Spot::TubeTop, Spot::TubeLow, Spot::Left, Spot::Empty};
    // Only the bookkeeping below starts anew with each seed. The bench, its items and now_ carry
    // on from the seed before, so a failure at seed 5 is repeated by running seeds 1 to 5, not 5
    // alone.
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        // A number from 0 to n - 1. The plain remainder gives the same run with every standard
        // library, which a standard distribution would not promise.
        const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        // The test's own record of which pointers are down. With mouse below it decides which
        // messages make sense next and when the bench ought to be idle.
        std::map<UINT32, bool> down;
        WPARAM mouse = 0; // MK_ buttons held
        std::string log;  // what was sent, for a failure's message
        // Mouse messages take window coordinates, so there is no step to the screen as in Pointer.
        // The key flags are read from mouse at the time of the call, so callers change it first.
        const auto mouseAt = [&](UINT msg, TPoint at) {
            SendMessageW(bench, msg, mouse, MAKELPARAM(at.X * window_->Scale(), at.Y * window_->Scale()));
        };
        // Looks only when the record says that nothing is held. An ASSERT here leaves just the
        // lambda, so the remaining steps still run after a failure.
        const auto check = [&](int step) {
            const bool fingers = std::any_of(down.begin(), down.end(), [](const auto& d) { return d.second; });
            if (fingers || mouse != 0) return;
            ASSERT_TRUE(Idle(*shown_->ScrollBox)) << "step " << step << ": " << Held(*shown_->ScrollBox) << log;
            ASSERT_FALSE(window_->TouchCue()) << "step " << step;
            ASSERT_NE(GetCapture(), bench) << "step " << step;
        };
        for (int step = 0; step < 60; ++step) {
            // Spot, id, button and action are drawn at every step, in separate statements, so
            // their order is fixed and does not hang on the action.
            const TPoint at = At(*shown_, spots[pick(5)]);
            const UINT32 id = static_cast<UINT32>(1 + pick(4));
            const WPARAM buttons[] = {MK_LBUTTON, MK_RBUTTON, MK_MBUTTON};
            const WPARAM button = buttons[pick(3)];
            const UINT downs[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
            const UINT ups[] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
            const int b = button == MK_LBUTTON ? 0 : button == MK_RBUTTON ? 1 : 2;
            // 0 to 6 are the cases below; 7 and 8 both fall to the default, making mouse moves
            // twice as likely as any other action.
            const int what = pick(9);
            log += "\n" + std::to_string(what) + " id " + std::to_string(id) + " button " + std::to_string(b);
            switch (what) {
            case 0:
                // A pointer already down cannot come down again, so the step sends nothing. The
                // cases for moving and lifting skip pointers that are not down in the same way.
                if (down[id]) break;
                down[id] = true;
                Pointer(WM_POINTERDOWN, id, at, POINTER_MESSAGE_FLAG_INCONTACT);
                break;
            case 1:
                if (down[id]) Pointer(WM_POINTERUPDATE, id, at, POINTER_MESSAGE_FLAG_INCONTACT);
                break;
            case 2:
                if (!down[id]) break;
                down[id] = false;
                // About one lift in four is a cancelled one.
                Pointer(WM_POINTERUP, id, at, pick(4) == 0 ? POINTER_MESSAGE_FLAG_CANCELED : 0);
                break;
            case 3:
                if (!down[id]) break;
                // Losing the capture ends the pointer as a lift does, and no lift is sent for it
                // afterwards.
                down[id] = false;
                SendMessageW(bench, WM_POINTERCAPTURECHANGED, id, 0);
                break;
            case 4:
                // The timer's message is sent whether or not a finger is waiting, so a stray one
                // has to be harmless.
                now_ += pick(800);
                Tick();
                break;
            case 5:
                if ((mouse & button) != 0) break;
                // Set before the press is sent and, below, cleared before the release, as Windows
                // reports the buttons after the change.
                mouse |= button;
                mouseAt(downs[b], at);
                break;
            case 6:
                if ((mouse & button) == 0) break;
                mouse &= ~button;
                mouseAt(ups[b], at);
                break;
            default: mouseAt(WM_MOUSEMOVE, at); break;
            }
            log += " -> " + Held(*shown_->ScrollBox) + " mouse " + std::to_string(mouse);
            check(step);
            // Up to 299 ms of laboratory time, so pours can run on and end between the messages.
            TTimerService::Instance().Advance(pick(300));
        }
        // Everything let go.
        for (auto& [id, on] : down)
            if (on) Pointer(WM_POINTERUP, id, At(*shown_, Spot::Empty));
        down.clear();
        for (int b = 0; b < 3; ++b) {
            const WPARAM bits[] = {MK_LBUTTON, MK_RBUTTON, MK_MBUTTON};
            const UINT ups[] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
            if ((mouse & bits[b]) == 0) continue;
            // The buttons go up one at a time, each message still naming the ones that are held.
            mouse &= ~bits[b];
            mouseAt(ups[b], At(*shown_, Spot::Empty));
        }
        check(-1);
        EXPECT_FALSE(TimerRan());
        // A right drag left over by an interrupted pour is given up between seeds.
        shown_->ScrollBox->KeyEscape();
    }
}

} // namespace
