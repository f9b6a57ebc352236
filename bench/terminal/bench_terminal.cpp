// Terminal view throughput and back-log memory, against urxvt on the same Xvfb.
//
//   bench: terminal.lines  - seconds to take 100,000 lines (about 5 MB) and show the result
//   bench: terminal.memory - bytes per back-log line
//
// Xvfb is started on a display it picks itself (-displayfd) and stopped by its pid. Runs of
// urxvt and of ours alternate; the time figures are the medians of their runs.

#include "bench/BenchChildren.h"
#include "bench/BenchRuns.h"
#include "platform/terminal/TerminalViewControl.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>


using bench::spawn;

namespace {

constexpr int Lines = 100000;
constexpr int TimedBackLog = 1000; // urxvt's own default
constexpr int Runs = 7;

struct ChildResult
{
    double seconds = 0;
    long maxRssKb = 0;
    bool ok = false;
};

ChildResult runChild(const std::vector<std::string> &args)
{
    QElapsedTimer t;
    t.start();
    const pid_t pid = spawn(args);
    ChildResult r;
    if (pid <= 0)
        return r;
    int status = 0;
    rusage ru{};
    if (wait4(pid, &status, 0, &ru) != pid)
        return r;
    r.seconds = t.nsecsElapsed() / 1e9;
    r.maxRssKb = ru.ru_maxrss;
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return r;
}

long residentKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// Feeds the data through the event loop in pty-sized pieces, as a connection would, and
// returns the seconds until the last piece is drawn.
double feedView(TerminalViewControl &view, const QByteArray &data)
{
    constexpr qsizetype Piece = 4096;
    QElapsedTimer t;
    t.start();
    qsizetype at = 0;
    QEventLoop loop;
    QTimer pump;
    pump.setInterval(0);
    QObject::connect(&pump, &QTimer::timeout, [&] {
        view.feed(QByteArray::fromRawData(data.constData() + at, std::min(Piece, data.size() - at)));
        at += Piece;
        if (at >= data.size()) {
            pump.stop();
            loop.quit();
        }
    });
    pump.start();
    loop.exec();
    QCoreApplication::processEvents();
    view.viewport()->repaint();
    return t.nsecsElapsed() / 1e9;
}

void figure(const char *name, double ours, double peer, const char *unit, double ratio, double target)
{
    std::printf("bench: %s ours=%.4g peer=%.4g unit=%s ratio=%.3f target=%.3g\n", name, ours, peer,
                unit, ratio, target);
}

} // namespace

int main(int argc, char **argv)
{
    if (!bench::have("Xvfb") || !bench::have("urxvt")) {
        std::printf("bench_terminal: Xvfb or urxvt missing (packages xvfb, rxvt-unicode); skipped\n");
        return 0;
    }
    QTemporaryDir dir;
    // 100,000 lines of numbers and text, 50 bytes each with the line end.
    QByteArray text;
    text.reserve(Lines * 50);
    for (int i = 1; i <= Lines; ++i) {
        QByteArray line = QByteArray::number(i) + ' ';
        while (line.size() < 49)
            line += char('a' + (line.size() + i) % 26);
        text += line + '\n';
    }
    const QString path = dir.filePath(QStringLiteral("lines.txt"));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size())
        return 1;
    out.close();
    // What a terminal receives from `cat` on a pty: every LF preceded by CR.
    QByteArray received = text;
    received.replace("\n", "\r\n");

    std::string display;
    const pid_t xvfb = bench::startXvfb(display);
    if (xvfb <= 0) {
        std::printf("bench_terminal: Xvfb did not start; skipped\n");
        return 0;
    }
    setenv("DISPLAY", display.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);

    int rc = 0;
    {
        QApplication app(argc, argv);
        const std::string file = path.toStdString();

        // urxvt: the whole program, start to exit (its start alone: the least of a few).
        ChildResult empty;
        empty.seconds = 1e9;
        for (int i = 0; i < Runs; ++i) {
            const ChildResult r = runChild({"urxvt", "-sl", std::to_string(TimedBackLog), "-e", "true"});
            if (r.ok && r.seconds < empty.seconds)
                empty = r;
        }
        const ChildResult full = runChild({"urxvt", "-sl", std::to_string(Lines), "-e", "cat", file});

        // Ours: a shown view of the usual size, fed the same bytes.
        const auto ours = [&] {
            TerminalViewControl view;
            view.setBackLogSize(TimedBackLog);
            view.setScreenSize(24, 80);
            view.resize(view.sizeHint());
            view.show();
            QCoreApplication::processEvents();
            const double seconds = feedView(view, received);
            if (view.rowText(22).trimmed() != QLatin1String(text.right(50).left(49))) {
                std::printf("bench_terminal: the view does not show the last line\n");
                rc = 1;
            }
            return seconds;
        };
        const auto peer = [&] {
            const ChildResult r = runChild({"urxvt", "-sl", std::to_string(TimedBackLog), "-e", "cat", file});
            return r.ok ? r.seconds : -1;
        };
        const auto [ourTime, peerTime] = bench::alternating(Runs, ours, peer);

        // Back-log memory: the resident growth for a back-log holding every line.
        long before = residentKb();
        double perLine = 0;
        {
            TerminalViewControl view;
            view.setScreenSize(24, 80);
            view.setBackLogSize(Lines);
            view.resize(view.sizeHint());
            view.show();
            QCoreApplication::processEvents();
            feedView(view, received);
            const long after = residentKb();
            perLine = double(after - before) * 1024.0 / std::max(1, view.backLogLines());
            if (view.backLogLines() < Lines - 30 || view.rowText(-view.backLogLines()).left(2) != QLatin1String("1 ")) {
                std::printf("bench_terminal: back-log incomplete (%d lines)\n", view.backLogLines());
                rc = 1;
            }
        }
        const double peerPerLine = full.ok && empty.ok
            ? double(full.maxRssKb - empty.maxRssKb) * 1024.0 / Lines : 0;

        // urxvt's figure is the whole program; its start-up alone is printed beside it.
        std::printf("note: urxvt start-up alone %.3f s (so %.3f s for the lines); peak memory "
                    "urxvt %ld KB (back-log %d), %ld KB (back-log %d); ours peak %ld KB\n",
                    empty.seconds, peerTime - empty.seconds, empty.maxRssKb, TimedBackLog,
                    full.maxRssKb, Lines,
                    [] { rusage ru{}; getrusage(RUSAGE_SELF, &ru); return ru.ru_maxrss; }());
        figure("terminal.lines", ourTime, peerTime, "s", peerTime / ourTime, 1.0);
        // The limit is 300 bytes per line: as a ratio against urxvt that is peer/300.
        figure("terminal.memory", perLine, peerPerLine, "bytes/line",
               perLine > 0 ? peerPerLine / perLine : 0, peerPerLine / 300.0);
    }
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
    return rc;
}
