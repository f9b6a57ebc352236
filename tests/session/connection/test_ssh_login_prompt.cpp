#include "ConnectionFixture.h"

#include "platform/transports/NetworkClient.h"
#include "session/connection/frmSSHAuthentication.h"
#include "tests/peers/SshdPeer.h"
#include "tests/peers/TestAccount.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using peers::TestAccount;

// The credential prompt after sshd refuses a logon, answered through its widgets.
class SshLoginPromptTest : public ConnectionFixture
{
protected:
    static void SetUpTestSuite()
    {
        QString error;
        sshd = std::make_unique<peers::SshdPeer>();
        if (!TestAccount::ensure(&error) || !sshd->start(&error))
            setupError = error.isEmpty() ? QStringLiteral("sshd") : error;
    }
    static void TearDownTestSuite() { sshd.reset(); }
    void SetUp() override
    {
        ConnectionFixture::SetUp();
        if (!setupError.isEmpty())
            FAIL() << setupError.toStdString();
    }
    void TearDown() override
    {
        frmSSHAuthentication::setShowHook(nullptr);
        ConnectionFixture::TearDown();
    }

    struct Answer {
        bool ok = true;
        QString user, password;
        bool remember = false;
    };

    // A window for sshd without credentials, its connect refused.
    frmSession *refusedWindow(SessionRef *session)
    {
        frmSession *w = openWindow([&](clsSession &s) {
            s.ConnectionMethod = 10;
            s.lPort = sshd->port();
            s.SSHAuthenticationMethod = 0;
            s.sUsername = "stored";
            s.sPassword = "stored secret";
        });
        *session = w->objSession;
        trackConnects(w);
        if (w->CONNECTION_STATE(1) != 1 || !waitRefusedOrConnected(w))
            return nullptr;
        return w;
    }
    void trackConnects(frmSession *w)
    {
        NetworkClient &client = part(w).networkClient();
        QObject::connect(&client, &NetworkClient::hostKeyReceived, w, [](const QString &, bool *accept) { *accept = true; });
        QObject::connect(&client, &NetworkClient::connectCompleted, w, [this](int code, const QString &) { codes.append(code); });
    }
    bool waitRefusedOrConnected(frmSession *)
    {
        const qsizetype before = codes.size();
        return QTest::qWaitFor([&] { return codes.size() > before; }, 15000);
    }
    // Ticks the prompt timer, answering the dialog if it comes; false when none came.
    bool prompt(frmSession *w, const Answer &answer, std::function<void()> meanwhile = {})
    {
        bool shown = false;
        frmSSHAuthentication::setShowHook([&](frmSSHAuthentication &d) {
            shown = true;
            seen = {true, d.txtLogonUserName->text(), d.txtLogonPassword->text(), d.chkRemember->isChecked()};
            if (meanwhile)
                meanwhile();
            d.txtLogonUserName->setText(answer.user);
            d.txtLogonPassword->setText(answer.password);
            d.chkRemember->setChecked(answer.remember);
            (answer.ok ? d.cmdOK : d.cmdCancel)->click();
        });
        if (!w->timers().tmrPromptLogin.Enabled())
            return false;
        timers->tick(500);
        return shown;
    }
    QString count(frmSession *w) { return automation::CStr(w->timers().tmrPromptLogin.Tag()); }

    static inline std::unique_ptr<peers::SshdPeer> sshd;
    static inline QString setupError;
    QList<int> codes;
    Answer seen;
};

TEST_F(SshLoginPromptTest, RememberedOrForThisWindow)
{
    const QString account = TestAccount::name(), secret = TestAccount::password();
    for (bool remember : {true, false}) {
        SCOPED_TRACE(remember);
        SessionRef s;
        frmSession *w = refusedWindow(&s);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(codes.last(), 30002);
        ASSERT_TRUE(prompt(w, {true, account, secret, remember}));
        // The dialog was filled from the window's temporary credentials (method 0).
        EXPECT_FALSE(seen.remember);
        EXPECT_EQ(seen.user, "");
        ASSERT_TRUE(waitRefusedOrConnected(w));
        EXPECT_EQ(codes.last(), 0);
        EXPECT_EQ(w->state().cnConnectionState, 1);
        if (remember) {
            EXPECT_EQ(s->SSHAuthenticationMethod, 1);
            EXPECT_EQ(s->sUsername, account);
            EXPECT_EQ(s->sPassword, secret);
        } else {
            EXPECT_EQ(s->SSHAuthenticationMethod, 0);
            EXPECT_EQ(w->state().TempUsername, account);
            EXPECT_EQ(w->state().TempPassword, secret);
            EXPECT_EQ(s->sUsername, "stored");
            EXPECT_EQ(s->sPassword, "stored secret");
        }
        w->CONNECTION_STATE(0);
        delete w->subWindow();
    }
}

TEST_F(SshLoginPromptTest, ThreeTriesWrongPasswordCancelAndClose)
{
    SessionRef s;
    frmSession *w = refusedWindow(&s);
    ASSERT_NE(w, nullptr);
    // Empty boxes still count as a try; the third refusal opens no fourth prompt.
    for (int i = 1; i <= 3; ++i) {
        ASSERT_TRUE(prompt(w, {})) << i;
        EXPECT_EQ(count(w), QString::number(i));
        ASSERT_TRUE(waitRefusedOrConnected(w)) << i;
        EXPECT_NE(codes.last(), 0);
    }
    EXPECT_FALSE(prompt(w, {}));
    EXPECT_EQ(w->state().cnConnectionState, 0);
    EXPECT_TRUE(w->widgets().txtErrorMessage->toPlainText().startsWith("Error Number: 30002"))
        << w->widgets().txtErrorMessage->toPlainText().toStdString();
    delete w->subWindow();

    // A wrong password: the box, then the prompt again; Cancel ends it.
    w = refusedWindow(&s);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(prompt(w, {true, TestAccount::name(), "not the password", true}));
    ASSERT_TRUE(waitRefusedOrConnected(w));
    EXPECT_EQ(codes.last(), 30016);
    EXPECT_EQ(prompts.lastMessage().title, "Authentication Failed (30016)");
    EXPECT_TRUE(w->timers().tmrPromptLogin.Enabled()) << "the prompt again";
    const int connects = int(codes.size());
    const QString before = count(w);
    ASSERT_TRUE(prompt(w, {false, {}, {}, false}));
    EXPECT_FALSE(w->timers().tmrPromptLogin.Enabled());
    EXPECT_EQ(count(w), before);
    EXPECT_FALSE(QTest::qWaitFor([&] { return codes.size() > connects; }, 300));

    // The window closes while the dialog is up: nothing stored, no connect.
    w->timers().tmrPromptLogin.setEnabled(true);
    s->SSHAuthenticationMethod = 0;
    const QString storedUser = s->sUsername;
    QPointer<frmSession> gone(w);
    ASSERT_TRUE(prompt(w, {true, "late", "late", true}, [&] {
        w->CloseMe();
        settle([&] { return gone.isNull(); });
    }));
    EXPECT_TRUE(gone.isNull());
    EXPECT_EQ(s->sUsername, storedUser);
    EXPECT_EQ(s->SSHAuthenticationMethod, 0);
}
