// labsim's output lines as values for the tests to look at, read by the
// strict reader of bench files.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct JsonValue {
    enum Kind { Null, Bool, Number, String, Array, Object };
    Kind kind = Null;
    bool boolean = false;
    std::string text; // a string's decoded text, or a number as written
    std::vector<JsonValue> items;
    std::vector<std::pair<std::string, JsonValue>> members;

    bool Has(const std::string& key) const;
    // Fails the current test (and returns a null value) when missing.
    const JsonValue& operator[](const std::string& key) const;
    const JsonValue& operator[](std::size_t index) const;
    long double Num() const;
    bool IsNull() const { return kind == Null; }
};

// Nothing unless the whole text is one valid JSON value.
std::optional<JsonValue> ParseJson(std::string_view text);
