/*
 * Loads the sound module on first use and passes playback to the one function resolved from it, so
 * no multimedia class is needed here. Both public entry points that need the module go through
 * module(), which keeps the outcome.
 */
#include "platform/sound/WavePlayer.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QtDebug>

namespace sound {

namespace {

using PlayWave = bool (*)(QObject *, const QString &);

struct Module {
    PlayWave play = nullptr;
    QString error;
    bool tried = false;
};

// tried is set before the single load attempt, so a failure is kept, warned about once and never
// retried.
Module &module()
{
    static Module m;
    if (!m.tried) {
        m.tried = true;
        QLibrary library(waveModulePath());
        // The sound effects it makes live on after this object: never unloaded.
        library.setLoadHints(QLibrary::PreventUnloadHint);
        if (!library.load())
            m.error = library.errorString();
        else if (!(m.play = reinterpret_cast<PlayWave>(library.resolve("zelmorPlayWave"))))
            m.error = library.errorString();
        if (!m.error.isEmpty())
            qWarning("sound: the wave player cannot be loaded: %s", qPrintable(m.error));
    }
    return m;
}

} // namespace

QString waveModulePath()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../lib/libplatform_sound_wave.so");
}

bool loadWaveModule(QString *error)
{
    const Module &m = module();
    if (error)
        *error = m.error;
    return m.play != nullptr;
}

bool playWaveFile(QObject *owner, const QString &file)
{
    const Module &m = module();
    // The owner is tested here because zelmorPlayWave uses it without a check.
    return m.play && owner && m.play(owner, file);
}

} // namespace sound
