// What the user types reaches the peer whole and lands where the caret is, in the real main
// window, typed as a user types (into the widget that has the keyboard): a repeater run or a
// window that opens by itself leaves the keyboard where it is, the property sheet's OK asks
// nothing that would take the keys, Repeat Last Transmission repeats the last line, a library
// cell keeps what is typed into it. A line typed at a password prompt, however the prompt is
// drawn, is kept nowhere; the status bar says why a link is down until it is up again; a
// session-only tool does nothing while the ASCII chart is active.
#include "tests/session/window/MainWindowFixture.h"

#include "documents/DocumentRegistry.h"
#include "documents/DocumentWindowArray.h"
#include "documents/modDocuments.h"
#include "documents/modOpen.h"
#include "foundation/modINIFile.h"
#include "model/modDefaultSession.h"
#include "model/modSessionFile.h"
#include "platform/bars/CommandBand.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "platform/grid/FlexGrid.h"
#include "platform/lineview/LineViewControl.h"
#include "platform/transports/NetworkClient.h"
#include "platform/ui/ScriptedPrompts.h"
#include "preferences/clsProgramPreferences.h"
#include "session/connection/SessionConnection.h"
#include "session/connection/modComPort.h"
#include "session/datapath/frmDebug.h"
#include "session/properties/SessionPropertiesWindow.h"
#include "session/window/frmSession.h"
#include "tests/peers/RecordingPeer.h"
#include "tests/peers/SocatPtyPair.h"
#include "tools/library/frmCommandLibrary.h"
#include "tools/repeater/frmCommandRepeater.h"

#include <QApplication>
#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMessageBox>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidgetItem>

#include <Qsci/qsciscintillabase.h>

#include <unistd.h>

#include <functional>
#include <memory>

namespace {

class TypedInputTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        objPreferences.ScriptsDirectory = dir.path();
        MainWindowFixture::SetUp();
        QString error;
        ASSERT_TRUE(peer.start(&error)) << error.toStdString();
    }
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        objPreferences.ScriptsDirectory.clear();
    }

    // A raw TCP session to the recording peer, opened from its file as a user opens it.
    frmSession *openSession(const std::function<void(clsSession &)> &edit = {})
    {
        SessionRef s = SessionRef::create();
        SetSessionDefaults(*s); // a new session as the program makes it
        s->sSessionFile = dir.path() + "/typed.ztf";
        s->ConnectionMethod = 8;
        s->sHost = "127.0.0.1";
        s->lPort = peer.port();
        s->bBufferSendCommands = true;
        s->nBufferSendCommandHistoryCount = 20;
        if (edit)
            edit(*s);
        EXPECT_TRUE(WriteSessionFile(*s));
        OpenDocumentFile(s->sSessionFile);
        return dynamic_cast<frmSession *>(DocumentWindows(SessionWindowOfFile(s->sSessionFile)));
    }

    bool connect(frmSession *w)
    {
        const int before = peer.clients();
        return w->CONNECTION_STATE(1) == 1 && QTest::qWaitFor([&] { return peer.clients() > before; }, 10000)
               && QTest::qWaitFor(
                   [&] { return w->connection().networkClient().state() == NetworkClient::Connected; }, 10000);
    }

    // The main window active, as a user's click into it makes it.
    void activate()
    {
        if (QApplication::activeWindow() == main.get())
            return;
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    }

    // A click into the command box, as the user gives it the keyboard.
    void clickCommandBox(frmSession *w)
    {
        activate();
        QTest::mouseClick(box(w).lineEdit(), Qt::LeftButton);
        ASSERT_TRUE(hasKeyboard(box(w)));
    }

    // Keys as the user types them: each goes to whatever has the keyboard at that moment,
    // and what waits runs before the next.
    static void key(Qt::Key key, const QString &text = QString())
    {
        QWidget *target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr) << "nothing has the keyboard";
        if (text.isEmpty())
            QTest::keyClick(target, key);
        else
            QTest::keyClicks(target, text);
        QTest::qWait(0);
    }
    static void type(const QString &text)
    {
        for (const QChar c : text)
            key(Qt::Key_unknown, QString(c));
    }
    static void typeLine(const QString &text)
    {
        type(text);
        key(Qt::Key_Return);
    }

    static bool hasKeyboard(const QWidget &widget)
    {
        const QWidget *focus = QApplication::focusWidget();
        return focus && (focus == &widget || widget.isAncestorOf(focus));
    }

    bool peerGot(const QByteArray &bytes) const
    {
        return QTest::qWaitFor([&] { return peer.bytes().contains(bytes); }, 10000);
    }

    static QComboBox &box(frmSession *w) { return *w->widgets().cbCMD; }
    static QStringList history(frmSession *w)
    {
        QStringList items;
        for (int i = 0; i < box(w).count(); ++i)
            items << box(w).itemText(i);
        return items;
    }

    void writeScript(const QString &name, const QByteArray &code)
    {
        QFile f(dir.path() + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(code);
    }

    static bool close(frmSession *w)
    {
        QPointer<frmSession> window(w);
        w->CloseMe();
        return QTest::qWaitFor([&] { return window.isNull(); }, 10000);
    }

    // Opens the property sheet with open (as the user does) and, once it shows, works on it
    // with onSheet, once; a message box that comes up meanwhile goes to onBox.
    static void useSheet(const std::function<void()> &open, const std::function<void(SessionPropertiesWindow &)> &onSheet,
                         const std::function<void(QMessageBox &)> &onBox = {})
    {
        bool used = false;
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (auto *box = qobject_cast<QMessageBox *>(modal); box && onBox) {
                onBox(*box);
            } else if (auto *sheet = qobject_cast<SessionPropertiesWindow *>(modal); sheet && !used) {
                used = true;
                onSheet(*sheet);
            }
        });
        user.start(10);
        open();
        EXPECT_TRUE(used) << "the sheet never showed";
    }

    CommandTool *mainTool(const char *band, const char *key) const
    {
        return main->abMenu()->tool(QLatin1String(band), QLatin1String(key));
    }

    QTemporaryDir dir;
    peers::RecordingPeer peer;
};

// A data-triggered repeater run ends by itself while the user types lines into the session's
// command box (the peer echoes them, and the first one holds the trigger): every line reaches
// the peer and the history, and the box keeps the keyboard. The user's own Stop gives the
// command grid the keyboard.
TEST_F(TypedInputTest, ARepeaterRunThatEndsByItselfLeavesTheKeyboardInTheCommandBox)
{
    ui::ScriptedPrompts prompts;
    peer.setEcho(true);
    frmSession *w = openSession();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(connect(w));
    frmCommandRepeater &repeater = *main->commandRepeater();
    repeater.setVisible(true);
    FlexGrid &commands = repeater.grid(0);
    commands.setRows(2);
    commands.setText(1, 1, "-1");
    commands.setText(1, 2, "REPEATED");
    repeater.setSendEntireList(false);
    repeater.setContinuous(false);
    repeater.setCycles(2);
    repeater.setSendCommandOn(1);
    repeater.setDataSendOn("TRIGGER");
    activate();

    repeater.ToolClick("start"); // Play: the first cycle goes at once
    ASSERT_TRUE(peerGot("REPEATED\r\n"));
    clickCommandBox(w);
    const QStringList lines = {"TRIGGER now", "second TRIGGER", "third TRIGGER"};
    typeLine(lines[0]);
    // Its echo triggers the second and last cycle: the run ends by itself.
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer.bytes().count("REPEATED\r\n") == 2 && repeater.RepeaterState() == 1; },
                                10000));
    EXPECT_TRUE(hasKeyboard(box(w))) << QApplication::focusWidget();
    for (const QString &line : lines.mid(1)) {
        typeLine(line);
        ASSERT_TRUE(peerGot(line.toLatin1() + "\r\n")) << line.toStdString();
    }
    EXPECT_TRUE(hasKeyboard(box(w))) << QApplication::focusWidget();
    EXPECT_EQ(history(w), QStringList({lines[2], lines[1], lines[0]}));
    EXPECT_EQ(peer.bytes().count("REPEATED\r\n"), 2) << "the ended run sends no more";

    // A run stopped by the user: the command grid takes the keyboard.
    repeater.ToolClick("start");
    clickCommandBox(w);
    repeater.ToolClick("stop");
    EXPECT_EQ(repeater.RepeaterState(), 1);
    EXPECT_TRUE(hasKeyboard(commands)) << QApplication::focusWidget();
    repeater.setVisible(false);
}

// A script's first post opens the debug window while the user types into a maximised
// session: the session stays the active window, maximised, with the keyboard in its command
// box; the window shows the post; the line typed next reaches the peer.
TEST_F(TypedInputTest, TheDebugWindowOpeningLeavesTheKeyboardWithTheSession)
{
    ui::ScriptedPrompts prompts;
    writeScript("debug.js", "function Host_Receive(s) { Host.DebugWindow.Post('got ' + s); return s; }\r\n");
    frmSession *w = openSession([](clsSession &s) {
        s.bPostProcessing = true;
        s.sPostProcessingLanguage = "JScript";
        s.sPostProcessingScript = "debug.js";
    });
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(connect(w));
    QMdiSubWindow *sub = w->subWindow();
    ASSERT_NE(sub, nullptr);
    sub->showMaximized();
    clickCommandBox(w);
    type("half a li");
    peer.reply("hello\r\n");
    ASSERT_TRUE(QTest::qWaitFor([] { return frmDebug::loaded() != nullptr; }, 10000))
        << prompts.lastMessage().text.toStdString();
    const auto closeDebug = qScopeGuard([] {
        if (frmDebug *d = frmDebug::loaded())
            d->CloseMe();
    });
    ASSERT_TRUE(QTest::qWaitFor([] { return frmDebug::loaded()->RT()->text().contains("got hello"); }, 10000));
    QTest::qWait(0);
    EXPECT_EQ(main->mdiArea()->activeSubWindow(), sub);
    EXPECT_TRUE(sub->isMaximized());
    EXPECT_TRUE(hasKeyboard(box(w))) << QApplication::focusWidget();
    typeLine("ne");
    EXPECT_TRUE(peerGot("half a line\r\n")) << peer.bytes().toStdString();
}

// A line typed at a prompt that asks for a password, a pass phrase or a PIN is sent and kept
// nowhere, however the prompt is drawn: colour, bold, a reset, cursor moves, a window title,
// before the word and after it, in pieces, in the line view and in the terminal view. Lines
// that only name the word are kept. The saved history holds no empty entry.
TEST_F(TypedInputTest, ALineTypedAtAColouredPasswordPromptIsKeptNowhere)
{
    ui::ScriptedPrompts prompts;
    const struct {
        QList<QByteArray> prompt; // as the peer sends it, piece by piece
        bool secret;
        const char *typed = nullptr; // a line of its own, else one numbered after the case
    } cases[] = {
        {{"\r\n\x1b[1mPassword:\x1b[0m "}, true},
        {{"\r\n\x1b[31;1mPassword: \x1b[0m"}, true},
        {{"\r\n\x1b[0;32mEnter \x1b[1mPIN\x1b[0m: \x1b[K"}, true},
        {{"\r\n\x1b[2K\x1b[1GPassphrase? \x1b[s\x1b[10C\x1b[u"}, true},
        {{"\r\n\x1b]0;ann@host: ~\x07[sudo] password for ann: \x1b[?25h"}, true},
        {{"\r\n\x1b[7mPIN\x1b[27m\x1b" "7 \x1b" "8"}, true},
        {{"\r\nroot@host's pass", "word: \x1b[", "0m"}, true},
        {{"\r\n\x1b[1mPassword:\x1b[0m", " \x1b[", "1D"}, true},
        {{"\r\n\x1b]2;title\x1b\\Password:\x07  "}, true},
        {{"\r\n\x1b[1;32mann@host\x1b[0m:\x1b[1;34m~\x1b[0m$ "}, false, "echo password reset done"},
        {{"\r\n\x1b[1mpassword reset done\x1b[0m\r\n$ "}, false},
        {{"\r\n\x1b[33mShipping address:\x1b[0m "}, false},
    };
    for (const bool terminal : {false, true}) {
        SCOPED_TRACE(terminal ? "terminal view" : "line view");
        frmSession *w = openSession([&](clsSession &s) {
            s.TerminalActive = terminal;
            s.sLastCommands = "earlier";
        });
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(connect(w));
        clickCommandBox(w);
        QStringList kept = {"earlier"};
        QStringList secrets;
        int n = 0;
        for (const auto &c : cases) {
            ++n;
            const QString line = c.typed ? QString(c.typed) : QString("%1 %2").arg(c.secret ? "secret" : "command").arg(n);
            SCOPED_TRACE(line.toStdString());
            for (const QByteArray &piece : c.prompt) {
                peer.reply(piece);
                ASSERT_TRUE(QTest::qWaitFor([&] { return w->state().sReceivedLineTail.endsWith(piece.right(2)); }, 10000));
            }
            peer.clear();
            typeLine(line);
            ASSERT_TRUE(peerGot(line.toLatin1() + "\r\n"));
            (c.secret ? secrets : kept).prepend(line);
            EXPECT_EQ(history(w), kept);
        }
        ASSERT_TRUE(close(w));
        SessionRef back = SessionRef::create();
        ASSERT_TRUE(ReadSessionFile(*back, dir.path() + "/typed.ztf"));
        EXPECT_EQ(back->sLastCommands, kept.join("||"));
        for (const QString &secret : secrets)
            EXPECT_FALSE(back->sLastCommands.contains(secret)) << secret.toStdString();
    }
}

// The status bar says why a session's link is down until it is up again: a reconnect that
// the far end refuses leaves the line of the closed connection, never the summary a
// connected session shows.
TEST_F(TypedInputTest, ARefusedReconnectLeavesAStatusThatIsNotTheConnectedSummary)
{
    ui::ScriptedPrompts prompts;
    auto gone = std::make_unique<peers::RecordingPeer>();
    QString error;
    ASSERT_TRUE(gone->start(&error)) << error.toStdString();
    const quint16 port = gone->port();
    frmSession *w = openSession([&](clsSession &s) { s.lPort = port; });
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->CONNECTION_STATE(1), 1);
    ASSERT_TRUE(gone->waitForClient(10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->connection().networkClient().state() == NetworkClient::Connected; },
                                10000));
    EXPECT_EQ(statusMessage(), BuildSessionCaption(*w->objSession));
    gone.reset(); // the server goes, and with it the connection
    ASSERT_TRUE(QTest::qWaitFor([] { return statusMessage().contains("Connection closed by 127.0.0.1"); }, 10000))
        << statusMessage().toStdString();
    const QString closed = statusMessage();
    w->CONNECTION_STATE(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->state().cnConnectionState == 0; }, 10000));
    EXPECT_NE(statusMessage(), BuildSessionCaption(*w->objSession));
    EXPECT_EQ(statusMessage(), closed);
}

// The case of the report: on a serial session, connected, the user sets a post-processing
// script on the property sheet, presses OK, clicks into the command box at once and types a
// line. The whole line reaches the far end (the sheet asks nothing that would take the
// keys), through the script loaded by OK.
TEST_F(TypedInputTest, TheFirstLineTypedAfterTheSheetsOkArrivesWhole)
{
    ui::ScriptedPrompts prompts;
    peers::SocatPtyPair pty;
    QString error;
    ASSERT_TRUE(pty.start(&error)) << error.toStdString();
    const QString ini = dir.path() + "/com.ini";
    SetComIniPath(ini);
    const auto forgetPorts = qScopeGuard([] {
        SetComIniPath(QString());
        DetectComPorts();
    });
    INIWriteKey("Settings", "port.7.device", pty.endA(), ini);
    DetectComPorts();
    writeScript("stamp.js", "function Host_Send(s) { return s + ' [js]'; }\r\n");
    frmSession *w = openSession([](clsSession &s) {
        s.ConnectionMethod = 1;
        s.ComPort = 7;
        s.ComBaud = 115200;
        s.ComParity = 0;
        s.ComDataBits = 8;
        s.ComStopBits = 1;
    });
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->CONNECTION_STATE(1), 1) << w->widgets().txtErrorMessage->toPlainText().toStdString();
    const int farEnd = peers::openRawTty(pty.endB());
    ASSERT_GE(farEnd, 0);
    const auto closeFarEnd = qScopeGuard([farEnd] { ::close(farEnd); });
    clickCommandBox(w);
    useSheet([&] { mainTool("menuWL", "sessionproperties")->action()->trigger(); },
             [](SessionPropertiesWindow &sheet) {
                 sheet.settingsNode(10)->setCheckState(0, Qt::Checked);
                 QComboBox *language = sheet.cboScriptLanguage;
                 language->setCurrentIndex(language->findText("JScript"));
                 emit language->activated(language->currentIndex());
                 QComboBox *file = sheet.cboScriptFile;
                 file->setCurrentIndex(file->findText("stamp.js"));
                 emit file->activated(file->currentIndex());
                 QTest::mouseClick(sheet.cmdDone, Qt::LeftButton);
             });
    EXPECT_TRUE(w->objSession->bPostProcessing);
    EXPECT_TRUE(prompts.shown().isEmpty()) << prompts.lastMessage().text.toStdString();
    // The user's click into the command box (the offscreen platform gives the main window
    // back its activation only when asked), then the line at once.
    clickCommandBox(w);
    typeLine("LOSSTEST STARTTIMER");
    QByteArray got;
    (void)QTest::qWaitFor(
        [&] {
            char buffer[256];
            const ssize_t n = ::read(farEnd, buffer, sizeof buffer);
            if (n > 0)
                got.append(buffer, n);
            return got.contains('\n');
        },
        10000);
    EXPECT_EQ(got, "LOSSTEST STARTTIMER [js]\r\n");
    EXPECT_TRUE(hasKeyboard(box(w))) << QApplication::focusWidget();
}

// The reconnect question that the sheet's OK asks for a changed connection setting comes up
// while the closed sheet still waits to be deleted, from the real prompts: it is a window of
// its own (not one inside the closing sheet, which would take it along) and is answered.
TEST_F(TypedInputTest, TheReconnectQuestionAfterTheSheetsOkOutlivesTheSheet)
{
    frmSession *w = openSession();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(connect(w));
    clickCommandBox(w);
    QStringList boxes;
    useSheet([&] { w->OpenSessionProperties(); },
             [](SessionPropertiesWindow &sheet) {
                 sheet.txtLogonUserName->setText("ann");
                 QTest::mouseClick(sheet.cmdDone, Qt::LeftButton);
             },
             [&](QMessageBox &box) {
                 boxes << box.windowTitle();
                 EXPECT_TRUE(box.parentWidget() && box.parentWidget()->isVisible())
                     << "the box belongs to a window that shows";
                 QTest::mouseClick(box.button(QMessageBox::No), Qt::LeftButton);
             });
    EXPECT_EQ(boxes, QStringList{"Session Settings Updated"});
    EXPECT_EQ(w->objSession->sUsername, "ann");
    EXPECT_EQ(w->state().cnConnectionState, 1) << "No: no reconnect";
}

// Repeat Last Transmission (the Session menu's entry) after a click into the line view sends
// the last line again, as it does without the click.
TEST_F(TypedInputTest, RepeatLastTransmissionAfterAClickInTheLineViewRepeatsTheLastLine)
{
    ui::ScriptedPrompts prompts;
    frmSession *w = openSession();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(connect(w));
    clickCommandBox(w);
    typeLine("show version");
    ASSERT_TRUE(peerGot("show version\r\n"));
    peer.reply("Version 1.0\r\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->RT()->text().contains("Version 1.0"); }, 10000));
    auto *view = w->RT()->findChild<QsciScintillaBase *>();
    ASSERT_NE(view, nullptr);
    for (const QPoint at : {QPoint(5, 5), QPoint(60, 8), QPoint(60, view->viewport()->height() - 5)}) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        peer.clear();
        mainTool("popSession", "repeat_last")->action()->trigger();
        EXPECT_TRUE(peerGot("show version\r\n")) << peer.bytes().toStdString();
        EXPECT_FALSE(peer.bytes().startsWith("\r\n")) << peer.bytes().toStdString();
    }
}

// Picking the script language that is already selected keeps the script file and function;
// picking the other one lists its files.
TEST_F(TypedInputTest, PickingTheSelectedScriptLanguageKeepsFileAndFunction)
{
    ui::ScriptedPrompts prompts;
    writeScript("upper.vbs", "Function Upper(s)\r\n Upper = UCase(s)\r\nEnd Function\r\n");
    writeScript("lower.js", "function Lower(s) { return s.toLowerCase(); }\r\n");
    frmSession *w = openSession([](clsSession &s) {
        s.bPostProcessing = true;
        s.sPostProcessingLanguage = "VBScript";
        s.sPostProcessingScript = "upper.vbs";
        s.sPostProcessingFunction = "Upper";
    });
    ASSERT_NE(w, nullptr);
    useSheet([&] { w->OpenSessionProperties(); },
             [](SessionPropertiesWindow &sheet) {
                 QComboBox *language = sheet.cboScriptLanguage;
                 // The list opened and the selected entry chosen again, from the keyboard.
                 language->showPopup();
                 QTest::keyClick(language->view(), Qt::Key_Return);
                 EXPECT_EQ(sheet.cboScriptFile->currentText(), "upper.vbs");
                 EXPECT_EQ(sheet.cboScriptFunction->currentText(), "Upper");
                 // The other language lists its own files.
                 language->showPopup();
                 QTest::keyClick(language->view(), Qt::Key_Down);
                 QTest::keyClick(language->view(), Qt::Key_Return);
                 EXPECT_EQ(language->currentText(), "JScript");
                 EXPECT_EQ(sheet.cboScriptFile->findText("lower.js"), 0);
                 EXPECT_EQ(sheet.cboScriptFile->currentText(), "");
                 // And back: the choice made again, then OK keeps it.
                 language->showPopup();
                 QTest::keyClick(language->view(), Qt::Key_Up);
                 QTest::keyClick(language->view(), Qt::Key_Return);
                 sheet.cboScriptFile->setCurrentIndex(sheet.cboScriptFile->findText("upper.vbs"));
                 emit sheet.cboScriptFile->activated(sheet.cboScriptFile->currentIndex());
                 sheet.cboScriptFunction->setCurrentIndex(sheet.cboScriptFunction->findText("Upper"));
                 language->showPopup();
                 QTest::keyClick(language->view(), Qt::Key_Return);
                 QTest::mouseClick(sheet.cmdDone, Qt::LeftButton);
             });
    EXPECT_TRUE(w->objSession->bPostProcessing);
    EXPECT_EQ(w->objSession->sPostProcessingLanguage, "VBScript");
    EXPECT_EQ(w->objSession->sPostProcessingScript, "upper.vbs");
    EXPECT_EQ(w->objSession->sPostProcessingFunction, "Upper");
}

// In the command library's editor mode, what is typed lands in the cell that shows the caret:
// a command, Tab, its description, Enter; the next command typed after a click into the next
// row, and so on. No command is lost and no text lands in another cell.
TEST_F(TypedInputTest, TextTypedIntoALibraryCellStaysInThatCell)
{
    ui::ScriptedPrompts prompts;
    frmCommandLibrary &library = *main->commandLibrary();
    library.setPaneVisible(true);
    // Floating, as wide as its two columns need, and the window the user works in.
    library.setFloating(true);
    library.resize(600, 300);
    library.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&library));
    library.ToolClick("noedit");
    FlexGrid &g = library.grid();
    QTableWidget *table = g.table();
    const auto clickCell = [&](int row, int col) {
        const QRect cell = table->visualRect(table->model()->index(row - 1, col - 1));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return hasKeyboard(*table); }, 10000)) << QApplication::focusWidget();
    };
    const auto entries = [&] {
        QStringList out;
        for (int r = 1; r < g.rows(); ++r)
            out << g.text(r, 1) + "|" + g.text(r, 2);
        return out;
    };
    clickCell(1, 1);
    type("first");
    key(Qt::Key_Tab);
    type("one");
    key(Qt::Key_Return);
    EXPECT_EQ(entries(), QStringList({"first|one", "|"}));
    clickCell(2, 1);
    type("second");
    key(Qt::Key_Tab);
    key(Qt::Key_Return);
    EXPECT_EQ(entries(), QStringList({"first|one", "second|", "|"}));
    clickCell(2, 2);
    type("two");
    key(Qt::Key_Return);
    EXPECT_EQ(entries(), QStringList({"first|one", "second|two", "|"}));
    // Enter on a cell opens it with the caret at its end; the next Enter closes it.
    clickCell(1, 2);
    key(Qt::Key_Return);
    key(Qt::Key_End);
    type(" more");
    key(Qt::Key_Return);
    EXPECT_EQ(entries(), QStringList({"first|one more", "second|two", "|"}));
    library.ToolClick("edit");
    library.setPaneVisible(false);
}

// While the ASCII chart is the active document the tool bar's session tools do nothing: no
// error box; the chart stays.
TEST_F(TypedInputTest, SessionToolsDoNothingWhileTheAsciiChartIsActive)
{
    ui::ScriptedPrompts prompts;
    frmSession *w = openSession();
    ASSERT_NE(w, nullptr);
    mainTool("menuWL", "asciichart")->action()->trigger();
    ASSERT_TRUE(QTest::qWaitFor([] { return AsciiChartDocumentID > 0 && DocumentRegistry.CurrentDocID == AsciiChartDocumentID; },
                                10000));
    prompts.clear();
    const std::pair<const char *, const char *> tools[] = {
        {"menuWL", "sessionproperties"}, {"menuWL", "save"},        {"menuWL", "copy"},
        {"menuWL", "paste"},             {"menuWL", "find"},        {"menuWL", "print"},
        {"menuWL", "connect"},           {"menuWL", "disconnect"},  {"popSession", "repeat_last"},
        {"popSession", "sendcommanddata"}, {"popSession", "cleardata"}, {"popSession", "localecho"},
        {"popSession", "log"},           {"popSession", "reboot"},  {"popSession", "pause"},
    };
    for (const auto &[band, name] : tools) {
        SCOPED_TRACE(name);
        mainTool(band, name)->action()->trigger();
        EXPECT_TRUE(prompts.shown().isEmpty()) << prompts.lastMessage().text.toStdString();
        prompts.clear();
        EXPECT_EQ(DocumentRegistry.CurrentDocID, AsciiChartDocumentID);
    }
    EXPECT_EQ(w->state().cnConnectionState, 0) << "the chart's connect is not the session's";
}

} // namespace
