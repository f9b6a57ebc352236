// Quick-connect sessions against real servers: the session that the action builds goes to
// the network client exactly as the session window hands it on.
#include "QuickConnectFixture.h"

#include "platform/transports/NetworkClient.h"
#include "session/connection/NetworkLink.h"
#include "session/core/SessionWindowState.h"
#include "tests/peers/SshdPeer.h"
#include "tests/peers/TestAccount.h"
#include "tests/peers/XinetdPeer.h"

#include <QSignalSpy>

namespace {

// The servers are started once for the suite and held in static members, while each test gets a
// window, bar and folder of its own. A start that fails leaves its reason in setupError.
class QuickConnectPeers : public QuickConnectFixture
{
protected:
    static void SetUpTestSuite()
    {
        QString error;
        if (!peers::TestAccount::ensure(&error)) {
            setupError = "test account: " + error;
            return;
        }
        xinetd = std::make_unique<peers::XinetdPeer>();
        xinetd->add(peers::XinetdPeer::externalService("telnet", "/usr/sbin/telnetd"));
        if (!xinetd->start(&error))
            setupError = "xinetd: " + error;
        sshd = std::make_unique<peers::SshdPeer>();
        // sshd is not started once an earlier step has failed, so the first reason is the one
        // reported.
        if (setupError.isEmpty() && !sshd->start(&error))
            setupError = "sshd: " + error;
    }
    static void TearDownTestSuite()
    {
        xinetd.reset();
        sshd.reset();
    }

    void SetUp() override
    {
        // FAIL here makes GoogleTest skip the test body, so no test tries to reach a server that
        // is not running. TearDown still runs.
        if (!setupError.isEmpty())
            FAIL() << setupError.toStdString();
        QuickConnectFixture::SetUp();
    }

    // Builds the session of target and opens it on a network client as a window would.
    int connect(qint32 method, const QString &target, NetworkClient &client, NetworkLink &link)
    {
        opened.clear();
        OpenQuickConnectSession(method, target);
        EXPECT_EQ(opened.size(), 1);
        if (opened.isEmpty())
            return -1;
        // The spy exists before the link opens because the attempt may complete during open. That
        // is also why the wait below is skipped when a result is already there.
        QSignalSpy done(&client, &NetworkClient::connectCompleted);
        // The answer goes back through the pointer while the signal is being emitted, so the host
        // key is accepted on the spot.
        QObject::connect(&client, &NetworkClient::hostKeyReceived, &client, [](const QString &, bool *accept) { *accept = true; });
        link.open(*opened.last());
        // No result within 15 seconds gives -1; otherwise the signal's first argument is returned,
        // 0 meaning connected.
        if (done.isEmpty() && !done.wait(15000))
            return -1;
        return done.first().at(0).toInt();
    }

    static inline std::unique_ptr<peers::XinetdPeer> xinetd;
    static inline std::unique_ptr<peers::SshdPeer> sshd;
    static inline QString setupError;
    SessionWindowState state;
};

TEST_F(QuickConnectPeers, TelnetReachesTheLoginPrompt)
{
    NetworkClient client;
    NetworkLink link(client, state);
    const QString target = QStringLiteral("telnet://127.0.0.1:%1").arg(xinetd->port(QStringLiteral("telnet")));
    ASSERT_EQ(connect(qcTelnet, target, client, link), 0);
    QByteArray seen;
    QSignalSpy data(&client, &NetworkClient::dataArrived);
    // Reads before it waits, since the prompt may have arrived before the spy was made. Ten
    // seconds without data end the loop, and the check below then prints what was seen.
    while (!seen.contains("login:")) {
        seen += client.read();
        if (!seen.contains("login:") && !data.wait(10000))
            break;
    }
    EXPECT_TRUE(seen.contains("login:")) << seen.toStdString();
}

TEST_F(QuickConnectPeers, SshLogsOnWithTheTargetsCredentials)
{
    NetworkClient client;
    NetworkLink link(client, state);
    const QString target = QStringLiteral("ssh://%1:%2@127.0.0.1:%3")
                               .arg(peers::TestAccount::name(), peers::TestAccount::password())
                               .arg(sshd->port());
    EXPECT_EQ(connect(qcSSH, target, client, link), 0);
    // The client's login must come from the target, as no template is written here.
    EXPECT_EQ(client.login(), peers::TestAccount::name());
}

TEST_F(QuickConnectPeers, APortAboveTheRangeEndsInTheConnectError)
{
    NetworkClient client;
    NetworkLink link(client, state);
    // A spy of the test's own, because the one inside connect is gone when that returns and the
    // message is in the signal's second argument.
    QSignalSpy done(&client, &NetworkClient::connectCompleted);
    EXPECT_NE(connect(qcTelnet, QStringLiteral("telnet:127.0.0.1:70000"), client, link), 0);
    ASSERT_FALSE(done.isEmpty());
    EXPECT_EQ(done.first().at(1).toString(), QStringLiteral("Port 70000 is out of range."));
}

} // namespace
