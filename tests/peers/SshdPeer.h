#pragma once

#include "tests/peers/PeerProcess.h"

#include <QTemporaryDir>

#include <memory>

namespace peers {

// OpenSSH's sshd on 127.0.0.1 at a port chosen at run time, with a host key generated
// into a private folder. Extra lines are appended to its configuration.
class SshdPeer
{
public:
    bool start(QString *error, const QStringList &extraConfig = {});
    void stop() { m_process.stop(); }
    quint16 port() const { return m_port; }
    QString folder() const { return m_dir.path(); }
    QString hostKeyPath() const { return m_dir.path() + "/host_ed25519"; }
    PeerProcess &process() { return m_process; }

private:
    // sshd said it listens on the port (false when it ended or stayed silent).
    bool listening();

    QTemporaryDir m_dir;
    PeerProcess m_process;
    quint16 m_port = 0;
};

// An sshd started for the test account (made first where it is missing); nullptr, with the
// reason, when either cannot be had.
std::unique_ptr<SshdPeer> sshdForTestAccount(QString *error, const QStringList &extraConfig = {});

} // namespace peers
