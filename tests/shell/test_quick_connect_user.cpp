// SSH quick connect as ssh users write the target, user@host:port, typed into the real main
// window's toolbar, against a real sshd on loopback.
#include "tests/shell/QuickConnectTemplateFixture.h"

#include "manager/modQuickConnect.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "platform/transports/NetworkClient.h"
#include "session/connection/SessionConnection.h"
#include "session/connection/frmSSHAuthentication.h"
#include "session/window/frmSession.h"
#include "shell/CommandDispatcher.h"
#include "tests/peers/SshdPeer.h"
#include "tests/peers/TestAccount.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>

namespace {

using peers::TestAccount;

class QuickConnectUser : public QuickConnectTemplateFixture
{
protected:
    static void SetUpTestSuite()
    {
        QString error;
        sshd = std::make_unique<peers::SshdPeer>();
        if (!TestAccount::ensure(&error) || !sshd->start(&error))
            setupError = error.isEmpty() ? QStringLiteral("sshd did not start") : error;
    }
    static void TearDownTestSuite() { sshd.reset(); }

    void SetUp() override
    {
        if (!setupError.isEmpty())
            FAIL() << setupError.toStdString();
        QuickConnectTemplateFixture::SetUp();
        // As the main window's load installs it.
        InstallQuickConnectSession();
    }
    void TearDown() override
    {
        QuickConnectTemplateFixture::TearDown();
        documentServices().openQuickConnectSession = nullptr;
    }

    CommandTool *tool(const char *band, const char *key) { return main->abMenu()->tool(band, key); }

    // The user picks SSH from the method button's menu, types the target and presses Enter.
    frmSession *typeAndEnter(const QString &target)
    {
        main->dispatcher().GlobalMenuSelect(tool("QCMethod", "QCSSHSel"));
        QComboBox *box = tool("tbQuickConnect", "QCSSH")->comboBox();
        box->setFocus();
        box->setEditText(QString());
        QTest::keyClicks(box, target);
        QTest::keyClick(box, Qt::Key_Return);
        if (!QTest::qWaitFor([] { return DocumentRegistry.Count() == 1; }, 10000))
            return nullptr;
        return dynamic_cast<frmSession *>(DocumentWindows(LastDocumentID));
    }

    static inline std::unique_ptr<peers::SshdPeer> sshd;
    static inline QString setupError;
};

TEST_F(QuickConnectUser, UserAtHostAndPortReachesTheLoginWithTheNameFilled)
{
    const QString account = TestAccount::name();
    const QString label = QStringLiteral("127.0.0.1:%1").arg(sshd->port());
    // The login box, when it comes: what it shows, then the password typed and Enter.
    QString nameShown;
    bool remembered = false;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto *box = qobject_cast<frmSSHAuthentication *>(QApplication::activeModalWidget());
        if (!box || !nameShown.isNull())
            return;
        nameShown = box->txtLogonUserName->text();
        remembered = box->chkRemember->isChecked();
        box->txtLogonPassword->setText(TestAccount::password());
        QTest::keyClick(box->txtLogonPassword, Qt::Key_Return);
    });
    answer.start(10);
    // The unknown host key: connect this time without keeping it.
    prompts.answerMessage(ui::vbNo);

    frmSession *w = typeAndEnter(account + "@" + label);
    ASSERT_NE(w, nullptr);
    const QPointer<frmSession> window(w);
    EXPECT_EQ(w->objSession->sHost, "127.0.0.1");
    EXPECT_EQ(w->objSession->lPort, sshd->port());
    EXPECT_EQ(w->objSession->sUsername, account);
    NetworkClient &client = w->connection().networkClient();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window || client.state() == NetworkClient::Connected; }, 30000))
        << w->widgets().txtErrorMessage->toPlainText().toStdString();
    ASSERT_TRUE(window);
    EXPECT_EQ(nameShown, account);
    EXPECT_TRUE(remembered);
    EXPECT_EQ(client.login(), account);
    EXPECT_EQ(w->state().cnConnectionState, 1);
    // The recent list and the window's name hold host and port, as for a link.
    EXPECT_EQ(tool("tbQuickConnect", "QCSSH")->listText(0), label);
    EXPECT_EQ(w->objSession->sSessionName, "<QC> " + label);
}

} // namespace
