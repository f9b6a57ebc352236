#pragma once

#include "ReceiveFixture.h"

#include "platform/transports/NetworkClient.h"
#include "tests/peers/RexecAccount.h"
#include "tests/peers/SshdPeer.h"
#include "tests/peers/TestAccount.h"
#include "tests/peers/XinetdPeer.h"
#include "model/LogonMethods.h"

#include <QCryptographicHash>
#include <QFile>

#include <memory>

namespace hostkeys {

inline QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The client's fingerprint of an OpenSSH public key file: SHA-256 of the key blob as
// lower-case hexadecimal pairs joined by ":".
inline QString fingerprintOf(const QString &publicKeyFile)
{
    const QList<QByteArray> fields = fileBytes(publicKeyFile).split(' ');
    if (fields.size() < 2)
        return QString();
    const QByteArray digest = QCryptographicHash::hash(QByteArray::fromBase64(fields[1]), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toHex(':'));
}

} // namespace hostkeys

// Two sshd with different host keys on two ports of one host, and windows that log on to
// them with a password.
class HostKeyFixture : public ReceiveFixture
{
protected:
    // Starts both servers; the reason when one cannot start.
    static QString startServers()
    {
        QString error;
        if (!peers::TestAccount::ensure(&error))
            return "test account: " + error;
        for (auto *slot : {&sshd, &other}) {
            *slot = std::make_unique<peers::SshdPeer>();
            if (!(*slot)->start(&error))
                return "sshd: " + error;
        }
        return QString();
    }
    // Both servers, and the r-services (rexec as "exec", rsh as "shell", rlogin as "login")
    // under an xinetd of their own, with the rexec account; the reason when one cannot start.
    static QString startServersAndRServices()
    {
        QString error = startServers();
        if (!error.isEmpty())
            return error;
        if (!peers::RexecAccount::ensure(&error))
            return "rexec account: " + error;
        rservices = std::make_unique<peers::XinetdPeer>();
        rservices->add(peers::XinetdPeer::externalService("exec", "/usr/sbin/in.rexecd"));
        rservices->add(peers::XinetdPeer::externalService("shell", "/usr/sbin/in.rshd"));
        rservices->add(peers::XinetdPeer::externalService("login", "/usr/sbin/in.rlogind"));
        if (!rservices->start(&error))
            return "xinetd: " + error;
        return QString();
    }
    static void stopServers()
    {
        sshd.reset();
        other.reset();
        rservices.reset();
    }
    // For a failed wait on an r-service: what xinetd said about its services.
    static std::string peerLog()
    {
        return rservices ? "\nxinetd's log:\n" + rservices->logText().toStdString() : std::string();
    }

    // A window (a new one unless given) for an SSH session to server.
    frmSession *sshWindow(const peers::SshdPeer &server, frmSession *w = nullptr)
    {
        return openWindow(
            [&](clsSession &s) {
                s.ConnectionMethod = 10;
                s.lPort = server.port();
                s.SSHAuthenticationMethod = lmPasswordAtConnection;
                s.sUsername = peers::TestAccount::name();
                s.sPassword = peers::TestAccount::password();
            },
            w);
    }
    // Connects and waits for the completion; answers its code.
    int connect(frmSession *w)
    {
        int code = -1;
        const QMetaObject::Connection c = QObject::connect(
            &part(w).networkClient(), &NetworkClient::connectCompleted, w, [&](int n, const QString &) { code = n; });
        w->CONNECTION_STATE(1);
        EXPECT_TRUE(waitFor([&] { return code != -1; }, 15000));
        QObject::disconnect(c);
        return code;
    }
    QString cacheFile() const { return path("Config/fingerprints.dat"); }
    static QString keyFile(const peers::SshdPeer &server) { return server.hostKeyPath() + ".pub"; }
    static QString fingerprint(const peers::SshdPeer &server) { return hostkeys::fingerprintOf(keyFile(server)); }
    // The start of a server's line in the cache (its port is never 22).
    static QByteArray entry(const peers::SshdPeer &server)
    {
        return QString("[127.0.0.1]:%1|").arg(server.port()).toLatin1();
    }

    static inline std::unique_ptr<peers::SshdPeer> sshd, other;
    static inline std::unique_ptr<peers::XinetdPeer> rservices;
};
