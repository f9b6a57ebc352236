#pragma once

// What the receive benchmarks share: a socat that serves a file on loopback, a session
// window's wait for the end of a transfer, children timed from start to exit, and the
// figure line.

#include "bench/BenchChildren.h"
#include "platform/bars/BarDesign.h"
#include "platform/bars/CommandBar.h"
#include "documents/DocumentServices.h"
#include "model/SessionRef.h"
#include "model/clsSession.h"
#include "shell/MainBarDesign.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QMainWindow>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace bench {

inline quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// A socat that sends the file to each client that connects; returns once it listens.
inline pid_t startFileServer(const std::string &file, quint16 port)
{
    // The listening address first: each client's child opens the file anew.
    const pid_t pid = spawn({"socat", "-U", "TCP-LISTEN:" + std::to_string(port) + ",bind=127.0.0.1,reuseaddr,fork",
                             "OPEN:" + file});
    QElapsedTimer t;
    t.start();
    while (pid > 0 && t.elapsed() < 5000) {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, port);
        if (s.waitForConnected(100)) {
            s.abort();
            return pid;
        }
    }
    stop(pid);
    return -1;
}

// A RAW-TCP-Client session to port on loopback.
inline SessionRef rawTcpSession(quint16 port)
{
    SessionRef s = SessionRef::create();
    s->ConnectionMethod = 8;
    s->sHost = QStringLiteral("127.0.0.1");
    s->lPort = port;
    return s;
}

// Turns the event loop until done() holds, asked every millisecond, or until ten minutes
// have passed since started; says whether done() held.
inline bool waitUntil(const QElapsedTimer &started, const std::function<bool()> &done)
{
    QEventLoop loop;
    QTimer watch;
    watch.setInterval(1);
    bool held = false;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        held = done();
        if (held || started.elapsed() > 600000)
            loop.quit();
    });
    watch.start();
    loop.exec();
    return held;
}

// User and system CPU seconds of this process so far.
inline double ownCpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The resident peak of this process so far, in KiB (a child's own peak starts from its
// parent's, so only this process is measured).
inline long ownPeakKiB()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Seconds from start to a successful exit, -1 otherwise.
inline double runChild(const std::vector<std::string> &args)
{
    QElapsedTimer t;
    t.start();
    const pid_t pid = spawn(args);
    int status = 0;
    if (pid <= 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return t.nsecsElapsed() / 1e9;
}

inline double bestChild(const std::vector<std::string> &args, int runs)
{
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        const double s = runChild(args);
        if (s > 0)
            best = std::min(best, s);
    }
    return best;
}

inline void figure(const char *name, double ours, double peer, const char *unit, double ratio, double target)
{
    std::printf("bench: %s ours=%.4g peer=%.4g unit=%s ratio=%.3f target=%.3g\n", name, ours, peer, unit, ratio,
                target);
}

// Xvfb on a display of its own, made the one Qt uses; -1 (with a note) when it did not start.
inline pid_t startXvfbForQt(const char *benchName)
{
    std::string display;
    const pid_t xvfb = startXvfb(display);
    if (xvfb <= 0) {
        std::printf("%s: Xvfb did not start; skipped\n", benchName);
        return -1;
    }
    setenv("DISPLAY", display.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    return xvfb;
}

// The main window's bar, which a session window reaches through the documents' services.
struct MainBar {
    QMainWindow main;
    CommandBar bar{&main};
    MainBar()
    {
        buildBar(bar, MainBarDesign());
        documentServices().mainMenu.install(&bar);
    }
    ~MainBar() { documentServices().mainMenu.install(nullptr); }
};

} // namespace bench
