// The glass stirring rod: it stands in a tube and wiggles until the tube
// sends it home.
#pragma once

#include "tools/Wiggle.h"

class TRod final : public TWiggleTool {
public:
    explicit TRod(TComponent* AOwner);

    bool& Stirring = On;
    int& StirStep = Step;

    void SetStirring(bool Value) { SetOn(Value); }

protected:
    bool MovesWith(const TLabItem* partner) const override;
};
