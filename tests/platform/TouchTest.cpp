/*
 * Checks how finger events turn into mouse actions, first with scripted gestures, then with random
 * ones, and last on real controls. Scripts are lists of steps that Play feeds to a TTouchGesture;
 * the actions returned by each call are gathered in order and rendered by Text for comparison.
 * Time is an argument of the events, not read from a clock, so early, late and missed ticks can be
 * written down exactly. The final test passes the actions to ApplyTouch, which delivers them to a
 * scroll box with two swatches.
 */
#include "platform/Touch.h"

#include "Fixtures.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

std::string Text(const std::vector<TTouchAction>& actions)
{
    // Both tables are indexed by enumerator value, so their order must match the action kinds and
    // the mouse buttons; a new enumerator needs an entry here or the index runs past the end.
    static const char* const kinds[] = {"press", "move", "release", "escape"};
    static const char* const buttons[] = {"L", "R", "M"};
    std::string out;
    for (const TTouchAction& a : actions) {
        if (!out.empty()) out += "; ";
        out += kinds[a.Kind];
        // Only a press or release names its button, as in "press L 10,20". A move shows just its
        // position and an escape shows neither, so a move with the wrong button would go unseen
        // here; the random test compares that.
        if (a.Kind == TTouchAction::Press || a.Kind == TTouchAction::Release) out += std::string(" ") + buttons[a.Button];
        if (a.Kind != TTouchAction::Escape) out += " " + std::to_string(a.X) + "," + std::to_string(a.Y);
    }
    return out;
}

// Fields left out stay 0: a tick uses only Time, and a cancel uses none of them.
struct Step {
    char What; // d own, m ove, u p, t ick, c ancel
    int X = 0;
    int Y = 0;
    std::int64_t Time = 0;
};

std::vector<TTouchAction> Play(TTouchGesture& g, const Step& s)
{
    switch (s.What) {
    case 'd': return g.Down(s.X, s.Y, s.Time);
    case 'm': return g.Move(s.X, s.Y, s.Time);
    case 'u': return g.Up(s.X, s.Y, s.Time);
    case 't': return g.Tick(s.Time);
    // Any letter other than d, m, u or t cancels, so a mistyped step would not be reported.
    default: return g.Cancel();
    }
}

struct Case {
    const char* Name;
    std::vector<Step> Steps;
    const char* Actions;
};

// The numbers sit on the limits. From 10,20 a finger at 18,12, 8 away on both axes, still counts
// as held still, while 19,20, 9 away, starts a left drag. A tick at 499 does nothing and one at
// 500 presses the right button. The press is reported where the finger came down, even if it has
// wandered since; a tap also releases there, while a drag or long press releases where the finger
// lifts.
const Case Cases[] = {
    {"tap clicks where the finger came down", {{'d', 10, 20, 0}, {'m', 13, 22, 100}, {'u', 14, 23, 200}},
     "press L 10,20; release L 10,20"},
    {"a finger that moves at once holds the left button",
     {{'d', 10, 20, 0}, {'m', 19, 20, 50}, {'m', 40, 30, 80}, {'u', 41, 30, 900}},
     "press L 10,20; move 19,20; move 40,30; release L 41,30"},
    {"a finger held still presses the right button at the deadline",
     {{'d', 10, 20, 0}, {'t', 0, 0, 499}, {'t', 0, 0, 500}, {'m', 30, 20, 700}, {'u', 60, 20, 900}},
     "press R 10,20; move 30,20; release R 60,20"},
    {"small wandering does not spoil a long press",
     {{'d', 10, 20, 0}, {'m', 18, 12, 200}, {'t', 0, 0, 520}, {'m', 19, 12, 600}, {'u', 19, 12, 700}},
     "press R 10,20; move 19,12; release R 19,12"},
    {"a late timer: the move after the deadline ripens the press first",
     {{'d', 10, 20, 0}, {'m', 50, 20, 650}, {'u', 60, 20, 700}}, "press R 10,20; move 50,20; release R 60,20"},
    {"a long press lifted without moving is a right click",
     {{'d', 10, 20, 0}, {'t', 0, 0, 500}, {'u', 11, 20, 800}}, "press R 10,20; release R 11,20"},
    {"a lift after the deadline with the timer missed is a right click too", {{'d', 10, 20, 0}, {'u', 10, 20, 600}},
     "press R 10,20; release R 10,20"},
    {"after moving at once the deadline means nothing",
     {{'d', 10, 20, 0}, {'m', 30, 20, 100}, {'t', 0, 0, 600}, {'m', 31, 20, 700}, {'u', 31, 20, 800}},
     "press L 10,20; move 30,20; move 31,20; release L 31,20"},
    {"a second finger is ignored", {{'d', 10, 20, 0}, {'d', 90, 90, 10}, {'u', 10, 20, 100}},
     "press L 10,20; release L 10,20"},
    {"cancelling a right drag escapes before the release",
     {{'d', 10, 20, 0}, {'t', 0, 0, 500}, {'m', 40, 20, 600}, {'c'}}, "press R 10,20; move 40,20; escape; release R 40,20"},
    {"cancelling a left move releases where the finger was", {{'d', 10, 20, 0}, {'m', 40, 20, 100}, {'c'}},
     "press L 10,20; move 40,20; release L 40,20"},
    {"cancelling a waiting finger does nothing", {{'d', 10, 20, 0}, {'c'}, {'t', 0, 0, 600}, {'u', 10, 20, 700}}, ""},
    {"events without a finger do nothing", {{'m', 10, 20, 0}, {'u', 10, 20, 10}, {'t', 0, 0, 900}}, ""},
};

TEST(TouchGestureTest, FingerBecomesMouse)
{
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        TTouchGesture g;
        std::vector<TTouchAction> all;
        for (const Step& s : c.Steps) {
            const auto actions = Play(g, s);
            all.insert(all.end(), actions.begin(), actions.end());
        }
        EXPECT_EQ(Text(all), c.Actions);
        // No script may end with a button still held, including those that were cancelled or never
        // had a finger down.
        EXPECT_FALSE(g.Button().has_value());
    }
}

TEST(TouchGestureTest, DeadlineOnlyWhileWaiting)
{
    TTouchGesture g;
    EXPECT_FALSE(g.Deadline());
    g.Down(5, 5, 1000);
    EXPECT_EQ(g.Deadline(), 1000 + TTouchGesture::LongPress);
    EXPECT_FALSE(g.LongPressed());
    // A tick exactly at the deadline is enough: it turns the wait into a right press, after which
    // there is no deadline left to wait for.
    g.Tick(1000 + TTouchGesture::LongPress);
    EXPECT_FALSE(g.Deadline());
    EXPECT_TRUE(g.LongPressed());
    EXPECT_EQ(g.Button(), mbRight);
}

// Whatever the finger does: presses and releases alternate with the same
// button, moves and escapes come only while a button is held, the machine
// says which one is held, and a lift or cancel always lets go.
TEST(TouchGestureTest, RandomFingersKeepTheMouseConsistent)
{
    std::mt19937 random(1313);
    for (int run = 0; run < 300; ++run) {
        TTouchGesture g;
        std::optional<TMouseButton> held;
        std::int64_t now = 0;
        for (int step = 0; step < 40; ++step) {
            // Steps of 0 to 400 never go back in time, and two together can pass the long press
            // limit, so both quick and ripened presses occur.
            now += std::uniform_int_distribution<int>(0, 400)(random);
            const int x = std::uniform_int_distribution<int>(0, 30)(random);
            const int y = std::uniform_int_distribution<int>(0, 30)(random);
            // Three of the seven letters are moves. Nothing keeps the order sensible, so lifts
            // without a finger and second fingers are tried too.
            const char what = "dmmmutc"[std::uniform_int_distribution<int>(0, 6)(random)];
            const auto actions = Play(g, {what, x, y, now});
            for (const TTouchAction& a : actions) {
                SCOPED_TRACE(Text(actions));
                switch (a.Kind) {
                case TTouchAction::Press:
                    ASSERT_FALSE(held);
                    held = a.Button;
                    break;
                // An empty held never equals a button, so this also fails for a move while nothing
                // is pressed.
                case TTouchAction::Move: ASSERT_EQ(held, a.Button); break;
                case TTouchAction::Release:
                    ASSERT_EQ(held, a.Button);
                    held.reset();
                    break;
                case TTouchAction::Escape: ASSERT_EQ(held, mbRight); break;
                }
            }
            // Compared after the whole batch, because one call may return several actions: a lift
            // after a missed deadline gives both press and release.
            ASSERT_EQ(g.Button(), held);
            if (what == 'u' || what == 'c') {
                ASSERT_FALSE(held);
            }
            if (g.Deadline()) {
                // Strictly later than now: whichever event arrives at or after the deadline must
                // not leave the press still waiting.
                ASSERT_GT(*g.Deadline(), now);
            }
        }
    }
}

// On a real bench: a long press and a move drag an item onto another that
// accepts it; a finger that moves at once carries the press to the item.
TEST(TouchGestureTest, LongPressDragsOnTheBench)
{
    TScrollBox bench(nullptr);
    bench.SetBounds(0, 0, 200, 100);
    TSwatch source(&bench, &bench, Rect(10, 10, 30, 30), clBlack);
    TSwatch target(&bench, &bench, Rect(100, 10, 140, 50), clBlue);
    std::vector<std::string> log;
    source.OnMouseDown = [&](TObject*, TMouseButton b, TShiftState, int, int) {
        log.push_back(b == mbRight ? "right" : "left");
        // Only the right button starts a drag, so the later left press is logged without leading
        // to a drop.
        if (b == mbRight) source.BeginDrag(false);
    };
    target.OnDragOver = [](TObject*, TObject*, int, int, TDragState, bool& accept) { accept = true; };
    target.OnDragDrop = [&](TObject*, TObject*, int, int) { log.push_back("drop"); };

    TTouchGesture g;
    ApplyTouch(bench, g.Down(20, 20, 0));
    ApplyTouch(bench, g.Tick(TTouchGesture::LongPress));
    // The moves leave the source at 30, enter the target at 100 and end at 120,20 inside it, where
    // the lift drops.
    for (int x = 24; x <= 120; x += 4) ApplyTouch(bench, g.Move(x, 20, 600));
    EXPECT_TRUE(bench.DragActive());
    ApplyTouch(bench, g.Up(120, 20, 700));
    ApplyTouch(bench, g.Down(20, 20, 1000));
    // Moving 20 at once triggers the left press, sent at 20,20 where the finger came down. The
    // source therefore gets it and holds the capture, although the finger is already outside at
    // 40,20.
    ApplyTouch(bench, g.Move(40, 20, 1010));
    EXPECT_EQ(bench.Capture(), &source);
    ApplyTouch(bench, g.Up(40, 20, 1020));
    EXPECT_EQ(log, (std::vector<std::string>{"right", "drop", "left"}));
    EXPECT_EQ(bench.Capture(), nullptr);
}

} // namespace
