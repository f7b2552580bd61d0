#include "app/InputWords.h"

namespace {

constexpr TKeyWord Keys[] = {
    {"tab", TKey::Tab},       {"left", TKey::Left},   {"right", TKey::Right}, {"up", TKey::Up},
    {"down", TKey::Down},     {"enter", TKey::Enter}, {"space", TKey::Space}, {"escape", TKey::Escape},
    {"delete", TKey::Delete}, {"f1", TKey::F1},
};

constexpr struct {
    std::string_view Word;
    TMouseButton Button;
} Buttons[] = {{"left", mbLeft}, {"right", mbRight}, {"middle", mbMiddle}};

} // namespace

std::span<const TKeyWord> KeyWords()
{
    return Keys;
}

std::optional<TKey> KeyNamed(std::string_view name)
{
    for (const TKeyWord& k : Keys)
        if (k.Name == name) return k.Key;
    return std::nullopt;
}

std::string_view KeyWord(TKey key)
{
    for (const TKeyWord& k : Keys)
        if (k.Key == key) return k.Name;
    return {};
}

std::string KeyWordList()
{
    std::string list;
    const std::size_t n = std::size(Keys);
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0) list += i + 1 == n ? " or " : ", ";
        list += Keys[i].Name;
    }
    return list;
}

std::optional<TMouseButton> ButtonNamed(std::string_view word)
{
    for (const auto& b : Buttons)
        if (b.Word == word) return b.Button;
    return std::nullopt;
}

std::string_view ButtonWord(TMouseButton button)
{
    for (const auto& b : Buttons)
        if (b.Button == button) return b.Word;
    return {};
}
