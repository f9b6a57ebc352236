// What the user stored stays as it is, in the real main window: a session window opened and
// closed, and its property sheet confirmed, with nothing changed by the user, leave every
// member of the session's file as it was (each at a value other than its default; colour
// highlighting on with and without a template); a serial session keeps a logon method its
// list lacks, shown as missing. Session > Log Data To File > Change takes a name that does
// not exist yet in the log folder, and logging writes to that file. A tool window's Open
// that refuses a file of another kind leaves every window on its own file, and File > Exit
// then ends the program without a box, each file holding what its window held.

#include "tests/shell/FirstStartFixture.h"
#include "tests/shell/ScreenTestKit.h"
#include "tests/peers/RecordingPeer.h"

#include "documents/DocumentWindowArray.h"
#include "documents/modDocuments.h"
#include "documents/modOpen.h"
#include "model/SessionMemberInfo.h"
#include "model/modSessionFile.h"
#include "platform/automation/Conversions.h"
#include "platform/grid/FlexGrid.h"
#include "platform/lineview/LineViewControl.h"
#include "platform/ui/ScriptedPrompts.h"
#include "session/datapath/frmLogOptions.h"
#include "session/properties/SessionPropertiesWindow.h"
#include "session/window/frmSession.h"
#include "tools/converter/modColorSyntax.h"
#include "tools/library/CommandLibraryFile.h"
#include "tools/library/ToolDocumentFile.h"
#include "tools/library/VariableManagerFile.h"
#include "tools/library/frmCommandLibrary.h"
#include "tools/library/frmVariableManager.h"
#include "tools/repeater/frmCommandRepeater.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

#include <functional>

using namespace screentest;

namespace {

class StoredKeptTest : public FirstStartFixture
{
protected:
    void SetUp() override
    {
        FirstStartFixture::SetUp();
        mainLoadServices().endProcess = [this] { ++ended; };
        QString error;
        ASSERT_TRUE(peer.start(&error)) << error.toStdString();
        sessions = ApplicationDataDirectory + QStringLiteral("/Sessions");
        logs = ApplicationDataDirectory + QStringLiteral("/Log Files");
        ASSERT_TRUE(QDir().mkpath(sessions));
        ASSERT_TRUE(QDir().mkpath(logs));
    }
    void TearDown() override
    {
        ToolDocumentFile::forgetFailedReads();
        FirstStartFixture::TearDown();
    }

    // Every stored member at a value other than its default, each one the program can hold:
    // a raw TCP session to the recording peer that connects as it opens and logs as it
    // opens; a port, modem, script and logon method this computer or method lacks.
    void everyMemberOtherThanItsDefault(clsSession &s, const QString &name, const QString &colourTemplate)
    {
        const clsSession defaults;
        for (const SessionMemberInfo &m : SessionMemberInfo::all()) {
            std::visit(
                [&](auto field) {
                    using T = std::remove_reference_t<decltype(s.*field)>;
                    if constexpr (std::is_same_v<T, QString>)
                        s.*field = QStringLiteral("kept ") + m.member;
                    else if constexpr (std::is_same_v<T, bool>)
                        s.*field = !(defaults.*field);
                    else
                        s.*field = T(defaults.*field + 3);
                },
                m.field);
        }
        s.sSessionFile = sessions + QLatin1Char('/') + name + QStringLiteral(".ztf");
        s.sSessionName = name;
        s.ConnectionMethod = 8;
        s.sHost = QStringLiteral("127.0.0.1");
        s.lPort = peer.port();
        s.SSHAuthenticationMethod = 2; // not among the raw TCP client's logon methods
        s.ComPort = 7;
        s.ComBaud = 19200;
        s.ComParity = 2;
        s.ComDataBits = 7;
        s.ComStopBits = 2;
        s.ComFlowControl = 1;
        s.ModemName = QStringLiteral("Gone");
        s.TerminalEmulation = 1; // VT100
        s.TerminalType = QStringLiteral("vt220");
        s.ProxyType = 2;
        s.ProxyHostname = QStringLiteral("  "); // blank: the session connects without its proxy
        s.UDPRemoteAddress = QStringLiteral("127.0.0.2");
        s.UDPLocalAddress = QStringLiteral("127.0.0.3");
        s.TCPLocalAddress = QStringLiteral("127.0.0.4");
        s.sFontName = QStringLiteral("Kept Mono"); // no such font: the name is kept as given
        s.nFontSize = 13;
        s.lBackgroundColor = 0x203040;
        s.lForegroundColor = 0xC0D0E0;
        s.sLineNumberStart = QStringLiteral("7");
        s.nLineNumberFormat = 16;
        s.nConversionFormat = 2;
        s.bColorSyntax = true;
        s.sSessionColorFile = colourTemplate;
        s.sLocalStartCommands = QStringLiteral("||one||two");
        s.nBufferSendCommandHistoryCount = 5;
        s.sLastCommands = QStringLiteral("||second||first");
        s.TerminatingCharacter = QStringLiteral("\"13\"");
        s.sPostProcessingLanguage = QStringLiteral("JScript");
        s.sPostProcessingScript = QStringLiteral("gone.js");
        s.sPostProcessingFunction = QStringLiteral("Filter");
        s.TimestampLineDelimiter = 2;
        s.LOGEndOfLineTerminator = 3;
        s.LOGEndOfLineTerminatorChar = QStringLiteral("|");
        s.LOGTimeStampFormat = QStringLiteral("hh:mm");
        s.sLogFile = logs + QLatin1Char('/') + name + QStringLiteral(".log");
        // Whether the window logs: a window's close ends its log, and the file says so.
        s.bLogEnabled = false;
    }

    static QString fileTemplate(const QString &path)
    {
        ColorSyntaxSettings cs;
        cs.commands[1] = {QStringLiteral("error"), 1};
        cs.colors[1].ForeColor = 0x0000FF;
        return SaveColorSyntaxFile(path, cs) ? path : QString();
    }

    // The members that differ between two reads of session files, with both values.
    static QStringList differences(const clsSession &was, const clsSession &now)
    {
        QStringList out;
        for (const SessionMemberInfo &m : SessionMemberInfo::all()) {
            const QString a = automation::CStr(m.value(was)), b = automation::CStr(m.value(now));
            if (a != b)
                out << QStringLiteral("%1: %2 -> %3").arg(m.member, a, b);
        }
        return out;
    }

    static SessionRef reread(const QString &file)
    {
        SessionRef s = SessionRef::create();
        return ReadSessionFile(*s, file) ? s : SessionRef();
    }

    frmSession *windowOf(const QString &file)
    {
        return dynamic_cast<frmSession *>(DocumentWindows(SessionWindowOfFile(file)));
    }

    // The sheet of the active window, opened as the user does; onSheet works on it once it
    // shows. A message box meanwhile goes to the scripted prompts.
    static void useSheet(frmMain &w, const std::function<void(SessionPropertiesWindow &)> &onSheet)
    {
        EXPECT_TRUE(whileModal([&] { runCommand(w, "sessionproperties"); },
                               [&](QDialog &dialog) {
                                   auto *sheet = qobject_cast<SessionPropertiesWindow *>(&dialog);
                                   ASSERT_NE(sheet, nullptr) << dialog.windowTitle().toStdString();
                                   onSheet(*sheet);
                               }))
            << "the sheet never showed";
    }

    static void closeWindow(QPointer<frmSession> &s)
    {
        ASSERT_TRUE(s);
        s->CloseMe();
        ASSERT_TRUE(QTest::qWaitFor([&] { return s.isNull(); }, 15000)) << "the window never closed";
    }

    peers::RecordingPeer peer;
    ui::ScriptedPrompts prompts;
    QString sessions, logs;
    int ended = 0;
};

// The file of a session with every member at a value other than its default, with colour
// highlighting on and a template, and with highlighting on and none (as the default session
// has it): opened and closed, and opened, confirmed on the sheet with nothing changed and
// closed, it holds every member as before.
TEST_F(StoredKeptTest, OpeningClosingAndTheSheetsOkLeaveEveryMemberAsStored)
{
    frmMain &w = firstStart();
    waitForTheToolkit(w);
    const QString colours = fileTemplate(objPreferences.ConfigurationDirectory + QStringLiteral("/errors.zsf"));
    ASSERT_FALSE(colours.isEmpty());
    const struct {
        const char *name;
        QString colourTemplate;
        bool throughTheSheet;
    } cases[] = {
        {"template", colours, false},
        {"none", QString(), false},
        {"sheettemplate", colours, true},
        {"sheetnone", QString(), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SessionRef written = SessionRef::create();
        everyMemberOtherThanItsDefault(*written, QLatin1String(c.name), c.colourTemplate);
        ASSERT_TRUE(WriteSessionFile(*written));
        const QString file = written->sSessionFile;
        const SessionRef stored = reread(file);
        ASSERT_TRUE(stored);
        // The table is what it says: nothing at its default but what no file holds.
        const clsSession defaults;
        for (const SessionMemberInfo &m : SessionMemberInfo::all()) {
            if (m.group == SessionMemberInfo::None || m.rule == SessionMemberInfo::FromPath || m.member == "bLogEnabled"
                || (m.member == "sSessionColorFile" && c.colourTemplate.isEmpty()))
                continue;
            EXPECT_NE(automation::CStr(m.value(*stored)), automation::CStr(m.value(defaults))) << m.member.toStdString();
        }

        const int clients = peer.clients();
        OpenDocumentFile(file);
        QPointer<frmSession> s = windowOf(file);
        ASSERT_TRUE(s);
        // It connects and logs as it opens, as the file asks.
        ASSERT_TRUE(QTest::qWaitFor([&] { return peer.clients() > clients && s && s->state().cnConnectionState == 1; },
                                    15000));
        EXPECT_TRUE(s->objSession->bLogEnabled);
        EXPECT_EQ(s->widgets().RT->colorHighlighting(), !c.colourTemplate.isEmpty());
        if (c.throughTheSheet) {
            QStringList shown;
            useSheet(w, [&](SessionPropertiesWindow &sheet) {
                shown << sheet.comboPort->currentText() << sheet.cboModem->currentText()
                      << sheet.cboScriptFile->currentText() << sheet.cboAuth->currentText();
                QTest::mouseClick(sheet.cmdDone, Qt::LeftButton);
            });
            EXPECT_EQ(joined(shown), joined({"COM7 (not present)", "Gone (not present)", "gone.js (not present)",
                                             "Password (manual) (not present)"}));
            const SessionRef confirmed = reread(file);
            ASSERT_TRUE(confirmed);
            const QStringList changed = differences(*stored, *confirmed);
            // The log runs on through the sheet's OK.
            EXPECT_EQ(joined(changed), "bLogEnabled: False -> True");
        }
        closeWindow(s);
        const SessionRef closed = reread(file);
        ASSERT_TRUE(closed);
        EXPECT_TRUE(differences(*stored, *closed).isEmpty()) << joined(differences(*stored, *closed));
        EXPECT_TRUE(closed->bColorSyntax);
    }
    EXPECT_TRUE(prompts.shown().isEmpty()) << prompts.lastMessage().text.toStdString();
}

// A serial session storing logon method 1 ("Password (connection)", which the serial list
// does not offer) and auto logon: the sheet shows the method as missing, and OK with nothing
// changed keeps both; "Password (manual)" chosen is stored as chosen.
TEST_F(StoredKeptTest, ASerialSessionKeepsALogonMethodItsListLacks)
{
    frmMain &w = firstStart();
    waitForTheToolkit(w);
    const auto serialFile = [&](const QString &name) {
        SessionRef s = SessionRef::create();
        s->sSessionFile = sessions + QLatin1Char('/') + name + QStringLiteral(".ztf");
        s->ConnectionMethod = 1;
        s->ComPort = 250;
        s->ComBaud = 9600;
        s->ComDataBits = 8;
        s->ComStopBits = 1;
        s->SSHAuthenticationMethod = 1;
        s->bAutoLogon = true;
        EXPECT_TRUE(WriteSessionFile(*s));
        return s->sSessionFile;
    };
    const struct {
        const char *name;
        const char *choose; // nothing: the sheet left as it shows
        qint32 method;
        bool autoLogon;
    } cases[] = {
        {"untouched", nullptr, 1, true},
        {"manual", "Password (manual)", 2, true},
        {"disabled", "-DISABLED-", 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = serialFile(QLatin1String(c.name));
        OpenDocumentFile(file);
        QPointer<frmSession> s = windowOf(file);
        ASSERT_TRUE(s);
        QStringList entries;
        QString shown;
        useSheet(w, [&](SessionPropertiesWindow &sheet) {
            for (int i = 0; i < sheet.cboAuth->count(); ++i)
                entries << sheet.cboAuth->itemText(i);
            shown = sheet.cboAuth->currentText();
            if (c.choose)
                sheet.cboAuth->setCurrentIndex(sheet.cboAuth->findText(QLatin1String(c.choose)));
            QTest::mouseClick(sheet.cmdDone, Qt::LeftButton);
        });
        EXPECT_EQ(joined(entries), joined({"-DISABLED-", "Password (manual)", "Password (connection) (not present)"}));
        EXPECT_EQ(shown.toStdString(), "Password (connection) (not present)");
        const SessionRef saved = reread(file);
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->SSHAuthenticationMethod, c.method);
        EXPECT_EQ(saved->bAutoLogon, c.autoLogon);
        closeWindow(s);
        const SessionRef closed = reread(file);
        ASSERT_TRUE(closed);
        EXPECT_EQ(closed->SSHAuthenticationMethod, c.method);
        EXPECT_EQ(closed->bAutoLogon, c.autoLogon);
    }
}

// Session > Log Data To File, then Change: the real file box starts in the log folder with
// the current log file's name, takes a name typed that does not exist yet, and OK logs to
// that file what the session receives. An existing file is taken too, and logging appends; a
// log kept in another folder has the box start there.
TEST_F(StoredKeptTest, TheLogBoxTakesANewNameInTheLogFolderAndLoggingWritesToIt)
{
    frmMain &w = firstStart();
    waitForTheToolkit(w);
    SessionRef session = SessionRef::create();
    session->sSessionFile = sessions + QStringLiteral("/router.ztf");
    session->ConnectionMethod = 8;
    session->sHost = QStringLiteral("127.0.0.1");
    session->lPort = peer.port();
    session->LOGHeader = false;
    session->LOGFooter = false;
    ASSERT_TRUE(WriteSessionFile(*session));
    const QString existing = logs + QStringLiteral("/older.log");
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("before\n");
    }
    OpenDocumentFile(session->sSessionFile);
    QPointer<frmSession> s = windowOf(session->sSessionFile);
    ASSERT_TRUE(s);
    ASSERT_EQ(s->CONNECTION_STATE(1), 1);
    ASSERT_TRUE(peer.waitForClient(15000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return s && s->state().cnConnectionState == 1; }, 15000));

    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const struct {
        const char *typed;
        QString proposed; // the name the box shows first
        QString folder;   // ... and its folder, where the name typed goes
        QByteArray before;
        QString stored = {}; // the session's log file before, where the last round's is not it
    } cases[] = {
        {"newlog.log", QStringLiteral("router.log"), logs, {}},
        {"older.log", QStringLiteral("newlog.log"), logs, "before\n"},
        // A log the user put elsewhere: the box starts there.
        {"lab2.log", QStringLiteral("lab.log"), elsewhere.path(), {}, elsewhere.filePath(QStringLiteral("lab.log"))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        if (!c.stored.isEmpty())
            s->objSession->sLogFile = c.stored;
        const QString chosen = c.folder + QLatin1Char('/') + QLatin1String(c.typed);
        QString folder, proposed;
        QStringList boxes;
        // The real box, as the user meets it: the name typed, then Enter; then OK on the
        // options.
        ui::setPrompts(nullptr);
        QList<QPointer<QWidget>> seen;
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible() || seen.contains(modal))
                return;
            seen << modal;
            boxes << modal->windowTitle();
            if (auto *options = qobject_cast<frmLogOptions *>(modal)) {
                // Clicked once this tick has returned: the box it opens waits in a loop of its
                // own, in which this timer ticks again.
                if (seen.size() == 1)
                    QTimer::singleShot(0, options, [options] { options->cmdChange->click(); });
                return;
            }
            auto *box = qobject_cast<QFileDialog *>(modal);
            if (!box) {
                modal->hide();
                return;
            }
            folder = box->directory().absolutePath();
            auto *name = box->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            if (!name) {
                box->reject();
                return;
            }
            proposed = name->text();
            // Typed as the user types: into the name field, which has the focus.
            box->activateWindow();
            name->setFocus();
            if (!QTest::qWaitFor([&] { return name->hasFocus(); }, 5000))
                boxes << QStringLiteral("the name field never had the focus");
            name->selectAll();
            QTest::keyClicks(name, QLatin1String(c.typed));
            // Enter, again while the name's completion list took the first one; then OK on the
            // options once the box took the name.
            auto *enter = new QTimer(&user);
            QObject::connect(enter, &QTimer::timeout, &user,
                             [&boxes, box = QPointer<QFileDialog>(box), name = QPointer<QLineEdit>(name), enter,
                              tries = 0]() mutable {
                                 if (box && box->isVisible() && ++tries <= 20) {
                                     QTest::keyClick(name, Qt::Key_Return);
                                     return;
                                 }
                                 enter->stop();
                                 if (box && box->isVisible()) {
                                     boxes << QStringLiteral("the box kept the name");
                                     box->reject();
                                 }
                                 if (frmLogOptions *options = frmLogOptions::existing())
                                     options->cmdOK->click();
                             });
            enter->start(50);
        });
        user.start(10);
        runCommand(w, "log");
        user.stop();
        ui::setPrompts(&prompts);
        EXPECT_EQ(boxes.size(), 2) << joined(boxes);
        ASSERT_TRUE(QTest::qWaitFor([] { return frmLogOptions::existing() == nullptr; }, 5000));
        EXPECT_EQ(QDir::cleanPath(folder).toStdString(), QDir::cleanPath(c.folder).toStdString());
        EXPECT_EQ(proposed.toStdString(), c.proposed.toStdString());
        ASSERT_TRUE(s);
        EXPECT_TRUE(s->objSession->bLogEnabled);
        EXPECT_EQ(s->objSession->sLogFile.toStdString(), chosen.toStdString());
        peer.reply("logged line\r\n");
        const auto logged = [&] {
            QFile log(chosen);
            return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
        };
        EXPECT_TRUE(QTest::qWaitFor([&] { return logged().startsWith(c.before + "logged line"); }, 15000))
            << logged().toStdString();
        runCommand(w, "log"); // off again
        ASSERT_TRUE(QTest::qWaitFor([&] { return s && !s->objSession->bLogEnabled; }, 5000));
    }
    closeWindow(s);
    EXPECT_TRUE(prompts.shown().isEmpty()) << prompts.lastMessage().text.toStdString();
}

// Command Library > Open of the variable manager's file, Variable Manager > Open of the
// command library's file, Command Repeater > Open of the variable manager's file: refused with
// the one box that names the file's kind; the window keeps its own file and entries. File >
// Exit then ends the program with no box, and each window's file holds what the window held,
// the one another window refused included.
TEST_F(StoredKeptTest, ExitAfterARefusedOpenEndsTheProgramWithoutABox)
{
    enum Window { Library, Variables, Repeater };
    const struct {
        const char *name;
        Window opener, refusedOwner;
        const char *refusal;
    } cases[] = {
        {"library opens variables", Library, Variables, "Error Loading Command Library File!"},
        {"variables opens library", Variables, Library, "Error Loading Variable Manager File!"},
        {"repeater opens variables", Repeater, Variables, "Error Loading Command Repeater File!"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ToolDocumentFile::forgetFailedReads();
        frmMain &w = firstStart();
        waitForTheToolkit(w);
        ASSERT_TRUE(w.commandLibrary() && w.variableManager() && w.commandRepeater());
        // Each window's grid of entries, and its file.
        const auto gridOf = [&](Window window) -> FlexGrid & {
            switch (window) {
            case Library: return w.commandLibrary()->grid();
            case Variables: return w.variableManager()->grid();
            case Repeater: return w.commandRepeater()->grid(0);
            }
            return w.commandLibrary()->grid();
        };
        const auto fileOf = [](Window window) {
            switch (window) {
            case Library: return objPreferences.FileCommandLibrary;
            case Variables: return objPreferences.FileVariableManager;
            case Repeater: return objPreferences.FileCommandRepeater;
            }
            return QString();
        };
        const auto addRow = [&](Window window, const QString &text) {
            FlexGrid &g = gridOf(window);
            g.addRow();
            g.setText(g.rows() - 1, window == Repeater ? 2 : 1, text);
        };
        addRow(Library, QStringLiteral("show version"));
        addRow(Variables, QStringLiteral("host"));
        ASSERT_TRUE(SaveCommandLibraryFile(*w.commandLibrary(), fileOf(Library), gridOf(Library)));
        ASSERT_TRUE(SaveVariableManagerFile(*w.variableManager(), fileOf(Variables), gridOf(Variables)));
        const QString own = fileOf(c.opener), refused = fileOf(c.refusedOwner);
        const int rows = gridOf(c.opener).rows();

        prompts.clear();
        prompts.answerFile(refused);
        if (c.opener == Repeater)
            w.commandRepeater()->ToolClick(QStringLiteral("open"));
        else if (c.opener == Library)
            w.commandLibrary()->ToolClick(QStringLiteral("open"));
        else
            w.variableManager()->ToolClick(QStringLiteral("open"));
        QStringList boxes;
        for (const auto &shown : prompts.shown())
            if (shown.kind == "message")
                boxes << shown.title + ": " + shown.text;
        ASSERT_EQ(boxes.size(), 1) << joined(boxes);
        EXPECT_TRUE(boxes.first().contains(QLatin1String(c.refusal))) << joined(boxes);
        EXPECT_EQ(gridOf(c.opener).rows(), rows);
        EXPECT_EQ(fileOf(c.opener).toStdString(), own.toStdString());

        // Both windows go on; what they hold at the exit is what their files hold after it.
        addRow(c.opener, QStringLiteral("after the refusal"));
        addRow(c.refusedOwner, QStringLiteral("the other window"));
        prompts.clear();
        runCommand(w, "exit");
        EXPECT_TRUE(QTest::qWaitFor([&] { return !w.isVisible() && w.tmrEnd()->isActive(); }, 15000))
            << "the program did not end";
        EXPECT_TRUE(prompts.shown().isEmpty()) << prompts.lastMessage().title.toStdString() << ": "
                                               << prompts.lastMessage().text.toStdString();
        const auto holds = [](const QString &file, const char *text) {
            QFile f(file);
            return f.open(QIODevice::ReadOnly) && f.readAll().contains(text);
        };
        EXPECT_TRUE(holds(own, "after the refusal")) << own.toStdString();
        EXPECT_TRUE(holds(refused, "the other window")) << refused.toStdString();
        main.reset();
        MainLoaded = false;
    }
}

} // namespace
