// Quick connect in the real main window: the targets typed into the toolbar open session
// windows that connect to real servers on loopback.
#include "tests/shell/QuickConnectTemplateFixture.h"

#include "documents/DocumentRegistry.h"
#include "documents/DocumentWindowArray.h"
#include "manager/modQuickConnect.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "platform/lineview/LineViewControl.h"
#include "platform/transports/NetworkClient.h"
#include "platform/ui/ScriptedPrompts.h"
#include "preferences/clsProgramPreferences.h"
#include "session/connection/SessionConnection.h"
#include "model/modDefaultSession.h"
#include "model/modSessionFile.h"
#include "session/window/frmSession.h"
#include "tests/peers/SshdPeer.h"
#include "tests/peers/TestAccount.h"
#include "tests/peers/XinetdPeer.h"

#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

namespace {

using peers::TestAccount;

// One telnetd under xinetd and one sshd for the file; a template that connects at once.
class QuickConnectWindowsTest : public QuickConnectTemplateFixture
{
protected:
    // Both servers are started once and shared by the tests of the suite. A failure here is only
    // stored as text in setupError; SetUp then turns it into a failure of each test, with the
    // cause in its message.
    static void SetUpTestSuite()
    {
        QString error;
        // Without the account neither server is created, so both pointers stay null, which the
        // resets in TearDownTestSuite accept.
        if (!TestAccount::ensure(&error)) {
            setupError = "test account: " + error;
            return;
        }
        xinetd = std::make_unique<peers::XinetdPeer>();
        xinetd->add(peers::XinetdPeer::externalService("telnet", "/usr/sbin/telnetd"));
        if (!xinetd->start(&error))
            setupError = "xinetd: " + error;
        sshd = std::make_unique<peers::SshdPeer>();
        // sshd is started only when nothing has failed yet, so setupError keeps the first cause
        // and is not overwritten by a later one.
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
        // FAIL returns from SetUp, so the base fixture is not set up, and GoogleTest then skips
        // the test's body.
        if (!setupError.isEmpty())
            FAIL() << setupError.toStdString();
        QuickConnectTemplateFixture::SetUp();
    }

    // The session window the target opened, or null.
    frmSession *open(qint32 method, const QString &target)
    {
        // The count is compared right after the call, without waiting, so the window has to be
        // registered before OpenQuickConnectSession returns. Only a growth of exactly one makes
        // LastDocumentID the window of this target; anything else gives null.
        const qint32 before = DocumentRegistry.Count();
        OpenQuickConnectSession(method, target);
        if (DocumentRegistry.Count() != before + 1)
            return nullptr;
        return dynamic_cast<frmSession *>(DocumentWindows(LastDocumentID));
    }
    // Latin-1 turns each byte into one character, so no byte sequence can fail to decode.
    static QString shown(frmSession *w) { return QString::fromLatin1(w->RT()->text()); }

    static inline std::unique_ptr<peers::XinetdPeer> xinetd;
    static inline std::unique_ptr<peers::SshdPeer> sshd;
    static inline QString setupError;
};

TEST_F(QuickConnectWindowsTest, TelnetReachesTheLoginPrompt)
{
    // The label is the target without its scheme: the recent list and the session name are
    // expected to hold host and port alone.
    const QString label = QString("127.0.0.1:%1").arg(xinetd->port("telnet"));
    frmSession *w = open(qcTelnet, "telnet://" + label);
    ASSERT_NE(w, nullptr);
    // The main window's toolbar keeps the target; the window is named after it.
    EXPECT_EQ(main->abMenu()->tool("tbQuickConnect", "QCTelnet")->listText(0), label);
    EXPECT_EQ(w->objSession->sSessionName, "<QC> " + label);
    EXPECT_EQ(w->objSession->sSessionFile, config.path() + "/QuickConnect.xml");
    // The prompt comes from telnetd itself, so seeing it in the view proves the whole way from
    // socket to screen, not just an accepted connection.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(w).contains("login:"); }, 15000)) << shown(w).toStdString();
    EXPECT_EQ(w->state().cnConnectionState, 1);
}

TEST_F(QuickConnectWindowsTest, SshLogsOnWithTheTargetsCredentials)
{
    // The unknown host key: connect this time without keeping it.
    prompts.answerMessage(ui::vbNo);
    // The name and password fill %1 and %2 in one step, and the port takes the remaining %3.
    frmSession *w = open(qcSSH, QString("ssh://%1:%2@127.0.0.1:%3")
                                    .arg(TestAccount::name(), TestAccount::password())
                                    .arg(sshd->port()));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->objSession->sUsername, TestAccount::name());
    // The target typed contains the password, so a caption built from the raw target would show
    // it.
    EXPECT_FALSE(w->Caption().contains(TestAccount::password()));
    NetworkClient &client = w->connection().networkClient();
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.state() == NetworkClient::Connected; }, 15000))
        << w->widgets().txtErrorMessage->toPlainText().toStdString();
    EXPECT_EQ(client.login(), TestAccount::name());
    EXPECT_EQ(w->state().cnConnectionState, 1);
}

TEST_F(QuickConnectWindowsTest, APortAboveTheRangeEndsInTheConnectError)
{
    // TCP ports end at 65535. The session must keep 70000 as typed; cut to 16 bits it would become
    // 4464 (70000 - 65536) and the connection would go to a wrong port without any message.
    frmSession *w = open(qcTelnet, "telnet:127.0.0.1:70000");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->objSession->lPort, 70000);
    const QPlainTextEdit *panel = w->widgets().txtErrorMessage;
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->toPlainText().contains("Port 70000 is out of range."); }, 15000))
        << panel->toPlainText().toStdString();
    EXPECT_EQ(w->state().cnConnectionState, 0);
}

} // namespace
