// The watch moved to the platform, where the core's own classes use it too.
#pragma once

#include "platform/ComponentWatch.h"
