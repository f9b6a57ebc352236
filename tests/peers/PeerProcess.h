#pragma once

#include <QString>
#include <QStringList>
#include <sys/types.h>

namespace peers {

// A free TCP port on 127.0.0.1, chosen by the kernel.
quint16 freeLoopbackPort();

// Waits until something accepts connections on 127.0.0.1:port.
bool waitForTcp(quint16 port, int timeoutMs);

// A server process that a test starts and owns. Its standard input is /dev/null and its
// output goes to a log file (a daemon that inherited ctest's pipes would keep ctest
// waiting). It is stopped by its own pid when the object goes, and killed by the kernel
// should the test process die first.
class PeerProcess
{
public:
    PeerProcess() = default;
    ~PeerProcess();
    PeerProcess(const PeerProcess &) = delete;
    PeerProcess &operator=(const PeerProcess &) = delete;

    // Starts program (a path, or a name looked up in PATH) with args. A passedFd of 0 or
    // more is the one descriptor of this process the program also gets, as its descriptor 3
    // (a pipe on which it reports back); it gets no other beyond its standard three.
    bool start(const QString &program, const QStringList &args, const QString &logPath,
               QString *error, int passedFd = -1);
    bool waitForPort(quint16 port, int timeoutMs, QString *error);
    bool waitForFiles(const QStringList &paths, int timeoutMs, QString *error);
    bool isRunning();
    // SIGTERM, then SIGKILL after a grace period; reaps the child.
    void stop();

    pid_t pid() const { return m_pid; }
    QString logPath() const { return m_logPath; }
    QString logText() const;

private:
    QString exitedText() const;

    pid_t m_pid = -1;
    int m_status = 0;
    bool m_reaped = false;
    QString m_program;
    QString m_logPath;
};

// Runs a program to completion (for setup steps such as ssh-keygen); false with the
// reason and its output when it fails.
bool runToCompletion(const QString &program, const QStringList &args, int timeoutMs,
                     QString *error);

} // namespace peers
