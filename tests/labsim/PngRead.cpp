/*
 * Decodes a narrow kind of PNG held in memory: 8-bit RGB, not interlaced, with deflate data in
 * stored blocks and unfiltered rows. The reader walks the chunks and checks each CRC, joins the
 * IDAT data into one zlib stream, unpacks its blocks into raw rows, then checks the Adler-32 and
 * packs the pixels. The first check that fails ends the read with an empty result and a reason.
 */
#include "PngRead.h"


namespace {

// Bit by bit, straight from the definition, unlike labsim's table.
std::uint32_t SlowCrc32(const std::string& data)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char ch : data) {
        crc ^= static_cast<unsigned char>(ch);
        // Subtracting the low bit from zero gives a mask of all ones or all zeros, so the
        // polynomial is applied only when the bit shifted out is 1.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::uint32_t SlowAdler32(const std::string& data)
{
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (const char ch : data) {
        // Reducing at each step keeps both sums below 65521, so each fits its 16-bit half of the
        // result.
        a = (a + static_cast<unsigned char>(ch)) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

// The caller must make sure four bytes exist at this offset; there is no check here.
std::uint32_t BigEndian(const std::string& s, std::size_t at)
{
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
    return v;
}

// Passing null for the reason is allowed. On success the reason string is left untouched.
std::optional<PngImage> Fail(std::string* why, const std::string& reason)
{
    if (why != nullptr) *why = reason;
    return std::nullopt;
}

} // namespace

std::optional<PngImage> ReadStoredPng(const std::string& bytes, std::string* why)
{
    if (bytes.compare(0, 8, "\x89PNG\r\n\x1A\n") != 0) return Fail(why, "no PNG signature");
    std::size_t at = 8;
    std::string header;
    std::string zlib;
    bool ended = false;
    while (!ended) {
        // A chunk takes 12 bytes besides its data: length, type and CRC, four each.
        if (at + 12 > bytes.size()) return Fail(why, "truncated chunk");
        const std::uint32_t length = BigEndian(bytes, at);
        if (at + 12 + length > bytes.size()) return Fail(why, "chunk longer than the file");
        // The CRC covers type and data but not the length field, so those two are cut out
        // together.
        const std::string typed = bytes.substr(at + 4, 4 + length);
        if (BigEndian(bytes, at + 8 + length) != SlowCrc32(typed)) return Fail(why, "bad CRC in " + typed.substr(0, 4));
        const std::string type = typed.substr(0, 4);
        const std::string data = typed.substr(4);
        // The zlib stream may be split anywhere between IDAT chunks, so it is parsed only after
        // they are all joined.
        if (type == "IHDR") header = data;
        else if (type == "IDAT") zlib += data;
        else if (type == "IEND") ended = true;
        else return Fail(why, "unexpected chunk " + type);
        at += 12 + length;
    }
    if (at != bytes.size()) return Fail(why, "bytes after IEND");
    if (header.size() != 13) return Fail(why, "bad IHDR");
    PngImage image;
    image.Width = static_cast<int>(BigEndian(header, 0));
    image.Height = static_cast<int>(BigEndian(header, 4));
    // The explicit count of 5 is needed because the literal holds zero bytes, which would
    // otherwise end the string early.
    if (header.substr(8) != std::string("\x08\x02\0\0\0", 5)) return Fail(why, "not 8-bit RGB, plain");

    // The two header bytes, read as a big-endian number, must divide by 31: 0x78 0x01 is 30721, or
    // 31 * 991. Six bytes is the header plus the Adler-32.
    if (zlib.size() < 6 || ((static_cast<unsigned char>(zlib[0]) << 8) | static_cast<unsigned char>(zlib[1])) % 31 != 0 ||
        (zlib[0] & 0x0F) != 8) {
        return Fail(why, "bad zlib header");
    }
    std::string raw;
    std::size_t pos = 2;
    bool last = false;
    while (!last) {
        if (pos + 5 > zlib.size()) return Fail(why, "truncated deflate block");
        const auto flags = static_cast<unsigned char>(zlib[pos]);
        if ((flags & 0x06) != 0) return Fail(why, "not a stored block");
        last = (flags & 1) != 0;
        // Stored block lengths are little-endian, unlike the PNG and zlib fields, so BigEndian
        // does not fit here. The second is the complement of the first: 0x0005 pairs with 0xFFFA.
        const unsigned len = static_cast<unsigned char>(zlib[pos + 1]) | (static_cast<unsigned char>(zlib[pos + 2]) << 8);
        const unsigned nlen = static_cast<unsigned char>(zlib[pos + 3]) | (static_cast<unsigned char>(zlib[pos + 4]) << 8);
        if ((len ^ 0xFFFFu) != nlen) return Fail(why, "bad stored block length");
        if (pos + 5 + len > zlib.size()) return Fail(why, "stored block longer than the data");
        raw += zlib.substr(pos + 5, len);
        pos += 5 + len;
    }
    if (pos + 4 != zlib.size()) return Fail(why, "bad zlib trailer");
    if (BigEndian(zlib, pos) != SlowAdler32(raw)) return Fail(why, "bad Adler-32");

    // Each row starts with a filter byte, so a 2 by 3 image needs 7 * 3 = 21 raw bytes.
    const std::size_t rowBytes = 1 + 3 * static_cast<std::size_t>(image.Width);
    if (raw.size() != rowBytes * static_cast<std::size_t>(image.Height)) return Fail(why, "wrong amount of pixel data");
    for (int y = 0; y < image.Height; ++y) {
        const std::size_t row = rowBytes * static_cast<std::size_t>(y);
        // Filter 0 means the bytes are the colour values themselves, with no prediction to undo.
        if (raw[row] != 0) return Fail(why, "filtered row");
        for (int x = 0; x < image.Width; ++x) {
            const std::size_t p = row + 1 + 3 * static_cast<std::size_t>(x);
            const auto r = static_cast<unsigned char>(raw[p]);
            const auto g = static_cast<unsigned char>(raw[p + 1]);
            const auto b = static_cast<unsigned char>(raw[p + 2]);
            // Red goes in the lowest byte and the top byte stays zero: r=1, g=2, b=3 gives
            // 0x00030201.
            image.Pixels.push_back(r | (g << 8) | (static_cast<std::uint32_t>(b) << 16));
        }
    }
    return image;
}
