#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

// Plays file (a wave file the caller has checked) through one sound effect kept as a
// child of owner; false when the system has no audio output.
extern "C" Q_DECL_EXPORT bool zelmorPlayWave(QObject *owner, const QString &file)
{
    if (QMediaDevices::defaultAudioOutput().isNull())
        return false;
    static const QString name = QStringLiteral("zelmorWaveSound");
    auto *sound = owner->findChild<QSoundEffect *>(name, Qt::FindDirectChildrenOnly);
    if (!sound) {
        sound = new QSoundEffect(owner);
        sound->setObjectName(name);
    }
    sound->setSource(QUrl::fromLocalFile(file));
    sound->play();
    return true;
}
