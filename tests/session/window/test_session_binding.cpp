/*
 * Checks how settings travel between a session file, a session object and the controls of a
 * window. The history and name functions of SessionBinding are tried first on tables of input. The
 * window tests then write a file or fill a SessionRef, open it in a new window and compare
 * widgets, timers and the window's own fields. Saving is checked by reading the file back into a
 * second session, so the result does not rest on what the window still holds in memory. Message
 * boxes are answered and read through the fixture's prompts, which a test clears before a step
 * whose box it wants to tell apart.
 */
#include "SessionWindowFixture.h"

#include "platform/bars/CommandBand.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "platform/lineview/LineViewControl.h"
#include "platform/terminal/TerminalViewControl.h"
#include "session/properties/frmSessionProperties.h"
#include "documents/DocumentServices.h"
#include "session/window/SessionBinding.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>

namespace {

QStringList listOf(QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// A file that cannot be opened gives the same empty result as an empty file, so a caller that must
// tell the two apart also has to ask whether the file exists.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(SessionHistory, ReadAndWrittenAsStored)
{
    // The count limits the entries kept, and empty pieces are dropped without using it up:
    // "||a||b||c" with a count of 2 still gives a and b, although its first piece is empty.
    const struct {
        QString text;
        int count;
        QStringList entries;
    } reads[] = {
        {"a||b||c", 2, {"a", "b"}},
        {"a||b||c", 10, {"a", "b", "c"}},
        {"||a||b||c", 2, {"a", "b"}}, // as files written before keep it
        {"||a||||b", 3, {"a", "b"}},
        {"", 5, {}},
        {"x||y", 1, {"x"}},
    };
    for (const auto &r : reads)
        EXPECT_EQ(SessionBinding::historyFromText(r.text, r.count), r.entries) << r.text.toStdString();

    // Writing drops empty entries too, puts no || in front, and cuts from the end: five entries
    // with a count of 2 become "1||2".
    const struct {
        QStringList entries;
        int count;
        QString text;
    } writes[] = {
        {{"b", "", "a"}, 3, "b||a"},
        {{}, 3, ""},
        {{"1", "2", "3", "4", "5"}, 2, "1||2"},
    };
    for (const auto &w : writes)
        EXPECT_EQ(SessionBinding::historyToText(w.entries, w.count), w.text);
}

TEST(SessionNames, FromTheFilePath)
{
    // Only the folder and a final .ztf are taken off. The .cfg inside "router one.cfg.ztf" stays,
    // the dot in "/my.folder/lab" is not read as an extension, and backslashes part folders just
    // as slashes do.
    const struct {
        const char *path, *name;
    } cases[] = {
        {"/sessions/router one.cfg.ztf", "router one.cfg"},
        {"/my.folder/lab", "lab"},
        {"/s/plain.ztf", "plain"},
        {"C:\\sessions\\router one.cfg.ztf", "router one.cfg"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SessionBinding::sessionNameFromPath(c.path), c.name) << c.path;
}

using SessionBindingTest = SessionWindowFixture;

TEST_F(SessionBindingTest, OpeningAFileBindsItsSettings)
{
    // The file holds the same three entries in each case: a count of 2 cuts them to a and b, a
    // count of 5 keeps all three, and with buffering off the box stays empty whatever is stored.
    const struct {
        bool buffer;
        int count;
        bool top, autoConnect;
        QStringList history;
    } cases[] = {
        {true, 2, true, true, {"a", "b"}},
        {false, 2, false, false, {}},
        {true, 5, false, true, {"a", "b", "c"}},
    };
    for (const auto &c : cases) {
        const QString file = writeSession("lab.ztf", [&](clsSession &s) {
            s.bBufferSendCommands = c.buffer;
            s.nBufferSendCommandHistoryCount = std::int16_t(c.count);
            s.sLastCommands = "||a||b||c";
            s.bAttachToolbartoTop = c.top;
            s.bAutoConnect = c.autoConnect;
        });
        frmSession *w = newWindow();
        ASSERT_TRUE(w->OpenSessionFile(file));
        EXPECT_EQ(listOf(w->widgets().cbCMD), c.history);
        EXPECT_EQ(w->widgets().abSession->band("tbS")->dockingArea(),
                  int(c.top ? CommandBand::DockTop : CommandBand::DockBottom));
        EXPECT_EQ(w->timers().tmrAutoConnect.Enabled(), c.autoConnect);
        EXPECT_EQ(w->sessionFile, file);
        EXPECT_EQ(w->SessionName, "lab");
        EXPECT_EQ(w->objSession->sSessionName, "lab");
        EXPECT_EQ(w->Caption(), "lab");
        // The terminal view lies exactly over the line view, so both must get the same rectangle
        // when the session is bound.
        EXPECT_EQ(w->widgets().TelnetDLX->geometry(), w->widgets().RT->geometry());
        // Switched off before the event loop runs again; its interval is only 100 ms, so it could
        // otherwise fire while a later case is being checked.
        w->timers().tmrAutoConnect.setEnabled(false);
    }
}

TEST_F(SessionBindingTest, AConnectedWindowDoesNotArmTheAutoConnect)
{
    // The settings refresh the main window's connection menu: a window without it would
    // take the failed refresh for a lost connection.
    QMainWindow host;
    CommandBar menu(&host);
    menu.addBand("popSession", CommandBand::Popup)->tools().add("connection", "Connection");
    CommandBand *popConnection = menu.addBand("popConnection", CommandBand::Popup);
    for (const char *key : {"connect", "disconnect", "autoreconnect"})
        popConnection->tools().add(key, key);
    documentServices().mainMenu.install(&menu);
    frmSession *w = newWindow();
    // Set before the session is opened, because opening is the step that decides whether to arm
    // the timer. With bAutoConnect on, the connection state is what must hold it back.
    w->stateForWrite().cnConnectionState = 1;
    SessionRef s = SessionRef::create();
    s->bAutoConnect = true;
    s->sSessionFile = path("x.ztf");
    s->sSessionName = "x";
    EXPECT_TRUE(w->OpenSessionObject(s));
    EXPECT_FALSE(w->timers().tmrAutoConnect.Enabled());
    EXPECT_EQ(w->sessionFile, path("x.ztf"));
    EXPECT_EQ(w->objSession, s);
    // The menu is a local object, so the shared service has to let go of it before the test
    // returns; otherwise it would keep a pointer to a destroyed bar.
    documentServices().mainMenu.install(nullptr);
}

TEST_F(SessionBindingTest, MissingOrRefusedFileLeavesNoWindowAndTheFileUntouched)
{
    const QString refused = path("bad.ztf");
    {
        // The inner block closes the file at its end, so the bytes are written out before they are
        // read back for the comparison.
        QFile f(refused);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<notroot>garbage</notroot>");
    }
    const QByteArray before = bytesOf(refused);
    for (const QString &file : {path("missing.ztf"), refused}) {
        prompts.clear();
        // A QPointer turns null when its object is destroyed, so it can still be asked about a
        // window that has gone; a plain pointer would dangle.
        QPointer<frmSession> w = newWindow();
        EXPECT_FALSE(w->OpenSessionFile(file));
        EXPECT_TRUE(settle([&] { return w.isNull(); })) << file.toStdString();
        EXPECT_TRUE(area.subWindowList().isEmpty());
    }
    // A failed open must neither rewrite the refused file nor create the missing one.
    EXPECT_EQ(bytesOf(refused), before);
    EXPECT_FALSE(QFile::exists(path("missing.ztf")));
}

TEST_F(SessionBindingTest, SavingCopiesTheViewStateIntoTheSession)
{
    const QString file = writeSession("lab.ztf", [](clsSession &s) {
        s.bBufferSendCommands = true;
        s.nBufferSendCommandHistoryCount = 3;
    });
    frmSession *w = newWindow();
    ASSERT_TRUE(w->OpenSessionFile(file));
    SessionWidgets &ws = w->widgets();
    // The empty item is there to be dropped: the count of 3 has room for all the items, yet the
    // stored text is "b||a".
    ws.cbCMD->addItems({"b", "", "a"});
    ws.commandWrapper[0]->setText("pre ");
    ws.commandWrapper[1]->setText(" post");
    ws.abSession->band("tbS")->setDockingArea(CommandBand::DockBottom);
    ws.RT->setFontSize(12);
    ws.RT->setFirstLineNumber(7);
    ASSERT_TRUE(w->SaveSessionFile());

    SessionRef back = SessionRef::create();
    ASSERT_TRUE(ReadSessionFile(*back, file));
    EXPECT_EQ(back->sLastCommands, "b||a");
    EXPECT_EQ(back->CommandPrefix, "pre ");
    EXPECT_EQ(back->CommandSuffix, " post");
    EXPECT_FALSE(back->bAttachToolbartoTop);
    EXPECT_EQ(back->nFontSize, 12);
    // The session keeps the first line number as text, so the 7 set on the view comes back as "7".
    EXPECT_EQ(back->sLineNumberStart, "7");
    EXPECT_EQ(w->Caption(), "lab");
    EXPECT_EQ(w->objSession->sSessionName, "lab");

    // Only a toolbar docked at the top counts as attached to the top.
    for (const int area : {int(CommandBand::DockTop), int(CommandBand::DockLeft), int(CommandBand::DockRight),
                           int(CommandBand::DockBottom)}) {
        // One flag stands for four places, so left and right are stored just like the bottom, and
        // which side it was is not kept in that flag.
        ws.abSession->band("tbS")->setDockingArea(area);
        ASSERT_TRUE(w->SaveSessionFile());
        EXPECT_EQ(w->objSession->bAttachToolbartoTop, area == CommandBand::DockTop) << area;
    }

    // With the history off the stored history stays as it was read.
    w->objSession->bBufferSendCommands = false;
    // The box still holds items and the leading || is a form that historyToText does not write, so
    // finding this text unchanged shows that it was not rebuilt from the box.
    w->objSession->sLastCommands = "||kept";
    ASSERT_TRUE(w->SaveSessionFile());
    ASSERT_TRUE(ReadSessionFile(*back, file));
    EXPECT_EQ(back->sLastCommands, "||kept");
}

TEST_F(SessionBindingTest, SaveUnderANewNameMovesTheWindowToIt)
{
    const QString file = writeSession("lab.ztf");
    frmSession *w = newWindow();
    ASSERT_TRUE(w->OpenSessionFile(file));
    const QString renamed = path("router one.cfg.ztf");
    ASSERT_TRUE(w->SaveSessionFile(renamed));
    EXPECT_EQ(w->Caption(), "router one.cfg");
    EXPECT_EQ(w->sessionFile, renamed);
    EXPECT_EQ(w->SessionName, "router one.cfg");
    EXPECT_TRUE(QFile::exists(renamed));

    // A save that fails keeps the window where it was and shows the writer's box.
    const QString unwritable = path("no/such/folder/x.ztf");
    EXPECT_FALSE(w->SaveSessionFile(unwritable));
    // The window may take a new path only once the write has succeeded; a later save without an
    // argument goes to sessionFile and would otherwise aim at a folder that does not exist.
    EXPECT_EQ(w->sessionFile, renamed);
    EXPECT_EQ(prompts.lastMessage().title, "File Error");
}

TEST_F(SessionBindingTest, ReconnectQuestionOnlyWhenConnectedAndRequired)
{
    struct Case {
        bool required, connected;
        bool asked;
    };
    // Both conditions are needed, so only the first of the four combinations brings the question.
    const Case cases[] = {{true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
    for (const Case &c : cases) {
        frmSession *w = newWindow();
        SessionRef s = SessionRef::create();
        s->sSessionFile = path("p.ztf");
        w->OpenSessionObject(s);
        // Set after the session is opened, so the binding itself runs while the window still
        // counts as not connected.
        w->stateForWrite().cnConnectionState = c.connected ? 1 : 0;
        // The hook plays the user's part: it marks the sheet as needing a reconnect or not, and
        // returns true. It refers to the current case, so it is taken out again once the sheet has
        // been handled.
        frmSessionProperties::setShowHook([&](frmSessionProperties &sheet) {
            sheet.ReconnectRequired = c.required;
            return true;
        });
        prompts.clear();
        // The answer has to be ready beforehand, since the question comes up inside
        // OpenSessionProperties.
        prompts.answerMessage(ui::vbNo);
        w->OpenSessionProperties();
        frmSessionProperties::setShowHook({});
        const auto msg = prompts.lastMessage();
        // The prompts were cleared for this round, so the title can match only if the question was
        // asked now and not in an earlier case.
        EXPECT_EQ(msg.title == "Session Settings Updated", c.asked) << c.required << c.connected;
        if (c.asked) {
            EXPECT_EQ(msg.text, "One or more settings have been updated and a reconnect is required to apply the new "
                                "settings\r\n\r\nWould you like to reconnect now?");
            EXPECT_EQ(msg.style, ui::vbQuestion | ui::vbYesNo);
        }
    }
}

TEST_F(SessionBindingTest, ApplyingPropertiesReachesTheManagerAndKeepsTheFileName)
{
    QList<SessionRef> applied;
    sessionWindowServices().ApplySessionProperties = [&](const SessionRef &s) { applied << s; };
    const QString file = writeSession("lab.ztf");
    frmSession *w = newWindow();
    ASSERT_TRUE(w->OpenSessionFile(file));
    // The edited session names another file on purpose: applying properties is not a save under a
    // new name, so the window must keep its own path and the name that comes from it.
    SessionRef edited = SessionRef::create();
    edited->sSessionName = "other";
    edited->sSessionFile = path("other.ztf");
    edited->bAttachToolbartoTop = false;
    w->ApplySessionProperties(edited);
    ASSERT_EQ(applied.size(), 1);
    EXPECT_EQ(applied[0], edited);
    EXPECT_EQ(w->objSession, edited);
    EXPECT_EQ(w->sessionFile, file);
    EXPECT_EQ(w->SessionName, "lab");
    // The toolbar moves at once, without the session being saved or opened again.
    EXPECT_EQ(w->widgets().abSession->band("tbS")->dockingArea(), int(CommandBand::DockBottom));
}
