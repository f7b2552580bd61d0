// One control of the bench as a JSON object: its name and class, the
// control's own properties, then every field its class lists through
// TInspectable, so a class added later prints without changes here.
#pragma once

#include "labsim/ItemNames.h"

#include <string>

namespace labsim {

std::string ItemJson(const TControl& control, const ItemNames& names);

} // namespace labsim
