/*
 * Encodes a picture as a PNG without compressing it, and computes the two checksums this needs.
 * EncodePng lays the pixels out as filtered rows, wraps them in a zlib stream of stored blocks
 * ending in their Adler-32, and hands the header and that stream to PutChunk. PutChunk frames each
 * part with its length and a CRC-32 taken from a shared table.
 */
#include "labsim/Png.h"

#include <algorithm>
#include <array>

namespace labsim {

namespace {

const std::array<std::uint32_t, 256>& CrcTable()
{
    // Built once, on the first call. For n = 128, seven shifts bring c down to 1 and the eighth
    // step gives 0xEDB88320, so t[128] holds the polynomial itself.
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

void PutBigEndian(std::string& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFFu);
}

// The length counts the data alone, while the CRC covers type and data together. The type array
// has five characters because of its terminator, which must stay out of the file.
void PutChunk(std::string& out, const char (&type)[5], const std::string& data)
{
    PutBigEndian(out, static_cast<std::uint32_t>(data.size()));
    const std::string typed = std::string(type, 4) + data;
    out += typed;
    PutBigEndian(out, Crc32(reinterpret_cast<const unsigned char*>(typed.data()), typed.size()));
}

} // namespace

std::uint32_t Crc32(const unsigned char* data, std::size_t size, std::uint32_t crc)
{
    const auto& table = CrcTable();
    // Undoes the inversion at the end, so an earlier result passed as crc continues over the next
    // bytes as if both pieces were one.
    crc ^= 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFFu] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

std::uint32_t Adler32(const unsigned char* data, std::size_t size, std::uint32_t adler)
{
    constexpr std::uint32_t Mod = 65521;
    std::uint32_t a = adler & 0xFFFFu;
    std::uint32_t b = adler >> 16;
    // 5552 bytes is the longest run whose sums cannot overflow 32 bits.
    while (size > 0) {
        const std::size_t run = std::min<std::size_t>(size, 5552);
        for (std::size_t i = 0; i < run; ++i) {
            a += data[i];
            b += a;
        }
        a %= Mod;
        b %= Mod;
        data += run;
        size -= run;
    }
    return (b << 16) | a;
}

// Needs at least width * height pixels, stored row by row from the top.
std::string EncodePng(int width, int height, const std::vector<TColor>& pixels)
{
    const auto w = static_cast<std::size_t>(width);
    const auto h = static_cast<std::size_t>(height);

    // Each row: filter type 0 (none), then R, G, B.
    std::string raw;
    raw.reserve(h * (1 + 3 * w));
    for (std::size_t y = 0; y < h; ++y) {
        raw += '\0';
        for (std::size_t x = 0; x < w; ++x) {
            const TColor c = pixels[y * w + x];
            raw += static_cast<char>(GetRValue(c));
            raw += static_cast<char>(GetGValue(c));
            raw += static_cast<char>(GetBValue(c));
        }
    }

    // zlib stream: header (deflate, 32K window, no preset dictionary, check
    // bits making it a multiple of 31), stored blocks, Adler-32.
    std::string zlib = "\x78\x01";
    constexpr std::size_t MaxStored = 65535;
    std::size_t offset = 0;
    // A stored block's length has 16 bits, so 70000 raw bytes become blocks of 65535 and 4465,
    // only the second marked last. Length 4465 (0x1171) is written low byte first as 71 11, then
    // its complement as 8E EE. The test at the bottom gives empty data its one final block.
    do {
        const std::size_t length = std::min(MaxStored, raw.size() - offset);
        const bool last = offset + length == raw.size();
        zlib += static_cast<char>(last ? 1 : 0);
        const auto len = static_cast<std::uint16_t>(length);
        const auto nlen = static_cast<std::uint16_t>(~len);
        zlib += static_cast<char>(len & 0xFFu);
        zlib += static_cast<char>(len >> 8);
        zlib += static_cast<char>(nlen & 0xFFu);
        zlib += static_cast<char>(nlen >> 8);
        zlib.append(raw, offset, length);
        offset += length;
    } while (offset < raw.size());
    PutBigEndian(zlib, Adler32(reinterpret_cast<const unsigned char*>(raw.data()), raw.size()));

    std::string header;
    PutBigEndian(header, static_cast<std::uint32_t>(width));
    PutBigEndian(header, static_cast<std::uint32_t>(height));
    header += '\x08'; // bit depth
    header += '\x02'; // colour type: RGB
    header += '\0';   // compression: deflate
    header += '\0';   // filter method
    header += '\0';   // no interlace

    std::string png = "\x89PNG\r\n\x1A\n";
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", zlib);
    PutChunk(png, "IEND", {});
    return png;
}

} // namespace labsim
