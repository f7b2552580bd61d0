/*
 * Pins down the exact text the JSON writer gives for strings, long doubles, colours and objects.
 * Strings and finite numbers also go through ParseJson, so text the strict reader refuses fails
 * here too, and the numbers must read back to the very value written. The tests depend on one
 * thing in common, the process-wide locale, which the last one changes and puts back.
 */
#include "JsonValue.h"
#include "document/JsonWriter.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

using document::JsonColour;
using document::JsonExtended;
using document::JsonString;

TEST(JsonStringTest, EscapesWhatJsonRequiresAndRepairsBrokenUtf8)
{
    const struct {
        // A std::string carries its length, so "a\0b" built with length 3 keeps its NUL; a char
        // pointer would end after the a.
        std::string in;
        std::string out;
    } cases[] = {
        {"plain", "\"plain\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"\n\r\t\b\f", "\"\\n\\r\\t\\b\\f\""},
        {std::string("\x01\x1F\x7F", 3), "\"\\u0001\\u001F\\u007F\""},
        {std::string("a\0b", 3), "\"a\\u0000b\""},
        {"Κάδος απορριμάτων", "\"Κάδος απορριμάτων\""},
        {"\xF0\x9F\x99\x82", "\"\xF0\x9F\x99\x82\""},
        {"\xFF", "\"\xEF\xBF\xBD\""},                                         // never a UTF-8 byte
        {"x\xCE", "\"x\xEF\xBF\xBD\""},                                       // cut short at the end
        {"\xCE" "A", "\"\xEF\xBF\xBD" "A\""},                                 // lead byte without its tail
        {"\xC0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},                         // overlong
        {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},         // surrogate
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JsonString(c.in), c.out) << c.in;
        EXPECT_TRUE(ParseJson(JsonString(c.in)).has_value()) << c.in;
    }
}

TEST(JsonExtendedTest, ReadsBackToTheSameLongDouble)
{
    long double accumulated = 0;
    for (int i = 0; i < 300; ++i) accumulated += 0.1L;
    long double third = 1.0L / 3.0L;
    // The last value is the next long double above 0.5: a writer that rounded it to 0.5 would
    // fail. LDBL_MAX and denorm_min stand at the ends of the range.
    const long double values[] = {0.0L, 0.5L, 0.1L, 0.25L, 29.5L, 30.0L, third, 0.1L + 0.2L, accumulated,
                                  -2.75L, 1e-30L, 123456789012345678901.0L, LDBL_MAX, LDBL_MIN,
                                  std::numeric_limits<long double>::denorm_min(), std::nextafter(0.5L, 1.0L)};
    for (const long double v : values) {
        const std::string text = JsonExtended(v);
        // No tolerance: text that reads back even one rounding step away from v fails.
        EXPECT_EQ(std::strtold(text.c_str(), nullptr), v) << text;
        const auto parsed = ParseJson(text);
        // Fatal, because the next check dereferences the optional.
        ASSERT_TRUE(parsed.has_value()) << text;
        EXPECT_EQ(parsed->kind, JsonValue::Number) << text;
    }
}

TEST(JsonExtendedTest, ShortWhereTheValueAllows)
{
    EXPECT_EQ(JsonExtended(0.5L), "0.5");
    // No binary long double is exactly a tenth; the short text is right because it reads back to
    // the same 0.1L.
    EXPECT_EQ(JsonExtended(0.1L), "0.1");
    EXPECT_EQ(JsonExtended(30.0L), "30");
    EXPECT_EQ(JsonExtended(1234.0L), "1234");
    EXPECT_EQ(JsonExtended(0.001L), "0.001");
    EXPECT_EQ(JsonExtended(0.0L), "0");
    // Three hundred pours of 0.1 do not make exactly 30; the text must say so.
    long double poured = 0;
    for (int i = 0; i < 300; ++i) poured += 0.1L;
    EXPECT_NE(JsonExtended(poured), "30");
}

TEST(JsonExtendedTest, ValuesJsonCannotCarryAreNull)
{
    EXPECT_EQ(JsonExtended(std::numeric_limits<long double>::infinity()), "null");
    // The sign of an infinity is lost: both become the same null.
    EXPECT_EQ(JsonExtended(-std::numeric_limits<long double>::infinity()), "null");
    EXPECT_EQ(JsonExtended(std::numeric_limits<long double>::quiet_NaN()), "null");
}

TEST(JsonColourTest, BlueGreenRedInUpperCaseHex)
{
    // 80 is 0x50 and 50 is 0x32. Red sits in the lowest byte and so comes last: 32, 32, 50.
    EXPECT_EQ(JsonColour(RGB(80, 50, 50)), "\"0x323250\"");
    EXPECT_EQ(JsonColour(0xFF0000), "\"0xFF0000\"");
    EXPECT_EQ(JsonColour(clWhite), "\"0xFFFFFF\"");
    EXPECT_EQ(JsonColour(clBlack), "\"0x000000\"");
    EXPECT_EQ(JsonColour(RGB(0xAB, 0xCD, 0xEF)), "\"0xEFCDAB\"");
}

TEST(JsonObjectTest, KeysInOrderAndEscaped)
{
    const std::string text =
        document::JsonObject().String("a", "x").Number("b", -3).Bool("c", true).Null("d\"").Raw("e", "[1]").Text();
    EXPECT_EQ(text, "{\"a\":\"x\",\"b\":-3,\"c\":true,\"d\\\"\":null,\"e\":[1]}");
    EXPECT_EQ(document::JsonObject().Text(), "{}");
}

// Qt sets the user's locale, and a Greek one writes 2,5: quantities must keep
// their point both ways.
TEST(JsonTest, QuantitiesKeepTheirPointInALocaleWithADecimalComma)
{
    // Copied at once, since later setlocale calls may overwrite the text behind the returned
    // pointer.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    const char* comma = nullptr;
    for (const char* name : {"el_GR.UTF-8", "el_GR.utf8", "de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"})
        if (std::setlocale(LC_ALL, name) != nullptr) {
            comma = name;
            break;
        }
    // A failed setlocale leaves the locale as it was, so skipping here has nothing to restore.
    if (comma == nullptr) GTEST_SKIP() << "no locale with a decimal comma on this machine";
    // Non-fatal checks, so the locale is put back even when they fail.
    EXPECT_EQ(JsonExtended(2.5L), "2.5");
    EXPECT_EQ(ExtendedFromText("2.5"), 2.5L);
    std::setlocale(LC_ALL, before.c_str());
}
