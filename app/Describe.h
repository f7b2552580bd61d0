// What an item on the bench is and holds, in Greek words a pupil
// understands: its accessible name for screen readers, more than its
// tooltip. "Σωλήνας 2: Νερό, Χλωριούχο νάτριο — 6 ml υγρό, λίγο αδιάλυτο στερεό".
#pragma once

#include "app/ShortNames.h"

#include <string>

std::string DescribeItem(const TControl& item, const TShortNames& names);
