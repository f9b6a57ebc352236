// The receive path of a session window against what a user would run instead, under one Xvfb.
//
//   bench: session.receive          - a RAW-TCP-Client window with time stamps and hex display
//                                     reads 16 MiB of lines into its line view; the peer is
//                                     urxvt showing `socat | xxd -g1` of the same bytes
//   bench: session.receive.terminal - the window in terminal mode; the peer is urxvt showing
//                                     what socat reads
//   bench: session.receive.cr       - session.receive with lines ended by a CR alone, which the
//                                     line view shows as one line
//   bench: session.receive.nolf     - session.receive with 16 MiB of printable text and no line
//                                     end at all
//
// Each socat server sends the file to one client and closes. Xvfb is started on a display it
// picks itself (-displayfd) and stopped by its pid, as every child is. Runs of ours and of the
// peer alternate, so that both meet the same load; each figure is the median of its runs.

#include "bench/BenchRuns.h"
#include "bench/session/ReceiveBench.h"
#include "foundation/ProcessMemory.h"
#include "platform/lineview/LineViewControl.h"
#include "session/window/frmSession.h"
#include "session/connection/SessionConnection.h"
#include "platform/transports/NetworkClient.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using bench::figure;
using bench::freePort;
using bench::have;
using bench::runChild;
using bench::stop;

namespace {

constexpr int kLines = 16 * 1024 * 1024 / 80;
constexpr int kRuns = 7;

// A window connected to the server, timed until the far end has closed and everything it
// sent is shown: at least `least` bytes in the line view.
double runWindow(quint16 port, bool terminal, qint64 least, QByteArray *tail)
{
    frmSession w;
    SessionRef s = bench::rawTcpSession(port);
    s->TimestampEnabled = !terminal;
    w.objSession = s;
    w.resize(900, 700);
    w.show();
    if (terminal)
        w.DirectTerminalMode();
    else
        w.DC_SET_CONVERSION(3); // hex
    QCoreApplication::processEvents();
    QElapsedTimer t;
    t.start();
    QObject::connect(&w.connection().networkClient(), &NetworkClient::connectCompleted, [](int code, const QString &text) {
        if (code)
            std::printf("bench_session_receive: connect failed %d %s\n", code, qPrintable(text));
    });
    const int state = w.CONNECTION_STATE(1);
    if (state != 1)
        std::printf("bench_session_receive: the connect answered %d\n", state);
    bench::waitUntil(t, [&] { return w.state().cnConnectionState == 0; });
    QCoreApplication::processEvents();
    w.repaint();
    const double seconds = t.nsecsElapsed() / 1e9;
    const LineViewControl &rt = *w.widgets().RT;
    *tail = rt.tailText(64);
    if (rt.textLength() < least) {
        std::printf("bench_session_receive: only %lld bytes shown\n", rt.textLength());
        tail->clear();
    }
    return seconds;
}

} // namespace

int main(int argc, char **argv)
{
    // The process takes memory as the program does (app/main.cpp).
    foundation::prepareMemoryForBulkData();
    for (const char *program : {"Xvfb", "urxvt", "socat", "xxd"}) {
        if (!have(program)) {
            std::printf("bench_session_receive: %s missing; skipped\n", program);
            return 0;
        }
    }
    QTemporaryDir dir;
    // The same lines ended by CR LF, by a CR alone, and by nothing.
    QByteArray text, crText, flatText;
    text.reserve(qsizetype(kLines) * 80);
    crText.reserve(qsizetype(kLines) * 79);
    flatText.reserve(qsizetype(kLines) * 80);
    for (int i = 0; i < kLines; ++i) {
        QByteArray line = QByteArray::number(i) + ' ';
        while (line.size() < 78)
            line += char('a' + (line.size() + i) % 26);
        text += line + "\r\n";
        crText += line + '\r';
        flatText += line + ". ";
    }
    const auto write = [&](const char *name, const QByteArray &bytes) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile out(path);
        return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() ? path.toStdString() : std::string();
    };
    const std::string file = write("lines.txt", text);
    const std::string crFile = write("cr-lines.txt", crText);
    const std::string flatFile = write("flat.txt", flatText);
    if (file.empty() || crFile.empty() || flatFile.empty())
        return 1;
    const double megabytes = text.size() / 1e6;

    const pid_t xvfb = bench::startXvfbForQt("bench_session_receive");
    if (xvfb <= 0)
        return 0;
    int rc = 0;
    {
        QApplication app(argc, argv);
        bench::MainBar bar;

        const quint16 port = freePort();
        const pid_t server = bench::startFileServer(file, port);
        if (server <= 0) {
            std::printf("bench_session_receive: socat server did not start\n");
            stop(xvfb);
            return 1;
        }
        const auto peerHexOf = [](quint16 port) {
            return runChild({"urxvt", "-e", "sh", "-c", "socat -u TCP:127.0.0.1:" + std::to_string(port) + " - | xxd -g1"});
        };
        // Every byte shown: as hex each takes three characters, as text all but the CRs stay.
        const auto ours = [&](quint16 port, bool terminal, qint64 least) {
            QByteArray tail;
            const double seconds = runWindow(port, terminal, least, &tail);
            if (tail.isEmpty())
                rc = 1;
            return tail.isEmpty() ? -1 : seconds;
        };
        const std::string target = "TCP:127.0.0.1:" + std::to_string(port);
        const double link = bench::medianOf(kRuns, [&] { return runChild({"socat", "-u", target, "OPEN:/dev/null"}); });
        const auto [oursHex, peerHex] = bench::alternating(
            kRuns, [&] { return ours(port, false, qint64(text.size()) * 3); }, [&] { return peerHexOf(port); });
        const auto [oursTerminal, peerTerminal] = bench::alternating(
            kRuns, [&] { return ours(port, true, qint64(kLines) * 79); },
            [&] { return runChild({"urxvt", "-e", "socat", "-u", target, "-"}); });
        stop(server);

        // The hex job again with the other line ends, each against the same peer on its file.
        const auto hexJob = [&](const std::string &path, qint64 size) {
            const quint16 jobPort = freePort();
            const pid_t jobServer = bench::startFileServer(path, jobPort);
            if (jobServer <= 0) {
                std::printf("bench_session_receive: socat server did not start\n");
                rc = 1;
                return bench::Medians{-1, -1};
            }
            const bench::Medians m = bench::alternating(
                kRuns, [&] { return ours(jobPort, false, size * 3); }, [&] { return peerHexOf(jobPort); });
            stop(jobServer);
            return m;
        };
        const auto [oursCr, peerCr] = hexJob(crFile, crText.size());
        const auto [oursFlat, peerFlat] = hexJob(flatFile, flatText.size());

        std::printf("note: link alone (socat to /dev/null) %.3f s, %.1f MB/s; ours %.1f MB/s with hex and time "
                    "stamps, %.1f MB/s in terminal mode\n",
                    link, megabytes / link, megabytes / oursHex, megabytes / oursTerminal);
        figure("session.receive", oursHex, peerHex, "s", peerHex / oursHex, 1.0);
        figure("session.receive.terminal", oursTerminal, peerTerminal, "s", peerTerminal / oursTerminal, 1.5);
        figure("session.receive.cr", oursCr, peerCr, "s", peerCr / oursCr, 1.0);
        figure("session.receive.nolf", oursFlat, peerFlat, "s", peerFlat / oursFlat, 1.0);
    }
    stop(xvfb);
    return rc;
}
