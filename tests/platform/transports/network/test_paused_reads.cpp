// A reader whose data is not taken (incoming data paused) takes no more from the peer:
// TCP holds the sender back, memory stays bounded, and nothing is lost once reading resumes.
#include "platform/transports/NetworkClient.h"
#include "platform/transports/PacedReader.h"
#include "platform/transports/ServiceClient.h"
#include "platform/transports/TcpListener.h"
#include "platform/transports/UdpSocket.h"
#include "tests/peers/SshdPeer.h"
#include "tests/peers/TestAccount.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using transports::ServiceClient;
using transports::TcpListener;
using transports::UdpSocket;

constexpr qint64 kHeldAtMost = 2 * PacedReader::BlockSize;

QByteArray randomBytes(qsizetype size, quint32 seed)
{
    QByteArray data(size, '\0');
    QRandomGenerator gen(seed);
    gen.fillRange(reinterpret_cast<quint32 *>(data.data()), size / 4);
    return data;
}

// Reads on until size bytes came (or a bound of time passed).
QByteArray readUntil(const std::function<QByteArray()> &read, qsizetype size)
{
    QByteArray got;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        got += read();
        return got.size() >= size;
    }, 60000)) << "only " << got.size() << " of " << size << " bytes came";
    return got;
}

// One receiving end as the session sees it: what waits unread, and a read of all of it.
struct Receiver {
    std::function<qint64()> waiting;
    std::function<QByteArray()> read;
};

// The far end writes everything at once; the receiver is left unread, then read to the end.
void expectHeldThenWhole(QTcpSocket &sender, const Receiver &receiver, const QByteArray &data)
{
    sender.write(data);
    ASSERT_TRUE(QTest::qWaitFor([&] { return receiver.waiting() >= PacedReader::BlockSize; }, 10000));
    QTest::qWait(700); // time in which a reader without limit would take megabytes
    EXPECT_LE(receiver.waiting(), kHeldAtMost);
    // Most of it still waits at the sender: the kernel's buffers hold a few megabytes only.
    EXPECT_GT(sender.bytesToWrite(), data.size() / 2);

    const QByteArray got = readUntil(receiver.read, data.size());
    EXPECT_TRUE(got == data) << got.size();
}

class PausedReadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            sender.reset(server.nextPendingConnection());
            sender->setParent(nullptr);
        });
    }
    bool accepted() { return QTest::qWaitFor([this] { return sender != nullptr; }, 10000); }

    const QByteArray data = randomBytes(24 * 1024 * 1024, 7);
    QTcpServer server;
    std::unique_ptr<QTcpSocket> sender;
};

TEST_F(PausedReadTest, NetworkClientHoldsTheSenderBack)
{
    for (int protocol : {NetworkClient::RawTcp, NetworkClient::Telnet}) {
        sender.reset();
        NetworkClient client;
        client.setProtocol(protocol);
        client.connectToHost("127.0.0.1", server.serverPort());
        ASSERT_TRUE(accepted());
        ASSERT_TRUE(QTest::qWaitFor([&] { return client.state() == NetworkClient::Connected; }, 10000));
        // Telnet: every 0xFF doubled on the wire, once in the data.
        QByteArray wire = data;
        if (protocol == NetworkClient::Telnet)
            wire.replace("\xff", "\xff\xff");
        // The client's option requests arrive before the data.
        if (protocol == NetworkClient::Telnet) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return sender->bytesAvailable() > 0; }, 10000));
        }
        sender->readAll();
        sender->write(wire);
        ASSERT_TRUE(QTest::qWaitFor([&] { return client.bytesAvailable() >= PacedReader::BlockSize; }, 10000));
        QTest::qWait(700);
        EXPECT_LE(client.bytesAvailable(), kHeldAtMost) << protocol;
        EXPECT_GT(sender->bytesToWrite(), wire.size() / 2) << protocol;
        // Telnet: the NUL of each CR NUL belongs to the line end.
        QByteArray expected = data;
        if (protocol == NetworkClient::Telnet)
            expected.replace(QByteArray("\r\0", 2), "\r");
        const QByteArray got = readUntil([&] { return client.read(); }, expected.size());
        EXPECT_TRUE(got == expected) << protocol << " " << got.size();
    }
}

TEST_F(PausedReadTest, ServiceClientHoldsTheSenderBack)
{
    ServiceClient client;
    ASSERT_TRUE(client.connectToHost("127.0.0.1", server.serverPort()));
    ASSERT_TRUE(accepted());
    expectHeldThenWhole(*sender, {[&] { return client.bytesAvailable(); }, [&] { return client.read(); }}, data);
}

TEST_F(PausedReadTest, TcpListenerHoldsItsClientBack)
{
    TcpListener listener;
    listener.setLocalAddress("127.0.0.1");
    ASSERT_TRUE(listener.listen());
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, listener.listeningPort());
    ASSERT_TRUE(QTest::qWaitFor([&] { return listener.isClientConnected(); }, 10000));
    expectHeldThenWhole(client, {[&] { return listener.bytesAvailable(); }, [&] { return listener.read(); }}, data);
}

// The SSH channel is not read while held: the server's window stops it.
TEST(PausedSshRead, ChannelHoldsTheServerBack)
{
    QString error;
    ASSERT_TRUE(peers::TestAccount::ensure(&error)) << error.toStdString();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                          | QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup);
    const QByteArray data = randomBytes(16 * 1024 * 1024, 9);
    const QString file = dir.path() + "/flood.bin";
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        f.setPermissions(f.permissions() | QFile::ReadOther | QFile::ReadGroup);
    }
    peers::SshdPeer sshd;
    ASSERT_TRUE(sshd.start(&error, {"ForceCommand stty raw -echo; exec cat " + file, "PrintMotd no",
                                    "PrintLastLog no"}))
        << error.toStdString();

    NetworkClient client;
    client.setProtocol(NetworkClient::Ssh2);
    client.setLogin(peers::TestAccount::name());
    client.setPassword(peers::TestAccount::password());
    QObject::connect(&client, &NetworkClient::hostKeyReceived, [](const QString &, bool *accept) { *accept = true; });
    client.connectToHost("127.0.0.1", sshd.port());
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.bytesAvailable() >= PacedReader::BlockSize; }, 20000));
    QTest::qWait(700);
    // A slice of the channel may hold its standard error beside a block of its output.
    EXPECT_LE(client.bytesAvailable(), kHeldAtMost + PacedReader::BlockSize);
    const QByteArray got = readUntil([&] { return client.read(); }, data.size());
    EXPECT_TRUE(got == data) << got.size();
}

// Datagrams nobody takes are dropped beyond a bound and counted; those kept are read in order.
TEST(PausedUdpRead, AFullQueueDropsAndCounts)
{
    UdpSocket socket;
    socket.setLocalAddress("127.0.0.1");
    ASSERT_TRUE(socket.open());
    QUdpSocket sender;
    const QByteArray payload(1000, 'u');
    constexpr int kSent = 3000;
    int sent = 0;
    // In rounds, so that the kernel's own queue does not overflow first.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (int i = 0; i < 100 && sent < kSent; ++i, ++sent)
            sender.writeDatagram(payload + QByteArray::number(sent), QHostAddress::LocalHost, socket.boundPort());
        return sent == kSent && socket.droppedDatagrams() > 0;
    }, 20000)) << socket.droppedDatagrams();
    QTest::qWait(200);
    qint64 kept = 0;
    int last = -1;
    bool ordered = true;
    while (socket.hasPendingDatagrams()) {
        const int n = socket.read().mid(payload.size()).toInt();
        ordered = ordered && n > last;
        last = n;
        ++kept;
    }
    EXPECT_TRUE(ordered);
    EXPECT_LE(kept * 1000, 1100 * 1024);
    EXPECT_LE(kept + socket.droppedDatagrams(), kSent);
    // Once read, new datagrams are kept again.
    sender.writeDatagram("after", QHostAddress::LocalHost, socket.boundPort());
    ASSERT_TRUE(QTest::qWaitFor([&] { return socket.hasPendingDatagrams(); }, 5000));
    EXPECT_EQ(socket.read(), "after");
}

} // namespace
