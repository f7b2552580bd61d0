// One step of a timed transfer, shared by the receivers (tube and cylinder):
// a receiver holding A takes `step` from a source holding S, up to its
// capacity. Exactly one of four cases applies; a source that runs dry in the
// first case is noticed on the next step (the second case with S = 0).
#pragma once

#include "platform/Types.h"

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
    if (fits && suffices) return {S - step, A + step, step, true, false};
    if (fits) return {0, A + S, S, false, true};                        // the source runs out
    if (suffices) return {S - (capacity - A), capacity, capacity - A, true, true}; // the receiver fills up
    return {0, capacity, S, true, true};                                 // both at once
}
