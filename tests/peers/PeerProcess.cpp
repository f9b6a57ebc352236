/*
 * Starts a program with fork and exec, follows it by pid and collects its exit status once.
 * start() sets m_pid, and isRunning() polls the child and records its end in m_reaped and
 * m_status. The waiting methods and stop() all go through isRunning(), so a child that dies early
 * ends a wait with its status and the tail of its log. runToCompletion() is separate and uses
 * QProcess for short commands.
 */
#include "tests/peers/PeerProcess.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace peers {

// The listener closes on return, so the port is not reserved for the caller. 0 means that
// listening failed.
quint16 freeLoopbackPort()
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 0;
    return server.serverPort();
}

bool waitForTcp(quint16 port, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, port);
        // A refused connection fails at once, hence the pause below; an attempt without an answer
        // takes up to 200 ms and may overrun timeoutMs by that much.
        if (probe.waitForConnected(200)) {
            probe.abort();
            return true;
        }
        QThread::msleep(20);
    }
    return false;
}

PeerProcess::~PeerProcess()
{
    stop();
}

// True means only that the fork worked. If the exec then fails, the child exits with 126 or 127,
// which isRunning() and the waits notice.
bool PeerProcess::start(const QString &program, const QStringList &args, const QString &logPath,
                        QString *error, int passedFd)
{
    stop();
    // A name without a slash is searched in this fixed list of directories, not in the
    // environment's PATH.
    QString path = program;
    if (!program.contains('/'))
        path = QStandardPaths::findExecutable(program, {"/usr/local/sbin", "/usr/local/bin",
                                                        "/usr/sbin", "/usr/bin", "/sbin", "/bin"});
    if (path.isEmpty() || !QFileInfo(path).isExecutable()) {
        if (error)
            *error = QStringLiteral("peer program not found: %1").arg(program);
        return false;
    }
    m_program = path;
    m_logPath = logPath;
    m_reaped = false;

    // Everything the child needs is built before fork: after it only system calls run.
    const QByteArray exe = QFile::encodeName(path);
    std::vector<QByteArray> store;
    store.push_back(exe);
    for (const QString &a : args)
        store.push_back(a.toLocal8Bit());
    // argv points into the bytes held by store, so store is filled first and left alone
    // afterwards.
    std::vector<char *> argv;
    for (QByteArray &s : store)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    const QByteArray logName = QFile::encodeName(logPath);
    const pid_t parent = getpid();

    const pid_t child = fork();
    if (child < 0) {
        if (error)
            *error = QStringLiteral("fork failed: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    if (child == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // Had the parent died between fork and prctl, the death signal would never come; a changed
        // parent pid shows that case.
        if (getppid() != parent)
            _exit(126);
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(logName.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (in < 0 || out < 0)
            _exit(126);
        dup2(in, 0);
        dup2(out, 1);
        dup2(out, 2);
        // The highest descriptor to survive: the loop below closes from 3, or from 4 when one was
        // passed.
        int keep = 2;
        if (passedFd >= 0) {
            // dup2 clears close-on-exec on the copy; a descriptor already at 3 keeps its own.
            if (passedFd != 3 && dup2(passedFd, 3) < 0)
                _exit(126);
            if (passedFd == 3)
                fcntl(3, F_SETFD, 0);
            keep = 3;
        }
        for (int fd = keep + 1; fd < 1024; ++fd)
            close(fd);
        // The signal mask survives exec, so a SIGTERM blocked in the test would stay blocked in
        // the child and stop() would run into its grace period.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execv(exe.constData(), argv.data());
        _exit(127);
    }
    m_pid = child;
    return true;
}

// waitpid returns the pid just once, when it reaps the child. After that the system may reuse the
// number, so m_reaped keeps it from being waited for or signalled again.
bool PeerProcess::isRunning()
{
    if (m_pid <= 0 || m_reaped)
        return false;
    const pid_t r = waitpid(m_pid, &m_status, WNOHANG);
    if (r == m_pid) {
        m_reaped = true;
        return false;
    }
    return true;
}

// Meaningful only after isRunning() has reaped the child, as m_status is filled there.
QString PeerProcess::exitedText() const
{
    QString how;
    if (WIFEXITED(m_status))
        how = QStringLiteral("exited with %1").arg(WEXITSTATUS(m_status));
    else if (WIFSIGNALED(m_status))
        how = QStringLiteral("killed by signal %1").arg(WTERMSIG(m_status));
    return QStringLiteral("%1 %2; its log:\n%3").arg(m_program, how, logText());
}

bool PeerProcess::waitForPort(quint16 port, int timeoutMs, QString *error)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        if (!isRunning()) {
            if (error)
                *error = exitedText();
            return false;
        }
        // Short probes let the child's end be noticed between them.
        if (waitForTcp(port, 100))
            return true;
    }
    if (error)
        *error = QStringLiteral("%1 did not accept on port %2 within %3 ms; its log:\n%4")
                     .arg(m_program).arg(port).arg(timeoutMs).arg(logText());
    return false;
}

// All paths must exist in the same pass; their contents are not looked at. An empty list succeeds
// on the first pass if the child runs.
bool PeerProcess::waitForFiles(const QStringList &paths, int timeoutMs, QString *error)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        if (!isRunning()) {
            if (error)
                *error = exitedText();
            return false;
        }
        bool all = true;
        for (const QString &p : paths)
            all = all && QFileInfo::exists(p);
        if (all)
            return true;
        QThread::msleep(10);
    }
    if (error)
        *error = QStringLiteral("%1 did not create %2 within %3 ms; its log:\n%4")
                     .arg(m_program, paths.join(", ")).arg(timeoutMs).arg(logText());
    return false;
}

void PeerProcess::stop()
{
    if (m_pid <= 0)
        return;
    if (!m_reaped) {
        kill(m_pid, SIGTERM);
        QElapsedTimer clock;
        clock.start();
        // isRunning() also reaps, so this loop ends soon after the child does, or after 3 seconds.
        while (isRunning() && clock.elapsed() < 3000)
            QThread::msleep(5);
        if (!m_reaped) {
            kill(m_pid, SIGKILL);
            // Blocks until the child is gone, which SIGKILL brings about since it cannot be caught
            // or ignored.
            waitpid(m_pid, &m_status, 0);
            m_reaped = true;
        }
    }
    m_pid = -1;
}

// Only the last 4000 bytes, to keep error messages short; empty if the log cannot be opened.
QString PeerProcess::logText() const
{
    QFile f(m_logPath);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLocal8Bit(f.readAll().right(4000));
}

// timeoutMs applies to starting and to finishing separately. Both output channels are merged, so
// the failure text holds stderr too.
bool runToCompletion(const QString &program, const QStringList &args, int timeoutMs,
                     QString *error)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(program, args);
    if (!p.waitForStarted(timeoutMs)) {
        if (error)
            *error = QStringLiteral("%1 did not start: %2").arg(program, p.errorString());
        return false;
    }
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(1000);
        if (error)
            *error = QStringLiteral("%1 did not finish in %2 ms").arg(program).arg(timeoutMs);
        return false;
    }
    // A crash is tested apart from the exit code, which is only valid after a normal exit.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("%1 %2 failed (%3): %4")
                         .arg(program, args.join(' '))
                         .arg(p.exitCode())
                         .arg(QString::fromLocal8Bit(p.readAll()));
        return false;
    }
    return true;
}

} // namespace peers
