/*
 * Runs the manager's tree commands and dialogs against real files, then checks what ends up on
 * disk, in the preferences, in the tree nodes and in the prompts. A test usually creates its
 * folders and sessions first, calls loaded() for a manager that shows them, selects a node and
 * sends a command key or calls a dialog's handler. Prompt answers are queued before the command
 * that asks. Tree changes that depend on a new walk arrive later through the event loop, so a test
 * waits for the walk before it looks nodes up again.
 */
#include "tests/manager/tree/ManagerFixture.h"

#include "foundation/modINIFile.h"
#include "manager/frmMoveSession.h"
#include "manager/frmNewSession.h"
#include "manager/frmNewWebSession.h"
#include "platform/bars/CommandBand.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "platform/ui/ScriptedPrompts.h"
#include "session/properties/frmSessionProperties.h"
#include "tests/documents/UrlRecorder.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QEventLoop>
#include <QMenu>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

namespace {

class ManagerCommands : public ManagerFixture
{
protected:
    // The base fixture is set up first; the hooks then replace the showing of dialogs and sheets
    // for the length of one test. The sheet hook only counts, so a command that opens the property
    // sheet returns at once.
    void SetUp() override
    {
        ManagerFixture::SetUp();
        // Dialogs are shown by the test, never modally.
        SessionDialog::setShowHook([this](QDialog &d) { shownDialogs.append(d.windowTitle()); });
        frmSessionProperties::setShowHook([this](frmSessionProperties &) { sheets++; });
    }
    void TearDown() override
    {
        // Both hooks are static and hold lambdas that captured this fixture. They must be cleared
        // before it is destroyed, or a dialog shown by a later test would call into a dead object.
        SessionDialog::setShowHook(nullptr);
        frmSessionProperties::setShowHook(nullptr);
        // A dialog left behind by one test would otherwise still be the instance() seen by the
        // next. Where a test created none the pointer is null, and deleting null does nothing. The
        // casts give the three classes the single element type the list needs.
        for (QDialog *d : {static_cast<QDialog *>(frmNewSession::instance()),
                           static_cast<QDialog *>(frmNewWebSession::instance()),
                           static_cast<QDialog *>(frmMoveSession::instance())})
            delete d;
        ManagerFixture::TearDown();
    }

    // An empty rel selects the root, whose node key is the session directory itself. The ASSERT
    // returns from this helper only: after a missing node the calling test carries on with the
    // previous selection and a recorded failure.
    void select(frmManager &m, const QString &rel)
    {
        QTreeWidgetItem *n = m.node(rel.isEmpty() ? dir : path(rel));
        ASSERT_NE(n, nullptr) << rel.toStdString();
        m.tvClients()->setCurrentItem(n);
    }
    // A left release over the tree with rel selected.
    void click(frmManager &m, const QString &rel)
    {
        // Selecting alone only makes the node current. The release handler is what makes the
        // manager remember it, and the commands for a new session or for editing work from that
        // remembered node, so tests of those use click() and not select().
        select(m, rel);
        m.TreeMouseUp(Qt::LeftButton);
    }
    // Reads the visible flag of the tool in the popFile band, not whether a menu is on the screen,
    // so the answer still holds after the popup has been hidden.
    bool popupShows(frmManager &m, const char *key)
    {
        return m.abSM().tool(QStringLiteral("popFile"), QLatin1String(key))->visible();
    }

    // Takes the place of message boxes while the fixture lives: answerMessage() sets the reply
    // before a command runs, and shown() and lastMessage() tell afterwards what was asked.
    ui::ScriptedPrompts prompts;
    // Window titles in the order the dialogs were shown, which lets a test check both which dialog
    // came and when.
    QStringList shownDialogs;
    int sheets = 0;
};

// Names for new groups count up past the ones in use: with New Folder and New Folder1 present, the
// next one is New Folder2.
TEST_F(ManagerCommands, AddGroupRemoveGroupAndRemoveSession)
{
    folder("New Folder");
    folder("New Folder1");
    folder("Empty");
    folder("Full");
    session("Full/S.ztf");
    session("Lone.ztf");
    frmManager &m = loaded();

    select(m, QString());
    m.LocalMenuSelect(QStringLiteral("addfolder"));
    waitWalk(m);
    ASSERT_TRUE(QFileInfo(path("New Folder2")).isDir());
    // After the walk the new group is the current node and its label is open for editing, so the
    // user can type a name straight away.
    EXPECT_EQ(TreeNode::key(m.tvClients()->currentItem()), path("New Folder2"));
    EXPECT_NE(m.tvClients()->labelEditor(), nullptr);

    // The root is never removed; an empty group goes without a question, a full one asks once.
    select(m, QString());
    m.LocalMenuSelect(QStringLiteral("removefolder"));
    EXPECT_TRUE(QFileInfo(dir).isDir());
    EXPECT_TRUE(prompts.shown().isEmpty());
    select(m, QStringLiteral("Empty"));
    m.LocalMenuSelect(QStringLiteral("removefolder"));
    EXPECT_FALSE(QFileInfo::exists(path("Empty")));
    EXPECT_TRUE(prompts.shown().isEmpty());
    waitWalk(m);
    select(m, QStringLiteral("Full"));
    // The same command is sent twice on the same selection. No leaves the group and its file
    // untouched, so it needs no new select() before the Yes that deletes both.
    prompts.answerMessage(ui::vbNo);
    m.LocalMenuSelect(QStringLiteral("removefolder"));
    EXPECT_TRUE(QFileInfo::exists(path("Full/S.ztf")));
    EXPECT_EQ(prompts.lastMessage().title, QStringLiteral("Remove Folder"));
    EXPECT_EQ(prompts.lastMessage().text,
              QStringLiteral("This group contains multiple sessions\r\n\r\nFull\r\n\r\n"
                             "Are you sure you want to remove this group and all of its sessions ?"));
    prompts.answerMessage(ui::vbYes);
    m.LocalMenuSelect(QStringLiteral("removefolder"));
    EXPECT_FALSE(QFileInfo::exists(path("Full")));
    waitWalk(m);

    select(m, QStringLiteral("Lone.ztf"));
    prompts.answerMessage(ui::vbYes);
    m.LocalMenuSelect(QStringLiteral("removesession"));
    // The question names the session without its .ztf ending, as the tree labels it.
    EXPECT_EQ(prompts.lastMessage().text, QStringLiteral("Are you sure you want to remove the session:\r\n\r\nLone"));
    EXPECT_FALSE(QFileInfo::exists(path("Lone.ztf")));
}

// Sessions count as open by their documents. Group G is not open itself, but the open session
// inside it is enough to refuse the removal of the whole group.
TEST_F(ManagerCommands, OpenSessionsAreNeitherMovedNorRemoved)
{
    folder("G");
    session("G/Open.ztf");
    session("Top.ztf");
    openDocument(QStringLiteral("G/Open.ztf"));
    openDocument(QStringLiteral("Top.ztf"));
    frmManager &m = loaded();
    // One text serves every refusal; %1 takes the verb, so the "move" rows expect "Unable to move
    // session while it is open."
    const QString refusal = QStringLiteral("This session is currently open.\r\n\r\nUnable to %1 session while it is open.");
    const struct {
        const char *node, *command, *title, *verb;
    } cases[] = {
        {"Top.ztf", "move", "Move Session", "move"},
        {"Top.ztf", "removesession", "Remove Session", "remove"},
        {"G", "removefolder", "Remove Folder", "remove"},
        {"G/Open.ztf", "move", "Move Session", "move"},
    };
    for (const auto &c : cases) {
        // Starting each row with an empty record makes the size check exact: one prompt means the
        // refusal came alone, with no confirming question before or after it.
        prompts.clear();
        select(m, QLatin1String(c.node));
        m.LocalMenuSelect(QLatin1String(c.command));
        ASSERT_EQ(prompts.shown().size(), 1) << c.command;
        EXPECT_EQ(prompts.lastMessage().title, QLatin1String(c.title));
        EXPECT_EQ(prompts.lastMessage().text, refusal.arg(QLatin1String(c.verb)));
        EXPECT_TRUE(QFileInfo::exists(path(QLatin1String(c.node)))) << c.node;
    }
    // A refused move stops before the move dialog is even created.
    EXPECT_EQ(frmMoveSession::instance(), nullptr);
}

TEST_F(ManagerCommands, EditPropertiesStartupViewAndUnknownKeys)
{
    folder("G");
    session("Open.ztf");
    session("Closed.ztf");
    session("G/In.ztf");
    file("Site.url", "[InternetShortcut]\r\nURL=http://example.org\r\n");
    openDocument(QStringLiteral("Open.ztf"));
    frmManager &m = loaded();

    // An open session: its window brings its own sheet.
    click(m, QStringLiteral("Open.ztf"));
    m.LocalMenuSelect(QStringLiteral("editterminalsession"));
    // The spy is made after the command and wait() accepts only a signal that arrives while it
    // waits. This works because the walk reports from the event loop and not from inside
    // LocalMenuSelect.
    QSignalSpy walks(&m, &frmManager::populated);
    ASSERT_TRUE(walks.wait(5000));
    EXPECT_TRUE(log.contains(QStringLiteral("properties ") + path("Open.ztf")));
    EXPECT_EQ(sheets, 0);
    // A closed one: the sheet, then the tree again.
    click(m, QStringLiteral("Closed.ztf"));
    m.LocalMenuSelect(QStringLiteral("editterminalsession"));
    ASSERT_TRUE(walks.wait(5000));
    EXPECT_EQ(sheets, 1);
    // A file gone meanwhile: nothing.
    click(m, QStringLiteral("G/In.ztf"));
    // The file goes after the click, so the node is still in the tree and remembered while its
    // path no longer exists.
    QFile::remove(path("G/In.ztf"));
    m.LocalMenuSelect(QStringLiteral("editterminalsession"));
    // A wait that is meant to time out: 300 ms without populated shows that no walk was started
    // for the missing file.
    EXPECT_FALSE(walks.wait(300));
    EXPECT_EQ(sheets, 1);

    // Auto load on start-up, twice.
    select(m, QStringLiteral("Closed.ztf"));
    // The command is a toggle. The first call adds the path to the start-up list and turns the
    // icon from ip to ip-auto, the second undoes both. No walk is awaited, so the node's icon has
    // to change in place.
    m.LocalMenuSelect(QStringLiteral("autostart"));
    EXPECT_TRUE(objPreferences.IsSessionLoadOnStartup(path("Closed.ztf")));
    EXPECT_EQ(TreeNode::image(m.node(path("Closed.ztf"))), QStringLiteral("ip-auto"));
    m.LocalMenuSelect(QStringLiteral("autostart"));
    EXPECT_FALSE(objPreferences.IsSessionLoadOnStartup(path("Closed.ztf")));
    EXPECT_EQ(TreeNode::image(m.node(path("Closed.ztf"))), QStringLiteral("ip"));

    // Web links off and on: the expanded group stays expanded.
    m.node(path("G"))->setExpanded(true);
    m.LocalMenuSelect(QStringLiteral("web"));
    waitWalk(m);
    EXPECT_TRUE(objPreferences.SessionManager.HideWEB);
    EXPECT_EQ(m.node(path("Site.url")), nullptr);
    // The same toggle in capitals: keys are matched without regard to case. The second call clears
    // HideWEB again, which brings the link back and leaves the menu entry checked, since the check
    // mark means links are shown.
    m.LocalMenuSelect(QStringLiteral("WEB"));
    waitWalk(m);
    EXPECT_NE(m.node(path("Site.url")), nullptr);
    EXPECT_TRUE(m.node(path("G"))->isExpanded());
    EXPECT_TRUE(m.abSM().tool(QStringLiteral("popView"), QStringLiteral("web"))->checked());

    prompts.clear();
    // A key that no command answers to is reported in a message whose whole text is the key.
    m.LocalMenuSelect(QStringLiteral("NoSuchKey"));
    EXPECT_EQ(prompts.lastMessage().text, QStringLiteral("NoSuchKey"));
}

// In the name box Enter presses OK and Esc cancels; characters a name cannot hold are still
// refused as they are typed.
TEST_F(ManagerCommands, EnterAndEscWorkInTheNameBox)
{
    loaded();
    frmNewSession *d = frmNewSession::Initialize(QString(), QString(), 0);
    d->show();
    // Clears whatever Initialize proposed, so the text compared below is only what was typed.
    d->txtName->clear();
    // The refusal works on keystrokes: the slash is dropped and the rest stays, so "Ke/ys" leaves
    // "Keys". setText() gets past it, which is how the next test brings such names to the check
    // behind OK.
    QTest::keyClicks(d->txtName, QStringLiteral("Ke/ys"));
    EXPECT_EQ(d->txtName->text(), QStringLiteral("Keys"));
    QTest::keyClick(d->txtName, Qt::Key_Return);
    EXPECT_TRUE(QFileInfo::exists(path("Keys.ztf")));

    frmNewWebSession *web = frmNewWebSession::Initialize(QString(), QString(), QString());
    web->show();
    // Without this, the check after Esc would also pass for a dialog that never appeared.
    ASSERT_TRUE(web->isVisible());
    QTest::keyClick(web->txtName, Qt::Key_Escape);
    EXPECT_FALSE(web->isVisible());
}

TEST_F(ManagerCommands, NewSessionDialogWritesTheFile)
{
    folder("Routers");
    frmManager &m = loaded();
    // One dialog run. The group "[Sessions]" stands for the top level and is passed to Initialize
    // as an empty string; emulation indexes the option buttons; file is relative to the session
    // directory and null where the name is refused. A method of -1 presets none, so the saved
    // method is not compared for that row.
    struct Case {
        const char *name;
        QString group;
        qint32 method;
        int emulation;
        const char *file;
        const char *message; // refused with this, nothing written
    };
    // Leading spaces are part of a name and reach the file name, but a name of spaces only counts
    // as missing. "../x" breaks two rules and is reported for the slash, so slashes are looked for
    // before a leading dot; ".." has no slash and is reported for the dot.
    const Case cases[] = {
        {"Core Router", "[Sessions]", 11, 0, "Core Router.ztf", nullptr},
        {"  Lead", "Routers", 1, 2, "Routers/  Lead.ztf", nullptr},
        {"Plain", "[Sessions]", -1, 3, "Plain.ztf", nullptr},
        {"   ", "[Sessions]", 0, 0, nullptr, "Session Name Missing!"},
        {"../x", "[Sessions]", 0, 0, nullptr, "Invalid Character:\r\n\r\n/"},
        {"a/b", "Routers", 0, 0, nullptr, "Invalid Character:\r\n\r\n/"},
        {".hidden", "[Sessions]", 0, 0, nullptr, "Invalid Character:\r\n\r\n."},
        {"..", "[Sessions]", 0, 0, nullptr, "Invalid Character:\r\n\r\n."},
    };
    for (const Case &c : cases) {
        prompts.clear();
        frmNewSession *d = frmNewSession::Initialize(c.group == "[Sessions]" ? QString() : c.group, QString(), c.method);
        d->txtName->setText(QLatin1String(c.name));
        d->optEmulation[c.emulation]->setChecked(true);
        // Hidden entries are listed too, or a file written for ".hidden" would go unnoticed.
        const QStringList before = QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        d->cmdOK_Click();
        if (c.message) {
            EXPECT_EQ(prompts.lastMessage().text, QLatin1String(c.message)) << c.name;
            EXPECT_EQ(QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before) << c.name;
            // Joined to the session directory, "../x" would climb out of it; this looks for the
            // file where it would then land.
            EXPECT_FALSE(QFileInfo::exists(tmp.path() + QStringLiteral("/x.ztf")));
            // A refused name keeps the same dialog as the current instance, so the user can
            // correct it.
            EXPECT_EQ(frmNewSession::instance(), d);
            continue;
        }
        // The result is read back from disk and not from the dialog's own session object, so the
        // checks cover what was really stored.
        clsSession s;
        ASSERT_TRUE(ReadSessionFile(s, path(QLatin1String(c.file)))) << c.name;
        EXPECT_EQ(s.sSessionName, QLatin1String(c.name));
        // The top level is saved as "Sessions", without the brackets it carries in the dialog.
        EXPECT_EQ(s.sSessionGroup, c.group == "[Sessions]" ? QStringLiteral("Sessions") : c.group);
        EXPECT_EQ(s.TerminalEmulation, c.emulation);
        const char *types[] = {"none", "vt100", "linux", "ansi"};
        // The saved type follows the chosen button: emulation 2 gives "linux". Index 0 is "none",
        // and only there is TerminalActive expected to be false.
        EXPECT_EQ(s.TerminalType, QLatin1String(types[c.emulation]));
        EXPECT_EQ(s.TerminalActive, c.emulation > 0);
        // The method decides the default port: 11, the one the SSH command uses, gets 22, while
        // the serial method 1 has no network port and stores 0.
        if (c.method == 11) {
            EXPECT_EQ(s.lPort, 22);
        }
        if (c.method == 1) {
            EXPECT_EQ(s.lPort, 0);
        }
        if (c.method >= 0) {
            EXPECT_EQ(s.ConnectionMethod, c.method);
        }
        waitWalk(m);
    }
    // Each of the three accepted rows opened the property sheet once; the five refused rows never
    // got that far.
    EXPECT_EQ(sheets, 3);

    // Overwriting asks; No writes nothing and keeps the dialog.
    const QByteArray old = [&] {
        QFile f(path("Plain.ztf"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // A suggested name in use comes as one that is not; the user typing it again is asked.
    frmNewSession *d = frmNewSession::Initialize(QString(), QStringLiteral("Plain"), 0);
    EXPECT_EQ(d->txtName->text(), QStringLiteral("Plain (2)"));
    d->txtName->setText(QStringLiteral("Plain"));
    prompts.answerMessage(ui::vbNo);
    d->cmdOK_Click();
    EXPECT_EQ(prompts.lastMessage().title, QStringLiteral("Save Session"));
    QFile f(path("Plain.ztf"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), old);
    EXPECT_EQ(frmNewSession::instance(), d);
    EXPECT_FALSE(d->frameSaving->isVisible());
}

TEST_F(ManagerCommands, WebLinkAndMoveDialogs)
{
    folder("Routers");
    session("Top.ztf");
    session("Routers/Top.ztf");
    session("Edge.ztf");
    objPreferences.AddSessionLoadOnStartup(path("Edge.ztf"));
    frmManager &m = loaded();
    UrlRecorder sink;
    // Links with the http scheme go to the local recorder for the length of this test and not to
    // the desktop's browser.
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &sink, "open");

    frmNewWebSession *w = frmNewWebSession::Initialize(QStringLiteral("Routers"), QStringLiteral("Site"), QString());
    // An empty URL argument gives the box its starting text. Only an empty box is refused below:
    // the bare prefix is accepted and saved as it stands.
    EXPECT_EQ(w->txtURL->text(), QStringLiteral("http://www."));
    EXPECT_EQ(w->comboSessionFolder->currentText(), QStringLiteral("Routers"));
    w->txtURL->setText(QString());
    w->cmdOK_Click();
    EXPECT_EQ(prompts.lastMessage().text, QStringLiteral("URL/Link Missing!"));
    w->txtURL->setText(QStringLiteral("http://www."));
    w->cmdOK_Click();
    // The file path is built from the chosen group, the name and .url, and its content is the
    // two-line shortcut form with CRLF endings.
    QFile link(path("Routers/Site.url"));
    ASSERT_TRUE(link.open(QIODevice::ReadOnly));
    EXPECT_EQ(link.readAll(), QByteArray("[InternetShortcut]\r\nURL=http://www.\r\n"));
    waitWalk(m);

    // Moving onto an existing name fails and keeps both files; another group works and the
    // start-up list follows the file.
    frmMoveSession *mv = frmMoveSession::Initialize(path("Top.ztf"));
    EXPECT_EQ(mv->lblName->text(), QStringLiteral("Top"));
    mv->comboSessionFolder->setCurrentIndex(mv->comboSessionFolder->findText(QStringLiteral("Routers")));
    mv->cmdOK_Click();
    EXPECT_EQ(prompts.lastMessage().text, QStringLiteral("Error moving session file:\r\n\r\n"));
    EXPECT_TRUE(QFileInfo::exists(path("Top.ztf")));
    mv = frmMoveSession::Initialize(path("Edge.ztf"));
    // The title is looked for only after tmrEnable has fired; waiting for that signal also runs
    // the event loop.
    QSignalSpy shown(&mv->tmrEnable, &QTimer::timeout);
    ASSERT_TRUE(shown.wait(2000));
    EXPECT_TRUE(shownDialogs.contains(QStringLiteral("Move Session")));
    mv->comboSessionFolder->setCurrentIndex(mv->comboSessionFolder->findText(QStringLiteral("Routers")));
    mv->cmdOK_Click();
    EXPECT_TRUE(QFileInfo::exists(path("Routers/Edge.ztf")));
    // The entry is replaced and not copied: the new path is in the start-up list and the old one
    // is gone.
    EXPECT_TRUE(objPreferences.IsSessionLoadOnStartup(path("Routers/Edge.ztf")));
    EXPECT_FALSE(objPreferences.IsSessionLoadOnStartup(path("Edge.ztf")));
    waitWalk(m);
    // The recorder is a local object, so its registration has to end before it goes out of scope.
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
}

TEST_F(ManagerCommands, NewSessionCommandsProposeTheRememberedNode)
{
    folder("Routers");
    session("Routers/Core.ztf");
    frmManager &m = loaded();
    // Remembering a session makes the new-session commands propose the group it lies in, here
    // Routers, and its name as a starting point.
    click(m, QStringLiteral("Routers/Core.ztf"));
    m.LocalMenuSelect(QStringLiteral("newterminalsession-ssh"));
    ASSERT_NE(frmNewSession::instance(), nullptr);
    EXPECT_EQ(frmNewSession::instance()->comboSessionFolder->currentText(), QStringLiteral("Routers"));
    // The remembered session's own name is in use: OK would overwrite it.
    EXPECT_EQ(frmNewSession::instance()->txtName->text(), QStringLiteral("Core (2)"));
    EXPECT_EQ(frmNewSession::instance()->session()->ConnectionMethod, 11);
    // The terminal dialog goes first, then the web command runs from the same remembered node. It
    // proposes the same group but leaves the name empty.
    delete frmNewSession::instance();
    m.LocalMenuSelect(QStringLiteral("newwebbrowser"));
    ASSERT_NE(frmNewWebSession::instance(), nullptr);
    EXPECT_EQ(frmNewWebSession::instance()->comboSessionFolder->currentText(), QStringLiteral("Routers"));
    EXPECT_TRUE(frmNewWebSession::instance()->txtName->text().isEmpty());
    EXPECT_EQ(shownDialogs, (QStringList{"Add New Terminal Session", "Add New Web Session"}));
}

TEST_F(ManagerCommands, PopupKeysAndDoubleClick)
{
    folder("G");
    session("Closed.ztf");
    session("Open.ztf");
    file("Site.url", "[InternetShortcut]\r\nURL=http://example.org/\r\n");
    openDocument(QStringLiteral("Open.ztf"));
    frmManager &m = loaded();
    const char *keys[] = {"addfolder", "removefolder", "opensession", "closesession", "addsession",
                          "removesession", "move", "autostart", "editterminalsession"};
    // Position i in a flag string belongs to keys[i]. For G, "110010000" shows addfolder,
    // removefolder and addsession and hides the rest. An open session swaps opensession for
    // closesession, and a link lacks only editterminalsession of what a closed session offers.
    const struct {
        const char *node;
        const char *shown; // one flag per key above
    } cases[] = {
        {"G", "110010000"},
        {"Closed.ztf", "001011111"},
        {"Open.ztf", "000111111"},
        {"Site.url", "001011110"},
    };
    for (const auto &c : cases) {
        select(m, QLatin1String(c.node));
        // The right release remembers the node and sets the tools' visible flags before the menu
        // appears. The menu is hidden at once, and the flags stay readable.
        m.TreeMouseUp(Qt::RightButton);
        m.abSM().band(QStringLiteral("popFile"))->menu()->hide();
        EXPECT_EQ(m.sLastNodeKey, path(QLatin1String(c.node)));
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(popupShows(m, keys[i]), c.shown[i] == '1') << c.node << " " << keys[i];
    }

    // Delete and F2 on the root do nothing.
    select(m, QString());
    m.TreeKeyDown(Qt::Key_Delete);
    m.TreeKeyDown(Qt::Key_F2);
    EXPECT_TRUE(prompts.shown().isEmpty());
    EXPECT_EQ(m.tvClients()->labelEditor(), nullptr);
    // Delete on a link asks the session question.
    select(m, QStringLiteral("Site.url"));
    // No keeps the link on disk, because the double click below still has to open it.
    prompts.answerMessage(ui::vbNo);
    m.TreeKeyDown(Qt::Key_Delete);
    EXPECT_EQ(prompts.lastMessage().title, QStringLiteral("Remove Session"));

    UrlRecorder sink;
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &sink, "open");
    select(m, QStringLiteral("Site.url"));
    m.TreeDblClick();
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    EXPECT_EQ(sink.opened, QList<QUrl>{QUrl(QStringLiteral("http://example.org/"))});
}

TEST_F(ManagerCommands, RenamingInPlace)
{
    folder("Group");
    folder("Other");
    session("Group/In.ztf");
    session("Start.ztf");
    session("Open.ztf");
    objPreferences.AddSessionLoadOnStartup(path("Start.ztf"));
    objPreferences.AddSessionLoadOnStartup(path("Group/In.ztf"));
    openDocument(QStringLiteral("Open.ztf"));
    frmManager &m = loaded();
    // Hands the label text to the tree as a finished edit would and returns its verdict: true when
    // the new name is accepted, false when it is refused. The text carries no file ending; "Begin"
    // becomes Begin.ztf.
    auto rename = [&](const char *node, const char *text) {
        QTreeWidgetItem *n = m.node(path(QLatin1String(node)));
        m.tvClients()->setCurrentItem(n);
        return m.tvClients()->labelEdited(n, QLatin1String(text));
    };

    EXPECT_FALSE(rename("Start.ztf", "Bad:Name"));
    EXPECT_EQ(prompts.lastMessage().text, QStringLiteral("Invalid Character:\r\n\r\n:"));
    // Editing starts again on the next turn of the event loop.
    QEventLoop turn;
    // Zero timers run in the order they were started, so the quit comes after the restart of
    // editing that the refused name has already queued.
    QTimer::singleShot(0, &turn, &QEventLoop::quit);
    turn.exec();
    EXPECT_NE(m.tvClients()->labelEditor(), nullptr);
    // Closes the reopened editor so the next rename does not start with one still open.
    m.tvClients()->closePersistentEditor(m.tvClients()->currentItem());

    EXPECT_FALSE(rename("Open.ztf", "Moved"));
    EXPECT_EQ(prompts.lastMessage().title, QStringLiteral("Rename"));
    EXPECT_TRUE(QFileInfo::exists(path("Open.ztf")));

    EXPECT_TRUE(rename("Start.ztf", "Begin"));
    EXPECT_TRUE(QFileInfo::exists(path("Begin.ztf")));
    EXPECT_TRUE(objPreferences.IsSessionLoadOnStartup(path("Begin.ztf")));
    EXPECT_FALSE(objPreferences.IsSessionLoadOnStartup(path("Start.ztf")));
    // The node already answers to its new path here, before any walk has been awaited.
    EXPECT_EQ(TreeNode::key(m.node(path("Begin.ztf"))), path("Begin.ztf"));

    // The target name is taken by another group, so the rename is refused and the group keeps its
    // content.
    EXPECT_FALSE(rename("Group", "Other"));
    EXPECT_TRUE(QFileInfo(path("Group/In.ztf")).exists());

    // A group named v1.2 keeps itself as tag: Add Group lands inside it.
    EXPECT_TRUE(rename("Group", "v1.2"));
    // Renaming a group also rewrites the start-up entries of the sessions inside it: Group/In.ztf
    // becomes v1.2/In.ztf.
    EXPECT_TRUE(objPreferences.IsSessionLoadOnStartup(path("v1.2/In.ztf")));
    EXPECT_EQ(TreeNode::tag(m.node(path("v1.2"))), path("v1.2"));
    EXPECT_TRUE(SessionGroups.contains(QStringLiteral("v1.2")));
    QSignalSpy walks(&m, &frmManager::populated);
    ASSERT_TRUE(walks.wait(5000));
    EXPECT_NE(m.node(path("v1.2/In.ztf")), nullptr);
    select(m, QStringLiteral("v1.2"));
    m.LocalMenuSelect(QStringLiteral("addfolder"));
    EXPECT_TRUE(QFileInfo(path("v1.2/New Folder")).isDir());
    waitWalk(m);
}

} // namespace

