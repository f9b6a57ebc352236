/*
 * Runs TcpListener against real QTcpSocket clients over loopback. Both ends share one thread, so
 * the listener reacts only while a wait runs the event loop. The first test follows one listener
 * from sending without a client, through serving, refusing and replacing clients, to closing. The
 * others check that bytes arriving just before a disconnect can still be read, and how the local
 * address and port decide whether listen() succeeds.
 */
#include "platform/transports/SocketErrorCode.h"
#include "platform/transports/TcpListener.h"

#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>

using transports::SocketErrorCode;
using transports::TcpListener;

namespace {

// True means only that the system has completed the connection, which it can do before the
// listener has handled it; tests that need the listener's side wait for clientAccepted as well.
bool connectClient(QTcpSocket &client, quint16 port)
{
    client.connectToHost(QHostAddress::LocalHost, port);
    return client.waitForConnected(5000);
}

// TCP keeps no message borders, so pieces are gathered until at least size bytes are there.
// Surplus bytes are returned too and fail the caller's comparison.
QByteArray readUntil(QTcpSocket &client, int size)
{
    QByteArray got;
    const bool complete = QTest::qWaitFor([&] {
        got += client.readAll();
        return got.size() >= size;
    }, 5000);
    // After a timeout the marker makes the comparison fail while still showing what did arrive.
    return complete ? got : got + " (incomplete)";
}

TEST(TcpListener, ServesOneClientAtATimeAndRefusesASecond)
{
    TcpListener listener;
    listener.setLocalAddress("127.0.0.1");
    ASSERT_TRUE(listener.listen()) << listener.errorText().toStdString();
    // No local port was set, so the one in use has to be asked for once listen() has succeeded.
    const quint16 port = listener.listeningPort();
    QSignalSpy accepted(&listener, &TcpListener::clientAccepted);
    QSignalSpy received(&listener, &TcpListener::received);
    QSignalSpy closed(&listener, &TcpListener::clientClosed);

    EXPECT_FALSE(listener.send("nobody")) << "without a client the bytes are dropped";

    QTcpSocket first;
    ASSERT_TRUE(connectClient(first, port));
    ASSERT_TRUE(QTest::qWaitFor([&] { return accepted.count() == 1; }, 5000));
    EXPECT_TRUE(listener.isClientConnected());
    EXPECT_EQ(listener.clientPort(), first.localPort());

    QByteArray all;
    // Every byte value, zero included, shows that the data is not handled as text or as a
    // null-terminated string.
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    first.write(all);
    // Whatever came in one or more events adds up to what was sent.
    QByteArray got;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        got += listener.read();
        return got.size() >= all.size();
    }, 5000));
    EXPECT_EQ(got, all);

    // A second client is let in and shut out at once; the first one carries on.
    QTcpSocket second;
    QSignalSpy secondGone(&second, &QTcpSocket::disconnected);
    second.connectToHost(QHostAddress::LocalHost, port);
    // wait() reports only signals emitted during the wait; the count covers a disconnect that came
    // earlier.
    ASSERT_TRUE(secondGone.wait(5000) || secondGone.count() == 1);
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_TRUE(listener.isClientConnected());
    EXPECT_EQ(listener.clientPort(), first.localPort());
    ASSERT_TRUE(listener.send("to first"));
    EXPECT_EQ(readUntil(first, 8), QByteArray("to first"));

    // The first client leaves; the listener listens on and serves the next one.
    const int closedBefore = closed.count();
    first.disconnectFromHost();
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed.count() == closedBefore + 1; }, 5000));
    EXPECT_FALSE(listener.isClientConnected());
    EXPECT_FALSE(listener.send("dropped"));

    QTcpSocket third;
    ASSERT_TRUE(connectClient(third, port));
    ASSERT_TRUE(QTest::qWaitFor([&] { return accepted.count() == 2; }, 5000));
    third.write("hello");
    QByteArray fromThird;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        fromThird += listener.read();
        return fromThird == "hello";
    }, 5000));
    ASSERT_TRUE(listener.send("hi third"));
    EXPECT_EQ(readUntil(third, 8), QByteArray("hi third"));
    // The 256 bytes and "hello" came from different clients, so there are at least two events;
    // either may have been split into more.
    EXPECT_GE(received.count(), 2);

    listener.close();
    EXPECT_FALSE(listener.isListening());
    // This spy starts after close(), so the state is tested first: a client already disconnected
    // would emit nothing more.
    QSignalSpy thirdGone(&third, &QTcpSocket::disconnected);
    EXPECT_TRUE(third.state() == QAbstractSocket::UnconnectedState || thirdGone.wait(5000));
}

TEST(TcpListener, DataSentJustBeforeTheClientLeavesIsKept)
{
    TcpListener listener;
    ASSERT_TRUE(listener.listen());
    QSignalSpy closed(&listener, &TcpListener::clientClosed);
    QTcpSocket client;
    ASSERT_TRUE(connectClient(client, listener.listeningPort()));
    client.write("last words");
    // disconnectFromHost() sends what write() has queued before it closes, so the bytes travel
    // ahead of the end of the connection.
    client.disconnectFromHost();
    // Nobody reads during the events.
    ASSERT_TRUE(closed.wait(5000));
    EXPECT_EQ(listener.read(), QByteArray("last words"));
}

TEST(TcpListener, LocalAddressChoosesWhereItListens)
{
    struct Case {
        QString address;
        bool listens;
        int code;
    };
    const Case cases[] = {
        {"", true, 0},
        {" * ", true, 0},
        {" 127.0.0.1 ", true, 0},
        {"192.0.2.1", false, SocketErrorCode::AddressNotAvailable},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        TcpListener listener;
        listener.setLocalAddress(c.address);
        ASSERT_EQ(listener.listen(), c.listens);
        EXPECT_EQ(listener.errorCode(), c.code);
        if (!c.listens)
            continue;
        QSignalSpy accepted(&listener, &TcpListener::clientAccepted);
        QTcpSocket client;
        EXPECT_TRUE(connectClient(client, listener.listeningPort()));
        // Here the count comes first, since waiting for a signal already emitted would use up the
        // full 5000 ms.
        ASSERT_TRUE(accepted.count() == 1 || accepted.wait(5000));
        EXPECT_EQ(listener.clientAddress(), QHostAddress(QHostAddress::LocalHost));
    }

    // This listener lives to the end of the test, so its port is still held when the second one
    // asks for it.
    TcpListener first;
    ASSERT_TRUE(first.listen());
    TcpListener second;
    second.setLocalPort(first.listeningPort());
    EXPECT_FALSE(second.listen());
    EXPECT_EQ(second.errorCode(), SocketErrorCode::AddressInUse);
}

} // namespace
