#include "ReceiveFixture.h"

#include "documents/modDocuments.h"
#include "platform/transports/UdpSocket.h"
#include "tests/peers/PeerProcess.h"

#include <QFile>
#include <QUdpSocket>

#include <algorithm>

namespace {

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString statusText(CommandBar &bar)
{
    return bar.tool("StatusBar", "msgbar")->caption();
}

class ReceivedDataTest : public ReceiveFixture
{
};

// A RAW-UDP session flooded by more datagrams at once than the system keeps for a socket,
// then sent single datagrams: each datagram of the flood is logged or counted as dropped,
// the count shows in the status bar, and every single datagram after it is logged.
TEST_F(ReceivedDataTest, AUdpFloodIsLoggedOrCountedAndReceptionGoesOn)
{
    QUdpSocket peer;
    ASSERT_TRUE(peer.bind(QHostAddress::LocalHost, 0));
    const quint16 port = peers::freeLoopbackPort();
    frmSession *w = openWindow([&](clsSession &s) {
        s.ConnectionMethod = 15;
        s.UDPLocalAddress = "127.0.0.1";
        s.UDPLocalPort = port;
        s.UDPRemoteAddress = "127.0.0.1";
        s.UDPRemotePort = peer.localPort();
        s.LOGRaw = true;
        s.LOGHeader = false;
        s.LOGFooter = false;
    });
    w->SessionName = "flooded";
    ASSERT_TRUE(w->LOG_DATA_TO_FILE(1, path("udp.log")));
    ASSERT_EQ(w->CONNECTION_STATE(1), 1);
    transports::UdpSocket *socket = part(w).udpSocket();
    ASSERT_NE(socket, nullptr);

    // Datagrams of 200 bytes (each takes more than that of the socket's buffer), well
    // beyond the system's default buffer for a socket.
    QFile rmem("/proc/sys/net/core/rmem_default");
    const qint64 buffer = rmem.open(QIODevice::ReadOnly) ? rmem.readAll().trimmed().toLongLong() : 0;
    const int burst = int(std::max<qint64>(600, buffer / 200 + 100));
    for (int i = 0; i < burst; ++i) {
        const QByteArray d = "b" + QByteArray::number(i).rightJustified(198, '.') + "\n";
        ASSERT_EQ(peer.writeDatagram(d, QHostAddress::LocalHost, port), d.size());
    }
    // Only the flood's datagrams hold a "b", one each.
    const auto logged = [&] { return int(readFile(path("udp.log")).count('b')); };
    ASSERT_TRUE(waitFor([&] { return logged() + socket->droppedDatagrams() >= burst; }, 30000))
        << logged() << " logged, " << socket->droppedDatagrams() << " dropped of " << burst;
    EXPECT_EQ(logged() + socket->droppedDatagrams(), burst);
    EXPECT_GT(socket->droppedDatagrams(), 0);
    const QString dropped = QString("flooded: %1 received datagrams dropped").arg(socket->droppedDatagrams());
    EXPECT_TRUE(waitFor([&] { return statusText(*mainBar).startsWith(dropped); }))
        << statusText(*mainBar).toStdString();

    for (int i = 0; i < 30; ++i) {
        const QByteArray single = "single " + QByteArray::number(i) + "\n";
        ASSERT_EQ(peer.writeDatagram(single, QHostAddress::LocalHost, port), single.size());
        ASSERT_TRUE(waitFor([&] { return readFile(path("udp.log")).endsWith(single); })) << single.toStdString();
    }
    w->CONNECTION_STATE(0);
}

// A server that accepts a connection and closes it at once: the window goes back to the
// disconnected state and the status bar says the far end closed the connection.
TEST_F(ReceivedDataTest, AConnectionTheServerClosesAtOnceLeavesALine)
{
    const quint16 port = peers::freeLoopbackPort();
    peers::PeerProcess server;
    QString error;
    ASSERT_TRUE(server.start("socat", {"-u", "OPEN:/dev/null",
                                       QString("TCP-LISTEN:%1,bind=127.0.0.1,reuseaddr,fork").arg(port)},
                             path("server.log"), &error))
        << error.toStdString();
    ASSERT_TRUE(server.waitForPort(port, 10000, &error)) << error.toStdString();
    const struct {
        const char *name;
        int method;
    } cases[] = {{"Telnet", 0}, {"raw TCP", 8}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SetStatusMessage(QString(), false);
        frmSession *w = openWindow([&](clsSession &s) {
            s.ConnectionMethod = c.method;
            s.lPort = port;
        });
        w->SessionName = c.name;
        ASSERT_EQ(w->CONNECTION_STATE(1), 1);
        const QString line = QString(c.name) + ": Connection closed by 127.0.0.1";
        ASSERT_TRUE(waitFor([&] { return statusText(*mainBar) == line; }, 10000)) << statusText(*mainBar).toStdString();
        EXPECT_EQ(w->state().cnConnectionState, 0);
        EXPECT_FALSE(mainBar->tool("StatusBar", "erroricon")->visible());
    }
}

} // namespace
