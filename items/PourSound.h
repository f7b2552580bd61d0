// The pouring sound. Every pour and fill that runs says so here, and this one
// place decides what the bench hears: the sound of the latest one still
// running, so that one pour ending never silences another.
#pragma once

#include <optional>

inline constexpr const char* PourSolidSound = "poursol.wav";
inline constexpr const char* PourLiquidSound = "pourliq.wav";

// `owner` pours or fills with this sound, which loops from now on in place of
// whatever plays (called again, it starts the sound again).
void StartPourSound(const void* owner, const char* file);
// `owner` has stopped: the latest pour still running plays on, or starts
// again when its sound differs; silence when none runs. Nothing happens when
// `owner` had no sound.
void StopPourSound(const void* owner);
// Whether `owner` has a sound running.
bool HasPourSound(const void* owner);
// Drops `owner` without a sound call: it is being destroyed, and only a
// cleaning of the whole bench (which stops the sound itself) destroys an item
// while it pours.
void ForgetPourSound(const void* owner);
// The sound of owner's pour and its place among those running (0 the oldest),
// for a bench file; nothing when owner has none.
struct TPourSoundPlace {
    const char* File;
    int Order;
};
std::optional<TPourSoundPlace> PourSoundOf(const void* owner);
