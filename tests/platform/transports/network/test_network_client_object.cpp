/*
 * Drives a network client by name, through its scripting object, and checks the effects on the
 * client itself and at a plain TCP server on loopback. Properties are set before connecting;
 * connecting and data arrival need the event loop, so the test waits for them before it compares.
 * The second test destroys the client first and expects the object that outlives it to raise an
 * error.
 */
#include "ClientProbe.h"

#include "platform/automation/AutomationError.h"
#include "platform/transports/NetworkClientObject.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

using namespace automation;

TEST(NetworkClientObject, ScriptsSetUpConnectWriteAndReadByName)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QTcpSocket *far = nullptr;
    QObject::connect(&server, &QTcpServer::newConnection, [&] { far = server.nextPendingConnection(); });

    NetworkClient client;
    ObjectRef object(new NetworkClientObject(&client));
    object->let(u"PROTOCOL", Variant(std::int32_t(NetworkClient::RawTcp)));
    object->let(u"login", Variant(QStringLiteral("ann")));
    object->let(u"Password", Variant(QStringLiteral("secret")));
    // The index comes first and the value last: option 1 is set to 1.
    Variant option[] = {Variant(std::int32_t(1)), Variant(std::int32_t(1))};
    object->invoke(object->requireMemberId(u"TelnetNegotiation"), InvokePropertyPut, option);
    EXPECT_EQ(client.protocol(), NetworkClient::RawTcp);
    EXPECT_EQ(client.login(), "ann");
    EXPECT_EQ(client.password(), "secret");
    EXPECT_EQ(client.telnetNegotiation(1), 1);
    EXPECT_EQ(object->get(u"TelnetNegotiation", {Variant(std::int32_t(3))}), Variant(std::int32_t(4)));
    // Secrets go in, never out.
    EXPECT_THROW(object->get(u"Password"), AutomationError);
    EXPECT_THROW(object->get(u"ProxyPassword"), AutomationError);

    ClientProbe probe(client);
    // Otherwise the probe would take the bytes that the script's own reads below are to find.
    probe.readOnArrival = false;
    object->call(u"Connect", {Variant(QStringLiteral("127.0.0.1")), Variant(std::int32_t(server.serverPort()))});
    EXPECT_EQ(object->get(u"State"), Variant(std::int32_t(NetworkClient::Connecting)));
    ASSERT_TRUE(probe.waitCompleted());
    ASSERT_EQ(probe.errorCode, 0);
    EXPECT_EQ(object->get(u"HostName"), Variant(QStringLiteral("127.0.0.1")));
    // The client can complete before the server's handler has run, and far is used below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return far != nullptr; }, 5000));

    // Text is bytes one to one, NUL and 0xFF included.
    const QString text = QString::fromLatin1(QByteArray("a\0b\xff", 4));
    object->call(u"Write", {Variant(text)});
    ASSERT_TRUE(QTest::qWaitFor([&] { return far->bytesAvailable() >= 4; }, 5000));
    const QByteArray got = far->readAll();
    EXPECT_EQ(got, QByteArray("a\0b\xff", 4));
    far->write(got + "rest");
    // Four echoed bytes and the four of the word rest; they may arrive in pieces, so the total is
    // awaited before it is compared.
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.bytesAvailable() >= 8; }, 5000));
    EXPECT_EQ(object->get(u"BytesAvailable"), Variant(std::int32_t(8)));
    EXPECT_EQ(object->call(u"Read", {Variant(std::int32_t(4)), Variant(std::int32_t(8))}), Variant(text));
    // Without arguments it returns all that the first read left.
    EXPECT_EQ(object->call(u"Read"), Variant(QStringLiteral("rest")));
    object->call(u"Disconnect");
    EXPECT_EQ(client.state(), NetworkClient::Disconnected);
}

TEST(NetworkClientObject, RaisesObjectVariableNotSetOnceTheClientIsGone)
{
    auto *client = new NetworkClient;
    ObjectRef object(new NetworkClientObject(client));
    // Shows that the property works while the client lives, so the error below comes from its
    // deletion.
    EXPECT_EQ(object->get(u"Rows"), Variant(std::int32_t(25)));
    delete client;
    try {
        object->get(u"Rows");
        FAIL() << "no error";
    } catch (const AutomationError &e) {
        EXPECT_EQ(e.number(), Errors::ObjectVariableNotSet);
    }
}
