/*
 * Add fills waiting_, NextAt works out from lastSaid_ when the queue may be emptied, and Due
 * empties it into one string once that time has come.
 */
#include "app/Announcer.h"

#include <utility>

bool Announced(TNoteKind kind)
{
    switch (kind) {
    case TNoteKind::PourStarted:
    case TNoteKind::PourEnded:
    case TNoteKind::Dissolved:
    case TNoteKind::Saturated:
    case TNoteKind::ThrownAway:
        return true;
    default:
        return false;
    }
}

void TAnnouncer::Add(std::string text)
{
    if (!text.empty()) waiting_.push_back(std::move(text));
}

std::optional<std::int64_t> TAnnouncer::NextAt(std::int64_t now) const
{
    if (waiting_.empty()) return std::nullopt;
    // With Gap 1000 and the last announcement at 5000, a now of 5400 gives 6000, while 6000 or
    // later gives now itself.
    if (!lastSaid_ || now - *lastSaid_ >= Gap) return now;
    return *lastSaid_ + Gap;
}

std::optional<std::string> TAnnouncer::Due(std::int64_t now)
{
    const auto at = NextAt(now);
    if (!at || *at > now) return std::nullopt;
    std::string said;
    for (const std::string& text : waiting_) {
        if (!said.empty()) said += ". ";
        said += text;
    }
    waiting_.clear();
    lastSaid_ = now;
    return said;
}
