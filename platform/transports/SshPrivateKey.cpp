#include "platform/transports/SshPrivateKey.h"

#include <QFileInfo>

#include <libssh/libssh.h>

bool SshPrivateKey::load(const QString &path, const QString &passphrase)
{
    m_key.reset();
    m_path = path;
    m_error.clear();
    if (!QFileInfo(path).isFile()) {
        m_error = QStringLiteral("The private key file %1 does not exist.").arg(path);
        return false;
    }
    ssh_key key = nullptr;
    const QByteArray file = QFile::encodeName(path);
    const QByteArray phrase = passphrase.toUtf8();
    if (ssh_pki_import_privkey_file(file.constData(), phrase.isEmpty() ? nullptr : phrase.constData(),
                                    nullptr, nullptr, &key) != SSH_OK || !key) {
        m_error = QStringLiteral("The private key in %1 cannot be read: the file holds no key "
                                 "or the pass phrase does not open it.").arg(path);
        return false;
    }
    m_key.reset(key, ssh_key_free);
    return true;
}
