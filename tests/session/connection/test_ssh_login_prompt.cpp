#include "ConnectionFixture.h"

#include "platform/transports/NetworkClient.h"
#include "session/connection/frmSSHAuthentication.h"
#include "tests/peers/SshdPeer.h"
#include "tests/peers/TestAccount.h"
#include "model/LogonMethods.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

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
            s.SSHAuthenticationMethod = lmDisabled;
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
    // Types text into box as a user does: a click into it selects what it holds, so the
    // keys replace it; an empty answer deletes the selection.
    static void typeInto(QLineEdit *box, const QString &text)
    {
        // Under load the dialog can become the active window late; a click before that
        // gives the box no focus.
        box->window()->activateWindow();
        (void)QTest::qWaitForWindowActive(box->window(), 10000); // the check below tells
        QTest::mouseClick(box, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return box->hasFocus() && box->selectedText() == box->text(); }, 10000))
            << "entering a box selects its text";
        if (text.isEmpty())
            QTest::keyClick(box, Qt::Key_Backspace);
        else
            QTest::keyClicks(box, text);
    }

    // Ticks the prompt timer; a queued step finds the dialog running modally, notes what it
    // was filled with, runs meanwhile and answers by the keyboard (Enter or Escape). False
    // when no dialog came.
    bool prompt(frmSession *w, const Answer &answer, std::function<void(frmSSHAuthentication &)> meanwhile = {})
    {
        if (!w->timers().tmrPromptLogin.Enabled())
            return false;
        QPointer<frmSSHAuthentication> dialog;
        bool shown = false;
        QElapsedTimer clock;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (dialog) {
                // The answer did not end it: fail rather than hang.
                if (dialog->isVisible() && clock.hasExpired(10000)) {
                    ADD_FAILURE() << "the dialog was left open";
                    dialog->reject();
                }
                return;
            }
            auto *d = qobject_cast<frmSSHAuthentication *>(QApplication::activeModalWidget());
            if (!d)
                return;
            dialog = d;
            shown = true;
            clock.start();
            seen = {true, d->txtLogonUserName->text(), d->txtLogonPassword->text(), d->chkRemember->isChecked()};
            if (meanwhile)
                meanwhile(*d);
            if (!answer.ok) {
                QTest::keyClick(d, Qt::Key_Escape);
                return;
            }
            // The user box has the focus when the dialog opens: the password first, so each
            // box is entered by its click.
            typeInto(d->txtLogonPassword, answer.password);
            typeInto(d->txtLogonUserName, answer.user);
            if (d->chkRemember->isChecked() != answer.remember)
                QTest::mouseClick(d->chkRemember, Qt::LeftButton);
            QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_Return);
        });
        poll.start(5);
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
            EXPECT_EQ(s->SSHAuthenticationMethod, lmPasswordAtConnection);
            EXPECT_EQ(s->sUsername, account);
            EXPECT_EQ(s->sPassword, secret);
        } else {
            EXPECT_EQ(s->SSHAuthenticationMethod, lmDisabled);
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

    // A wrong password: the box, then the prompt again, filled with what was remembered;
    // Cancel ends it.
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
    EXPECT_EQ(seen.user, TestAccount::name());
    EXPECT_EQ(seen.password, "not the password");
    EXPECT_TRUE(seen.remember);
    EXPECT_FALSE(w->timers().tmrPromptLogin.Enabled());
    EXPECT_EQ(count(w), before);
    EXPECT_FALSE(QTest::qWaitFor([&] { return codes.size() > connects; }, 300));

    // Asked again, the typed password replaces the remembered one and logs on.
    w->timers().tmrPromptLogin.setEnabled(true);
    ASSERT_TRUE(prompt(w, {true, TestAccount::name(), TestAccount::password(), true}));
    ASSERT_TRUE(waitRefusedOrConnected(w));
    EXPECT_EQ(codes.last(), 0);
    EXPECT_EQ(s->sPassword, TestAccount::password());

    // The window closes while the dialog is up: nothing stored, no connect; it goes once the
    // dialog has been answered (its timer's tick is still below the dialog).
    w->timers().tmrPromptLogin.setEnabled(true);
    s->SSHAuthenticationMethod = lmDisabled;
    const QString storedUser = s->sUsername;
    QPointer<frmSession> gone(w);
    ASSERT_TRUE(prompt(w, {true, "late", "late", true}, [&](frmSSHAuthentication &) {
        w->CloseMe();
        settle([&] { return gone.isNull(); });
        EXPECT_FALSE(gone.isNull()) << "gone while the dialog waits";
    }));
    EXPECT_TRUE(settle([&] { return gone.isNull(); }));
    EXPECT_EQ(s->sUsername, storedUser);
    EXPECT_EQ(s->SSHAuthenticationMethod, lmDisabled);
}
