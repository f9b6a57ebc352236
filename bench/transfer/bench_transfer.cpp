// ZMODEM of a 16 MiB file received through the serial control's transfer engine, against
// sz -> rz directly over the same kind of pty pair in the same run.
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

bool waitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString source = dir.path() + "/src/big.bin";
    QDir().mkpath(dir.path() + "/src");
    QDir().mkpath(dir.path() + "/peer");
    QDir().mkpath(dir.path() + "/ours");
    {
        QFile f(source);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        QByteArray b(kSize, Qt::Uninitialized);
        QRandomGenerator gen(7);
        gen.fillRange(reinterpret_cast<quint32 *>(b.data()), b.size() / 4);
        f.write(b);
    }
    QString error;

    // The peer: sz and rz, each on pipes bridged to one end of a pty pair.
    qint64 peerMs = 0;
    {
        peers::SocatPtyPair pair;
        if (!pair.start(&error))
            return 1;
        peers::PeerProcess rz, sz;
        QElapsedTimer t;
        t.start();
        if (!startTool(rz, pair.endA(), "rz -b", dir.path() + "/peer", dir.path() + "/rz.log")
            || !startTool(sz, pair.endB(), "sz -b " + source, dir.path(), dir.path() + "/sz.log"))
            return 1;
        if (!waitFor([&] { return !rz.isRunning(); }, 120000))
            return 1;
        peerMs = t.elapsed();
        if (QFileInfo(dir.path() + "/peer/big.bin").size() != kSize) {
            std::fprintf(stderr, "the peer run failed\n");
            return 1;
        }
    }

    // Ours: the control receives through the engine; sz sends from the other end.
    qint64 oursMs = 0;
    {
        peers::SocatPtyPair pair;
        if (!pair.start(&error))
            return 1;
        transports::SerialPortMap::setMappings({{40, pair.endA()}});
        transports::SerialControl control;
        control.setPortNumber(40);
        if (!control.setPortOpen(true))
            return 1;
        int last = -1;
        QObject::connect(&control, &transports::SerialControl::transferEvent,
                         [&last](int code, int) { last = code; });
        control.setTransferProtocol(transfer::TransferProtocol::Zmodem);
        control.setReceiveFolder(dir.path() + "/ours");
        peers::PeerProcess sz;
        QElapsedTimer t;
        t.start();
        if (!control.setReceiving(true)
            || !startTool(sz, pair.endB(), "sz -b " + source, dir.path(), dir.path() + "/sz2.log"))
            return 1;
        if (!waitFor([&] { return last == 10 || last == 2; }, 120000) || last != 10) {
            std::fprintf(stderr, "our run failed\n");
            return 1;
        }
        oursMs = t.elapsed();
        if (QFileInfo(dir.path() + "/ours/big.bin").size() != kSize)
            return 1;
    }

    const double ours = mibPerSecond(oursMs);
    const double peer = mibPerSecond(peerMs);
    std::printf("bench: transfer.zmodem ours=%.1f peer=%.1f unit=MiB/s ratio=%.2f target=0.8\n",
                ours, peer, ours / peer);
    return 0;
}
