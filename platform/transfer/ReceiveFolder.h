#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace transfer {

// Where received files are written: a private work folder inside the receive folder, from
// which each finished file is moved to a name of its own in the folder. Names from the peer
// are reduced to a plain file name, an existing file is never written over (but for the
// partial file that a resumed transfer completes) and no link is followed. Whatever mode the
// peer names, a file moved out gets 0666 less the umask: never an execute, setuid or setgid
// bit.
class ReceiveFolder
{
public:
    bool open(const QString &folder, QString *error);
    void close()
    {
        m_work.reset();
        m_resumed.clear();
    }
    bool isOpen() const { return m_work && m_work->isValid(); }
    QString folder() const { return m_folder; }
    QString workPath() const { return m_work ? m_work->path() : QString(); }

    // The file name a name from the peer becomes: its last path element, without control
    // characters; "." and ".." and an empty name become "received".
    static QString confinedName(const QString &peerName);

    // Regular files waiting in the work folder, relative to it, oldest first.
    QStringList pendingFiles() const;
    // Moves a file of the work folder to a free confined name in the folder (name, name.1,
    // name.2, ...; name is the file's own unless given); the final path, or empty when it
    // cannot be moved.
    QString keep(const QString &relativePath, const QString &name = QString());
    // Moves a file of the work folder onto target, replacing it (the caller chose the target).
    bool replace(const QString &relativePath, const QString &target);
    // Moves a file of the work folder onto target (as replace()); where that cannot be done
    // (target names a folder, say), under a free name of its own in the folder after target's
    // name (as keep()); where not even that can be done, the file stays in the work folder,
    // which is then kept. Where the file is now; empty only when it is gone.
    QString place(const QString &relativePath, const QString &target);

    // Resuming: before the receiver meets the file the peer names, a plain file of that
    // name in the folder (not a link) is copied into the work folder for the receiver to
    // complete. False when there is nothing to resume.
    bool prepareResume(const QString &peerName);
    // Moves a finished file out: a resumed file back onto the file it completes when it
    // still begins with that file's bytes, anything else as keep() does.
    QString keepReceived(const QString &relativePath);

private:
    QString m_folder;
    std::unique_ptr<QTemporaryDir> m_work;
    QStringList m_resumed; // names copied in to be resumed, not yet moved back
};

} // namespace transfer
