#include "ClientProbe.h"

#include "tests/peers/TestAccount.h"
#include "tests/peers/XinetdPeer.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

using namespace peers;

namespace {

// Telnet bytes.
constexpr char IAC = char(255), DONT = char(254), DO = char(253), WONT = char(252), WILL = char(251),
               SB = char(250), SE = char(240);
constexpr char ECHO = 1, SGA = 3, TTYPE = 24, NAWS = 31;

QByteArray cmd(char verb, char option)
{
    return QByteArray() + IAC + verb + option;
}

// A Telnet server of our own that records every byte the client sends.
struct RecordingPeer
{
    RecordingPeer()
    {
        server.listen(QHostAddress::LocalHost);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            socket = server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, [this] { got += socket->readAll(); });
        });
    }
    bool waitConnection() { return QTest::qWaitFor([this] { return socket != nullptr; }, 5000); }
    bool waitFor(const QByteArray &bytes)
    {
        return QTest::qWaitFor([&] { return got.contains(bytes); }, 5000);
    }
    QByteArray take()
    {
        QByteArray all;
        all.swap(got);
        return all;
    }

    QTcpServer server;
    QTcpSocket *socket = nullptr;
    QByteArray got;
};

} // namespace

TEST(TelnetClient, ReachesTheLoginPromptOfTelnetdWithEitherNegotiationSetting)
{
    QString error;
    ASSERT_TRUE(TestAccount::ensure(&error)) << error.toStdString();
    XinetdPeer xinetd;
    xinetd.add(XinetdPeer::externalService("telnet", "/usr/sbin/telnetd"));
    ASSERT_TRUE(xinetd.start(&error)) << error.toStdString();

    for (int setting : {4, 1}) {
        NetworkClient client;
        client.setProtocol(NetworkClient::Telnet);
        client.setTelnetNegotiation(1, setting);
        client.setTelnetNegotiation(3, setting);
        ClientProbe probe(client);
        ASSERT_TRUE(probe.connects("127.0.0.1", xinetd.port("telnet")));
        EXPECT_TRUE(probe.waitFor("login:")) << "setting " << setting << ": " << probe.received.toStdString();
        EXPECT_FALSE(probe.received.contains(IAC));
        // Log on and run a command: what we type goes through, and the host answers.
        client.write(TestAccount::name().toLatin1() + "\r\n");
        ASSERT_TRUE(probe.waitFor("assword:")) << probe.received.toStdString();
        client.write(TestAccount::password().toLatin1() + "\r\n");
        // login drops what is typed before the shell runs: wait for its prompt.
        ASSERT_TRUE(probe.waitFor("$ ")) << probe.received.toStdString();
        client.write("echo tel$((40+2))net\r\n");
        EXPECT_TRUE(probe.waitFor("tel42net")) << probe.received.toStdString();
        client.disconnectFromHost();
    }
}

TEST(TelnetClient, RequestsEchoAndSgaOnlyWithTheRequestSetting)
{
    struct Case {
        int echoSetting, sgaSetting;
        QByteArray opening; // what the client sends before the server says anything
    };
    const Case cases[] = {
        {4, 4, cmd(DO, ECHO) + cmd(DO, SGA)},
        {4, 1, cmd(DO, ECHO)},
        {1, 4, cmd(DO, SGA)},
        {1, 1, {}},
    };
    for (const Case &c : cases) {
        RecordingPeer peer;
        NetworkClient client;
        client.setProtocol(NetworkClient::Telnet);
        client.setTelnetNegotiation(1, c.echoSetting);
        client.setTelnetNegotiation(3, c.sgaSetting);
        ClientProbe probe(client);
        ASSERT_TRUE(probe.connects("127.0.0.1", peer.server.serverPort()));
        ASSERT_TRUE(peer.waitConnection());
        // A marker from the client bounds what came before it.
        client.write("|");
        ASSERT_TRUE(peer.waitFor("|"));
        EXPECT_EQ(peer.take(), c.opening + "|") << c.echoSetting << "/" << c.sgaSetting;

        // Offers from the server are accepted in both settings, and each answered once.
        peer.socket->write(cmd(WILL, ECHO) + cmd(WILL, SGA) + "go");
        ASSERT_TRUE(probe.waitFor("go"));
        client.write("|");
        ASSERT_TRUE(peer.waitFor("|"));
        QByteArray answers;
        if (c.echoSetting != 4)
            answers += cmd(DO, ECHO);
        if (c.sgaSetting != 4)
            answers += cmd(DO, SGA);
        EXPECT_EQ(peer.take(), answers + "|") << c.echoSetting << "/" << c.sgaSetting;
    }
}

TEST(TelnetClient, AnswersTerminalTypeAndWindowSizeAndFollowsResizes)
{
    struct Case {
        int columns, rows;
        QByteArray sizeBytes; // NAWS payload, 0xFF doubled
    };
    const Case cases[] = {
        {132, 43, QByteArray("\x00\x84\x00\x2b", 4)},
        {255, 1, QByteArray("\x00\xff\xff\x00\x01", 5)},
    };
    for (const Case &c : cases) {
        RecordingPeer peer;
        NetworkClient client;
        client.setProtocol(NetworkClient::Telnet);
        client.setTelnetNegotiation(1, 1);
        client.setTelnetNegotiation(3, 1);
        client.setTerminalType("vt220");
        client.setColumns(c.columns);
        client.setRows(c.rows);
        ClientProbe probe(client);
        ASSERT_TRUE(probe.connects("127.0.0.1", peer.server.serverPort()));
        ASSERT_TRUE(peer.waitConnection());
        peer.socket->write(cmd(DO, TTYPE) + cmd(DO, NAWS) + IAC + SB + TTYPE + char(1) + IAC + SE);
        const QByteArray expected = cmd(WILL, TTYPE) + cmd(WILL, NAWS) + IAC + SB + NAWS + c.sizeBytes + IAC + SE
                                    + IAC + SB + TTYPE + char(0) + "vt220" + IAC + SE;
        ASSERT_TRUE(peer.waitFor(expected)) << peer.got.toHex(' ').toStdString();
        EXPECT_EQ(peer.take(), expected);

        client.setColumns(100);
        client.setRows(30);
        const QByteArray resized = QByteArray() + IAC + SB + NAWS + QByteArray("\x00\x64\x00\x1e", 4) + IAC + SE;
        ASSERT_TRUE(peer.waitFor(resized)) << peer.got.toHex(' ').toStdString();
        // Two NAWS: one for each of the two changes; the last one has the final size.
        EXPECT_TRUE(peer.take().endsWith(resized));

        // A server that says DONT NAWS gets no more sizes.
        peer.socket->write(cmd(DONT, NAWS) + "x");
        ASSERT_TRUE(probe.waitFor("x"));
        client.setRows(31);
        client.write("|");
        ASSERT_TRUE(peer.waitFor("|"));
        EXPECT_EQ(peer.take(), cmd(WONT, NAWS) + "|");
    }
}

TEST(TelnetClient, DataBytesCrossBothWaysWithIacEscaped)
{
    RecordingPeer peer;
    NetworkClient client;
    client.setProtocol(NetworkClient::Telnet);
    client.setTelnetNegotiation(1, 1);
    client.setTelnetNegotiation(3, 1);
    ClientProbe probe(client);
    ASSERT_TRUE(probe.connects("127.0.0.1", peer.server.serverPort()));
    ASSERT_TRUE(peer.waitConnection());

    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    QByteArray onWire = all;
    onWire.replace(QByteArray(1, IAC), QByteArray(2, IAC));
    client.write(all);
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer.got.size() >= onWire.size(); }, 5000));
    EXPECT_EQ(peer.take(), onWire);

    // CR NUL and the other bytes arrive as data, the doubled IAC as one byte.
    peer.socket->write(onWire + "end");
    ASSERT_TRUE(probe.waitFor("end"));
    EXPECT_EQ(probe.received, all + "end");
}
