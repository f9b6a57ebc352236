/*
 * Brings the test account into a known state: it exists, has the expected password, and has a
 * .rhosts that admits root from this machine. ensure() does the steps in that order under a lock
 * between processes and stops at the first that fails. It can be called again at any time, since
 * an existing account and a matching file are kept.
 */
#include "tests/peers/TestAccount.h"
#include "tests/peers/PeerProcess.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

namespace peers {

namespace {

// Serialises account changes between test processes running side by side.
class MachineLock
{
public:
    // Should the file not open, m_fd is negative and the work goes on without the lock.
    MachineLock() : m_fd(::open("/tmp/zelmor-test-account.lock", O_RDWR | O_CREAT, 0600))
    {
        if (m_fd >= 0)
            flock(m_fd, LOCK_EX);
    }
    ~MachineLock()
    {
        if (m_fd >= 0) {
            flock(m_fd, LOCK_UN);
            ::close(m_fd);
        }
    }

private:
    int m_fd;
};

// Feeds chpasswd one name:password line; its output and errors are merged so that the reason can
// be passed on.
bool setPassword(QString *error)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start("/usr/sbin/chpasswd", {});
    if (!p.waitForStarted(5000)) {
        if (error)
            *error = QStringLiteral("chpasswd did not start");
        return false;
    }
    p.write((TestAccount::name() + ':' + TestAccount::password() + '\n').toUtf8());
    // chpasswd reads to the end of its input, so the channel must be closed before waiting for it.
    p.closeWriteChannel();
    p.waitForFinished(10000);
    if (p.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("chpasswd failed: %1").arg(QString::fromLocal8Bit(p.readAll()));
        return false;
    }
    return true;
}

} // namespace

bool TestAccount::ensure(QString *error)
{
    if (geteuid() != 0) {
        if (error)
            *error = QStringLiteral("making the test account needs root");
        return false;
    }
    // Held to the end of the function, so every early return releases it as well.
    MachineLock lock;
    if (!getpwnam(name().toLocal8Bit().constData())) {
        if (!runToCompletion("/usr/sbin/useradd",
                             {"-m", "-d", home(), "-s", "/bin/sh", name()}, 10000, error))
            return false;
    }
    if (!setPassword(error))
        return false;
    const QString rhosts = home() + "/.rhosts";
    const QByteArray want = "127.0.0.1 root\nlocalhost root\n";
    QFile f(rhosts);
    // Rewritten only when missing or different.
    if (!f.open(QIODevice::ReadOnly) || f.readAll() != want) {
        f.close();
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            if (error)
                *error = QStringLiteral("cannot write %1").arg(rhosts);
            return false;
        }
        f.write(want);
        f.close();
        // Root has just written the file, and rsh servers commonly ignore a .rhosts that belongs
        // to neither the user nor root or that others may write: hence the change of owner and the
        // owner-only permissions.
        const passwd *pw = getpwnam(name().toLocal8Bit().constData());
        if (pw && ::chown(QFile::encodeName(rhosts).constData(), pw->pw_uid, pw->pw_gid) != 0) {
            if (error)
                *error = QStringLiteral("cannot hand %1 to the test account").arg(rhosts);
            return false;
        }
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    return true;
}

} // namespace peers
