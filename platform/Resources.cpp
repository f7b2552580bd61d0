/*
 * Decodes uncompressed BMP bytes into a bitmap and looks up compiled-in pictures by name. The
 * decoder reads header and palette through a bounds-checked reader, proves that the pixel rows lie
 * within the bytes, and only then lets the row decoder read through raw pointers. A failed check
 * gives nothing, not a partial picture. The registry is one shared object that searches the
 * generated table and itself stores just the hidden names.
 */
#include "platform/Resources.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Little-endian reads with bounds checks; a failed read poisons the reader.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    bool Ok() const { return ok_; }
    std::uint32_t U32(std::size_t at) { return static_cast<std::uint32_t>(Get(at, 4)); }
    std::uint16_t U16(std::size_t at) { return static_cast<std::uint16_t>(Get(at, 2)); }
    std::uint8_t U8(std::size_t at) { return static_cast<std::uint8_t>(Get(at, 1)); }

private:
    std::uint64_t Get(std::size_t at, std::size_t n)
    {
        // Testing at first keeps the subtraction from wrapping, and no sum at + n is formed that
        // could overflow. A failed read gives 0 and ok_ stays false from then on, so a caller can
        // make many reads and ask Ok once.
        if (at > bytes_.size() || bytes_.size() - at < n) {
            ok_ = false;
            return 0;
        }
        std::uint64_t v = 0;
        // The cast through unsigned char keeps a byte of 0x80 or more from spreading its sign over
        // the higher bytes. The bytes 28 01 read as 0x0128.
        for (std::size_t i = 0; i < n; ++i)
            v |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes_[at + i])) << (8 * i);
        return v;
    }
    std::string_view bytes_;
    bool ok_ = true;
};

TColor FromBgr(std::uint8_t b, std::uint8_t g, std::uint8_t r)
{
    return RGB(r, g, b);
}

// One row of pixels; false for a colour index past the palette.
template <unsigned Bpp>
bool DecodeRow(const unsigned char* from, TColor* line, int width, const std::vector<TColor>& palette)
{
    for (int x = 0; x < width; ++x) {
        if constexpr (Bpp <= 8) {
            const unsigned bit = static_cast<unsigned>(x) * Bpp;
            // Pixels are packed from the high bits of each byte downwards. At 4 bits per pixel, x
            // = 3 gives bit 12: byte 1, shift 8 - 4 - 4 = 0, so the low half of that byte.
            const unsigned index = (from[bit / 8] >> (8 - Bpp - bit % 8)) & ((1u << Bpp) - 1);
            if (index >= palette.size()) return false;
            line[x] = palette[index];
        } else {
            const unsigned char* at = from + static_cast<std::size_t>(x) * (Bpp / 8);
            // Bytes are stored blue, green, red; at 32 bits the fourth byte is skipped.
            line[x] = FromBgr(at[0], at[1], at[2]);
        }
    }
    return true;
}

constexpr std::size_t FileHeaderSize = 14;
constexpr std::uint32_t InfoHeaderMin = 40;
constexpr std::int64_t MaxSide = 1 << 15;

} // namespace

std::optional<TBitmap> DecodeBmp(std::string_view bytes)
{
    Reader in(bytes);
    // With at least 54 bytes present, the fixed header reads that follow cannot run past the end.
    if (bytes.size() < FileHeaderSize + InfoHeaderMin || bytes[0] != 'B' || bytes[1] != 'M') return std::nullopt;
    const std::uint64_t offBits = in.U32(10);
    const std::uint32_t infoSize = in.U32(14);
    const auto width = static_cast<std::int32_t>(in.U32(18));
    const auto rawHeight = static_cast<std::int32_t>(in.U32(22));
    const unsigned planes = in.U16(26);
    const unsigned bpp = in.U16(28);
    const std::uint32_t compression = in.U32(30);
    std::uint64_t colours = in.U32(46);
    if (!in.Ok() || infoSize < InfoHeaderMin || planes != 1 || compression != 0) return std::nullopt;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return std::nullopt;
    // Widened before negating, because the lowest 32-bit value has no positive counterpart in 32
    // bits.
    const std::int64_t height = rawHeight < 0 ? -static_cast<std::int64_t>(rawHeight) : rawHeight;
    if (width <= 0 || height == 0 || width > MaxSide || height > MaxSide) return std::nullopt;
    const bool topDown = rawHeight < 0;

    std::vector<TColor> palette;
    const std::uint64_t paletteAt = FileHeaderSize + infoSize;
    if (bpp <= 8) {
        const std::uint64_t maxColours = 1u << bpp;
        // A count of 0 stands for the full palette, 256 entries at 8 bits. A smaller count is
        // accepted, which is why DecodeRow checks each index.
        if (colours == 0) colours = maxColours;
        if (colours > maxColours) return std::nullopt;
        if (paletteAt + colours * 4 > bytes.size()) return std::nullopt;
        for (std::uint64_t i = 0; i < colours; ++i) {
            const std::size_t at = static_cast<std::size_t>(paletteAt + i * 4);
            palette.push_back(FromBgr(in.U8(at), in.U8(at + 1), in.U8(at + 2)));
        }
    } else {
        // A count given in a 24 or 32 bit file is dropped, so the offset check below asks for no
        // palette room.
        colours = 0;
    }
    // Pixels may start after a gap, but not inside the headers or the palette.
    if (offBits < paletteAt + colours * 4) return std::nullopt;
    // Rows are padded to whole 4-byte units: width 5 at 24 bits is 120 bits, (120 + 31) / 32 = 4
    // units, 16 bytes.
    const std::uint64_t stride = ((static_cast<std::uint64_t>(width) * bpp + 31) / 32) * 4;
    // The first test keeps the subtraction from wrapping. The stride is at least 4 because the
    // width is positive, so the division is defined.
    if (offBits > bytes.size() || (bytes.size() - offBits) / stride < static_cast<std::uint64_t>(height))
        return std::nullopt;

    TBitmap bmp(width, static_cast<int>(height));
    for (std::int64_t row = 0; row < height; ++row) {
        // Every row lies within the bytes (checked above): read straight,
        // since the pictures are decoded while the window comes up.
        const auto* from = reinterpret_cast<const unsigned char*>(bytes.data()) + offBits +
                           static_cast<std::uint64_t>(row) * stride;
        // A positive height means the file's first row is the bottom one, so row 0 goes to height
        // - 1.
        TColor* const line = bmp.Row(static_cast<int>(topDown ? row : height - 1 - row));
        bool ok = true;
        switch (bpp) {
        case 1: ok = DecodeRow<1>(from, line, width, palette); break;
        case 4: ok = DecodeRow<4>(from, line, width, palette); break;
        case 8: ok = DecodeRow<8>(from, line, width, palette); break;
        case 24: ok = DecodeRow<24>(from, line, width, palette); break;
        default: ok = DecodeRow<32>(from, line, width, palette); break;
        }
        if (!ok) return std::nullopt;
    }
    if (!in.Ok()) return std::nullopt;
    return bmp;
}

TResourceRegistry& TResourceRegistry::Instance()
{
    static TResourceRegistry registry;
    return registry;
}

const TResourceEntry* TResourceRegistry::Find(const std::string& name) const
{
    // Hidden names are tested first, so a caller cannot tell a hidden picture from an absent one.
    if (hidden_.count(name) != 0) return nullptr;
    for (std::size_t i = 0; i < OrventilaResourceCount; ++i)
        if (name == OrventilaResources[i].Name) return &OrventilaResources[i];
    return nullptr;
}

std::vector<std::string> TResourceRegistry::Names() const
{
    std::vector<std::string> names;
    for (std::size_t i = 0; i < OrventilaResourceCount; ++i) names.emplace_back(OrventilaResources[i].Name);
    return names;
}
