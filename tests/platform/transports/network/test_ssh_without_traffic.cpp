// What an SSH session does on its own while nothing else moves on the connection: it gives
// up on a server that never answers, and it tells the server of a new terminal size at once.
#include "ClientProbe.h"

#include "platform/transports/NetworkError.h"
#include "tests/peers/SshdPeer.h"
#include "tests/peers/TestAccount.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTest>
#include <gtest/gtest.h>

using namespace peers;

namespace {

void logOnAsTestAccount(NetworkClient &client)
{
    client.setProtocol(NetworkClient::Ssh2);
    client.setLogin(TestAccount::name());
    client.setPassword(TestAccount::password());
    client.setAuthentication(NetworkClient::Password);
}

class SshdFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        QString error;
        ASSERT_TRUE(TestAccount::ensure(&error)) << error.toStdString();
        s_sshd = new SshdPeer;
        ASSERT_TRUE(s_sshd->start(&error)) << error.toStdString();
    }
    static void TearDownTestSuite()
    {
        delete s_sshd;
        s_sshd = nullptr;
    }

    static SshdPeer *s_sshd;
};

SshdPeer *SshdFixture::s_sshd = nullptr;

} // namespace

// A server that takes the connection and never sends its version line.
TEST(SshSilentServer, TheConnectEndsWithTheReasonAfterTheTimeOut)
{
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    NetworkClient client;
    logOnAsTestAccount(client);
    client.setConnectTimeout(2);
    ClientProbe probe(client);
    QElapsedTimer clock;
    clock.start();
    client.connectToHost("127.0.0.1", silent.serverPort());
    ASSERT_TRUE(probe.waitCompleted(60000)) << "still waiting after a minute";
    EXPECT_GE(clock.elapsed(), 1500);
    EXPECT_EQ(probe.errorCode, NetworkError::TimedOut);
    EXPECT_TRUE(probe.errorText.contains("no answer from the SSH server within 2 s")) << probe.errorText.toStdString();
    EXPECT_TRUE(probe.fingerprint.isEmpty());
    EXPECT_EQ(client.state(), NetworkClient::Disconnected);
    EXPECT_EQ(probe.disconnections, 0);
}

// The host-key question may keep the user a while: that time is not the server's.
TEST_F(SshdFixture, TheHostKeyQuestionDoesNotCountTowardsTheTimeOut)
{
    NetworkClient client;
    logOnAsTestAccount(client);
    client.setConnectTimeout(1);
    bool asked = false;
    QObject::connect(&client, &NetworkClient::hostKeyReceived, [&](const QString &, bool *accept) {
        asked = true;
        QTest::qWait(2500); // the user reads the fingerprint, with the event loop running
        *accept = true;
    });
    ClientProbe probe(client);
    ASSERT_TRUE(probe.connects("127.0.0.1", s_sshd->port()));
    EXPECT_TRUE(asked);
    client.disconnectFromHost();
}

// A size change goes to the server while the shell is silent: nothing written or read after
// it. The session window sets the rows and then the columns, two requests in a row.
TEST_F(SshdFixture, ASizeChangeReachesTheServerWithoutAnotherWrite)
{
    NetworkClient client;
    logOnAsTestAccount(client);
    client.setColumns(80);
    client.setRows(24);
    ClientProbe probe(client);
    ASSERT_TRUE(probe.connects("127.0.0.1", s_sshd->port()));
    // A shell that says nothing until the terminal's size changes, then prints the new size.
    client.write("sh -c 'trap \"echo \\\"[\\$(stty size)]\\\"\" WINCH; echo RE$((1))ADY; "
                 "while :; do sleep 1; done'\n");
    ASSERT_TRUE(probe.waitFor("RE1ADY")) << probe.received.toStdString();
    const struct {
        int rows;
        int columns;
        QByteArray shown;
    } steps[] = {{24, 132, "[24 132]"}, {30, 80, "[30 80]"}};
    for (const auto &step : steps) {
        probe.received.clear();
        client.setRows(step.rows);
        client.setColumns(step.columns);
        EXPECT_TRUE(probe.waitFor(step.shown)) << step.columns << ": " << probe.received.toStdString();
    }
    client.disconnectFromHost();
}
