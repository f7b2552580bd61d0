/*
 * Checks the PNG encoder from both ends: its two checksums against known answers and a plain
 * reference loop, and whole images by encoding pixels and reading them back through ReadStoredPng,
 * with one look at the raw bytes for channel order.
 */
#include "PngRead.h"
#include "labsim/Png.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using labsim::Adler32;
using labsim::Crc32;
using labsim::EncodePng;

namespace {

std::uint32_t Crc(const std::string& s) { return Crc32(reinterpret_cast<const unsigned char*>(s.data()), s.size()); }
std::uint32_t Adler(const std::string& s)
{
    return Adler32(reinterpret_cast<const unsigned char*>(s.data()), s.size());
}

} // namespace

TEST(PngChecksumTest, KnownAnswers)
{
    EXPECT_EQ(Crc("123456789"), 0xCBF43926u);
    EXPECT_EQ(Crc("IEND"), 0xAE426082u); // the trailer of every PNG file
    EXPECT_EQ(Crc(""), 0u);
    EXPECT_EQ(Adler("Wikipedia"), 0x11E60398u);
    EXPECT_EQ(Adler(""), 1u);
}

TEST(PngChecksumTest, AdlerStaysExactOverLongRunsOfHighBytes)
{
    // Long enough that deferred reductions would overflow if done too late.
    const std::string data(1'000'003, '\xFF');
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (const char c : data) {
        // The cast keeps 0xFF at 255 where char is signed; reducing at every byte keeps both sums
        // below 65521.
        a = (a + static_cast<unsigned char>(c)) % 65521;
        b = (b + a) % 65521;
    }
    EXPECT_EQ(Adler(data), (b << 16) | a);
}

TEST(PngEncodeTest, PixelsReadBackExactly)
{
    const struct {
        int width;
        int height;
    } sizes[] = {{1, 1}, {3, 2}, {499, 348}, {1, 30000}}; // the last two need several stored blocks
    for (const auto& size : sizes) {
        std::vector<TColor> pixels;
        // The multiplier is odd, so the low 24 bits differ for every i here and a misplaced pixel
        // shows.
        for (int i = 0; i < size.width * size.height; ++i) pixels.push_back(static_cast<TColor>(i * 2654435761u) & 0xFFFFFFu);
        std::string why;
        const auto image = ReadStoredPng(EncodePng(size.width, size.height, pixels), &why);
        ASSERT_TRUE(image.has_value()) << size.width << "x" << size.height << ": " << why;
        EXPECT_EQ(image->Width, size.width);
        EXPECT_EQ(image->Height, size.height);
        EXPECT_EQ(image->Pixels, pixels) << size.width << "x" << size.height;
    }
}

TEST(PngEncodeTest, ChannelOrderIsRedGreenBlueInTheFile)
{
    const std::string png = EncodePng(1, 1, {RGB(0x11, 0x22, 0x33)});
    // The leading zero is the row's filter byte; the explicit length 4 stops find from taking it
    // as the end of the string.
    EXPECT_NE(png.find("\x00\x11\x22\x33", 0, 4), std::string::npos);
}
