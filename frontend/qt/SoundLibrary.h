// Sound lives in a library of its own (frontend/qt/sound/), loaded by the
// host at the first sound: Qt Multimedia, half of what the program would
// otherwise load at start, costs nothing until a pupil pours.
#pragma once

#include <QObject>
#include <QString>

namespace soundlibrary {

// True when an audio device can play; asked at every sound, since a headset
// may be plugged in later.
using HasDeviceFunction = bool (*)();
// Starts the file playing, once or until stopped, and returns what plays
// it; the caller owns it, and deleting it stops the sound.
using PlayFunction = QObject* (*)(const QString& file, bool loops);

// The names the two are exported under.
inline constexpr const char* HasDeviceName = "OrventilaSoundDevice";
inline constexpr const char* PlayName = "OrventilaPlaySound";

} // namespace soundlibrary
