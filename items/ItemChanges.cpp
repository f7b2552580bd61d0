/*
 * Keeps one program-wide list of callbacks, made at first use, and calls them in the order they
 * were added.
 */
#include "items/ItemChanges.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace item_changes {

namespace {

struct TWatchers {
    std::vector<std::pair<int, TWatcher>> List;
    int Next = 1;
};

TWatchers& Watchers()
{
    static TWatchers watchers;
    return watchers;
}

} // namespace

int Watch(TWatcher watcher)
{
    TWatchers& w = Watchers();
    w.List.emplace_back(w.Next, std::move(watcher));
    return w.Next++;
}

void Unwatch(int token)
{
    std::erase_if(Watchers().List, [token](const auto& entry) { return entry.first == token; });
}

void Tell(const TComponent* item)
{
    // The loop walks the live vector, so adding or erasing entries meanwhile would invalidate its
    // iterators.
    for (const auto& [token, watcher] : Watchers().List) watcher(item);
}

} // namespace item_changes
