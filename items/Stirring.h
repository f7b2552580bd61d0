// What a stirring rod stands in (the test tube). The rod wiggles only while
// its partner is such a vessel; the interface lies below both, so that the
// tools need not know the tube.
#pragma once

class TStirredVessel {
public:
    virtual ~TStirredVessel() = default;
};
