/*
 * Turns JSON text into a tree of JsonValue by recursive descent, in one pass with at_ as the only
 * position. Value looks at one character and picks the method for that kind; Object and Array call
 * Value again for what they hold. Each parsing method returns false on failure, and its callers
 * pass that straight up to Run, which then gives back the error and no value. On success at_
 * stands just past what was read, which the next step relies on.
 */
#include "document/JsonReader.h"

#include <algorithm>
#include <cstdint>

namespace document {

// Scans the members in file order. Keys are unique, since Object refuses a second one, so the
// first match is the only one. A value that is not an object has no members and gives null. The
// pointer leads into this value's own storage and lasts no longer than that.
const JsonValue* JsonValue::Find(std::string_view key) const
{
    for (const auto& [name, value] : members_)
        if (name == key) return &value;
    return nullptr;
}

class JsonParser {
public:
    JsonParser(std::string_view text, JsonLimits limits) : text_(text), limits_(limits) {}

    std::pair<std::optional<JsonValue>, JsonError> Run()
    {
        JsonValue value;
        SkipSpace();
        if (!Value(value, 0)) return {std::nullopt, error_};
        SkipSpace();
        // One value must fill the whole text: "{} x" parses the object and then fails here.
        if (at_ != text_.size()) {
            Fail("text after the end of the value");
            return {std::nullopt, error_};
        }
        return {std::move(value), {}};
    }

private:
    // Always returns false, so a caller can write return Fail(...). Only the first error is kept,
    // which is the one nearest the cause. The line is one more than the newlines before at_: after
    // two newlines it is 3.
    bool Fail(std::string what)
    {
        if (error_.What.empty()) {
            const std::size_t upto = std::min(at_, text_.size());
            error_ = {static_cast<std::size_t>(std::count(text_.begin(), text_.begin() + static_cast<long>(upto), '\n')) + 1,
                      std::move(what)};
        }
        return false;
    }

    void SkipSpace()
    {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r'))
            ++at_;
    }

    bool Literal(std::string_view word)
    {
        // substr stops at the end of the text, so a cut "tru" compares unequal without reading
        // past it. In "truex" the word matches, and the x is refused by whoever reads on.
        if (text_.substr(at_, word.size()) != word) return Fail("unknown word");
        at_ += word.size();
        return true;
    }

    // Fills v, which must be newly made: null and false set only what differs from the defaults.
    // depth counts the containers already open around this value.
    bool Value(JsonValue& v, std::size_t depth)
    {
        if (at_ >= text_.size()) return Fail("the text ends where a value should be");
        const char c = text_[at_];
        if (c == '{' || c == '[') {
            // This bounds the recursion, and so the stack a hostile or damaged text can use. The
            // outermost container arrives with depth 0, so with MostDepth 32 there may be 32
            // inside one another and the 33rd is refused.
            if (depth >= limits_.MostDepth) return Fail("nested too deeply");
            return c == '{' ? Object(v, depth + 1) : Array(v, depth + 1);
        }
        if (c == '"') {
            v.kind_ = JsonValue::Kind::String;
            return String(v.text_);
        }
        if (c == 't') {
            v.kind_ = JsonValue::Kind::Bool;
            v.boolean_ = true;
            return Literal("true");
        }
        if (c == 'f') {
            v.kind_ = JsonValue::Kind::Bool;
            return Literal("false");
        }
        if (c == 'n') return Literal("null");
        if (c == '-' || (c >= '0' && c <= '9')) {
            v.kind_ = JsonValue::Kind::Number;
            return Number(v.text_);
        }
        return Fail("not a value");
    }

    bool Object(JsonValue& v, std::size_t depth)
    {
        v.kind_ = JsonValue::Kind::Object;
        ++at_;
        SkipSpace();
        // The empty object is settled before the loop, which insists on a key. That is also why a
        // trailing comma, as in {"a":1,}, is an error.
        if (at_ < text_.size() && text_[at_] == '}') return ++at_, true;
        for (;;) {
            SkipSpace();
            if (at_ >= text_.size() || text_[at_] != '"') return Fail("a key should be here");
            std::string key;
            if (!String(key)) return false;
            if (v.Find(key) != nullptr) return Fail("the key \"" + key + "\" twice");
            SkipSpace();
            if (at_ >= text_.size() || text_[at_] != ':') return Fail("':' should follow a key");
            ++at_;
            SkipSpace();
            JsonValue member;
            if (!Value(member, depth)) return false;
            v.members_.emplace_back(std::move(key), std::move(member));
            SkipSpace();
            if (at_ < text_.size() && text_[at_] == ',') {
                ++at_;
                continue;
            }
            if (at_ < text_.size() && text_[at_] == '}') return ++at_, true;
            return Fail("',' or '}' should be here");
        }
    }

    bool Array(JsonValue& v, std::size_t depth)
    {
        v.kind_ = JsonValue::Kind::Array;
        ++at_;
        SkipSpace();
        // As with objects, only an empty array may close here; in [1,] the bracket after the comma
        // reaches Value and is refused.
        if (at_ < text_.size() && text_[at_] == ']') return ++at_, true;
        for (;;) {
            SkipSpace();
            JsonValue item;
            if (!Value(item, depth)) return false;
            v.items_.push_back(std::move(item));
            SkipSpace();
            if (at_ < text_.size() && text_[at_] == ',') {
                ++at_;
                continue;
            }
            if (at_ < text_.size() && text_[at_] == ']') return ++at_, true;
            return Fail("',' or ']' should be here");
        }
    }

    // Checks the grammar only and keeps the characters as written, with no conversion and so no
    // rounding or overflow. Value has already seen a minus or a digit at at_, so the first read is
    // within the text.
    bool Number(std::string& out)
    {
        const std::size_t start = at_;
        const auto digits = [&] {
            const std::size_t from = at_;
            while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
            return at_ > from;
        };
        if (text_[at_] == '-') ++at_;
        // A leading zero stands alone: in "012" the number ends after the 0, and the caller then
        // refuses the 1.
        if (at_ < text_.size() && text_[at_] == '0') ++at_;
        else if (!digits()) return Fail("a number without digits");
        if (at_ < text_.size() && text_[at_] == '.') {
            ++at_;
            if (!digits()) return Fail("a number without digits after its point");
        }
        if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
            ++at_;
            if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
            if (!digits()) return Fail("a number without digits in its exponent");
        }
        out.assign(text_.substr(start, at_ - start));
        return true;
    }

    // Four hex digits after "\u".
    bool Hex4(std::uint32_t& code)
    {
        if (at_ + 4 > text_.size()) return Fail("a \\u escape cut short");
        code = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text_[at_++];
            code <<= 4;
            if (c >= '0' && c <= '9') code |= static_cast<std::uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f') code |= static_cast<std::uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') code |= static_cast<std::uint32_t>(c - 'A' + 10);
            else return Fail("a \\u escape with a wrong digit");
        }
        return true;
    }

    // Writes code as UTF-8 in one to four bytes, the first carrying the top bits and each later
    // one six more. U+03C0 is 0x3C0, which gives 0xC0 | 0xF = 0xCF and then 0x80. Surrogates must
    // be joined or refused beforehand, as String does.
    static void Append(std::string& out, std::uint32_t code)
    {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    // One UTF-8 sequence, checked: no overlong forms, no surrogates, at most U+10FFFF.
    bool Utf8(std::string& out)
    {
        const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text_[i]); };
        const unsigned char lead = byte(at_);
        int more = 0;
        std::uint32_t code = 0;
        // The gaps in these ranges matter: 0x80 to 0xBF only continue a sequence, 0xC0 and 0xC1
        // could only start overlong forms, and above 0xF4 the code would pass U+10FFFF.
        if (lead >= 0xC2 && lead <= 0xDF) more = 1, code = lead & 0x1F;
        else if (lead >= 0xE0 && lead <= 0xEF) more = 2, code = lead & 0x0F;
        else if (lead >= 0xF0 && lead <= 0xF4) more = 3, code = lead & 0x07;
        else return Fail("text that is not UTF-8");
        // at_ + more is the index of the last byte, so it must be below the size before the loop
        // reads it.
        if (at_ + static_cast<std::size_t>(more) >= text_.size()) return Fail("text that is not UTF-8");
        for (int i = 1; i <= more; ++i) {
            const unsigned char c = byte(at_ + static_cast<std::size_t>(i));
            if ((c & 0xC0) != 0x80) return Fail("text that is not UTF-8");
            code = (code << 6) | (c & 0x3F);
        }
        // Two-byte forms need no check, as their lead range already rules out overlong ones. The
        // bytes E0 80 80 have a valid shape but give code 0, and fail here.
        if ((more == 2 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) || (more == 3 && (code < 0x10000 || code > 0x10FFFF)))
            return Fail("text that is not UTF-8");
        out.append(text_.substr(at_, static_cast<std::size_t>(more) + 1));
        at_ += static_cast<std::size_t>(more) + 1;
        return true;
    }

    // Needs at_ on the opening quote and appends the decoded text to out, so out should come in
    // empty. After a failure out may hold the part read so far.
    bool String(std::string& out)
    {
        ++at_; // the opening quote
        for (;;) {
            if (at_ >= text_.size()) return Fail("a string without its closing quote");
            const unsigned char c = static_cast<unsigned char>(text_[at_]);
            if (c == '"') return ++at_, true;
            if (c < 0x20) return Fail("a control character inside a string");
            if (c >= 0x80) {
                if (!Utf8(out)) return false;
                continue;
            }
            if (c != '\\') {
                out += static_cast<char>(c);
                ++at_;
                continue;
            }
            if (++at_ >= text_.size()) return Fail("a string without its closing quote");
            const char e = text_[at_++];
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
                std::uint32_t code = 0;
                if (!Hex4(code)) return false;
                // A low half is valid only after a high one, where it is read below, so meeting it
                // first is an error.
                if (code >= 0xDC00 && code <= 0xDFFF) return Fail("a lone low surrogate");
                if (code >= 0xD800 && code <= 0xDBFF) {
                    std::uint32_t low = 0;
                    if (text_.substr(at_, 2) != "\\u") return Fail("a lone high surrogate");
                    at_ += 2;
                    if (!Hex4(low)) return false;
                    if (low < 0xDC00 || low > 0xDFFF) return Fail("a lone high surrogate");
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                }
                Append(out, code);
                break;
            }
            default: return Fail("an unknown escape in a string");
            }
        }
    }

    std::string_view text_;
    JsonLimits limits_;
    std::size_t at_ = 0;
    JsonError error_;
};

std::pair<std::optional<JsonValue>, JsonError> ParseJson(std::string_view text, JsonLimits limits)
{
    return JsonParser(text, limits).Run();
}

} // namespace document
