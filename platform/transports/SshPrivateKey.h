#pragma once

#include <QString>

#include <memory>

struct ssh_key_struct;

// A private key for SSH logon, read from a key file with its pass phrase. A key whose file
// could not be read (missing, not a key, wrong pass phrase) is kept as a failed key: the
// network client then reports the bad key when it comes to log on with it.
class SshPrivateKey
{
public:
    SshPrivateKey() = default;

    // True when the key could be read; the pass phrase is not kept.
    bool load(const QString &path, const QString &passphrase);
    bool isLoaded() const { return m_key != nullptr; }
    QString path() const { return m_path; }
    QString errorText() const { return m_error; }
    ssh_key_struct *key() const { return m_key.get(); }

private:
    std::shared_ptr<ssh_key_struct> m_key;
    QString m_path;
    QString m_error;
};
