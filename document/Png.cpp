#include "document/Png.h"

#include <algorithm>
#include <array>

namespace document {

namespace {

// Tables for taking four bytes per step (slicing by four): the snapshot of a
// bench is half a megabyte.
using CrcTables = std::array<std::array<std::uint32_t, 256>, 4>;

const CrcTables& CrcTable()
{
    static const CrcTables tables = [] {
        CrcTables t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[0][n] = c;
        }
        for (std::uint32_t n = 0; n < 256; ++n) {
            for (std::size_t k = 1; k < 4; ++k) t[k][n] = t[0][t[k - 1][n] & 0xFFu] ^ (t[k - 1][n] >> 8);
        }
        return t;
    }();
    return tables;
}

void PutBigEndian(std::string& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFFu);
}

const unsigned char* Bytes(const std::string& s, std::size_t at)
{
    return reinterpret_cast<const unsigned char*>(s.data()) + at;
}

// Appends a chunk whose data the caller then appends with write(out); the
// length must be known in advance so nothing is copied twice.
template <class Write>
void PutChunk(std::string& out, const char (&type)[5], std::size_t length, Write write)
{
    PutBigEndian(out, static_cast<std::uint32_t>(length));
    const std::size_t typed = out.size();
    out.append(type, 4);
    write(out);
    PutBigEndian(out, Crc32(Bytes(out, typed), out.size() - typed));
}

} // namespace

std::uint32_t Crc32(const unsigned char* data, std::size_t size, std::uint32_t crc)
{
    const auto& t = CrcTable();
    crc ^= 0xFFFFFFFFu;
    for (; size >= 4; size -= 4, data += 4) {
        crc ^= data[0] | (data[1] << 8) | (data[2] << 16) | (static_cast<std::uint32_t>(data[3]) << 24);
        crc = t[3][crc & 0xFFu] ^ t[2][(crc >> 8) & 0xFFu] ^ t[1][(crc >> 16) & 0xFFu] ^ t[0][crc >> 24];
    }
    for (; size > 0; --size, ++data) crc = t[0][(crc ^ *data) & 0xFFu] ^ (crc >> 8);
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

std::string EncodePng(int width, int height, const std::vector<TColor>& pixels)
{
    const auto w = static_cast<std::size_t>(width);
    const auto h = static_cast<std::size_t>(height);

    // Each row: filter type 0 (none), then R, G, B.
    std::string raw(h * (1 + 3 * w), '\0');
    auto* put = reinterpret_cast<unsigned char*>(raw.data());
    const TColor* in = pixels.data();
    for (std::size_t y = 0; y < h; ++y) {
        *put++ = 0;
        for (std::size_t x = 0; x < w; ++x, ++in) {
            *put++ = static_cast<unsigned char>(GetRValue(*in));
            *put++ = static_cast<unsigned char>(GetGValue(*in));
            *put++ = static_cast<unsigned char>(GetBValue(*in));
        }
    }

    constexpr std::size_t MaxStored = 65535;
    const std::size_t blocks = std::max<std::size_t>(1, (raw.size() + MaxStored - 1) / MaxStored);
    // zlib stream: header, stored blocks of 5 header bytes each, Adler-32.
    const std::size_t zlibSize = 2 + 5 * blocks + raw.size() + 4;

    std::string png = "\x89PNG\r\n\x1A\n";
    png.reserve(8 + 25 + 12 + zlibSize + 12);
    PutChunk(png, "IHDR", 13, [&](std::string& out) {
        PutBigEndian(out, static_cast<std::uint32_t>(width));
        PutBigEndian(out, static_cast<std::uint32_t>(height));
        out += '\x08'; // bit depth
        out += '\x02'; // colour type: RGB
        out += '\0';   // compression: deflate
        out += '\0';   // filter method
        out += '\0';   // no interlace
    });
    PutChunk(png, "IDAT", zlibSize, [&](std::string& out) {
        // Deflate with a 32K window and no preset dictionary; the check bits
        // make the header a multiple of 31.
        out += "\x78\x01";
        std::size_t offset = 0;
        do {
            const std::size_t length = std::min(MaxStored, raw.size() - offset);
            const bool last = offset + length == raw.size();
            const auto len = static_cast<std::uint16_t>(length);
            const auto nlen = static_cast<std::uint16_t>(~len);
            out += static_cast<char>(last ? 1 : 0);
            out += static_cast<char>(len & 0xFFu);
            out += static_cast<char>(len >> 8);
            out += static_cast<char>(nlen & 0xFFu);
            out += static_cast<char>(nlen >> 8);
            out.append(raw, offset, length);
            offset += length;
        } while (offset < raw.size());
        PutBigEndian(out, Adler32(Bytes(raw, 0), raw.size()));
    });
    PutChunk(png, "IEND", 0, [](std::string&) {});
    return png;
}

} // namespace document
