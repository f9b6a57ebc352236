// A flood of received data into a session window against what a user would run instead,
// under one Xvfb.
//
//   bench: session.flood          - 20 MiB of text lines over raw TCP at full speed into a
//                                   window with time stamps, hex display and a raw log, timed
//                                   until the log holds the last byte; the peer is urxvt
//                                   showing `socat TCP:127.0.0.1:P - | tee log | xxd -g1` of
//                                   the same bytes.
//   bench: session.flood.lateness - how late a 50 ms timer of the user interface fires at worst
//                                   while such a flood arrives, counting the program's own time
//                                   (not the time it waited for a processor). No program serves
//                                   as its peer: the peer column holds 100 ms, the delay a user
//                                   still takes for an immediate answer, and the ratio is that
//                                   over ours.
//
// Each figure is the median of the runs'. The resident memory peak of the program is printed
// beside them.

#include "bench/BenchRuns.h"
#include "bench/session/ReceiveBench.h"
#include "foundation/ProcessMemory.h"
#include "session/window/frmSession.h"
#include "tests/shell/UiProbe.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using bench::figure;
using bench::have;
using bench::median;
using bench::medianOf;
using bench::stop;

namespace {

const QByteArray kLine = "line of text 0123456789\n";
// 20 MiB of whole lines.
const qsizetype kBytes = 20 * 1024 * 1024 / kLine.size() * kLine.size();
constexpr int kRuns = 7;
// What users still take for an immediate answer: the reference of the lateness figure.
constexpr double kImmediateMs = 100;

// A window connected to the server, timed until its raw log holds every byte (-1 when it
// never does); *lateMs: how late the user interface's timer fired at worst meanwhile.
double runWindow(quint16 port, const QString &log, qint64 *lateMs)
{
    QFile::remove(log);
    frmSession w;
    SessionRef s = bench::rawTcpSession(port);
    s->TimestampEnabled = true;
    s->LOGRaw = true;
    s->LOGHeader = false;
    s->LOGFooter = false;
    w.objSession = s;
    w.resize(900, 700);
    w.show();
    w.DC_SET_CONVERSION(3); // hex
    if (!w.LOG_DATA_TO_FILE(1, log)) {
        std::printf("bench_session_flood: the log did not start\n");
        return -1;
    }
    QCoreApplication::processEvents();
    QElapsedTimer t;
    t.start();
    UiProbe probe;
    if (w.CONNECTION_STATE(1) != 1)
        std::printf("bench_session_flood: the connect failed\n");
    const bool whole = bench::waitUntil(t, [&] { return QFileInfo(log).size() >= kBytes; });
    const double seconds = t.nsecsElapsed() / 1e9;
    *lateMs = probe.worstLateMs();
    w.LOG_DATA_TO_FILE(0);
    return whole ? seconds : -1;
}

} // namespace

int main(int argc, char **argv)
{
    // The process takes memory as the program does (app/main.cpp).
    foundation::prepareMemoryForBulkData();
    for (const char *program : {"Xvfb", "urxvt", "socat", "xxd", "tee"}) {
        if (!have(program)) {
            std::printf("bench_session_flood: %s missing; skipped\n", program);
            return 0;
        }
    }
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("flood.txt"));
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(kLine.repeated(kBytes / kLine.size())) != kBytes)
            return 1;
    }

    const pid_t xvfb = bench::startXvfbForQt("bench_session_flood");
    if (xvfb <= 0)
        return 0;
    int rc = 0;
    {
        QApplication app(argc, argv);
        bench::MainBar bar;

        const quint16 port = bench::freePort();
        const pid_t server = bench::startFileServer(file.toStdString(), port);
        if (server <= 0) {
            std::printf("bench_session_flood: socat server did not start\n");
            stop(xvfb);
            return 1;
        }
        const long before = bench::ownPeakKiB();
        const double cpuBefore = bench::ownCpuSeconds();
        std::vector<double> times, lateness;
        const QString log = dir.filePath(QStringLiteral("ours.log"));
        for (int i = 0; i < kRuns; ++i) {
            qint64 late = 0;
            const double s = runWindow(port, log, &late);
            if (s < 0) {
                rc = 1;
            } else {
                times.push_back(s);
                lateness.push_back(double(late));
            }
        }
        const double ours = median(times);
        const double late = std::max(1.0, median(lateness));
        const long oursPeak = bench::ownPeakKiB();
        const double oursCpu = (bench::ownCpuSeconds() - cpuBefore) / kRuns;

        const std::string peerLog = dir.filePath(QStringLiteral("peer.log")).toStdString();
        const double peer = medianOf(kRuns, [&] {
            return bench::runChild({"urxvt", "-e", "sh", "-c",
                                    "socat TCP:127.0.0.1:" + std::to_string(port) + " - | tee " + peerLog + " | xxd -g1"});
        });
        if (QFileInfo(QString::fromStdString(peerLog)).size() != kBytes)
            std::printf("bench_session_flood: the peer's log is short\n");
        stop(server);

        std::printf("note: resident peak ours %.0f MiB (%.0f MiB before the floods); ours %.2f s of CPU a run "
                    "(user and system)\n",
                    oursPeak / 1024.0, before / 1024.0, oursCpu);
        figure("session.flood", ours, peer, "s", peer / ours, 1.0);
        figure("session.flood.lateness", late, kImmediateMs, "ms", kImmediateMs / late, 1.0);
    }
    stop(xvfb);
    return rc;
}
