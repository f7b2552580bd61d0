// What a screen reader is told as it happens, politely: the texts of one
// moment are said as one, and no more than one announcement a second; texts
// that come meanwhile wait and are joined into the next one.
#pragma once

#include "app/Notebook.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Whether a notebook line of this kind is said aloud: a pour's start and
// end, dissolving, saturation, an item thrown away.
bool Announced(TNoteKind kind);

class TAnnouncer {
public:
    // The least time between two announcements, in ms.
    static constexpr std::int64_t Gap = 1000;

    // A text to say, told at host time now (ms).
    void Add(std::string text);
    // What to say at now, if anything is waiting and the gap since the last
    // announcement has passed; then it counts as said.
    std::optional<std::string> Due(std::int64_t now);
    // When Due next has something to say (now or later); nothing waiting: none.
    std::optional<std::int64_t> NextAt(std::int64_t now) const;
    // Forgets what waits (a replaced bench).
    void Clear() { waiting_.clear(); }

private:
    std::vector<std::string> waiting_;
    std::optional<std::int64_t> lastSaid_;
};
