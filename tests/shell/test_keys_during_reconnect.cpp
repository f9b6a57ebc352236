// Keys typed in the terminal view while the window's connection is on its way, in the real main
// window: during Session > Connection > Reconnect of an SSH session (the test sshd) they are
// kept and reach the new shell once it is up; where the connection does not come back they
// are not sent to a later one, and a box says they were not sent.

#include "tests/shell/FirstStartFixture.h"
#include "tests/shell/SessionFileWindow.h"
#include "tests/peers/RecordingPeer.h"
#include "tests/peers/SshdPeer.h"
#include "tests/peers/TestAccount.h"

#include "model/LogonMethods.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "platform/terminal/TerminalViewControl.h"
#include "platform/transports/NetworkClient.h"
#include "platform/ui/ScriptedPrompts.h"
#include "session/connection/SessionConnection.h"
#include "model/modDefaultSession.h"
#include "session/window/frmSession.h"

#include <QAction>
#include <QDir>
#include <QTest>

#include <memory>

using peers::TestAccount;

namespace {

class KeysDuringReconnectTest : public FirstStartFixture
{
protected:
    static void SetUpTestSuite() { sshd = peers::sshdForTestAccount(&setupError); }
    static void TearDownTestSuite() { sshd.reset(); }

    void SetUp() override
    {
        FirstStartFixture::SetUp();
        if (!setupError.isEmpty())
            FAIL() << setupError.toStdString();
        mainLoadServices().endProcess = [] {};
        firstStart();
        ASSERT_TRUE(QDir().mkpath(objPreferences.SessionDirectory));
    }

    // A session in the terminal view, opened from its file as a user opens it.
    frmSession &openTerminalSession(const QString &name, const std::function<void(clsSession &)> &edit)
    {
        return openSessionFileWindow(QDir(objPreferences.SessionDirectory).filePath(name + ".ztf"),
                                     [&](clsSession &s) {
                                         SetSessionDefaults(s);
                                         s.sHost = QStringLiteral("127.0.0.1");
                                         s.TerminalEmulation = 1;
                                         s.TerminalActive = true;
                                         edit(s);
                                     });
    }

    static bool up(frmSession &w)
    {
        return QTest::qWaitFor([&] { return w.state().cnConnectionState == 1 && w.connection().linkUp(); }, 30000);
    }
    static bool down(frmSession &w)
    {
        return QTest::qWaitFor([&] { return w.state().cnConnectionState == 0; }, 30000);
    }

    // Session > Connection > Reconnect, as the user picks it, with the keyboard in the
    // terminal view.
    void reconnect(frmSession &w)
    {
        w.widgets().TelnetDLX->setFocus();
        main->abMenu()->tool(QStringLiteral("popConnection"), QStringLiteral("reconnect"))->action()->trigger();
    }

    static void type(frmSession &w, const QString &text)
    {
        QTest::keyClicks(w.widgets().TelnetDLX, text);
    }

    static QString screen(frmSession &w) { return w.widgets().TelnetDLX->screenText(); }

    static inline std::unique_ptr<peers::SshdPeer> sshd;
    static inline QString setupError;
    ui::ScriptedPrompts prompts;
};

} // namespace

// The shell runs what was typed while the connection was down and while it came back: the
// line's answer (the shell's arithmetic) shows, and no box was needed.
TEST_F(KeysDuringReconnectTest, KeysTypedDuringAReconnectReachTheNewShell)
{
    // The unknown host key is kept at the first connect: the reconnect asks nothing.
    prompts.answerMessage(ui::vbYes);
    frmSession &w = openTerminalSession("ssh", [](clsSession &s) {
        s.ConnectionMethod = 10;
        s.lPort = sshd->port();
        s.SSHAuthenticationMethod = lmPasswordAtConnection;
        s.sUsername = TestAccount::name();
        s.sPassword = TestAccount::password();
        s.bAutoConnect = true;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen(w).contains(QStringLiteral("$ ")); }, 30000))
        << screen(w).toStdString();
    prompts.clear();

    reconnect(w);
    ASSERT_TRUE(down(w)) << "the reconnect never took the connection down";
    type(w, QStringLiteral("echo RECON-SSH-"));
    // The new connect under way (or already up on a quick machine).
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.state().cnConnectionState == 1; }, 30000));
    type(w, QStringLiteral("$((6*7))"));
    QTest::keyClick(w.widgets().TelnetDLX, Qt::Key_Return);
    ASSERT_TRUE(up(w));
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen(w).contains(QStringLiteral("RECON-SSH-42")); }, 30000))
        << screen(w).toStdString();
    EXPECT_TRUE(prompts.lastMessage().title.isEmpty()) << prompts.lastMessage().text.toStdString();
}

// A reconnect to a far end that refuses it: the keys typed meanwhile are not sent to the
// connection made later, and a box says how many were not sent.
TEST_F(KeysDuringReconnectTest, KeysTypedDuringAFailedReconnectAreNotSentLater)
{
    peers::RecordingPeer peer;
    QString error;
    ASSERT_TRUE(peer.start(&error)) << error.toStdString();
    quint16 refusing = 0;
    {
        peers::RecordingPeer gone;
        ASSERT_TRUE(gone.start(&error)) << error.toStdString();
        refusing = gone.port();
    }
    frmSession &w = openTerminalSession("raw", [&](clsSession &s) {
        s.ConnectionMethod = 8;
        s.lPort = peer.port();
    });
    ASSERT_EQ(w.CONNECTION_STATE(1), 1);
    ASSERT_TRUE(up(w));
    ASSERT_TRUE(peer.waitForClient(10000));

    // The far end moved away meanwhile.
    w.objSession->lPort = refusing;
    reconnect(w);
    ASSERT_TRUE(down(w));
    type(w, QStringLiteral("lost"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return prompts.lastMessage().title == QLatin1String("Typed Keys Not Sent"); },
                                30000))
        << "no box said the keys were not sent";
    EXPECT_TRUE(prompts.lastMessage().text.contains(QStringLiteral("4 keys"))) << prompts.lastMessage().text.toStdString();
    EXPECT_EQ(w.state().cnConnectionState, 0);

    // Back to the far end: only what is typed now reaches it.
    w.objSession->lPort = peer.port();
    peer.clear();
    ASSERT_EQ(w.CONNECTION_STATE(1), 1);
    ASSERT_TRUE(up(w));
    type(w, QStringLiteral("new"));
    ASSERT_TRUE(peer.waitForBytes(3, 10000)) << peer.bytes().toStdString();
    EXPECT_EQ(peer.bytes(), "new");
}
