// The sound library: Qt Multimedia's sound effects behind two plain functions.
#include "frontend/qt/SoundLibrary.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

#include <type_traits>

extern "C" Q_DECL_EXPORT bool OrventilaSoundDevice()
{
    // Without a device Qt would warn at every sound it loads.
    return !QMediaDevices::defaultAudioOutput().isNull();
}

extern "C" Q_DECL_EXPORT QObject* OrventilaPlaySound(const QString& file, bool loops)
{
    auto* sound = new QSoundEffect;
    sound->setSource(QUrl::fromLocalFile(file));
    sound->setLoopCount(loops ? QSoundEffect::Infinite : 1);
    sound->play();
    return sound;
}

static_assert(std::is_same_v<decltype(&OrventilaSoundDevice), soundlibrary::HasDeviceFunction>);
static_assert(std::is_same_v<decltype(&OrventilaPlaySound), soundlibrary::PlayFunction>);
