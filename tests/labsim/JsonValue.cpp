/*
 * Copies the strict reader's result into a plain tree that tests can index freely. A wrong lookup
 * records a test failure and yields a null value instead of stopping, so a chain such as
 * v["a"]["b"] runs on to its end.
 */
#include "JsonValue.h"

#include "document/JsonReader.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

const JsonValue& NullValue()
{
    // Static, so that the reference handed out by a failed lookup stays valid after the call.
    static const JsonValue null;
    return null;
}

// The test's value from the bench files' strict reader.
JsonValue Convert(const document::JsonValue& from)
{
    using Kind = document::JsonValue::Kind;
    JsonValue v;
    switch (from.Type()) {
    case Kind::Null: v.kind = JsonValue::Null; break;
    case Kind::Bool: v.kind = JsonValue::Bool; v.boolean = from.Boolean(); break;
    case Kind::Number: v.kind = JsonValue::Number; v.text = from.Text(); break;
    case Kind::String: v.kind = JsonValue::String; v.text = from.Text(); break;
    case Kind::Array:
        v.kind = JsonValue::Array;
        for (const document::JsonValue& item : from.Items()) v.items.push_back(Convert(item));
        break;
    case Kind::Object:
        v.kind = JsonValue::Object;
        for (const auto& [key, value] : from.Members()) v.members.emplace_back(key, Convert(value));
        break;
    }
    return v;
}

} // namespace

bool JsonValue::Has(const std::string& key) const
{
    // Members are searched in file order; were a key there twice, the first would win, as in
    // operator[].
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
    // Only records the failure: the conversion still runs, and the empty text of a null gives 0.
    EXPECT_EQ(kind, Number) << "not a number";
    return std::strtold(text.c_str(), nullptr);
}

std::optional<JsonValue> ParseJson(std::string_view text)
{
    // Only the value is kept; a refusal reaches the caller as an empty optional, without a reason.
    const auto parsed = document::ParseJson(text).first;
    if (!parsed) return std::nullopt;
    return Convert(*parsed);
}
