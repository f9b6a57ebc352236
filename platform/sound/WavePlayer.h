#pragma once

#include <QString>

class QObject;

namespace sound {

// Plays a wave file through a sound effect owned by owner. The player module is loaded the
// first time; false when it cannot be loaded (the reason goes to the toolkit's warning
// output once) or the system has no audio output.
bool playWaveFile(QObject *owner, const QString &file);

// Where the player module is looked for: the program's library folder beside its bin/.
QString waveModulePath();

// Loads the module if it is not yet loaded; false when it cannot be, with the reason.
bool loadWaveModule(QString *error = nullptr);

} // namespace sound
