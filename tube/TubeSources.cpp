/*
 * Tells what an item can pour by trying its class against a constant table of boxes and bottles,
 * then handling the cylinder apart because its addition depends on its current contents.
 */
#include "tube/TubeSources.h"

#include "containers/Bottles.h"
#include "containers/Boxes.h"
#include "items/Matter.h"
#include "tools/Cylinder.h"

namespace {

using TubeContents::TAddition;

struct TSourceRow {
    TLabVessel* (*Cast)(TObject*);
    TSourceClass Class;
    TAddition Addition;
    Extended Step;
};

// Gives every cast the same signature, so the table can store it as a plain function pointer; T
// must derive from TLabVessel.
template <class T>
TLabVessel* As(TObject* item)
{
    return dynamic_cast<T*>(item);
}

// In the order a tube tries them.
constexpr TSourceRow SourceRows[] = {
    {As<TNaClBox>, TSourceClass::Box, TAddition::NaCl, 0.1L},
    {As<TSugarBox>, TSourceClass::Box, TAddition::Sugar, 0.1L},
    {As<TIodineBox>, TSourceClass::Box, TAddition::Iodine, 0.1L},
    {As<TCuSO4Box>, TSourceClass::Box, TAddition::CuSO4, 0.1L},
    {As<TChalcBox>, TSourceClass::Box, TAddition::Chalc, 0.1L},
    {As<TWaterBottle>, TSourceClass::Bottle, TAddition::Water, 0.5L},
    {As<TEthanolBottle>, TSourceClass::Bottle, TAddition::Ethanol, 0.5L},
};

// Half a bottle's step: 0.5 ml takes a cylinder two ticks, a bottle one.
constexpr Extended CylinderStep = 0.25L;

} // namespace

std::optional<TPourSource> PourSourceOf(TObject* item)
{
    // A null item fails each cast here and below and ends as nullopt, which the tube's tick relies
    // on when it has no partner.
    for (const TSourceRow& row : SourceRows)
        if (TLabVessel* vessel = row.Cast(item)) return TPourSource{vessel, row.Class, row.Addition, row.Step};
    if (TLabVessel* cylinder = As<TCylinder10ml>(item)) {
        // A cylinder pours whatever its own code says it holds.
        std::optional<TAddition> addition;
        if (cylinder->Material.Code == mcWater) addition = TAddition::Water;
        else if (cylinder->Material.Code == mcEthanol) addition = TAddition::Ethanol;
        return TPourSource{cylinder, TSourceClass::Cylinder, addition, CylinderStep};
    }
    return std::nullopt;
}
