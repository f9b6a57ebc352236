/*
 * Runs a private sshd in the foreground for tests. start() makes a host key, then for each attempt
 * picks a port, writes the configuration, has sshd check it and launches the server; listening()
 * confirms from the log that this sshd owns the port. sshdForTestAccount() puts the account first
 * and hands over a running server.
 */
#include "tests/peers/SshdPeer.h"

#include "tests/peers/TestAccount.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

namespace peers {

bool SshdPeer::start(QString *error, const QStringList &extraConfig)
{
    if (!m_dir.isValid()) {
        if (error)
            *error = QStringLiteral("no temporary folder for sshd");
        return false;
    }
    // sshd refuses to start without its privilege-separation folder.
    QDir().mkpath("/run/sshd");
    if (!runToCompletion("ssh-keygen", {"-q", "-t", "ed25519", "-N", "", "-f", hostKeyPath()},
                         10000, error))
        return false;

    // Another process may take the port between the probe and sshd's bind: try a few.
    for (int attempt = 0; attempt < 5; ++attempt) {
        m_port = freeLoopbackPort();
        const QString cfg = m_dir.path() + "/sshd_config";
        QFile f(cfg);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            if (error)
                *error = QStringLiteral("cannot write %1").arg(cfg);
            return false;
        }
        QStringList lines = {
            QStringLiteral("Port %1").arg(m_port),
            "ListenAddress 127.0.0.1",
            "HostKey " + hostKeyPath(),
            "PidFile " + m_dir.path() + "/sshd.pid",
            "AuthorizedKeysFile " + m_dir.path() + "/authorized_keys/%u",
            "PasswordAuthentication yes",
            "KbdInteractiveAuthentication yes",
            "UsePAM no",
            "StrictModes no",
            "PermitRootLogin yes",
        };
        // sshd keeps the first value it reads for most keywords, so a plain extra line does not
        // override a setting such as PasswordAuthentication above.
        lines += extraConfig;
        f.write(lines.join('\n').toUtf8() + '\n');
        f.close();
        // Checks the whole file, extra lines included. A bad configuration ends start() at once,
        // since another port would not mend it.
        if (!runToCompletion("/usr/sbin/sshd", {"-t", "-f", cfg}, 10000, error))
            return false;
        // -D keeps sshd from forking away, so the process started here is the server itself; -e
        // sends its log to standard error instead of syslog, for listening() to search.
        if (!m_process.start("/usr/sbin/sshd", {"-D", "-e", "-f", cfg}, m_dir.path() + "/sshd.log",
                             error))
            return false;
        // The port accepting is not enough: should another process have taken it, that one
        // accepts while sshd gives up. sshd says when it listens, or ends.
        if (m_process.waitForPort(m_port, 5000, error) && listening())
            return true;
        m_process.stop();
    }
    return false;
}

bool SshdPeer::listening()
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 15000) {
        // The full stop after the number belongs to the match: without it, port 4000 would also
        // match a line for port 40001.
        if (m_process.logText().contains(QStringLiteral("Server listening on 127.0.0.1 port %1.").arg(m_port)))
            return true;
        if (!m_process.isRunning())
            return false;
        QThread::msleep(20);
    }
    return false;
}

std::unique_ptr<SshdPeer> sshdForTestAccount(QString *error, const QStringList &extraConfig)
{
    QString why;
    if (!TestAccount::ensure(&why)) {
        if (error)
            *error = QStringLiteral("test account: ") + why;
        return nullptr;
    }
    auto sshd = std::make_unique<SshdPeer>();
    // On failure the unique_ptr destroys the peer on return, and the prefix tells the caller which
    // of the two steps failed.
    if (!sshd->start(&why, extraConfig)) {
        if (error)
            *error = QStringLiteral("sshd: ") + why;
        return nullptr;
    }
    return sshd;
}

} // namespace peers
