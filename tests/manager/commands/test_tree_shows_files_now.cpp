// The session tree and its details balloon show what the session files hold now: after a
// new session's property sheet, after a change made outside, after a rename; a balloon goes
// with the session it describes. New-session dialogs open with the name box in focus; new
// groups are owner-only.
#include "tests/manager/tree/ManagerFixture.h"

#include "foundation/BalloonTooltip.h"
#include "foundation/modTooltip.h"
#include "manager/frmNewSession.h"
#include "manager/frmNewWebSession.h"
#include "platform/ui/ScriptedPrompts.h"
#include "session/properties/frmSessionProperties.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <sys/stat.h>

namespace {

// Adds to the base fixture readers for a node's balloon text and icon, and clears away the dialogs
// and hooks a test leaves behind.
class TreeShowsFilesNow : public ManagerFixture
{
protected:
    void SetUp() override
    {
        ManagerFixture::SetUp();
        // An empty hook: dialogs are created but not shown unless a test does it, and their
        // handlers are called directly.
        SessionDialog::setShowHook([](QDialog &) {});
    }
    void TearDown() override
    {
        SessionDialog::setShowHook(nullptr);
        // A test may set this hook with a lambda that refers to its own local manager, so it must
        // not outlive that test.
        frmSessionProperties::setShowHook(nullptr);
        delete frmNewSession::instance();
        delete frmNewWebSession::instance();
        ManagerFixture::TearDown();
    }

    // Looks the node up by path on every call, so no node pointer is kept across a walk. A missing
    // node gives a text that fails the comparison and is not dereferenced.
    QString balloon(frmManager &m, const char *rel)
    {
        QTreeWidgetItem *n = m.node(path(QLatin1String(rel)));
        return n ? m.SessionDetailsText(n) : QStringLiteral("no node");
    }
    QString image(frmManager &m, const char *rel)
    {
        QTreeWidgetItem *n = m.node(path(QLatin1String(rel)));
        return n ? TreeNode::image(n) : QStringLiteral("no node");
    }

    ui::ScriptedPrompts prompts;
};

TEST_F(TreeShowsFilesNow, NewSessionShowsWhatItsPropertySheetSaved)
{
    frmManager &m = loaded();
    // The sheet is modal: the tree was built while it was up; then it saves the new session
    // as SSH to a host of its own.
    frmSessionProperties::setShowHook([this, &m](frmSessionProperties &) {
        waitWalk(m);
        EXPECT_EQ(image(m, "Lab.ztf"), QStringLiteral("ip"));
        session("Lab.ztf", 11, [](clsSession &s) { s.sHost = QStringLiteral("lab.example"), s.lPort = 2222; });
    });
    frmNewSession *d = frmNewSession::Initialize(QString(), QString(), -1);
    d->txtName->setText(QStringLiteral("Lab"));
    d->cmdOK_Click();
    // A further walk after the sheet has closed must replace the early state, which is why the
    // icon is expected to go from ip to terminal.
    waitWalk(m);
    EXPECT_EQ(image(m, "Lab.ztf"), QStringLiteral("terminal"));
    EXPECT_TRUE(balloon(m, "Lab.ztf").contains(QStringLiteral("Type:\tSSH\r\nHost:\tlab.example\r\nPort:\t2222")))
        << balloon(m, "Lab.ztf").toStdString();
}

TEST_F(TreeShowsFilesNow, AFileChangedSinceTheWalkIsDescribedAsItIsNow)
{
    session("Core.ztf", 0, [](clsSession &s) { s.sHost = QStringLiteral("old"), s.lPort = 23; });
    frmManager &m = loaded();
    ASSERT_TRUE(balloon(m, "Core.ztf").contains(QStringLiteral("Host:\told")));
    // Rewrites the file without waiting for a walk, so the tree still holds the old data when the
    // balloon is asked for.
    session("Core.ztf", 1, [](clsSession &s) { s.ComPort = 4; });
    EXPECT_TRUE(balloon(m, "Core.ztf").contains(QStringLiteral("Type:\t\tRS232\r\nCom Port:\t4")))
        << balloon(m, "Core.ztf").toStdString();
    // The icon is checked after the balloon on purpose: no event loop runs in between, so building
    // the text is what also brings the node's icon up to date.
    EXPECT_EQ(image(m, "Core.ztf"), QStringLiteral("rs232"));
}

TEST_F(TreeShowsFilesNow, ARenamedSessionIsShownUnderItsNewName)
{
    session("Old.ztf", 10, [](clsSession &s) { s.sHost = QStringLiteral("h1"), s.lPort = 22; });
    frmManager &m = loaded();
    QTreeWidgetItem *n = m.node(path("Old.ztf"));
    ASSERT_NE(n, nullptr);
    ASSERT_TRUE(m.tvClients()->labelEdited(n, QStringLiteral("New")));
    QSignalSpy walks(&m, &frmManager::populated);
    ASSERT_TRUE(walks.wait(5000));
    // From here on nodes are found by path and n is left alone, since the walk may have replaced
    // it.
    ASSERT_NE(m.node(path("New.ztf")), nullptr);
    EXPECT_EQ(m.node(path("New.ztf"))->text(0), QStringLiteral("New"));
    EXPECT_EQ(m.node(path("Old.ztf")), nullptr);
    EXPECT_TRUE(balloon(m, "New.ztf").contains(QStringLiteral("Type:\tSSH2\r\nHost:\th1")))
        << balloon(m, "New.ztf").toStdString();
}

TEST_F(TreeShowsFilesNow, TheBalloonGoesWithADeletedSession)
{
    session("Gone.ztf");
    frmManager &m = loaded();
    // Moving over the node with no button held brings up the balloon; the checks below make sure
    // it exists and belongs to the tree before the session is deleted.
    m.TreeMouseMove(m.node(path("Gone.ztf")), Qt::NoButton);
    ASSERT_NE(CurrentBalloonTooltip(), nullptr);
    ASSERT_EQ(CurrentBalloonTooltip()->control(), m.tvClients());
    m.tvClients()->setCurrentItem(m.node(path("Gone.ztf")));
    prompts.answerMessage(ui::vbYes);
    m.LocalMenuSelect(QStringLiteral("removesession"));
    ASSERT_FALSE(QFileInfo::exists(path("Gone.ztf")));
    waitWalk(m);
    EXPECT_EQ(CurrentBalloonTooltip(), nullptr);
}

TEST_F(TreeShowsFilesNow, NewSessionDialogsOpenWithTheNameBoxInFocus)
{
    loaded();
    frmNewSession *terminal = frmNewSession::Initialize(QString(), QString(), -1);
    frmNewWebSession *web = frmNewWebSession::Initialize(QString(), QString(), QString());
    for (QDialog *d : {static_cast<QDialog *>(terminal), static_cast<QDialog *>(web)}) {
        d->show();
        d->activateWindow();
        // A focus widget is reported only for the active window, so the test must wait for
        // activation before asking.
        ASSERT_TRUE(QTest::qWaitForWindowActive(d)) << d->windowTitle().toStdString();
        QLineEdit *name = d == terminal ? terminal->txtName : web->txtName;
        EXPECT_EQ(QApplication::focusWidget(), name) << d->windowTitle().toStdString();
        // The keys go to whichever widget has the focus, not to the name box directly, so the text
        // proves where typing lands.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Lab"));
        EXPECT_EQ(name->text(), QStringLiteral("Lab")) << d->windowTitle().toStdString();
        // Hidden so that the second dialog can become the active window.
        d->hide();
    }
}

TEST_F(TreeShowsFilesNow, NewGroupsAreOwnerOnlyWhateverTheUmask)
{
    frmManager &m = loaded();
    // With a umask of 0 nothing is masked off, so owner-only rights can only come from the command
    // itself. The umask belongs to the whole process and is put back before any check can end the
    // test early.
    const mode_t old = ::umask(0);
    m.tvClients()->setCurrentItem(m.node(dir));
    m.LocalMenuSelect(QStringLiteral("addfolder"));
    ::umask(old);
    waitWalk(m);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path("New Folder")).constData(), &st), 0);
    // The mask drops the file type bits; 0700 leaves read, write and search to the owner and
    // nothing to group or others.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

} // namespace
