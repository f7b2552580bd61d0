// labsim writes its pictures with the bench files' PNG writer.
#pragma once

#include "document/Png.h"

namespace labsim {

using document::Adler32;
using document::Crc32;
using document::EncodePng;

} // namespace labsim
