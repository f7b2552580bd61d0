// A strict reader of JSON text for bench files: a small tree of values, with
// numbers kept as their text so a quantity reads back exactly. Everything
// from outside is checked: UTF-8, nesting depth, size; an error says where.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace document {

class JsonValue {
public:
    enum class Kind { Null, Bool, Number, String, Array, Object };

    Kind Type() const { return kind_; }
    bool Is(Kind k) const { return kind_ == k; }
    bool Boolean() const { return boolean_; }
    // A number's text as written, or a string's decoded text.
    const std::string& Text() const { return text_; }
    const std::vector<JsonValue>& Items() const { return items_; }
    const std::vector<std::pair<std::string, JsonValue>>& Members() const { return members_; }
    // The member with this key, or null when there is none.
    const JsonValue* Find(std::string_view key) const;

private:
    friend class JsonParser;
    Kind kind_ = Kind::Null;
    bool boolean_ = false;
    std::string text_;
    std::vector<JsonValue> items_;
    std::vector<std::pair<std::string, JsonValue>> members_;
};

struct JsonError {
    std::size_t Line = 0; // from 1
    std::string What;     // in English, for logs and tests
};

struct JsonLimits {
    std::size_t MostDepth = 32;
};

// The value of the whole text, or where and why it is not JSON (a duplicate
// key in an object is an error too).
std::pair<std::optional<JsonValue>, JsonError> ParseJson(std::string_view text, JsonLimits limits = {});

} // namespace document
