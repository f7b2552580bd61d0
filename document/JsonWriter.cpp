#include "document/JsonWriter.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace document {

namespace {

// Length of the well-formed UTF-8 sequence at text[i], or 0.
std::size_t Utf8Length(std::string_view text, std::size_t i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b = byte(i);
    std::size_t length = 0;
    unsigned min = 0;
    unsigned code = 0;
    if (b < 0x80) return 1;
    if (b >= 0xC2 && b <= 0xDF) { length = 2; code = b & 0x1Fu; min = 0x80; }
    else if (b >= 0xE0 && b <= 0xEF) { length = 3; code = b & 0x0Fu; min = 0x800; }
    else if (b >= 0xF0 && b <= 0xF4) { length = 4; code = b & 0x07u; min = 0x10000; }
    else return 0;
    // Checked before the loop, so a sequence cut off by the end of the text counts as malformed
    // and is not read past.
    if (i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0u) != 0x80u) return 0;
        code = (code << 6) | (byte(i + k) & 0x3Fu);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

} // namespace

std::string JsonString(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    // Characters written as they are, well-formed UTF-8 included, go in one
    // piece: a picture's text is tens of kilobytes of them, and the bench is
    // kept twice a second.
    const auto plain = [](unsigned char c) { return c >= 0x20 && c < 0x7F && c != '"' && c != '\\'; };
    for (std::size_t i = 0; i < text.size();) {
        std::size_t end = i;
        while (end < text.size()) {
            const auto c = static_cast<unsigned char>(text[end]);
            const std::size_t length = c < 0x80 ? (plain(c) ? 1 : 0) : Utf8Length(text, end);
            if (length == 0) break;
            end += length;
        }
        out.append(text.substr(i, end - i));
        i = end;
        if (i == text.size()) break;
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            // Not well-formed UTF-8.
            out += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default: { // the other control characters
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04X", c);
            out += escape;
        }
        }
        ++i;
    }
    out += '"';
    return out;
}

std::string JsonExtended(Extended value)
{
    // The same value in the host's long double (exact for the software type too).
    const long double exact = static_cast<long double>(value);
    // JSON has no way to write infinity or NaN as a number.
    if (!std::isfinite(exact)) return "null";
    const TCNumbers numbers;
    const auto print = [exact](int digits) {
        char text[64];
        std::snprintf(text, sizeof text, "%.*Lg", digits, exact);
        return std::string(text);
    };
    const auto readsBack = [value](const std::string& text) { return ExtendedFromText(text.c_str()) == value; };
    // 21 significant digits always read back to the same 64-bit mantissa.
    int digits = 1;
    // Digits are added until the text reads back equal, so a value that "0.5" restores is not
    // written longer.
    std::string text = print(digits);
    while (digits < 21 && !readsBack(text)) text = print(++digits);
    // Whole numbers of ordinary size read better without an exponent: 30, not 3e+01.
    const auto e = text.find("e+");
    if (e != std::string::npos) {
        const int exponent = std::atoi(text.c_str() + e + 2);
        if (exponent < 21) {
            // Printing exponent + 1 digits makes %Lg drop the exponent: 1500 first comes out as
            // 1.5e+03, exponent 3, and four digits give 1500.
            const std::string plain = print(exponent + 1);
            if (readsBack(plain)) text = plain;
        }
    }
    return text;
}

// Written as a string because JSON numbers cannot be hexadecimal. Six digits is the least width; a
// value with its top byte set takes eight, which still fits the buffer.
std::string JsonColour(TColor colour)
{
    char text[16];
    std::snprintf(text, sizeof text, "\"0x%06X\"", static_cast<unsigned>(colour));
    return text;
}

// Only the key is escaped; json goes in as it is. A repeated key is not noticed here, but
// ParseJson would refuse the result.
JsonObject& JsonObject::Raw(std::string_view key, std::string_view json)
{
    if (text_.size() > 1) text_ += ',';
    text_ += JsonString(key);
    text_ += ':';
    text_ += json;
    return *this;
}

} // namespace document
