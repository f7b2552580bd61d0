// The few pieces of JSON that bench files, labsim and the page write: escaped
// strings, exact quantities, colours, and one-line objects built key by key.
#pragma once

#include "platform/Types.h"

#include <string>
#include <string_view>

namespace document {

// A quoted JSON string. UTF-8 passes through; control characters are
// escaped and bytes that are not UTF-8 become U+FFFD, so every line stays
// valid JSON whatever a script contains.
std::string JsonString(std::string_view text);

// The shortest decimal form that reads back (ExtendedFromText) as the same value;
// null for values JSON cannot carry (infinities, NaN).
std::string JsonExtended(Extended value);

// "0xBBGGRR", upper-case hex.
std::string JsonColour(TColor colour);

// Builds {"key":value,...}; values are added as ready JSON text.
class JsonObject {
public:
    JsonObject& Raw(std::string_view key, std::string_view json);
    JsonObject& String(std::string_view key, std::string_view text) { return Raw(key, JsonString(text)); }
    JsonObject& Number(std::string_view key, long long value) { return Raw(key, std::to_string(value)); }
    JsonObject& Bool(std::string_view key, bool value) { return Raw(key, value ? "true" : "false"); }
    JsonObject& Null(std::string_view key) { return Raw(key, "null"); }
    std::string Text() const { return text_ + "}"; }

private:
    std::string text_ = "{";
};

} // namespace document
