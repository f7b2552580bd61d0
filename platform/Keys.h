// The keys the laboratory answers, as every host forwards them: the host
// maps its own key events to these and hands them to the core.
#pragma once

enum class TKey {
    Tab,
    Left,
    Right,
    Up,
    Down,
    Enter,
    Space,
    Escape,
    Delete,
    F1,
};
