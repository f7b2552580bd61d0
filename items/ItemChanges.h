// Lab items tell whoever watches the bench (the lab notebook) which of them
// changed something it reads: a link set or dropped (Link.h), a tube's
// contents. A watcher then looks again at those items alone instead of
// walking every item on the bench after every tick.
#pragma once

#include <functional>

class TComponent;

namespace item_changes {

using TWatcher = std::function<void(const TComponent* item)>;

// Every change from now on, told with the item that changed; returns a
// token for Unwatch. A watcher must not watch or unwatch while it is told.
int Watch(TWatcher watcher);
void Unwatch(int token);

// The item changed: every watcher is told at once.
void Tell(const TComponent* item);

} // namespace item_changes
