/*
 * Translates keys and mouse buttons into script words and back. Both tables are read in either
 * direction through Look, which takes the first matching row, so a repeated word or value would
 * hide the later row. An unknown word gives nullopt, and a value without a row gives an empty
 * view.
 */
#include "app/InputWords.h"

namespace {

// KeyWordList prints the rows in this order.
constexpr TKeyWord Keys[] = {
    {"tab", TKey::Tab},       {"left", TKey::Left},   {"right", TKey::Right}, {"up", TKey::Up},
    {"down", TKey::Down},     {"enter", TKey::Enter}, {"space", TKey::Space}, {"escape", TKey::Escape},
    {"delete", TKey::Delete}, {"f1", TKey::F1},
};

struct TButtonWord {
    std::string_view Name;
    TMouseButton Button;
};

constexpr TButtonWord Buttons[] = {{"left", mbLeft}, {"right", mbRight}, {"middle", mbMiddle}};

// One lookup for both tables, either way round: the row whose from equals
// value gives its to.
template <class Row, class From, class To, std::size_t N>
std::optional<To> Look(const Row (&table)[N], From Row::*from, To Row::*to, const From& value)
{
    for (const Row& row : table)
        if (row.*from == value) return row.*to;
    return std::nullopt;
}

} // namespace

std::span<const TKeyWord> KeyWords()
{
    return Keys;
}

std::optional<TKey> KeyNamed(std::string_view name)
{
    return Look(Keys, &TKeyWord::Name, &TKeyWord::Key, name);
}

std::string_view KeyWord(TKey key)
{
    // The view refers to a string literal in the table, so it stays valid after the call.
    return Look(Keys, &TKeyWord::Key, &TKeyWord::Name, key).value_or(std::string_view{});
}

std::string KeyWordList()
{
    std::string list;
    const std::size_t n = std::size(Keys);
    for (std::size_t i = 0; i < n; ++i) {
        // Three names a, b and c would give: a, b or c.
        if (i > 0) list += i + 1 == n ? " or " : ", ";
        list += Keys[i].Name;
    }
    return list;
}

std::optional<TMouseButton> ButtonNamed(std::string_view word)
{
    return Look(Buttons, &TButtonWord::Name, &TButtonWord::Button, word);
}

std::string_view ButtonWord(TMouseButton button)
{
    return Look(Buttons, &TButtonWord::Button, &TButtonWord::Name, button).value_or(std::string_view{});
}
