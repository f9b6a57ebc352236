#include "platform/transports/SocketErrorCode.h"
#include "platform/transports/UdpSocket.h"
#include "tests/peers/XinetdPeer.h"

#include <QFile>
#include <QNetworkDatagram>
#include <QSignalSpy>
#include <QTest>
#include <QUdpSocket>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using transports::SocketErrorCode;
using transports::UdpSocket;

namespace {

class UdpSocketTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        xinetd = std::make_unique<peers::XinetdPeer>();
        xinetd->add(peers::XinetdPeer::internalService("echo", true));
        xinetd->add(peers::XinetdPeer::internalService("daytime", true));
        xinetd->add(peers::XinetdPeer::internalService("chargen", true));
        QString error;
        if (!xinetd->start(&error))
            setupError = error;
    }
    static void TearDownTestSuite() { xinetd.reset(); }
    void SetUp() override
    {
        if (!setupError.isEmpty())
            FAIL() << "xinetd: " << setupError.toStdString();
    }

    static inline std::unique_ptr<peers::XinetdPeer> xinetd;
    static inline QString setupError;
};

QByteArray everyByteValue()
{
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    return all;
}

TEST_F(UdpSocketTest, XinetdServicesAnswerAndTheSenderIsKept)
{
    struct Case {
        const char *service;
        QByteArray send;
        bool echoed;
    };
    const Case cases[] = {
        {"echo-udp", everyByteValue(), true},
        {"daytime-udp", "x", false},
        {"chargen-udp", "x", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.service);
        const quint16 port = xinetd->port(c.service);
        UdpSocket socket;
        // The local end: every address (blanks around the star ignored), a port of the system's choosing.
        socket.setLocalAddress(" * ");
        socket.setRemoteAddress("127.0.0.1");
        socket.setRemotePort(port);
        ASSERT_TRUE(socket.open()) << socket.errorText().toStdString();
        QSignalSpy received(&socket, &UdpSocket::received);
        // Datagrams may be lost (xinetd may not have bound its port yet): ask again a few times.
        for (int attempt = 0; attempt < 10 && received.isEmpty(); ++attempt) {
            ASSERT_TRUE(socket.send(c.send));
            received.wait(500);
        }
        ASSERT_FALSE(received.isEmpty());
        const QByteArray data = socket.read();
        if (c.echoed)
            EXPECT_EQ(data, c.send);
        else
            EXPECT_TRUE(data.endsWith("\r\n")) << data.toStdString();
        EXPECT_EQ(socket.senderAddress(), QHostAddress(QHostAddress::LocalHost));
        EXPECT_EQ(socket.senderPort(), port);
    }
}

TEST_F(UdpSocketTest, BothWaysWithAPeerEveryDatagramInOrder)
{
    QUdpSocket peer;
    ASSERT_TRUE(peer.bind(QHostAddress::LocalHost, 0));

    UdpSocket socket;
    socket.setLocalAddress("127.0.0.1");
    socket.setRemoteAddress("localhost");
    socket.setRemotePort(peer.localPort());
    ASSERT_TRUE(socket.open()) << socket.errorText().toStdString();
    ASSERT_NE(socket.boundPort(), 0);

    // Ours to the peer, as one datagram from our bound port.
    ASSERT_TRUE(socket.send(QByteArray("a\0b", 3)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer.hasPendingDatagrams(); }, 5000));
    QHostAddress from;
    quint16 fromPort = 0;
    QByteArray got(int(peer.pendingDatagramSize()), '\0');
    peer.readDatagram(got.data(), got.size(), &from, &fromPort);
    EXPECT_EQ(got, QByteArray("a\0b", 3));
    EXPECT_EQ(fromPort, socket.boundPort());

    // Three datagrams from two senders at once: one event each, read one per event.
    QUdpSocket other;
    ASSERT_TRUE(other.bind(QHostAddress::LocalHost, 0));
    QSignalSpy received(&socket, &UdpSocket::received);
    peer.writeDatagram("first", QHostAddress::LocalHost, socket.boundPort());
    other.writeDatagram("second", QHostAddress::LocalHost, socket.boundPort());
    peer.writeDatagram("", QHostAddress::LocalHost, socket.boundPort());
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.count() >= 3; }, 5000));
    EXPECT_EQ(socket.read(), QByteArray("first"));
    EXPECT_EQ(socket.senderPort(), peer.localPort());
    EXPECT_EQ(socket.read(), QByteArray("second"));
    EXPECT_EQ(socket.senderPort(), other.localPort());
    EXPECT_TRUE(socket.hasPendingDatagrams());
    EXPECT_EQ(socket.read(), QByteArray());
    EXPECT_EQ(socket.senderPort(), peer.localPort()) << "an empty datagram still names its sender";
    EXPECT_FALSE(socket.hasPendingDatagrams());
    EXPECT_EQ(received.count(), 3);

    // sendTo reaches another end than the default one.
    ASSERT_TRUE(socket.sendTo(QHostAddress::LocalHost, other.localPort(), "direct"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return other.hasPendingDatagrams(); }, 5000));
    EXPECT_EQ(other.receiveDatagram().data(), QByteArray("direct"));

    socket.close();
    EXPECT_FALSE(socket.isOpen());
    EXPECT_FALSE(socket.send("closed"));
}

// What the system keeps waiting for a datagram socket by default, in bytes.
qint64 defaultReceiveBuffer()
{
    QFile f("/proc/sys/net/core/rmem_default");
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toLongLong() : 0;
}

// Bursts of datagrams waiting at once: every datagram is read, in order, or counted as
// dropped, and reading goes on afterwards, each single datagram taken as it comes. A burst
// of more than one event's share but not two once stopped reading for good; one far larger
// than what the system keeps for a socket has datagrams dropped.
TEST_F(UdpSocketTest, BurstsAreReadOrCountedAndReadingGoesOn)
{
    UdpSocket socket;
    socket.setLocalAddress("127.0.0.1");
    socket.setRemoteAddress("127.0.0.1");
    socket.setRemotePort(9);
    ASSERT_TRUE(socket.open()) << socket.errorText().toStdString();
    QList<QByteArray> got;
    QObject::connect(&socket, &UdpSocket::received, [&] { got.append(socket.read()); });
    QSignalSpy droppedSpy(&socket, &UdpSocket::dropped);
    QUdpSocket peer;
    ASSERT_TRUE(peer.bind(QHostAddress::LocalHost, 0));

    // Each datagram takes its 200 bytes and more of the socket's buffer.
    const int overflowing = int(std::max<qint64>(600, defaultReceiveBuffer() / 200 + 100));
    qint64 sent = 0;
    int serial = 0;
    for (const int burst : {100, overflowing}) {
        SCOPED_TRACE(burst);
        const qsizetype readBefore = got.size();
        for (int i = 0; i < burst; ++i) {
            const QByteArray d = QByteArray::number(serial++).rightJustified(200, '.');
            ASSERT_EQ(peer.writeDatagram(d, QHostAddress::LocalHost, socket.boundPort()), d.size());
        }
        sent += burst;
        ASSERT_TRUE(QTest::qWaitFor([&] { return got.size() + socket.droppedDatagrams() >= sent; }, 20000))
            << got.size() << " read, " << socket.droppedDatagrams() << " dropped of " << sent;
        EXPECT_EQ(got.size() + socket.droppedDatagrams(), sent);
        for (qsizetype i = readBefore + 1; i < got.size(); ++i)
            ASSERT_LT(got.at(i - 1), got.at(i)) << "in the order sent";

        for (int i = 0; i < 5; ++i) {
            const QByteArray single = "single " + QByteArray::number(serial++);
            const qsizetype before = got.size();
            ASSERT_EQ(peer.writeDatagram(single, QHostAddress::LocalHost, socket.boundPort()), single.size());
            ASSERT_TRUE(QTest::qWaitFor([&] { return got.size() > before; }, 5000)) << single.toStdString();
            EXPECT_EQ(got.last(), single);
        }
        sent += 5;
    }
    EXPECT_GT(socket.droppedDatagrams(), 0);
    ASSERT_FALSE(droppedSpy.isEmpty());
    EXPECT_EQ(droppedSpy.last().at(0).toLongLong(), socket.droppedDatagrams());
}

TEST_F(UdpSocketTest, OpenFailsWithACodeWhenTheLocalEndCannotBeHad)
{
    QUdpSocket holder;
    ASSERT_TRUE(holder.bind(QHostAddress::LocalHost, 0, QUdpSocket::DontShareAddress));
    struct Case {
        const char *what;
        QString address;
        quint16 port;
        int code;
    };
    const Case cases[] = {
        {"port taken", "127.0.0.1", holder.localPort(), SocketErrorCode::AddressInUse},
        // An address this machine does not have: the bind fails before anything is sent.
        {"foreign address", "192.0.2.1", 0, SocketErrorCode::AddressNotAvailable},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        UdpSocket socket;
        socket.setLocalAddress(c.address);
        socket.setLocalPort(c.port);
        socket.setRemoteAddress("127.0.0.1");
        socket.setRemotePort(9);
        EXPECT_FALSE(socket.open());
        EXPECT_EQ(socket.errorCode(), c.code);
        EXPECT_FALSE(socket.isOpen());
    }
}

} // namespace
