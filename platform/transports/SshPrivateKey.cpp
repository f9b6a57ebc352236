/*
 * Opens a private key file through the SSH module and keeps either the key or a sentence saying
 * why there is none.
 */
#include "platform/transports/SshPrivateKey.h"

#include "platform/transports/SshModule.h"

#include <QFile>
#include <QFileInfo>

bool SshPrivateKey::load(const QString &path, const QString &passphrase)
{
    // Dropped first, so a failed load never leaves the previous key in place.
    m_key.reset();
    m_path = path;
    m_error.clear();
    // A directory fails here too, before the module is loaded for nothing.
    if (!QFileInfo(path).isFile()) {
        m_error = QStringLiteral("The private key file %1 does not exist.").arg(path);
        return false;
    }
    QString moduleError;
    const sshmodule::Entry *ssh = sshmodule::entry(&moduleError);
    if (!ssh) {
        m_error = QStringLiteral("The private key in %1 cannot be read. %2").arg(path, moduleError);
        return false;
    }
    m_key = ssh->loadPrivateKey(QFile::encodeName(path), passphrase.toUtf8());
    if (!m_key) {
        m_error = QStringLiteral("The private key in %1 cannot be read: the file holds no key "
                                 "or the pass phrase does not open it.").arg(path);
        return false;
    }
    return true;
}
