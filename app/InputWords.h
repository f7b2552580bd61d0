// The words for keys and mouse buttons that labsim scripts use and the
// notebook's recordings write: one table, so that what is recorded always
// plays back.
#pragma once

#include "platform/Controls.h"
#include "platform/Keys.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

struct TKeyWord {
    std::string_view Name;
    TKey Key;
};

// Every key the laboratory answers, by its script name ("tab", "f1").
std::span<const TKeyWord> KeyWords();
std::optional<TKey> KeyNamed(std::string_view name);
std::string_view KeyWord(TKey key);
// "tab, left, ... or f1", for a message that lists them.
std::string KeyWordList();

// "left", "right", "middle".
std::optional<TMouseButton> ButtonNamed(std::string_view word);
std::string_view ButtonWord(TMouseButton button);
