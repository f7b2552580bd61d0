// A bench with tubes and the sources that pour into them, made the way the
// lab window makes them (records filled in from the pure substances).
#pragma once

#include "containers/Bottles.h"
#include "containers/Boxes.h"
#include "items/Matter.h"
#include "tools/Cylinder.h"
#include "tools/Paper.h"
#include "tools/Rod.h"
#include "tube/Tube.h"

#include "tests/items/BenchFixture.h"

#include <functional>
#include <string>
#include <vector>

// A kind of source: how to make one holding `amount`, and its name for messages.
struct SourceKind {
    std::string Name;
    std::function<TLabVessel*(TComponent*)> Make;
    std::uint8_t Code; // what the lab window (or a fill, for the cylinder) puts in its record
};

template <class T>
SourceKind Source(const char* name, std::uint8_t code)
{
    return {name, [](TComponent* owner) -> TLabVessel* { return new T(owner); }, code};
}

inline const std::vector<SourceKind>& Boxes()
{
    static const std::vector<SourceKind> kinds{
        Source<TNaClBox>("NaCl box", mcNaCl),     Source<TSugarBox>("sugar box", mcSugar),
        Source<TIodineBox>("iodine box", mcIodine), Source<TCuSO4Box>("CuSO4 box", mcCuSO4),
        Source<TChalcBox>("chalk box", mcChalc),
    };
    return kinds;
}

inline const SourceKind WaterBottle = Source<TWaterBottle>("water bottle", mcWater);
inline const SourceKind EthanolBottle = Source<TEthanolBottle>("ethanol bottle", mcEthanol);
inline const SourceKind WaterCylinder = Source<TCylinder10ml>("cylinder of water", mcWater);
inline const SourceKind EthanolCylinder = Source<TCylinder10ml>("cylinder of ethanol", mcEthanol);

class TubeFixture : public BenchFixture {
protected:
    TTube* PutTube(int left = 200, int top = 150) { return Put<TTube>(left, top); }

    // A source on the bench holding `amount` (its own full amount when negative).
    TLabVessel* PutSource(const SourceKind& kind, Extended amount = -1, int left = 1, int top = 1)
    {
        TLabVessel* source = Adopt(kind.Make(bench), left, top);
        source->Material = PureSubstance(kind.Code);
        if (amount >= 0) source->Amount = amount;
        else if (dynamic_cast<TCylinder10ml*>(source) != nullptr) source->Amount = 10;
        return source;
    }

    // Gives a tube contents directly, as if poured earlier.
    static void Fill(TTube& tube, std::uint8_t code, std::uint8_t mode, Extended solid, Extended liquid)
    {
        tube.Material.Code = code;
        tube.PourMode = mode;
        tube.Solid = solid;
        tube.SolidTotal = solid;
        tube.Liquid = liquid;
        tube.SetAmount(solid + liquid);
    }

    // A right-button drag from the centre of one control to the centre of another.
    void DragOnto(const TControl& item, const TControl& target)
    {
        Drag(mbRight, CentreX(item), CentreY(item), CentreX(target), CentreY(target));
    }

    void LeftClick(const TControl& c)
    {
        Press(mbLeft, CentreX(c), CentreY(c));
        Release(mbLeft, CentreX(c), CentreY(c));
    }

    void Ticks(int n) { TTimerService::Instance().Advance(100LL * n); }
};
