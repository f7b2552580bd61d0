// The items that pour into a tube, told apart by their class (a cylinder
// also by what it holds), with how much a tick moves.
#pragma once

#include "platform/Types.h"
#include "tube/TubeContents.h"

#include <optional>

class TObject;
class TLabVessel;

enum class TSourceClass { Box, Bottle, Cylinder };

struct TPourSource {
    TLabVessel* Vessel;
    TSourceClass Class;
    // What it pours; nothing for a cylinder holding neither water nor ethanol.
    std::optional<TubeContents::TAddition> Addition;
    // Millilitres a tick moves.
    Extended Step;

    // A box's quantity becomes undissolved solid, the others' liquid.
    bool PoursSolid() const { return Class == TSourceClass::Box; }
};

// What `item` pours, or nothing when it is not a box, bottle or cylinder.
std::optional<TPourSource> PourSourceOf(TObject* item);
