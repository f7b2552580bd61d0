/*
 * Gives the wiggle motion the rod's picture and field names, and limits it to stirred vessels.
 */
#include "tools/Rod.h"

#include "items/Stirring.h"

namespace {

constexpr TWiggleTraits RodTraits{"ROD", "Rod image not loaded"};

} // namespace

TRod::TRod(TComponent* AOwner) : TWiggleTool(AOwner, RodTraits, "Stirring", "StirStep") {}

bool TRod::MovesWith(const TLabItem* partner) const
{
    return dynamic_cast<const TStirredVessel*>(partner) != nullptr;
}
