// ZMODEM through the serial control's transfer engine, against sz -> rz directly over the
// same kind of pty pair in the same run: a 16 MiB file received (transfer.zmodem, a rate),
// and a 4 MiB file sent at the line's full speed (transfer.serial, a time).
#include "bench/transfer/BenchWait.h"
#include "platform/transfer/TransferProtocol.h"
#include "platform/transports/SerialControl.h"
#include "platform/transports/SerialPortMap.h"
#include "tests/peers/SocatPtyPair.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

namespace {

constexpr qint64 kSize = 16 * 1024 * 1024;

// Starts socat between a pty end and a tool run in folder.
bool startTool(peers::PeerProcess &p, const QString &pty, const QString &command,
               const QString &folder, const QString &log)
{
    const QString previous = QDir::currentPath();
    QDir::setCurrent(folder);
    QString error;
    const bool ok = p.start("socat", {QStringLiteral("FILE:%1,raw,echo=0").arg(pty),
                                      QStringLiteral("EXEC:%1").arg(command)}, log, &error);
    QDir::setCurrent(previous);
    if (!ok)
        std::fprintf(stderr, "cannot start the peer: %s\n", qPrintable(error));
    return ok;
}

double mibPerSecond(qint64 ms)
{
    return double(kSize) / (1024.0 * 1024.0) / (double(qMax<qint64>(ms, 1)) / 1000.0);
}

// Fills path with size bytes that look random.
bool writeRandomFile(const QString &path, qint64 size)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray b(size, Qt::Uninitialized);
    QRandomGenerator gen(7);
    gen.fillRange(reinterpret_cast<quint32 *>(b.data()), b.size() / 4);
    return f.write(b) == size;
}

// The peer's time: sz to rz, each on pipes bridged to one end of a fresh pty pair; -1 when
// the run failed.
qint64 peerRun(const QString &source, const QString &folder, const QString &logs, qint64 size)
{
    QString error;
    peers::SocatPtyPair pair;
    if (!pair.start(&error))
        return -1;
    peers::PeerProcess rz, sz;
    QElapsedTimer t;
    t.start();
    if (!startTool(rz, pair.endA(), "rz -b", folder, logs + "/rz.log")
        || !startTool(sz, pair.endB(), "sz -b " + source, logs, logs + "/sz.log"))
        return -1;
    if (!waitFor([&] { return !rz.isRunning(); }, 120000))
        return -1;
    const qint64 ms = t.elapsed();
    if (QFileInfo(folder + '/' + QFileInfo(source).fileName()).size() != size) {
        std::fprintf(stderr, "the peer run failed\n");
        return -1;
    }
    return ms;
}

// Our time: the control on one end of a fresh pty pair, the tool at the other; -1 when the
// run failed.
qint64 ourRun(bool sending, const QString &source, const QString &folder, const QString &logs, qint64 size)
{
    QString error;
    peers::SocatPtyPair pair;
    if (!pair.start(&error))
        return -1;
    transports::SerialPortMap::setMappings({{40, pair.endA()}});
    transports::SerialControl control;
    control.setPortNumber(40);
    if (!control.setPortOpen(true))
        return -1;
    int last = -1;
    QObject::connect(&control, &transports::SerialControl::transferEvent,
                     [&last](int code, int) { last = code; });
    control.setTransferProtocol(transfer::TransferProtocol::Zmodem);
    peers::PeerProcess far;
    QElapsedTimer t;
    t.start();
    bool started;
    if (sending) {
        control.setTransferFile(source);
        started = startTool(far, pair.endB(), "rz -b", folder, logs + "/far-rz.log") && control.setSending(true);
    } else {
        control.setReceiveFolder(folder);
        started = control.setReceiving(true)
                  && startTool(far, pair.endB(), "sz -b " + source, logs, logs + "/far-sz.log");
    }
    if (!started)
        return -1;
    // Sending, the run is over when the far end has the file; receiving, when ours ends.
    const bool ended = waitFor([&] { return last == 10 || last == 2; }, 120000) && last == 10
                       && (!sending || waitFor([&] { return !far.isRunning(); }, 120000));
    if (!ended) {
        // Say what the far end's tool saw, so a failed run can be told from a slow one.
        std::fprintf(stderr, "our run failed (last transfer event %d)\n", last);
        QFile farLog(logs + (sending ? "/far-rz.log" : "/far-sz.log"));
        if (farLog.open(QIODevice::ReadOnly))
            std::fprintf(stderr, "%s\n", farLog.readAll().constData());
        return -1;
    }
    const qint64 ms = t.elapsed();
    transports::SerialPortMap::setMappings({});
    return QFileInfo(folder + '/' + QFileInfo(source).fileName()).size() == size ? ms : -1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    for (const char *sub : {"/src", "/peer", "/ours", "/peer2", "/ours2"})
        QDir().mkpath(dir.path() + sub);
    const QString big = dir.path() + "/src/big.bin";
    const QString sent = dir.path() + "/src/sent.bin";
    constexpr qint64 kSendSize = 4 * 1024 * 1024;
    if (!writeRandomFile(big, kSize) || !writeRandomFile(sent, kSendSize))
        return 1;

    const qint64 peerMs = peerRun(big, dir.path() + "/peer", dir.path(), kSize);
    const qint64 oursMs = ourRun(false, big, dir.path() + "/ours", dir.path(), kSize);
    if (peerMs < 0 || oursMs < 0)
        return 1;
    const double ours = mibPerSecond(oursMs);
    const double peer = mibPerSecond(peerMs);
    std::printf("bench: transfer.zmodem ours=%.1f peer=%.1f unit=MiB/s ratio=%.2f target=0.8\n",
                ours, peer, ours / peer);

    // The send: the best of three runs each, the line at its full speed (a pty pair has no
    // baud rate of its own).
    qint64 peerSend = -1, ourSend = -1;
    for (int i = 0; i < 3; ++i) {
        const QString peerFolder = dir.path() + QStringLiteral("/peer2/%1").arg(i);
        const QString ourFolder = dir.path() + QStringLiteral("/ours2/%1").arg(i);
        QDir().mkpath(peerFolder);
        QDir().mkpath(ourFolder);
        const qint64 p = peerRun(sent, peerFolder, dir.path(), kSendSize);
        const qint64 o = ourRun(true, sent, ourFolder, dir.path(), kSendSize);
        if (p < 0 || o < 0)
            return 1;
        peerSend = peerSend < 0 ? p : qMin(peerSend, p);
        ourSend = ourSend < 0 ? o : qMin(ourSend, o);
    }
    std::printf("bench: transfer.serial ours=%lld peer=%lld unit=ms ratio=%.2f target=0.8\n",
                static_cast<long long>(ourSend), static_cast<long long>(peerSend),
                double(qMax<qint64>(peerSend, 1)) / double(qMax<qint64>(ourSend, 1)));
    return 0;
}
