/*
 * Takes session windows through opening, use and closing inside the real main window, and compares
 * the registry, the status bar, the session file and the scripting object along the way. A test
 * writes a session file into a temporary folder, or hands over a session object, and gets its
 * window through the document registry. A close only begins in the call that asks for it and
 * finishes while events run, so the tests hold a guarded pointer and wait for it to become null
 * before checking the results.
 */
#include "documents/DocumentRegistry.h"
#include "documents/DocumentServices.h"
#include "documents/modDocuments.h"
#include "documents/modOpen.h"
#include "platform/bars/CommandBand.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "platform/lineview/LineViewControl.h"
#include "platform/terminal/TerminalViewControl.h"
#include "platform/ui/ScriptedPrompts.h"
#include "model/modSessionFile.h"
#include "session/core/SessionTwips.h"
#include "session/window/SessionWindowObject.h"
#include "session/core/SessionWindowServices.h"
#include "session/window/frmSession.h"
#include "shell/frmMain.h"

#include "platform/automation/AutomationError.h"
#include "platform/automation/Conversions.h"
#include "platform/automation/DispatchObject.h"

#include "tests/session/window/MainWindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// An empty array stands both for an empty file and for one that cannot be opened, so a comparison
// proves something only when the expected bytes are not empty.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE returns from the enclosing function, which is why this returns void; a failure ends
// the helper but not the calling test. The QFile destructor closes the file, so the bytes are
// written out on return.
void overwrite(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The real main window with its registry, document area and bar; boxes answered by script.
class SessionLifeTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        MainWindowFixture::SetUp();
    }

    // The edit runs after the path is set and before the write, so its changes reach the file.
    // Without an edit the file holds a session with default values.
    QString writeSession(const QString &name, const std::function<void(clsSession &)> &edit = {})
    {
        SessionRef s = SessionRef::create();
        s->sSessionFile = dir.path() + QLatin1Char('/') + name;
        if (edit)
            edit(*s);
        EXPECT_TRUE(WriteSessionFile(*s));
        return s->sSessionFile;
    }

    // Gives null both for a null window and for a window of another class, so tests that need the
    // file to have opened assert on the result first.
    frmSession *windowAt(qint32 id) { return dynamic_cast<frmSession *>(DocumentWindows(id)); }

    frmSession *open(const QString &file)
    {
        OpenDocumentFile(file);
        return windowAt(SessionWindowOfFile(file));
    }

    // Bypasses files: a record of type 4, the number the round trip test reads back as tType, gets
    // a session that exists only in memory.
    frmSession *openObject(int method)
    {
        const qint32 id = DocumentRegistry.Add(4);
        frmSession *w = windowAt(id);
        SessionRef s = SessionRef::create();
        s->ConnectionMethod = method;
        w->OpenSessionObject(s);
        return w;
    }

    // The guard has to exist before CloseMe, because it becomes null when the window is destroyed.
    // After a true result the pointer passed in is dangling and must not be used.
    bool closeAndWait(frmSession *w)
    {
        QPointer<QWidget> gone(w);
        w->CloseMe();
        return settle([&] { return gone.isNull(); });
    }

    QString statusText() const { return main->abMenu()->tool("StatusBar", "msgbar")->caption(); }

    // Removed with its contents when the fixture object is destroyed, which is after TearDown, so
    // a session written while the windows are taken down still has its folder.
    QTemporaryDir dir;
    ui::ScriptedPrompts prompts;
};

} // namespace

TEST_F(SessionLifeTest, RoundTripThroughTheSessionFile)
{
    // The history count of 5 is above the two commands entered below, so both can be expected
    // back.
    const QString file = writeSession("lab.ztf", [](clsSession &s) {
        s.bBufferSendCommands = true;
        s.nBufferSendCommandHistoryCount = 5;
        s.bAttachToolbartoTop = true;
    });
    // Marked beforehand, so that finding it unmarked below shows that opening the window cleared
    // it.
    main->abMenu()->tool("popSession", "log")->setChecked(true);
    frmSession *w = open(file);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(main->mdiArea()->subWindowList().size(), 1);
    EXPECT_FALSE(main->abMenu()->tool("popSession", "log")->checked());
    EXPECT_EQ(w->subWindow()->windowTitle(), "lab");
    EXPECT_EQ(w->tType, 4);
    EXPECT_EQ(DocumentRegistry.CurrentDocID, w->DocumentID);
    EXPECT_EQ(DocumentRegistry.ActiveTerminalSession, w->DocumentID);
    // Not connected: no connected summary in the status bar.
    EXPECT_EQ(statusText(), QString());
    SessionWidgets &ws = w->widgets();
    EXPECT_EQ(ws.TelnetDLX->geometry(), ws.RT->geometry());
    for (QLabel *icon : ws.pictStatus) {
        EXPECT_TRUE(icon->isHidden());
        EXPECT_EQ(icon->size(), QSize(22, 22));
    }
    EXPECT_TRUE(ws.frameError->isHidden());
    EXPECT_TRUE(ws.frameDial->isHidden());
    // The expected sizes are in twips, 15 to a pixel at 96 dpi, so the tolerance allows one pixel
    // of rounding. The dial frame needs it: 1610 / 15 is 107.33, and 107 pixels convert back to
    // 1605.
    EXPECT_NEAR(twips::fromPixelsX(w, ws.frameError->width()), 5175, 15);
    EXPECT_NEAR(twips::fromPixelsY(w, ws.frameError->height()), 2295, 15);
    EXPECT_NEAR(twips::fromPixelsY(w, ws.frameDial->height()), 1610, 15);

    // These changes are made in the widgets alone and no save is called, so they can come back in
    // the second window only if closing wrote them to the file.
    ws.cbCMD->addItems({"show run", "ping 10.0.0.1"});
    ws.commandWrapper[0]->setText("sudo ");
    ws.commandWrapper[1]->setText(" | more");
    ws.abSession->band("tbS")->setDockingArea(CommandBand::DockBottom);
    ASSERT_TRUE(closeAndWait(w));

    frmSession *again = open(file);
    ASSERT_NE(again, nullptr);
    QStringList history;
    for (int i = 0; i < again->widgets().cbCMD->count(); ++i)
        history << again->widgets().cbCMD->itemText(i);
    EXPECT_EQ(history, QStringList({"show run", "ping 10.0.0.1"}));
    EXPECT_EQ(again->widgets().abSession->band("tbS")->dockingArea(), int(CommandBand::DockBottom));
    EXPECT_EQ(again->objSession->CommandPrefix, "sudo ");
    EXPECT_EQ(again->objSession->CommandSuffix, " | more");
}

TEST_F(SessionLifeTest, TeardownRunsOnceInOrderThenUnloads)
{
    const QString file = writeSession("lab.ztf");
    frmSession *w = open(file);
    ASSERT_NE(w, nullptr);
    QStringList order;
    QPointer<frmSession> guard(w);
    const QByteArray sentinel = "written by the test";
    // Runs in the middle of the close, when the file is already written but the window still
    // exists, so its state and widgets can still be read.
    QObject::connect(w, &frmSession::tornDown, [&] {
        order << "torn down";
        SessionRef saved = SessionRef::create();
        EXPECT_TRUE(ReadSessionFile(*saved, file)) << "the teardown wrote the session back";
        EXPECT_EQ(saved->CommandPrefix, "pre");
        EXPECT_FALSE(w->state().objConv);
        EXPECT_EQ(w->widgets().abSession->tool("tbS", "cb")->type(), int(CommandTool::Button));
        EXPECT_EQ(w->widgets().abSession->tool("tbS", "cb")->caption(), "Combo");
        // Nothing writes the file after this point, whatever asks for a close now.
        overwrite(file, sentinel);
        // Asks for a second teardown from inside the first. If it ran, "torn down" would appear
        // twice in the order and the sentinel could be overwritten.
        w->CloseTeardown();
    });
    documentServices().refreshTreeviewFonts = [&] { order << "record removed"; };
    // Copied before the hook is replaced, so the wrapper can pass the call on; going through the
    // service again would call the wrapper itself without end.
    const auto autoResize = documentServices().startAutoResizeTimer;
    documentServices().startAutoResizeTimer = [&] {
        order << "re-arrangement";
        // The guard is tested first because the window may already be deleted here; if it still
        // exists, it must have let go of its session.
        EXPECT_FALSE(guard && guard->objSession);
        autoResize();
    };
    // Switched on by hand, so that finding both timers off after CloseMe shows that the close
    // stopped them.
    w->timers().tmrAutoConnect.setEnabled(true);
    w->timers().tmrRC.setEnabled(true);
    w->widgets().commandWrapper[0]->setText("pre");
    // The prefix "pre" cannot come from this text, so reading it in the handler shows that the
    // teardown rewrote the file.
    overwrite(file, "stale");

    w->CloseMe();
    // Checks the part of the close that happens at once: the flag is set and the timers stop,
    // while the teardown waits for settle to run events.
    EXPECT_TRUE(w->state().bClosing);
    EXPECT_FALSE(w->timers().tmrAutoConnect.Enabled());
    EXPECT_FALSE(w->timers().tmrRC.Enabled());
    EXPECT_FALSE(w->state().bTornDown);
    w->CloseMe(); // requests meanwhile change nothing
    w->subWindow()->close();
    EXPECT_TRUE(order.isEmpty());
    ASSERT_TRUE(settle([&] { return guard.isNull(); }));
    EXPECT_EQ(order, QStringList({"torn down", "re-arrangement", "record removed"}));
    EXPECT_EQ(bytesOf(file), sentinel);
    EXPECT_EQ(DocumentRegistry.Count(), 0);
    EXPECT_EQ(DocumentRegistry.CurrentDocID, 0);
    EXPECT_EQ(DocumentRegistry.ActiveTerminalSession, 0);
    EXPECT_EQ(statusText(), "");
    EXPECT_TRUE(main->mdiArea()->subWindowList().isEmpty());
}

TEST_F(SessionLifeTest, ARefusedFileLeavesNoWindowAndStaysByteIdentical)
{
    const QString file = dir.path() + "/refused.ztf";
    overwrite(file, "<notroot>not a session</notroot>");
    const QByteArray before = bytesOf(file);
    OpenDocumentFile(file);
    // The record may go only once events have run, so the count is polled instead of read once.
    EXPECT_TRUE(settle([] { return DocumentRegistry.Count() == 0; }));
    EXPECT_TRUE(main->mdiArea()->subWindowList().isEmpty());
    EXPECT_EQ(bytesOf(file), before);
    EXPECT_EQ(prompts.lastMessage().title, "File Error");
}

TEST_F(SessionLifeTest, PassAndBreakFollowTheActiveSessionsMethod)
{
    CommandBand *popSession = main->abMenu()->band("popSession");
    for (int method = 0; method <= 16; ++method) {
        frmSession *w = openObject(method);
        // Called directly, so the menu state does not depend on the window system delivering an
        // activation.
        w->Form_Activate();
        const bool serial = method == 1 || method == 12 || method == 13 || method == 14;
        EXPECT_EQ(popSession->tool("pass")->visible(), serial) << method;
        EXPECT_EQ(popSession->tool("sessionbreak")->visible(), serial) << method;
        ASSERT_TRUE(closeAndWait(w));
    }
}

TEST_F(SessionLifeTest, AToolClickedOnAnotherWindowActsOnThatWindow)
{
    frmSession *first = openObject(0);
    frmSession *second = openObject(0);
    second->SetFocus();
    ASSERT_EQ(DocumentRegistry.ActiveTerminalSession, second->DocumentID);
    // The window left behind gave up its focus and will want it back.
    EXPECT_FALSE(first->HasFocus);
    EXPECT_TRUE(first->state().bFocusRestorePending);
    EXPECT_TRUE(second->HasFocus);
    QList<qint32> currentAtClick;
    QStringList keys;
    // The current document is recorded inside the call, since what matters is which window is
    // current while the command is handled, not afterwards.
    sessionWindowServices().GlobalMenuSelect = [&](CommandTool *tool) {
        currentAtClick << DocumentRegistry.CurrentDocID;
        keys << tool->key();
    };
    first->widgets().abSession->tool("popDataType", "hex")->action()->trigger();
    ASSERT_EQ(keys, QStringList({"hex"}));
    EXPECT_EQ(currentAtClick[0], first->DocumentID);
    EXPECT_TRUE(first->HasFocus);
}

TEST_F(SessionLifeTest, SaveUnderANewNameThenOpeningItBringsTheSameWindowForward)
{
    const QString file = writeSession("lab.ztf");
    frmSession *w = open(file);
    frmSession *other = open(writeSession("other.ztf"));
    ASSERT_NE(w, nullptr);
    ASSERT_NE(other, nullptr);
    const QString renamed = dir.path() + "/renamed.ztf";
    ASSERT_TRUE(w->SaveSessionFile(renamed));
    // Gives the focus to the other window, so the renamed one has to be brought forward to pass. A
    // count of 3 would mean the new name was not matched to the open window.
    other->SetFocus();
    OpenDocumentFile(renamed);
    EXPECT_EQ(DocumentRegistry.Count(), 2);
    EXPECT_EQ(main->mdiArea()->activeSubWindow(), w->subWindow());
    EXPECT_EQ(w->SessionName, "renamed");
}

TEST_F(SessionLifeTest, ScriptsSeeTheWindowUntilItIsGone)
{
    frmSession *w = open(writeSession("lab.ztf"));
    ASSERT_NE(w, nullptr);
    // Holds the scripting object beyond the life of the window, as a script might. The lower-case
    // "documentid" below shows that member names match whatever their case.
    automation::ObjectRef object = w->automationObject();
    automation::DispatchObject &d = *object;
    const auto call = [&](const char *name) { return d.get(QString::fromLatin1(name)); };
    EXPECT_EQ(automation::CStr(call("SessionName")), "lab");
    EXPECT_EQ(automation::CLng(call("documentid")), w->DocumentID);
    EXPECT_EQ(d.memberId(QStringLiteral("NoSuchMember")), automation::DispIdUnknown);
    ASSERT_TRUE(closeAndWait(w));
    try {
        call("SessionName");
        FAIL() << "no error once the window is gone";
    } catch (const automation::AutomationError &e) {
        EXPECT_EQ(e.number(), automation::Errors::ObjectVariableNotSet);
    }
}

TEST_F(SessionLifeTest, MainWindowClosesOnceItsDocumentsAreGone)
{
    frmSession *w = open(writeSession("lab.ztf"));
    ASSERT_NE(w, nullptr);
    // The first close is refused because a document is still open, but it sets the closing of that
    // document going; the main window then disappears without a second request.
    EXPECT_FALSE(main->close());
    EXPECT_TRUE(main->isVisible());
    ASSERT_TRUE(settle([&] { return !main->isVisible(); }));
    EXPECT_EQ(DocumentRegistry.Count(), 0);
}
