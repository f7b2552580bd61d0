// Reads back the PNG files labsim writes (8-bit RGB, stored deflate blocks),
// checking every CRC and the Adler-32 on the way.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct PngImage {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint32_t> Pixels; // 0x00BBGGRR, row by row
};

// Nothing, with the reason in *why, when the file is not such a PNG.
std::optional<PngImage> ReadStoredPng(const std::string& bytes, std::string* why);
