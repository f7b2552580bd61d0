/*
 * Translates one finger's touch into mouse actions. A finger that comes down is undecided at
 * first: moving far enough makes it a left-button drag, holding still long enough a right-button
 * press, and lifting early a left click. The gesture only returns actions, and ApplyTouch plays
 * them on the bench in order.
 */
#include "platform/Touch.h"

#include <cstdlib>

std::vector<TTouchAction> TTouchGesture::Down(int x, int y, std::int64_t now)
{
    // A further touch during a gesture does not restart it or move its start point.
    if (state_ != Idle) return Ripen(now);
    state_ = Waiting;
    x0_ = x_ = x;
    y0_ = y_ = y;
    start_ = now;
    return {};
}

// A finger that has waited long enough presses the right button, also when
// the host's timer came late and a move or lift tells first.
std::vector<TTouchAction> TTouchGesture::Ripen(std::int64_t now)
{
    if (state_ != Waiting || now < start_ + LongPress) return {};
    state_ = Right;
    return {{TTouchAction::Press, mbRight, x0_, y0_}};
}

std::vector<TTouchAction> TTouchGesture::Tick(std::int64_t now)
{
    return Ripen(now);
}

std::vector<TTouchAction> TTouchGesture::Move(int x, int y, std::int64_t now)
{
    if (state_ == Idle) return {};
    // Ripening comes first, so a late move can yield a right press at the start point and then the
    // move.
    std::vector<TTouchAction> actions = Ripen(now);
    x_ = x;
    y_ = y;
    if (state_ == Waiting) {
        // The finger stays undecided while both distances are within Slop, the exact limit
        // included.
        if (std::abs(x - x0_) <= Slop && std::abs(y - y0_) <= Slop) return actions;
        state_ = Left;
        actions.push_back({TTouchAction::Press, mbLeft, x0_, y0_});
    }
    // Button has a value here, since the state can only be Left or Right by now.
    actions.push_back({TTouchAction::Move, *Button(), x, y});
    return actions;
}

std::vector<TTouchAction> TTouchGesture::Up(int x, int y, std::int64_t now)
{
    if (state_ == Idle) return {};
    std::vector<TTouchAction> actions = Ripen(now);
    if (state_ == Waiting) {
        // A tap: a click where the finger came down.
        state_ = Idle;
        actions.push_back({TTouchAction::Press, mbLeft, x0_, y0_});
        actions.push_back({TTouchAction::Release, mbLeft, x0_, y0_});
        return actions;
    }
    const TMouseButton button = state_ == Right ? mbRight : mbLeft;
    state_ = Idle;
    actions.push_back({TTouchAction::Release, button, x, y});
    return actions;
}

std::vector<TTouchAction> TTouchGesture::Cancel()
{
    std::vector<TTouchAction> actions;
    // Escape goes before the release so that a running drag ends without a drop. A finger still
    // waiting has pressed nothing, so it yields no actions.
    if (state_ == Right) actions.push_back({TTouchAction::Escape, mbRight, x_, y_});
    if (state_ == Left || state_ == Right)
        actions.push_back({TTouchAction::Release, state_ == Right ? mbRight : mbLeft, x_, y_});
    state_ = Idle;
    return actions;
}

std::optional<std::int64_t> TTouchGesture::Deadline() const
{
    // Only an undecided finger needs a timer; once a button is pressed or the finger lifts there
    // is no deadline.
    if (state_ != Waiting) return std::nullopt;
    return start_ + LongPress;
}

std::optional<TMouseButton> TTouchGesture::Button() const
{
    switch (state_) {
    case Left: return mbLeft;
    case Right: return mbRight;
    default: return std::nullopt;
    }
}

void ApplyTouch(TScrollBox& bench, const std::vector<TTouchAction>& actions)
{
    for (const TTouchAction& a : actions) {
        switch (a.Kind) {
        case TTouchAction::Press: bench.MouseDown(a.Button, ButtonBit(a.Button), a.X, a.Y); break;
        case TTouchAction::Move: bench.MouseMove(ButtonBit(a.Button), a.X, a.Y); break;
        case TTouchAction::Release: bench.MouseUp(a.Button, 0, a.X, a.Y); break;
        case TTouchAction::Escape: bench.KeyEscape(); break;
        }
    }
}
