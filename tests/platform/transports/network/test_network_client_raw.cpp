#include "ClientProbe.h"
#include "LoopbackProxy.h"

#include "platform/transports/NetworkError.h"
#include "tests/peers/SshdPeer.h"
#include "tests/peers/TestAccount.h"
#include "tests/peers/XinetdPeer.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTcpServer>
#include <gtest/gtest.h>

using namespace peers;

namespace {

QByteArray everyByteMiB()
{
    QByteArray data(1024 * 1024, '\0');
    QRandomGenerator gen(12);
    for (qsizetype i = 0; i < data.size(); ++i)
        data[i] = char(i < 512 ? i % 256 : gen.bounded(256)); // starts with every value, NUL and 0xFF too
    return data;
}

// The kernel's keep-alive timer of the loopback connection from localPort: {timer kind, expiry
// in hundredths of a second}; kind 2 is the keep-alive timer.
std::pair<int, qint64> tcpTimer(quint16 localPort)
{
    QFile f("/proc/net/tcp");
    if (!f.open(QIODevice::ReadOnly))
        return {-1, 0};
    const QByteArray needle = ":" + QByteArray::number(localPort, 16).toUpper().rightJustified(4, '0') + " ";
    for (const QByteArray &line : f.readAll().split('\n')) {
        const QList<QByteArray> cols = line.simplified().split(' ');
        if (cols.size() > 5 && (cols.at(1) + ' ').endsWith(needle) && cols.at(3) == "01") {
            const QList<QByteArray> timer = cols.at(5).split(':');
            return {timer.value(0).toInt(nullptr, 16), timer.value(1).toLongLong(nullptr, 16)};
        }
    }
    return {-1, 0};
}

} // namespace

TEST(RawTcpClient, EchoesAMebibyteByteExact)
{
    XinetdPeer xinetd;
    xinetd.add(XinetdPeer::internalService("echo", false));
    QString error;
    ASSERT_TRUE(xinetd.start(&error)) << error.toStdString();

    NetworkClient client;
    client.setProtocol(NetworkClient::RawTcp);
    ClientProbe probe(client);
    ASSERT_TRUE(probe.connects("localhost", xinetd.port("echo-tcp"))); // ::1 first, refused, then 127.0.0.1
    const QByteArray data = everyByteMiB();
    client.write(data);
    ASSERT_TRUE(probe.waitForBytes(data.size(), 30000)) << probe.received.size();
    EXPECT_EQ(probe.received.size(), data.size());
    EXPECT_TRUE(probe.received == data);
}

TEST(RawTcpClient, TheLastBytesBeforeTheFarEndClosesAreReadableThenDisconnection)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        QTcpSocket *s = server.nextPendingConnection();
        s->write(QByteArray("last\0words\xff", 11));
        s->disconnectFromHost();
    });
    NetworkClient client;
    client.setProtocol(NetworkClient::RawTcp);
    ClientProbe probe(client);
    probe.readOnArrival = false;
    ASSERT_TRUE(probe.connects("127.0.0.1", server.serverPort()));
    ASSERT_TRUE(probe.waitDisconnected());
    EXPECT_EQ(client.state(), NetworkClient::Disconnected);
    EXPECT_EQ(client.read(), QByteArray("last\0words\xff", 11));
}

TEST(RawTcpClient, ConnectFailuresCompleteWithCodeAndText)
{
    const quint16 closedPort = freeLoopbackPort();
    struct Case {
        QString host;
        int port;
        int code;
    };
    const Case cases[] = {
        {"127.0.0.1", closedPort, NetworkError::ConnectionRefused},
        {"", 23, NetworkError::BadArgument},
        {"127.0.0.1", 70000, NetworkError::BadArgument},
    };
    for (const Case &c : cases) {
        NetworkClient client;
        client.setProtocol(NetworkClient::RawTcp);
        ClientProbe probe(client);
        client.connectToHost(c.host, c.port);
        EXPECT_FALSE(probe.completed); // never from inside the call
        ASSERT_TRUE(probe.waitCompleted());
        EXPECT_EQ(probe.errorCode, c.code) << c.host.toStdString() << ":" << c.port;
        EXPECT_FALSE(probe.errorText.isEmpty());
        EXPECT_EQ(client.state(), NetworkClient::Disconnected);
    }
}

TEST(RawTcpClient, KeepAliveSetsTheKernelTimerToTheInterval)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    for (int interval : {0, 7}) {
        NetworkClient client;
        client.setProtocol(NetworkClient::Telnet);
        client.setKeepAliveInterval(interval);
        ClientProbe probe(client);
        ASSERT_TRUE(probe.connects("127.0.0.1", server.serverPort()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return server.hasPendingConnections(); }, 5000));
        QTcpSocket *far = server.nextPendingConnection();
        const auto [kind, expiry] = tcpTimer(far->peerPort());
        if (interval == 0) {
            EXPECT_NE(kind, 2);
        } else {
            EXPECT_EQ(kind, 2);
            EXPECT_GT(expiry, 0);
            EXPECT_LE(expiry, interval * 100);
        }
        delete far;
    }
}

namespace {

struct ProxyCase {
    const char *name;
    int type;
    const char *user; // the proxy demands this user with the password "pw" when not empty
    const char *host; // the target as the client names it
    const char *recorded;
};

} // namespace

class ProxiedClient : public ::testing::TestWithParam<ProxyCase>
{};

TEST_P(ProxiedClient, ReachesTheEchoServerThroughTheProxy)
{
    const ProxyCase c = GetParam();
    XinetdPeer xinetd;
    xinetd.add(XinetdPeer::internalService("echo", false));
    QString error;
    ASSERT_TRUE(xinetd.start(&error)) << error.toStdString();
    LoopbackProxy proxy;
    ASSERT_TRUE(proxy.listen());
    if (*c.user)
        proxy.requireLogon(c.user, "pw");

    NetworkClient client;
    client.setProtocol(NetworkClient::RawTcp);
    client.setProxyType(c.type);
    client.setProxyHost("127.0.0.1");
    client.setProxyPort(proxy.port());
    client.setProxyUser(QString::fromLatin1(c.user));
    client.setProxyPassword("pw");
    ClientProbe probe(client);
    const quint16 port = xinetd.port("echo-tcp");
    ASSERT_TRUE(probe.connects(QString::fromLatin1(c.host), port));
    EXPECT_EQ(proxy.requests, QStringList{QString::fromLatin1(c.recorded).arg(port)});
    const QByteArray data("through\0the\xffproxy", 17);
    client.write(data);
    ASSERT_TRUE(probe.waitForBytes(data.size()));
    EXPECT_EQ(probe.received, data);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ProxiedClient,
    ::testing::Values(ProxyCase{"Socks4", TcpConnector::Socks4, "", "localhost", "socks4 127.0.0.1:%1 "},
                      ProxyCase{"Socks4WithUser", TcpConnector::Socks4, "ann", "127.0.0.1", "socks4 127.0.0.1:%1 ann"},
                      ProxyCase{"Socks4a", TcpConnector::Socks4a, "ann", "localhost", "socks4a localhost:%1 ann"},
                      ProxyCase{"Socks5", TcpConnector::Socks5, "", "localhost", "socks5 localhost:%1 "},
                      ProxyCase{"Socks5WithLogon", TcpConnector::Socks5, "ann", "localhost", "socks5 localhost:%1 ann"},
                      ProxyCase{"Http", TcpConnector::HttpConnect, "", "localhost", "http localhost:%1 "},
                      ProxyCase{"HttpWithLogon", TcpConnector::HttpConnect, "ann", "127.0.0.1", "http 127.0.0.1:%1 ann:pw"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ProxiedClientFailure, RefusalsAndUnknownTypesCompleteWithAnError)
{
    LoopbackProxy proxy;
    ASSERT_TRUE(proxy.listen());
    proxy.requireLogon("ann", "pw");
    const quint16 closedPort = freeLoopbackPort();
    struct Case {
        int type;
        const char *password;
        quint16 targetPort;
        int code;
    };
    const Case cases[] = {
        {TcpConnector::Socks5, "wrong", 9, NetworkError::ProxyFailed},
        {TcpConnector::HttpConnect, "wrong", 9, NetworkError::ProxyFailed},
        {TcpConnector::Socks4, "pw", closedPort, NetworkError::ProxyFailed},
        {TcpConnector::Socks5, "pw", closedPort, NetworkError::ProxyFailed},
        {TcpConnector::Relay, "pw", 9, NetworkError::ProxyTypeNotAvailable},
    };
    for (const Case &c : cases) {
        NetworkClient client;
        client.setProtocol(NetworkClient::RawTcp);
        client.setProxyType(c.type);
        client.setProxyHost("127.0.0.1");
        client.setProxyPort(proxy.port());
        client.setProxyUser("ann");
        client.setProxyPassword(c.password);
        ClientProbe probe(client);
        client.connectToHost("127.0.0.1", c.targetPort);
        ASSERT_TRUE(probe.waitCompleted());
        EXPECT_EQ(probe.errorCode, c.code) << c.type << " " << c.password << " " << probe.errorText.toStdString();
        EXPECT_EQ(client.state(), NetworkClient::Disconnected);
    }
}

TEST(ProxiedClient, SshWorksThroughSocks5AndHttpProxies)
{
    QString error;
    ASSERT_TRUE(TestAccount::ensure(&error)) << error.toStdString();
    SshdPeer sshd;
    ASSERT_TRUE(sshd.start(&error)) << error.toStdString();
    LoopbackProxy proxy;
    ASSERT_TRUE(proxy.listen());
    for (int type : {int(TcpConnector::Socks5), int(TcpConnector::HttpConnect)}) {
        NetworkClient client;
        client.setProtocol(NetworkClient::Ssh2);
        client.setLogin(TestAccount::name());
        client.setPassword(TestAccount::password());
        client.setProxyType(type);
        client.setProxyHost("127.0.0.1");
        client.setProxyPort(proxy.port());
        ClientProbe probe(client);
        ASSERT_TRUE(probe.connects("127.0.0.1", sshd.port()));
        client.write("echo via$((3*3))proxy\n");
        EXPECT_TRUE(probe.waitFor("via9proxy"));
    }
    EXPECT_EQ(proxy.requests.size(), 2);
}

TEST(RawTcpClient, AConnectCutShortRaisesNothingAndTheNextOneCompletesOnce)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    for (int protocol : {int(NetworkClient::RawTcp), int(NetworkClient::Ssh1)}) {
        NetworkClient client;
        client.setProtocol(protocol);
        int completions = 0;
        QObject::connect(&client, &NetworkClient::connectCompleted, [&] { ++completions; });
        client.connectToHost("127.0.0.1", server.serverPort());
        client.disconnectFromHost();
        EXPECT_EQ(client.state(), NetworkClient::Disconnected);
        client.setProtocol(NetworkClient::RawTcp);
        client.connectToHost("localhost", server.serverPort()); // a name lookup first: slower than the first attempt
        ASSERT_TRUE(QTest::qWaitFor([&] { return completions > 0; }, 5000));
        EXPECT_EQ(client.state(), NetworkClient::Connected);
        // The peer sees the second connection only; once it has, nothing more was pending.
        ASSERT_TRUE(QTest::qWaitFor([&] { return server.hasPendingConnections(); }, 5000));
        delete server.nextPendingConnection();
        EXPECT_EQ(completions, 1) << protocol;
    }
}
