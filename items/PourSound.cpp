/*
 * Keeps one list, shared by the whole program, of the owners whose pours sound, oldest first, and
 * has the host play the sound of the last one. Starting puts an owner at the end and plays its
 * file; stopping takes it out and calls the host only if it was the one heard. The list stores the
 * file pointers as given, so the strings must outlive their entries.
 */
#include "items/PourSound.h"

#include "platform/Host.h"
#include "platform/Types.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

struct TRunningSound {
    const void* Owner;
    const char* File;
};

// Oldest first: the last entry is the one that plays.
std::vector<TRunningSound>& Running()
{
    static std::vector<TRunningSound> running;
    return running;
}

// Removes owner's entry; whether there was one and whether it was playing.
struct TRemoved {
    bool Found = false;
    bool WasPlaying = false;
    const char* File = nullptr;
};

TRemoved Remove(const void* owner)
{
    std::vector<TRunningSound>& running = Running();
    const auto it = std::find_if(running.begin(), running.end(), [&](const TRunningSound& s) { return s.Owner == owner; });
    if (it == running.end()) return {};
    // Taken before the erase, which invalidates the iterator.
    const TRemoved removed{true, it + 1 == running.end(), it->File};
    running.erase(it);
    return removed;
}

} // namespace

void StartPourSound(const void* owner, const char* file)
{
    // Keeps one entry per owner, and moves an owner that starts again to the end.
    Remove(owner);
    Running().push_back({owner, file});
    PlaySound(file, 0, SND_ASYNC | SND_LOOP);
}

void StopPourSound(const void* owner)
{
    const TRemoved removed = Remove(owner);
    if (!removed.Found || !removed.WasPlaying) return;
    const std::vector<TRunningSound>& running = Running();
    // The names are compared by content: when the next pour uses the same file, the loop already
    // playing goes on without a break.
    if (running.empty()) PlaySound(nullptr, 0, SND_SYNC);
    else if (std::strcmp(running.back().File, removed.File) != 0) PlaySound(running.back().File, 0, SND_ASYNC | SND_LOOP);
}

bool HasPourSound(const void* owner)
{
    const std::vector<TRunningSound>& running = Running();
    return std::any_of(running.begin(), running.end(), [&](const TRunningSound& s) { return s.Owner == owner; });
}

void ForgetPourSound(const void* owner)
{
    Remove(owner);
}

std::optional<TPourSoundPlace> PourSoundOf(const void* owner)
{
    const std::vector<TRunningSound>& running = Running();
    for (std::size_t i = 0; i < running.size(); ++i)
        if (running[i].Owner == owner) return TPourSoundPlace{running[i].File, static_cast<int>(i)};
    return std::nullopt;
}
