/*
 * Gives the program its way into the SSH code: an exported C function returns a constant table of
 * two functions, one to make a session and one to read a private key file.
 */
#include "platform/transports/ssh/SshSession.h"

#include <libssh/libssh.h>

namespace {

sshmodule::Session *createSession(sshmodule::SessionEvents *events, QObject *parent)
{
    return new SshSession(events, parent);
}

std::shared_ptr<ssh_key_struct> loadPrivateKey(const QByteArray &file, const QByteArray &passphrase)
{
    ssh_key key = nullptr;
    if (ssh_pki_import_privkey_file(file.constData(), passphrase.isEmpty() ? nullptr : passphrase.constData(),
                                    nullptr, nullptr, &key) != SSH_OK || !key)
        return {};
    // The last holder frees the key.
    return std::shared_ptr<ssh_key_struct>(key, ssh_key_free);
}

const sshmodule::Entry kEntry = {createSession, loadPrivateKey};

} // namespace

extern "C" Q_DECL_EXPORT const sshmodule::Entry *zelmorSshModule()
{
    return &kEntry;
}
