// One step of a timed transfer, shared by the receivers (tube and cylinder):
// a receiver holding A takes `step` from a source holding S, up to its
// capacity. Exactly one of four cases applies; a source that runs dry in the
// first case is noticed on the next step (the second case with S = 0).
#pragma once

#include "platform/Types.h"

// A step that leaves a vessel closer than this to empty or to full makes it
// exactly empty or full: far below the smallest step (0.05 ml), far above
// what rounding leaves behind (about 1e-15 ml). Without it a box could keep
// 4.5e-16 ml that no pupil could pour, yet that still names the box's solid.
inline constexpr Extended TransferTolerance = 1e-9L;

struct TTransfer {
    Extended Source;   // the source's new amount
    Extended Receiver; // the receiver's new amount
    Extended Moved;    // what the receiver took in
    bool SourceFirst;  // the source is set before the receiver
    bool Ends;         // the transfer is over after this step
};

constexpr TTransfer TransferStep(Extended A, Extended S, Extended step, Extended capacity)
{
    const bool fits = A + step <= capacity;
    const bool suffices = S - step >= 0;
    TTransfer t{};
    if (fits && suffices) t = {S - step, A + step, step, true, false};
    else if (fits) t = {0, A + S, S, false, true}; // the source runs out
    else if (suffices || A + S > capacity) t = {S - (capacity - A), capacity, capacity - A, true, true}; // the receiver fills up
    else t = {0, A + S, S, true, true}; // both at once: all of the source, and the receiver is not over-filled
    if (t.Receiver != capacity && t.Receiver > capacity - TransferTolerance) {
        t.Receiver = capacity;
        t.Moved = capacity - A;
        t.Source = S - t.Moved;
    }
    if (t.Source != 0 && t.Source < TransferTolerance) {
        t.Moved = t.Moved + t.Source;
        t.Source = 0;
        if (t.Receiver != capacity) t.Receiver = A + t.Moved;
    }
    return t;
}
