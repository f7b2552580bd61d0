#include "JsonValue.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

const JsonValue& NullValue()
{
    static const JsonValue null;
    return null;
}

class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    std::optional<JsonValue> Document()
    {
        auto value = Value();
        Space();
        if (!value || pos_ != text_.size()) return std::nullopt;
        return value;
    }

private:
    void Space()
    {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n' || text_[pos_] == '\r')) ++pos_;
    }
    bool Eat(char c)
    {
        Space();
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    bool Word(std::string_view w)
    {
        if (text_.substr(pos_, w.size()) != w) return false;
        pos_ += w.size();
        return true;
    }

    std::optional<JsonValue> Value()
    {
        Space();
        if (pos_ >= text_.size()) return std::nullopt;
        JsonValue v;
        const char c = text_[pos_];
        if (c == '{') return ObjectValue();
        if (c == '[') return ArrayValue();
        if (c == '"') {
            auto s = StringValue();
            if (!s) return std::nullopt;
            v.kind = JsonValue::String;
            v.text = *s;
            return v;
        }
        if (Word("null")) return v;
        v.kind = JsonValue::Bool;
        v.boolean = true;
        if (Word("true")) return v;
        v.boolean = false;
        if (Word("false")) return v;
        return NumberValue();
    }

    std::optional<JsonValue> NumberValue()
    {
        const std::size_t start = pos_;
        const auto digits = [&] {
            const std::size_t from = pos_;
            while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
            return pos_ - from;
        };
        if (pos_ < text_.size() && text_[pos_] == '-') ++pos_;
        const std::size_t intStart = pos_;
        const std::size_t n = digits();
        if (n == 0 || (n > 1 && text_[intStart] == '0')) return std::nullopt;
        if (pos_ < text_.size() && text_[pos_] == '.') {
            ++pos_;
            if (digits() == 0) return std::nullopt;
        }
        if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
            ++pos_;
            if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
            if (digits() == 0) return std::nullopt;
        }
        JsonValue v;
        v.kind = JsonValue::Number;
        v.text = std::string(text_.substr(start, pos_ - start));
        return v;
    }

    static void PutUtf8(std::string& out, unsigned code)
    {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    std::optional<std::string> StringValue()
    {
        ++pos_; // opening quote
        std::string out;
        while (pos_ < text_.size()) {
            const auto c = static_cast<unsigned char>(text_[pos_++]);
            if (c == '"') return out;
            if (c < 0x20) return std::nullopt;
            if (c != '\\') {
                out += static_cast<char>(c);
                continue;
            }
            if (pos_ >= text_.size()) return std::nullopt;
            const char e = text_[pos_++];
            switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                if (pos_ + 4 > text_.size()) return std::nullopt;
                const std::string hex(text_.substr(pos_, 4));
                char* end = nullptr;
                const unsigned long code = std::strtoul(hex.c_str(), &end, 16);
                if (end != hex.c_str() + 4) return std::nullopt;
                PutUtf8(out, static_cast<unsigned>(code));
                pos_ += 4;
                break;
            }
            default: return std::nullopt;
            }
        }
        return std::nullopt;
    }

    std::optional<JsonValue> ArrayValue()
    {
        ++pos_;
        JsonValue v;
        v.kind = JsonValue::Array;
        if (Eat(']')) return v;
        do {
            auto item = Value();
            if (!item) return std::nullopt;
            v.items.push_back(std::move(*item));
        } while (Eat(','));
        if (!Eat(']')) return std::nullopt;
        return v;
    }

    std::optional<JsonValue> ObjectValue()
    {
        ++pos_;
        JsonValue v;
        v.kind = JsonValue::Object;
        if (Eat('}')) return v;
        do {
            Space();
            if (pos_ >= text_.size() || text_[pos_] != '"') return std::nullopt;
            auto key = StringValue();
            if (!key || !Eat(':')) return std::nullopt;
            auto item = Value();
            if (!item) return std::nullopt;
            v.members.emplace_back(std::move(*key), std::move(*item));
        } while (Eat(','));
        if (!Eat('}')) return std::nullopt;
        return v;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

} // namespace

bool JsonValue::Has(const std::string& key) const
{
    for (const auto& [k, v] : members) {
        if (k == key) return true;
    }
    return false;
}

const JsonValue& JsonValue::operator[](const std::string& key) const
{
    for (const auto& [k, v] : members) {
        if (k == key) return v;
    }
    ADD_FAILURE() << "no member \"" << key << "\"";
    return NullValue();
}

const JsonValue& JsonValue::operator[](std::size_t index) const
{
    if (index < items.size()) return items[index];
    ADD_FAILURE() << "no element " << index << " (of " << items.size() << ")";
    return NullValue();
}

long double JsonValue::Num() const
{
    EXPECT_EQ(kind, Number) << "not a number";
    return std::strtold(text.c_str(), nullptr);
}

std::optional<JsonValue> ParseJson(std::string_view text) { return Reader(text).Document(); }
