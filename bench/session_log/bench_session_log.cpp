// Hands 64 MiB of 78-character lines to a session window's log in 4 KiB pieces (text
// unchanged, a new numbered file every 16 MiB, every piece opened, written and closed),
// then lets dd append the same bytes in 4 KiB blocks. Prints both rates in MB/s, each the
// median of its runs (runs of ours and of dd in turn).
//
//   bench_session_log [--mib N]    (default 64)

#include "bench/BenchRuns.h"
#include "foundation/ProcessMemory.h"
#include "foundation/ProgramLocations.h"
#include "model/clsSession.h"
#include "session/window/frmSession.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

namespace {

constexpr int kPiece = 4096;
constexpr int kLineLength = 78;
constexpr int kRuns = 15;

QByteArray lines(qint64 bytes)
{
    QByteArray text;
    text.reserve(bytes);
    for (int i = 0; text.size() < bytes; ++i) {
        QByteArray line = QByteArray::number(i).rightJustified(8, '0') + " temp=23.5 humidity=41 status normal";
        text += line.leftJustified(kLineLength - 2, '.', true) + "\r\n";
    }
    text.truncate(bytes);
    return text;
}

} // namespace

int main(int argc, char **argv)
{
    // The process takes memory as the program does (app/main.cpp).
    foundation::prepareMemoryForBulkData();
    // Both sides are bound by system calls, whose cost moves with the processor: both run on one.
    bench::stayOnOneProcessor();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qint64 mib = 64;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--mib") == 0)
            mib = std::max(1, std::atoi(argv[i + 1]));
    }
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    ApplicationDataDirectory = dir.path();
    const QByteArray text = lines(mib * 1024 * 1024);

    frmSession window;
    SessionRef session = SessionRef::create();
    session->sSessionName = QStringLiteral("bench");
    session->LOGAutoSize = true;
    session->LOGMaxFileSize = 16 * 1024 * 1024;
    session->LOGFileAutoNumber = true;
    window.OpenSessionObject(session);
    const QString input = dir.path() + QStringLiteral("/input");
    {
        QFile in(input);
        if (!in.open(QIODevice::WriteOnly) || in.write(text) != text.size())
            return 1;
    }
    // Each run writes into a folder of its own, removed after it.
    const auto oursRun = [&]() -> double {
        QTemporaryDir logs(dir.path() + QStringLiteral("/ours-XXXXXX"));
        if (!window.LOG_DATA_TO_FILE(1, logs.path() + QStringLiteral("/ours.log")))
            return -1;
        QElapsedTimer timer;
        timer.start();
        for (qsizetype at = 0; at < text.size(); at += kPiece)
            window.AppendToLog(text.mid(at, kPiece));
        const double seconds = timer.nsecsElapsed() / 1e9;
        window.LOG_DATA_TO_FILE(0);
        return seconds;
    };
    const auto peerRun = [&]() -> double {
        const QString out = dir.path() + QStringLiteral("/peer.log");
        QProcess dd;
        QElapsedTimer timer;
        timer.start();
        dd.start(QStringLiteral("dd"), {QStringLiteral("if=") + input, QStringLiteral("of=") + out,
                                        QStringLiteral("bs=4096"), QStringLiteral("oflag=append"),
                                        QStringLiteral("conv=notrunc")});
        const bool ok = dd.waitForFinished(600000) && dd.exitCode() == 0;
        const double seconds = timer.nsecsElapsed() / 1e9;
        QFile::remove(out);
        return ok ? seconds : -1;
    };
    const auto [oursSeconds, peerSeconds] = bench::alternating(kRuns, oursRun, peerRun);
    if (oursSeconds < 0 || peerSeconds < 0)
        return 1;

    const double megabytes = text.size() / 1e6;
    const double ours = megabytes / oursSeconds;
    const double peer = megabytes / peerSeconds;
    std::printf("bench: sessionlog.append ours=%.1f peer=%.1f unit=MB/s ratio=%.2f target=0.5\n", ours, peer,
                ours / peer);
    return 0;
}
