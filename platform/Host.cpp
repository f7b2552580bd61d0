/*
 * Forwards the laboratory's message, sound and metric calls to whichever host is current. While no
 * host is set, a headless one built on first use answers instead, so callers need no null check.
 */
#include "platform/Host.h"

namespace {

HeadlessHost& StandIn()
{
    static HeadlessHost host;
    return host;
}

Host* current = nullptr;

} // namespace

Host& CurrentHost()
{
    return current != nullptr ? *current : StandIn();
}

void SetCurrentHost(Host* host)
{
    current = host;
}

void ShowMessage(const std::string& text)
{
    CurrentHost().ShowMessage(text);
}

bool PlaySound(const char* name, int /*module*/, unsigned flags)
{
    CurrentHost().PlaySound(name, flags);
    return true;
}

int GetSystemMetrics(int index)
{
    return CurrentHost().GetSystemMetrics(index);
}

void HeadlessHost::PlaySound(const char* name, unsigned flags)
{
    if (name == nullptr) {
        CurrentSound.clear();
        Sounds.push_back({std::string(), true, flags});
    } else {
        // A new name replaces the current one, while Sounds keeps growing with each call, stops
        // included.
        CurrentSound = name;
        Sounds.push_back({CurrentSound, false, flags});
    }
}

int HeadlessHost::GetSystemMetrics(int index)
{
    switch (index) {
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CYCAPTION: return 19;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL: return 16;
    case SM_CXSCREEN: return 1024;
    case SM_CYSCREEN: return 768;
    default: return 0;
    }
}
