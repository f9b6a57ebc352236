#include "tests/session/datapath/ScriptingFixture.h"

#include "foundation/clsFileIO.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QStandardPaths>

#include <csignal>
#include <functional>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The process whose command line is exactly these words; 0 when none is (yet).
pid_t processRunning(const QList<QByteArray> &words)
{
    const QByteArray wanted = words.join('\0') + '\0';
    for (const QString &pid : QDir("/proc").entryList(QDir::Dirs)) {
        QFile cmdline("/proc/" + pid + "/cmdline");
        if (pid.toInt() > 0 && cmdline.open(QIODevice::ReadOnly) && cmdline.readAll() == wanted)
            return pid.toInt();
    }
    return 0;
}

QSet<int> openDescriptors(pid_t pid)
{
    QSet<int> fds;
    for (const QString &name : QDir(QStringLiteral("/proc/%1/fd").arg(pid)).entryList(QDir::Files | QDir::System))
        fds.insert(name.toInt());
    return fds;
}

class ChildDescriptorsTest : public ScriptingFixture
{
};

// A program started from a session (":launch:", or a program with arguments opened as a
// file) by a program that holds a descriptor it inherited without close-on-exec gets only
// the standard streams.
TEST_F(ChildDescriptorsTest, AStartedProgramGetsOnlyTheStandardStreams)
{
    const int stray = ::fcntl(::open("/dev/null", O_RDONLY | O_CLOEXEC), F_DUPFD, 200);
    ASSERT_GE(stray, 200);
    ASSERT_EQ(::fcntl(stray, F_GETFD) & FD_CLOEXEC, 0);

    const struct {
        const char *how;
        std::function<void(const QString &seconds)> start;
    } cases[] = {
        {":launch:", [&](const QString &seconds) {
             ExecuteInternalCommand({w->core(), *w, *w, *w, *w, *w, *w, *w, *w}, ":launch:sleep " + seconds);
         }},
        {"file launch", [&](const QString &seconds) {
             objFileIO.FileLaunch(w, QStandardPaths::findExecutable("sleep"), seconds);
         }},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        // A number of seconds no other sleep of the machine waits for, and long enough.
        const QString seconds = QStringLiteral("%1.%2").arg(300 + n++).arg(::getpid());
        c.start(seconds);
        pid_t child = 0;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return (child = processRunning({QFile::encodeName(QStandardPaths::findExecutable("sleep")), seconds.toLatin1()}))
                   || (child = processRunning({"sleep", seconds.toLatin1()}));
        }, 5000));
        const QSet<int> fds = openDescriptors(child);
        ::kill(child, SIGKILL);
        for (int fd : fds)
            EXPECT_LE(fd, 2) << "descriptor " << fd;
        EXPECT_FALSE(fds.isEmpty());
    }
    ::close(stray);
}

} // namespace
