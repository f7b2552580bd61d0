// A bench with the lab's sources and receivers for the tool tests: bottles
// filled the way the lab window fills them, cylinders with a given liquid.
#pragma once

#include "containers/Bottles.h"
#include "items/Matter.h"
#include "tools/Cylinder.h"

#include "tests/items/BenchFixture.h"
#include "tests/items/FieldNames.h"
#include "tests/items/ImageDiff.h"

#include <ostream>
#include <string>

class ToolsFixture : public BenchFixture {
protected:
    template <class T>
    T* PutFilled(std::uint8_t code, Extended amount, int left, int top)
    {
        T* item = Put<T>(left, top);
        item->Material = PureSubstance(code);
        item->SetAmount(amount);
        return item;
    }
    TWaterBottle* Water(Extended amount = TLiquidBottle::FullAmount, int left = 200, int top = 150)
    {
        return PutFilled<TWaterBottle>(1, amount, left, top);
    }
    TEthanolBottle* Ethanol(Extended amount = TLiquidBottle::FullAmount, int left = 200, int top = 150)
    {
        return PutFilled<TEthanolBottle>(2, amount, left, top);
    }
    TCylinder10ml* Cylinder(std::uint8_t code = 0, Extended amount = 0, int left = 300, int top = 200)
    {
        auto* c = Put<TCylinder10ml>(left, top);
        if (code != 0) {
            c->Material = PureSubstance(code);
            c->SetAmount(amount);
        }
        return c;
    }
    // A right-button drag of `source` from its centre onto the centre of `target`.
    void DropOn(const TControl& source, const TControl& target)
    {
        Drag(mbRight, CentreX(source), CentreY(source), CentreX(target), CentreY(target));
    }
    void Click(const TControl& c)
    {
        Press(mbLeft, CentreX(c), CentreY(c));
        Release(mbLeft, CentreX(c), CentreY(c));
    }
    static void Tick(int n = 1) { TTimerService::Instance().Advance(100 * static_cast<std::int64_t>(n)); }
};

inline TPoint PlaceOf(const TControl& c)
{
    return {c.Left(), c.Top()};
}
inline TPoint SizeOf(const TControl& c)
{
    return {c.Width(), c.Height()};
}

