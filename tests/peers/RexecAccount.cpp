/*
 * Creates the rexec login if the system does not know it, then sets its password through chpasswd.
 * Both steps run under a file lock held across processes, and a failure of the first skips the
 * second.
 */
#include "tests/peers/RexecAccount.h"
#include "tests/peers/PeerProcess.h"

#include <QProcess>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

namespace peers {

bool RexecAccount::ensure(QString *error)
{
    if (::geteuid() != 0) {
        if (error)
            *error = QStringLiteral("making the rexec account needs root");
        return false;
    }
    // The same machine-wide lock as the other test account: one account change at a time.
    const int lock = ::open("/tmp/zelmor-test-account.lock", O_RDWR | O_CREAT, 0600);
    if (lock >= 0)
        ::flock(lock, LOCK_EX);
    // useradd runs only when the lookup finds no such account.
    bool ok = getpwnam(name().toLocal8Bit().constData())
        || runToCompletion("/usr/sbin/useradd", {"-m", "-d", home(), "-s", "/bin/sh", name()},
                           10000, error);
    if (ok) {
        QProcess chpasswd;
        chpasswd.setProcessChannelMode(QProcess::MergedChannels);
        chpasswd.start("/usr/sbin/chpasswd", {});
        chpasswd.write((name() + ':' + password() + '\n').toUtf8());
        // chpasswd reads name:password lines until its input ends, so it would not finish without
        // this.
        chpasswd.closeWriteChannel();
        ok = chpasswd.waitForFinished(10000) && chpasswd.exitStatus() == QProcess::NormalExit
            && chpasswd.exitCode() == 0;
        if (!ok && error)
            *error = QStringLiteral("chpasswd failed: %1")
                         .arg(QString::fromLocal8Bit(chpasswd.readAll()));
    }
    // Closing the descriptor also gives up the lock.
    if (lock >= 0)
        ::close(lock);
    return ok;
}

} // namespace peers
