#include "ConnectionFixture.h"

#include "platform/transports/NetworkClient.h"
#include "preferences/clsProgramPreferences.h"
#include "tests/peers/TestAccount.h"
#include "tests/peers/XinetdPeer.h"
#include "model/LogonMethods.h"

#include <QRegularExpression>
#include <QTest>

using peers::TestAccount;

// The logon typed as text into telnetd once its prompt arrives, then the start commands.
class LogonByTextTest : public ConnectionFixture
{
protected:
    void TearDown() override
    {
        objPreferences.GlobalCommands.clear();
        ConnectionFixture::TearDown();
    }
};

// With the prompt wait the logon starts when "login:" arrives (matched ignoring case);
// without it, at the connect, whatever prompt is set.
TEST_F(LogonByTextTest, TelnetdLogonThenShellCommands)
{
    QString error;
    ASSERT_TRUE(TestAccount::ensure(&error)) << error.toStdString();
    peers::XinetdPeer xinetd;
    xinetd.add(peers::XinetdPeer::externalService("telnet", "/usr/sbin/telnetd"));
    ASSERT_TRUE(xinetd.start(&error)) << error.toStdString();
    objPreferences.GlobalCommands = {"", "echo G\"3\""};
    for (const bool wait : {true, false}) {
        SCOPED_TRACE(wait ? "waiting for the prompt" : "at the connect");
        frmSession *w = openWindow([&](clsSession &s) {
            s.ConnectionMethod = 0;
            s.lPort = xinetd.port("telnet");
            s.SSHAuthenticationMethod = lmPasswordAsText;
            s.bAutoLogonWaitForPrompt = wait;
            s.sAutoLogonPrompt = wait ? "LOGIN:" : "never shown>";
            s.sUsername = TestAccount::name();
            s.sPassword = TestAccount::password();
            s.bUseGlobalStartCmd = true;
            s.bUseLocalStartCmd = true;
            s.sLocalStartCommands = "echo A\"1\"||||echo B\"2\"||";
        });
        w->stateForWrite().TerminatingCharacter = "\r";
        const auto shown = [w] { return QString::fromLatin1(w->RT()->text()); };
        const auto connected = [w] { return w->connection().networkClient().state() == NetworkClient::Connected; };
        ASSERT_EQ(w->CONNECTION_STATE(1), 1);
        if (wait) {
            // Nothing is typed before the prompt.
            ASSERT_TRUE(QTest::qWaitFor([&] { return w->timers().tmrAutoLogon.Enabled(); }, 15000))
                << shown().toStdString();
        } else {
            ASSERT_TRUE(QTest::qWaitFor(connected, 15000));
            EXPECT_TRUE(w->timers().tmrAutoLogon.Enabled()) << "started by the connect";
            // The tick comes half a second after the connect; login has asked by then.
            ASSERT_TRUE(QTest::qWaitFor([&] { return shown().contains("login:"); }, 15000)) << shown().toStdString();
        }
        ASSERT_TRUE(timers->tick(500)); // the user name
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown().contains("Password:", Qt::CaseInsensitive); }, 15000))
            << shown().toStdString();
        ASSERT_TRUE(timers->tick(500)); // the password
        ASSERT_TRUE(w->timers().tmrAutoSendCommands.Enabled());
        // The shell's prompt first: login drops what was typed before the shell starts.
        const QRegularExpression prompt("[$#>] ?$");
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown().trimmed().size() && shown().contains(prompt); }, 15000))
            << shown().toStdString();
        ASSERT_TRUE(timers->tick(500)); // the start commands
        // The shell's answers (the quotes keep the echoed command lines from matching).
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown().contains("B2"); }, 15000)) << shown().toStdString();
        const QString text = shown();
        const qsizetype g = text.indexOf("G3"), a = text.indexOf("A1"), b = text.indexOf("B2");
        EXPECT_TRUE(g >= 0 && g < a && a < b) << text.toStdString();
        EXPECT_FALSE(text.contains(TestAccount::password())) << "telnetd does not echo the password";
        w->CONNECTION_STATE(0);
        delete w->subWindow();
    }
}
