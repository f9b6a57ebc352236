/*
 * Drives the shell's command dispatcher by tool name and checks what each command left behind:
 * lines in the shared log, prompts that were shown, or changes in the document registry. The
 * fixture opens a recording session window with openShown(4) and the chart with openShown(6), and
 * click sends a name through the dispatcher. Log and prompts pile up from click to click, so a
 * test clears them wherever it judges a single click. Effects that arrive through the event loop
 * are awaited with settle before they are checked. The last tests walk the design tables of both
 * bars, so that a tool without a command or a listed exemption is noticed.
 */
#include "tests/shell/DispatcherFixture.h"
#include "tests/documents/UrlRecorder.h"

#include "documents/ToolServices.h"
#include "foundation/clsLogger.h"
#include "platform/bars/CommandBand.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "platform/ui/ScriptedPrompts.h"
#include "preferences/clsProgramPreferences.h"
#include "session/window/SessionBarDesign.h"
#include "session/window/frmSession.h"
#include "shell/CommandDispatcher.h"
#include "shell/MainBarDesign.h"
#include "tools/library/MacroTableArray.h"

#include <QDesktopServices>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QSet>
#include <QUrl>

#include <functional>

namespace {

// What a guarded key does on a session window, and on the chart: a line of the chart's
// log, "" for nothing (a command that acts on a session does nothing while the chart is
// active), "!" for the error box. Several log lines are joined by '|'; a
// "dialog:" entry names a file dialog the command shows.
struct GuardedRow {
    const char *key;
    // Besides the forms above, "url" stands for exactly one mail link opened through the desktop
    // services.
    const char *session;
    // Besides the forms above, "closes" means that the chart's window leaves the registry, which
    // is checked there and not in the log.
    const char *chart;
};

// A session entry shows the call with its arguments, a chart entry the form "chart: NAME n". With
// "decimal", the session logs DC_SET_CONVERSION(2) and the chart "chart: DC_SET_CONVERSION 2". In
// the lines for library, repeater, converter and macros, "sel" is text that came from
// GetSelectedText and "cmd" is text from GetCommandInput.
const GuardedRow kGuarded[] = {
    {"close", "CloseMe()", "closes"},
    {"save", "dialog:save", ""},
    {"saveas", "dialog:save", ""},
    {"savesessionas", "dialog:save Enter File to Save:", ""},
    {"print", "ExecPrintSetup()", ""},
    {"printsetup", "ExecPageSetup()", ""},
    {"email", "url", ""},
    {"copy", "Copy()", ""},
    {"paste", "Paste(False)", ""},
    {"paste2session", "Paste(True)", ""},
    {"find", "Find()", ""},
    {"findnext", "FindNext(False)", ""},
    {"findprevious", "FindPrevious(False)", ""},
    {"findnexttb", "FindNext(False)", ""},
    {"findprevioustb", "FindPrevious(False)", ""},
    {"replace", "askReplaceText()", ""},
    {"selectall", "SelectAll()", ""},
    {"gotoline", "askLineNumber(1)", ""},
    {"sendselected2session", "SendSelectedText(True)", ""},
    {"cmdsendselected2session", "SendCommandData(False,False)", ""},
    {"sendselected2command", "SendSelectedText(False)", ""},
    {"addselectedtexttocommandlibrary", "GetSelectedText(False)|library sel", ""},
    {"cmdaddselectedtexttocommandlibrary", "GetCommandInput(False)|library cmd", ""},
    {"addselectedtexttocommandrepeater", "GetSelectedText(False)|repeater sel", ""},
    {"cmdaddselectedtexttocommandrepeater", "GetCommandInput(False)|repeater cmd", ""},
    {"sendselectedtexttodataconverter", "GetSelectedText(True)|convert sel", ""},
    {"cmdsendselectedtexttodataconverter", "GetCommandInput(True)|convert cmd", ""},
    {"addselectedtexttomacros", "GetSelectedText(False)|rebuildMacroMenu|saveMacroFile /config/MyMacros.zmf", ""},
    {"cmdaddselectedtexttomacros", "GetCommandInput(False)|rebuildMacroMenu|saveMacroFile /config/MyMacros.zmf", ""},
    {"sendselected2allsessions", "GetSelectedText(False)|SendData(sel,True,False)", ""},
    {"cmdsendselected2allsessions", "GetCommandInput(False)|SendData(cmd,True,False)", ""},
    {"linenumber", "RT_LINENUMBER(2)", "chart: RT_LINENUMBER 2"},
    {"highlight", "RT_HIGHLIGHT(2)", "chart: RT_HIGHLIGHT 2"},
    {"connection", "CONNECTION_STATE(5)", "chart: CONNECTION_STATE 5"},
    {"connect", "CONNECTION_STATE(1)", "chart: CONNECTION_STATE 1"},
    {"disconnect", "CONNECTION_STATE(0)", "chart: CONNECTION_STATE 0"},
    {"reconnect", "InitiateReconnect()", ""},
    {"autoreconnect", "ToggleAutoReconnect()", ""},
    {"ascii", "DC_SET_CONVERSION(0)", "chart: DC_SET_CONVERSION 0"},
    {"asciicc", "DC_SET_CONVERSION(1)", "chart: DC_SET_CONVERSION 1"},
    {"hex", "DC_SET_CONVERSION(3)", "chart: DC_SET_CONVERSION 3"},
    {"hexcc", "DC_SET_CONVERSION(4)", "chart: DC_SET_CONVERSION 4"},
    {"binary", "DC_SET_CONVERSION(6)", "chart: DC_SET_CONVERSION 6"},
    {"decimal", "DC_SET_CONVERSION(2)", "chart: DC_SET_CONVERSION 2"},
    {"octal", "DC_SET_CONVERSION(7)", "chart: DC_SET_CONVERSION 7"},
    {"mix", "DC_SET_CONVERSION(5)", "chart: DC_SET_CONVERSION 5"},
    {"byteanalysis", "DC_SET_CONVERSION(8)", "chart: DC_SET_CONVERSION 8"},
    {"custom", "DC_SET_CONVERSION(9)", "chart: DC_SET_CONVERSION 9"},
    {"sessionproperties", "OpenSessionProperties()", ""},
    {"cleardata", "CLEAR_DATA()", ""},
    {"clearcommandbuffer", "CLEAR_BUFFER()", ""},
    {"cleardataaboveline", "ClearDataAboveSelectedLine()", ""},
    {"resumenewlinetracking", "ResumeNewLineTracking()", ""},
    {"linearmode", "StandardTerminalMode()", ""},
    {"terminalmode", "DirectTerminalMode()", ""},
    {"toggleterminalmode", "ToggleTerminalMode()", ""},
    {"sessionbreak", "BreakSignal(150)", ""},
    {"approvedata", "ApproveSelectedLines()", ""},
    {"repeat_last", "ResendLastCommand()", ""},
    {"commandprefixenable", "CommandPrefixToggle()", ""},
    {"commandsuffixenable", "CommandSuffixToggle()", ""},
    {"commandprefixandsuffixenable", "CommandPrefixAndSuffixEnabled(True)", ""},
    {"commandprefixandsuffixdisable", "CommandPrefixAndSuffixEnabled(False)", ""},
    {"sendcommanddata", "SendCommandData(False,False)", ""},
    {"spellcheck", "SpellCheck()", ""},
};

// Opens a fresh window for every row, so that what one command changes in its window cannot colour
// the next result. The exact comparison of the log needs openShown to leave it empty, because this
// loop never clears it.
TEST_F(DispatcherTest, GuardedKeysWithASessionWindow)
{
    UrlRecorder urls;
    // Mail links go to the recorder, and not to the desktop's mail program, until the handler is
    // unset after the loop.
    QDesktopServices::setUrlHandler("mailto", &urls, "open");
    for (const GuardedRow &row : kGuarded) {
        openShown(4);
        // The macro rows add to this global table, which outlives the window of a row; without the
        // clear the second macro row would start with the macro of the first.
        MacroTable.clear();
        urls.opened.clear();
        click(toolName(row.key));
        const QString expected = QLatin1String(row.session);
        if (expected == "url") {
            EXPECT_EQ(urls.opened.size(), 1) << row.key;
        } else if (expected.startsWith("dialog:")) {
            // Must be an ASSERT, as first() may not be called on an empty list.
            ASSERT_FALSE(dialogs().isEmpty()) << row.key;
            // mid(7) drops the seven characters of "dialog:", so "dialog:save" leaves "save". Only
            // the start is compared, which lets a row name the kind of dialog with or without its
            // title.
            EXPECT_TRUE(dialogs().first().startsWith(expected.mid(7))) << row.key << " " << dialogs().first().toStdString();
            // No file was queued as an answer, so the dialog counts as cancelled and nothing may
            // be saved.
            EXPECT_TRUE(log.isEmpty()) << row.key << ": " << log.join('|').toStdString();
        } else {
            EXPECT_EQ(log.join('|'), expected) << row.key;
        }
        EXPECT_TRUE(messages().isEmpty()) << row.key << ": " << messages().join('\n').toStdString();
        sessions.last()->subWindow()->close();
        // The next row has to start with an empty registry, and the window leaves it only once the
        // close has been worked off.
        settle([] { return DocumentRegistry.Count() == 0; });
    }
    QDesktopServices::unsetUrlHandler("mailto");
}

// The same keys with the chart active. An empty entry demands an empty log and no message, so a
// session command has to pass over the chart silently and not fail on it.
TEST_F(DispatcherTest, GuardedKeysWithTheChart)
{
    for (const GuardedRow &row : kGuarded) {
        const qint32 chart = openShown(6);
        click(toolName(row.key));
        const QString expected = QLatin1String(row.chart);
        if (expected == "!") {
            EXPECT_EQ(messages(), QStringList{errorBox(toolName(row.key))}) << row.key;
            EXPECT_TRUE(log.isEmpty()) << row.key;
        } else if (expected == "closes") {
            // The window may go only after the click has returned, so its slot is polled until it
            // is empty.
            EXPECT_TRUE(settle([chart] { return DocumentWindows(chart) == nullptr; })) << row.key;
        } else if (expected.startsWith("dialog:")) {
            EXPECT_EQ(dialogs(), QStringList{expected.mid(7)}) << row.key;
            EXPECT_TRUE(messages().isEmpty()) << row.key;
        } else {
            EXPECT_EQ(log.join('|'), expected) << row.key;
            EXPECT_TRUE(messages().isEmpty()) << row.key;
        }
        // The "close" row has already removed its window, so the slot can be empty here.
        if (DocumentWindows(chart))
            DocumentWindows(chart)->CloseMe();
        settle([] { return DocumentRegistry.Count() == 0; });
    }
}

TEST_F(DispatcherTest, GuardedKeysDoNothingWithoutADocumentOrWithTheDebugWindowActive)
{
    // The text in when labels a failure and also selects the pass in which "close" is left out.
    const auto nothingHappens = [this](const char *when) {
        for (const GuardedRow &row : kGuarded) {
            // Close acts on the active window, which the debug window is (its own test).
            if (qstrcmp(row.key, "close") == 0 && qstrcmp(when, "debug window") == 0)
                continue;
            log.clear();
            prompts.clear();
            click(toolName(row.key));
            // "findnexttb" and "findprevioustb" file the find text first; nothing else runs.
            EXPECT_TRUE(log.isEmpty()) << when << " " << row.key << ": " << log.join('|').toStdString();
            // shown() holds message boxes as well as file dialogs, so this rules out an error box
            // too.
            EXPECT_TRUE(prompts.shown().isEmpty()) << when << " " << row.key;
        }
    };
    // Has to run before a window is opened, since this pass is about an empty registry.
    nothingHappens("no document");
    // A session window stays open during the second pass, which shows that the commands go by
    // CurrentDocID and not by whichever window happens to exist.
    openShown(4);
    // The script debug window is active: it is never registered, so CurrentDocID is 0.
    DocumentRegistry.CurrentDocID = 0;
    nothingHappens("debug window");
}

// These keys need no document: the test opens none, and each service call must still arrive with
// the expected arguments.
TEST_F(DispatcherTest, UnguardedKeysReachTheirServices)
{
    // The keys for a new terminal session share one service and differ in its second argument: -1
    // without a suffix, otherwise a number for the suffix, such as 11 for "-ssh". An empty text
    // means that the click does nothing.
    const struct {
        const char *key;
        const char *expected;
    } rows[] = {
        {"newterminalsession", "newTerminalSession(/sessions,-1)"},
        {"newterminalsession-telnet", "newTerminalSession(/sessions,0)"},
        {"newterminalsession-ssh", "newTerminalSession(/sessions,11)"},
        {"newterminalsession-rs232", "newTerminalSession(/sessions,1)"},
        {"newterminalsession-rs422", "newTerminalSession(/sessions,12)"},
        {"newterminalsession-rs485", "newTerminalSession(/sessions,13)"},
        {"newterminalsession-modem", "newTerminalSession(/sessions,14)"},
        {"newwebbrowser", "newWebSession(/sessions)"},
        {"sessionmanager", "togglePane(sessionmanager)"},
        {"commandlibrary", "togglePane(commandlibrary)"},
        {"dataconverter", "togglePane(dataconverter)"},
        {"variablemanager", "togglePane(variablemanager)"},
        {"commandrepeater", "togglePane(commandrepeater)"},
        {"editmacro", "showDialog(editmacro)"},
        {"editcustomformat", "showDialog(editcustomformat)"},
        {"coloreditor", "showDialog(coloreditor)"},
        {"printpreview", ""},
    };
    for (const auto &row : rows) {
        log.clear();
        click(toolName(row.key));
        EXPECT_EQ(log.join('|'), QLatin1String(row.expected)) << row.key;
    }
    // The loop does not clear the prompts, so this one check covers all its rows.
    EXPECT_TRUE(prompts.shown().isEmpty());

    const struct {
        const char *key;
        const char *text;
    } boxes[] = {
        {"newtextfile", "Text Editing is not yet supported!"},
        {"newftpsession", "FTP Sessions are not yet supported!"},
        {"newipserver", "Raw IP Sessions are not yet supported!"},
    };
    for (const auto &box : boxes) {
        // Makes sure that lastMessage() below belongs to this click and not to the box before it.
        prompts.clear();
        click(QLatin1String(box.key));
        EXPECT_EQ(prompts.lastMessage().text, QLatin1String(box.text));
        EXPECT_EQ(prompts.lastMessage().title, "Zelmor");
        EXPECT_EQ(prompts.lastMessage().style, ui::vbInformation);
    }
    // Covers the three box keys at once. It works because the last row of the first table,
    // "printpreview", leaves the log empty; a row that logs something must not be put after it.
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(DispatcherTest, KeysIgnoreCaseButNotBlanksAndUnknownKeysDoNothing)
{
    openShown(4);
    for (const char *name : {"PRINT", "Print", "print"})
        click(QLatin1String(name));
    // The log is not cleared between the clicks, so three equal lines prove that each spelling ran
    // the command once.
    EXPECT_EQ(log, QStringList({"ExecPrintSetup()", "ExecPrintSetup()", "ExecPrintSetup()"}));
    log.clear();
    // "prin" and "printx" show that a name must match as a whole, and the two with blanks that it
    // is not trimmed. The session window is still active, so a wrong match with "print" would show
    // up in the log.
    for (const char *name : {" print", "print ", "prin", "printx", "", "mnuFile", "msgbar"})
        click(QLatin1String(name));
    EXPECT_TRUE(log.isEmpty()) << log.join('|').toStdString();
    EXPECT_TRUE(prompts.shown().isEmpty());
}

TEST_F(DispatcherTest, AnErrorInsideACommandEndsInTheBoxWithTheNameAsCarried)
{
    // An empty slot at CurrentDocID: the window asked for is not there.
    openShown(6);
    DocumentRegistry.CurrentDocID = 9;
    // "Hex" acts on both kinds of window, so the command has to fetch the one at CurrentDocID and
    // fails there. The capital letter checks that the box repeats the name as clicked, although
    // the lookup ignores case.
    click(QStringLiteral("Hex"));
    ASSERT_EQ(prompts.shown().size(), 1);
    const auto box = prompts.lastMessage();
    EXPECT_EQ(box.title, "ERROR");
    EXPECT_EQ(box.text, "MENU ERROR : Hex\r\n\r\nSubscript out of range");
    EXPECT_EQ(box.style, ui::vbCritical | ui::vbOKOnly);
}

// A service nobody installed is a fault of the program: its command writes a debug-log line
// and ends in the error box, the transfer commands and the selected-text steps included.
TEST_F(DispatcherTest, AServiceNobodyInstalledEndsInTheBoxAndTheLog)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString logFile = dir.filePath("debug.log"), file = dir.filePath("send.txt");
    // Creates an empty file, so that the path given to the file dialog later exists. The temporary
    // QFile closes it again at the end of the statement.
    QFile(file).open(QIODevice::WriteOnly);
    objLogger.setLogFilePath(logFile);
    objLogger.EnableLogging();
    // Needed for "addselectedtexttomacros", which does nothing without an active session and would
    // then never ask for its service.
    openShown(4);
    ToolServices &tools = toolServices();
    const struct {
        const char *key;
        // The name expected in the box and in the log: the plain name for a single function, or
        // name[key] for an entry of a map, as in "togglePane[sessionmanager]".
        const char *entry;
        // Takes the service away just before the click, so a row does not disturb the ones before
        // it.
        std::function<void()> empty;
    } rows[] = {
        {"newterminalsession-ssh", "newTerminalSession", [&] { tools.newTerminalSession = nullptr; }},
        {"editmacro", "showDialog[editmacro]", [&] { tools.showDialog.remove("editmacro"); }},
        {"sessionmanager", "togglePane[sessionmanager]", [&] { tools.togglePane.remove("sessionmanager"); }},
        {"refreshmodems", "refreshModems", [&] { tools.refreshModems = nullptr; }},
        {"sendtextfile", "sendTextFile", [&] {
             tools.sendTextFile = nullptr;
             // The command asks for a file before it turns to the service; without an answer it
             // would end as cancelled and show no box.
             prompts.answerFile(file);
         }},
        {"addselectedtexttomacros", "saveMacroFile", [&] { tools.saveMacroFile = nullptr; }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.key);
        row.empty();
        // Runs after row.empty(), so the "sendtextfile" row relies on the file queued there
        // surviving this clear.
        prompts.clear();
        click(QLatin1String(row.key));
        const auto box = prompts.lastMessage();
        EXPECT_EQ(box.title, "ERROR");
        EXPECT_EQ(box.text, QStringLiteral("MENU ERROR : %1\r\n\r\nThe program has no service installed for %2")
                                .arg(QLatin1String(row.key), QLatin1String(row.entry)));
    }
    objLogger.DisableLogging();
    // From here on this name hides the fixture's log list; it is the debug-log file that is read
    // back.
    QFile log(logFile);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(log.readAll());
    for (const auto &row : rows)
        EXPECT_TRUE(written.contains(QStringLiteral("no service installed for ") + QLatin1String(row.entry))) << row.entry;
    // The logger is global and outlives the test, while the temporary directory is deleted at its
    // end, so the path must not keep pointing into it.
    objLogger.setLogFilePath(QString());
}

TEST_F(DispatcherTest, OpenAndCloseAllAndExit)
{
    // With no answer queued, the dialog still records its kind, title and start folder, but no
    // document is added.
    click(QStringLiteral("open")); // cancelled
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(prompts.shown().first().kind, "open");
    EXPECT_EQ(prompts.shown().first().title, "Select File to Open:");
    EXPECT_EQ(prompts.shown().first().text, "/sessions");
    EXPECT_EQ(DocumentRegistry.Count(), 0);

    QTemporaryDir dir;
    const QString file = dir.path() + "/lab.ztf";
    QFile(file).open(QIODevice::WriteOnly);
    prompts.answerFile(file);
    click(QStringLiteral("open"));
    ASSERT_EQ(DocumentRegistry.Count(), 1);
    // Looks for the one line instead of comparing the whole log, so other lines logged while the
    // window opens do not matter.
    EXPECT_TRUE(log.contains("OpenSessionFile(" + file + ")")) << log.join('|').toStdString();

    log.clear();
    click(QStringLiteral("closeall"));
    EXPECT_TRUE(settle([this] { return log.contains("CloseMe()"); }));

    click(QStringLiteral("exit"));
    // The line from "closeall" is still in the log, so a count of two means that "exit" asked for
    // at least one more close.
    EXPECT_TRUE(settle([this] { return log.count("CloseMe()") >= 2; }));
}

// Three attempts on one window: a save that works, one that fails and one that is cancelled. The
// tree is refreshed after the first alone.
TEST_F(DispatcherTest, SaveSessionAsRefreshesTheTreeOnlyAfterASave)
{
    const qint32 id = openShown(4);
    prompts.answerFile("/sessions/new.ztf");
    click(QStringLiteral("savesessionas"));
    // The order counts as well: the refresh has to come after the file has been written.
    EXPECT_EQ(log, QStringList({"SaveSessionFile(/sessions/new.ztf)", "refreshSessionManager"}));
    log.clear();
    sessions.last()->sendAnswer = false; // the save fails
    prompts.answerFile("/sessions/new.ztf");
    click(QStringLiteral("savesessionas"));
    EXPECT_EQ(log, QStringList({"SaveSessionFile(/sessions/new.ztf)"}));
    log.clear();
    click(QStringLiteral("savesessionas")); // cancelled
    EXPECT_TRUE(log.isEmpty());
    // None of the three attempts may change which document is active.
    EXPECT_EQ(DocumentRegistry.CurrentDocID, id);
}

// Follows the chart through its slots: the session takes 1, the chart 2 and the second session 3.
// After the chart closes, 1 and 3 are still taken, so the reopened chart gets 2 again.
TEST_F(DispatcherTest, AsciiChartOpensClosesAndReopensInTheLowestFreeSlot)
{
    openShown(4);
    click(QStringLiteral("asciichart"));
    const qint32 chart = AsciiChartDocumentID;
    EXPECT_EQ(chart, 2);
    EXPECT_EQ(LastDocumentID, 2);
    ASSERT_TRUE(settle([] { return DocumentRegistry.CurrentDocID == 2; }));
    openShown(4); // 3 is active now: the chart only comes forward
    click(QStringLiteral("asciichart"));
    EXPECT_TRUE(settle([] { return DocumentRegistry.CurrentDocID == 2; }));
    // Still one, so the second click brought the existing chart forward and did not build another.
    EXPECT_EQ(chartsMade, 1);
    click(QStringLiteral("asciichart")); // active: it closes
    ASSERT_TRUE(settle([] { return DocumentWindows(2) == nullptr; }));
    // -1 is the value for "no chart open"; the next click depends on it to build a new one.
    EXPECT_EQ(AsciiChartDocumentID, -1);
    click(QStringLiteral("asciichart"));
    EXPECT_EQ(chartsMade, 2);
    // Slot 3 is still in use, so this is the number given out last and not the highest one.
    EXPECT_EQ(LastDocumentID, 2);
    EXPECT_TRUE(settle([] { return AsciiChartDocumentID == 2; }));
}

TEST_F(DispatcherTest, ToolboxAndStatusBarToggleTheirBands)
{
    CommandBar &bar = *main->abMenu();
    const struct {
        const char *key;
        const char *band;
        // The preference says "invisible", so it is the opposite of the band's visibility and of
        // the tool's check mark: a hidden band goes with true and an unchecked tool.
        bool *preference;
    } rows[] = {
        {"toolbox", "menuWL", &objPreferences.ToolboxInvisible},
        {"statusbar", "StatusBar", &objPreferences.StatusBarInvisible},
    };
    for (const auto &row : rows) {
        CommandTool *tool = bar.tool("popView", row.key);
        ASSERT_TRUE(bar.band(row.band)->visible()) << row.key;
        // Passes the very tool whose check mark is examined below, instead of going through a
        // name.
        main->dispatcher().GlobalMenuSelect(tool);
        EXPECT_FALSE(bar.band(row.band)->visible()) << row.key;
        EXPECT_TRUE(*row.preference) << row.key;
        EXPECT_FALSE(tool->checked()) << row.key;
        // The second selection must restore all three states, which also leaves the global
        // preference as it was before the test.
        main->dispatcher().GlobalMenuSelect(tool);
        EXPECT_TRUE(bar.band(row.band)->visible()) << row.key;
        EXPECT_FALSE(*row.preference) << row.key;
        EXPECT_TRUE(tool->checked()) << row.key;
    }
}

TEST_F(DispatcherTest, FindFromTheToolbarFilesTheTextEvenWithoutADocument)
{
    CommandTool *box = main->abMenu()->tool("tbFind", "findtext");
    box->setText("needle");
    click(QStringLiteral("findnexttb"));
    // Must hold before entry 0 is read.
    ASSERT_EQ(box->listCount(), 1);
    EXPECT_EQ(box->listText(0), "needle");
    box->setText("other");
    click(QStringLiteral("findprevioustb"));
    EXPECT_EQ(box->listCount(), 2);
    // The newest text goes to the top: "other" is now entry 0, in front of "needle".
    EXPECT_EQ(box->listText(0), "other");
    EXPECT_TRUE(prompts.shown().isEmpty());
}

TEST_F(DispatcherTest, CutWorksOnTheFocusedControl)
{
    openShown(4);
    QComboBox *cmd = sessions.last()->cbCMD();
    cmd->setEditText("cut me");
    cmd->lineEdit()->selectAll();
    cmd->setFocus();
    // The command works on whatever has the focus, and that arrives through the event loop; a
    // click before then could miss the edit field.
    ASSERT_TRUE(settle([cmd] { return cmd->lineEdit()->hasFocus(); }));
    click(QStringLiteral("cut"));
    EXPECT_EQ(cmd->currentText(), "");
    EXPECT_TRUE(prompts.shown().isEmpty());
}

// Sends three mails from one view: without a selection, with a word selected and with a single
// blank selected.
TEST_F(DispatcherTest, EmailMailsTheSelectionOrTheWholeViewEncoded)
{
    UrlRecorder urls;
    QDesktopServices::setUrlHandler("mailto", &urls, "open");
    openShown(4);
    LineViewControl *view = sessions.last()->RT();
    view->setText("one two\r\nthree");
    click(QStringLiteral("email"));
    // The four numbers are start line, start column, end line and end column, counted from 0 with
    // the end excluded. Columns 4 to 7 of "one two" give "two".
    view->select({0, 4, 0, 7});
    click(QStringLiteral("email"));
    // Column 3 is the blank between the words. It must be mailed as "%20" and not be taken for an
    // empty selection, which would send the whole view.
    view->select({0, 3, 0, 4});
    click(QStringLiteral("email"));
    // Comes before the ASSERT below, which leaves the test on failure and would otherwise skip the
    // reset.
    QDesktopServices::unsetUrlHandler("mailto");
    ASSERT_EQ(urls.opened.size(), 3);
    // FullyEncoded keeps the escapes visible; the default form of toString() would show "%20" as a
    // blank.
    const auto body = [&](int i) { return urls.opened.at(i).toString(QUrl::FullyEncoded); };
    EXPECT_EQ(body(0), "mailto:?subject=[Torvex]&body=one%20two%0D%0Athree");
    EXPECT_EQ(body(1), "mailto:?subject=[Torvex]&body=two");
    EXPECT_EQ(body(2), "mailto:?subject=[Torvex]&body=%20");
    EXPECT_TRUE(prompts.shown().isEmpty());
}

TEST_F(DispatcherTest, GoToLineMovesTheCaret)
{
    openShown(4);
    RecordingSession &s = *sessions.last();
    s.RT()->setText("a\nb\nc\nd");
    s.goToLine = 3;
    click(QStringLiteral("gotoline"));
    // The argument follows the number of lines, here 4; the untouched window in the table of
    // guarded keys gives 1.
    EXPECT_EQ(log, QStringList({"askLineNumber(4)"}));
    EXPECT_EQ(s.RT()->selection().startLine, 2);
    s.goToLine = 9; // outside the text: the caret stays
    click(QStringLiteral("gotoline"));
    EXPECT_EQ(s.RT()->selection().startLine, 2);
}

// Uses two real session windows, since it is about the link between a window's own bar and the
// document that becomes active.
TEST_F(DispatcherTest, AClickOnAnInactiveSessionWindowsBarActsOnThatWindow)
{
    // Replaces the maker for document type 4, so it has to be set before the first Add(4).
    documentServices().factories[4] = [] { return new frmSession; };
    const auto open = [] {
        auto *w = dynamic_cast<frmSession *>(DocumentWindows(DocumentRegistry.Add(4)));
        w->OpenSessionObject(SessionRef::create());
        return w;
    };
    frmSession *firstWindow = open();
    frmSession *secondWindow = open();
    ASSERT_NE(firstWindow, nullptr);
    secondWindow->SetFocus();
    const qint32 first = firstWindow->DocumentID, second = secondWindow->DocumentID;
    // The second window must really be active first, otherwise the click would not come from an
    // inactive one.
    ASSERT_TRUE(settle([second] { return DocumentRegistry.CurrentDocID == second; }));
    prompts.clear();
    // Passing 10 reads the current conversion back: further down it gives 3, the number for "hex",
    // on the clicked window and the old value on the other.
    const qint32 before = secondWindow->DC_SET_CONVERSION(10);
    firstWindow->widgets().abSession->tool("popDataType", "hex")->action()->trigger();
    // Checked without settle: the switch to the first window has to be complete when trigger()
    // returns, because the command acts on the current document.
    EXPECT_EQ(DocumentRegistry.CurrentDocID, first);
    EXPECT_EQ(firstWindow->DC_SET_CONVERSION(10), 3);
    EXPECT_EQ(secondWindow->DC_SET_CONVERSION(10), before);
    EXPECT_TRUE(messages().isEmpty());
}

// Every tool of both bars reaches a command, a family of prefixed names, or is one of the
// tools that are never dispatched; a new tool without one fails here.
// Combos and hosted controls of the bars, which are not clicked.
const QSet<QString> kNotClicks = {"groupbytes", "findtext", "cbrecent", "qctelnet", "qcssh", "qccomport",
                                  "qccombaud", "qccomparity", "qccomdata", "qccomstop", "qcweb",
                                  "qcmodemselect", "qcmodemdial", "qcterminalemulation"};
// Tools that only open a band.
const QSet<QString> kBandOpeners = {"commandwrapper", "commandprefix", "cb", "commandsuffix", "datatype",
                                    "controlcodes", "sessioncolor", "selectedtextmenu",
                                    "dataformat", "advanced", "quickconnect", "tbmacromenu"};

// Tells whether a row is a menu entry that opens a sub-menu. Rows without a key describe bands, so
// the loop finds the one for the band this row sits in and looks at its kind. A toolbar button
// with a sub-band is not a head and has to be covered in another way.
bool isHead(const BarDesignRow &row, const std::vector<BarDesignRow> &rows)
{
    if (!row.subBand)
        return false;
    for (const BarDesignRow &band : rows) {
        if (!band.key && qstrcmp(band.band, row.band) == 0)
            return band.kind == CommandBand::MenuBar || band.kind == CommandBand::Popup;
    }
    return false;
}

TEST_F(DispatcherTest, EveryToolOfBothBarsIsCovered)
{
    // Copied into a vector so that both pointers in the loop below have the same type and isHead
    // can take either table.
    const std::vector<BarDesignRow> session(SessionBarDesign().begin(), SessionBarDesign().end());
    for (const auto *rows : {&MainBarDesign(), &session}) {
        for (const BarDesignRow &row : *rows) {
            // Rows for bands and separators have nothing to click.
            if (!row.key || row.type == CommandTool::Separator)
                continue;
            // The two sets hold lower-case names, so the key must be folded before the lookup.
            const QString key = QString::fromLatin1(row.key).toLower();
            const bool covered = CommandDispatcher::hasCommand(key) || kNotClicks.contains(key)
                                 || kBandOpeners.contains(key) || isHead(row, *rows)
                                 || CommandDispatcher::hasFamily(key);
            EXPECT_TRUE(covered) << row.band << " " << row.key;
        }
    }
}

TEST_F(DispatcherTest, AClickOnAToolThatOnlyOpensABandReachesNoCommand)
{
    // Gives a command that is reached by mistake a session to act on, so that it would show up in
    // the log.
    openShown(4);
    QMainWindow host;
    CommandBar sessionBar(&host);
    buildBar(sessionBar, SessionBarDesign());
    for (CommandBar *bar : {main->abMenu(), &sessionBar}) {
        for (int b = 0; b < bar->bandCount(); ++b) {
            CommandBand *band = bar->bandAt(b);
            for (int t = 0; t < band->tools().count(); ++t) {
                CommandTool *tool = band->tools().item(t);
                const QString key = tool->key().toLower();
                if (tool->type() == CommandTool::ComboBox || tool->type() == CommandTool::HostedControl) {
                    EXPECT_TRUE(kNotClicks.contains(key) || kBandOpeners.contains(key)) << key.toStdString();
                    continue;
                }
                // A tool with a sub-band and a command of its own is no head; it is skipped below
                // unless it is listed among the band openers.
                const bool head = !tool->subBand().isEmpty() && !CommandDispatcher::hasCommand(key);
                if (!head && !kBandOpeners.contains(key))
                    continue;
                // A menu entry with a sub-menu opens it and is never triggered; a toolbar
                // button reaches the dispatcher, which finds no command for it.
                if (band->kind() == CommandBand::Popup || band->kind() == CommandBand::MenuBar) {
                    EXPECT_NE(tool->action()->menu(), nullptr) << key.toStdString();
                    continue;
                }
                log.clear();
                prompts.clear();
                // Tools of the session bar go to the main window's dispatcher too, so both bars
                // are held to the same rule.
                main->dispatcher().GlobalMenuSelect(tool);
                EXPECT_TRUE(log.isEmpty()) << key.toStdString();
                EXPECT_TRUE(prompts.shown().isEmpty()) << key.toStdString();
            }
        }
    }
}

} // namespace
