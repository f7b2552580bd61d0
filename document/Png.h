// A minimal PNG writer for snapshots, graphs and printable pages: 8-bit
// RGB, no filtering, stored (uncompressed) deflate blocks. Pictures of the
// bench are small; exactness matters more than size.
#pragma once

#include "platform/Types.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace document {

std::uint32_t Crc32(const unsigned char* data, std::size_t size, std::uint32_t crc = 0);
std::uint32_t Adler32(const unsigned char* data, std::size_t size, std::uint32_t adler = 1);

// pixels: width * height colours, row by row from the top, 0x00BBGGRR.
// Width and height must be positive.
std::string EncodePng(int width, int height, const std::vector<TColor>& pixels);

} // namespace document
