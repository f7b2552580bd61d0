// One finger (or pen) on the bench, turned into the mouse the laboratory
// knows: a tap is a left click; a finger that moves at once moves with the
// left button held; a finger held still for LongPress ms presses the right
// button, so moving on drags and pours as the right button does. Every host
// with a touch screen uses this one machine. Time is handed in (ms); the
// host calls Tick when Deadline comes.
#pragma once

#include "platform/Controls.h"

#include <cstdint>
#include <optional>
#include <vector>

struct TTouchAction {
    enum TKind { Press, Move, Release, Escape };
    TKind Kind = Move;
    TMouseButton Button = mbLeft; // Press and Release
    int X = 0;
    int Y = 0;
    friend bool operator==(const TTouchAction&, const TTouchAction&) = default;
};

class TTouchGesture {
public:
    static constexpr int LongPress = 500;
    // How far a finger may wander and still count as held still.
    static constexpr int Slop = 8;

    // A second finger while one is down is ignored (but tells the time).
    std::vector<TTouchAction> Down(int x, int y, std::int64_t now);
    std::vector<TTouchAction> Move(int x, int y, std::int64_t now);
    std::vector<TTouchAction> Up(int x, int y, std::int64_t now);
    // The system took the finger away: a right drag is cancelled.
    std::vector<TTouchAction> Cancel();
    std::vector<TTouchAction> Tick(std::int64_t now);

    // When Tick is due: while a finger waits to become a long press.
    std::optional<std::int64_t> Deadline() const;
    // The mouse button the finger holds down now, if any.
    std::optional<TMouseButton> Button() const;
    // The long press has taken effect: hosts show a cue while this holds.
    bool LongPressed() const { return state_ == Right; }

private:
    enum TState { Idle, Waiting, Left, Right };
    std::vector<TTouchAction> Ripen(std::int64_t now);

    TState state_ = Idle;
    int x0_ = 0;
    int y0_ = 0;
    int x_ = 0;
    int y_ = 0;
    std::int64_t start_ = 0;
};

// Hands the actions to the bench, with the button held in the shift state.
void ApplyTouch(TScrollBox& bench, const std::vector<TTouchAction>& actions);
