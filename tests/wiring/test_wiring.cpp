// The program as its start-up makes it: every service the windows call is installed, and
// every command of the main bar and of the session bar, clicked once, shows what it did.
#include "tests/wiring/WiringFixture.h"

#include "documents/modDocuments.h"
#include "documents/modFindText.h"
#include "foundation/ProgramLocations.h"
#include "foundation/clsFileIO.h"
#include "platform/bars/BarDesign.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/Prompts.h"
#include "preferences/PreferencesDialogServices.h"
#include "session/connection/modComPort.h"
#include "session/connection/modModem.h"
#include "session/window/SessionBarDesign.h"
#include "session/core/SessionWindowServices.h"
#include "shell/CommandDispatcher.h"
#include "shell/MainBarDesign.h"
#include "shell/MainLoadServices.h"
#include "manager/modQuickConnect.h"
#include "tests/peers/SocatPtyPair.h"
#include "tools/converter/frmDataConvert.h"
#include "tools/converter/modColorSyntax.h"
#include "tools/library/frmCommandLibrary.h"
#include "tools/library/frmVariableManager.h"
#include "tools/library/modXMLMacros.h"
#include "tools/repeater/frmCommandRepeater.h"

#include <QClipboard>
#include <QColor>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QKeySequence>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// What the walk can see of the program, by name: every value that a command may change.
using World = QMap<QString, QString>;

// Stands in the map for a text that may be long; only equality of two digests matters here.
QString digest(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

// Names each value by kind, bar, band and tool, as in "check:main:popView/linenumber". The table
// of expected evidence is matched against these names, so a change to their form has to be made
// there too. A null bar adds nothing.
void captureBar(World &world, const QString &name, CommandBar *bar)
{
    if (!bar)
        return;
    for (int b = 0; b < bar->bandCount(); ++b) {
        CommandBand *band = bar->bandAt(b);
        const QString prefix = name + QLatin1Char(':') + band->name();
        world[QStringLiteral("band:") + prefix] = band->visible() ? "shown" : "hidden";
        // The number of tools shows a menu that was rebuilt, even when no remaining entry changed.
        world[QStringLiteral("tools:") + prefix] = QString::number(band->tools().count());
        for (int t = 0; t < band->tools().count(); ++t) {
            CommandTool *tool = band->tools().item(t);
            // Tools with the same key in one band share a name here, and the last of them is the
            // one recorded.
            const QString id = prefix + QLatin1Char('/') + tool->key();
            world[QStringLiteral("check:") + id] = tool->checked() ? "on" : "off";
            world[QStringLiteral("shown:") + id] = tool->visible() ? "shown" : "hidden";
            world[QStringLiteral("caption:") + id] = tool->caption();
            // The entries of a box are recorded as well as its caption, since refreshing the ports
            // or modems alters the list and nothing else that has a name here.
            if (tool->type() == CommandTool::ComboBox) {
                QStringList items;
                for (int i = 0; i < tool->listCount(); ++i)
                    items.append(tool->listText(i));
                world[QStringLiteral("list:") + id] = items.join(QLatin1Char('|'));
            }
        }
    }
}

} // namespace

class WiringTest : public WiringFixture
{
protected:
    void SetUp() override
    {
        WiringFixture::SetUp();
        startProgram();
    }

    // Everything a command can change that the user can see, or find on disk or at the peer.
    World capture()
    {
        World world;
        // Both the main window and the session can be gone after a closing command; their entries
        // are then absent, and evidence reports the names that vanished.
        captureBar(world, QStringLiteral("main"), main ? main->abMenu() : nullptr);
        if (session)
            captureBar(world, QStringLiteral("session"), session->widgets().abSession);
        if (main) {
            for (QDockWidget *dock : main->findChildren<QDockWidget *>())
                world[QStringLiteral("pane:") + dock->objectName()] = dock->isVisible() ? "shown" : "hidden";
            // Position, size and state go into one value per window title, so tiling, maximising
            // and minimising all appear as a change of a "window:" entry.
            for (QMdiSubWindow *sub : main->findChild<QMdiArea *>()->subWindowList()) {
                const QRect g = sub->geometry();
                world[QStringLiteral("window:") + sub->windowTitle()] =
                    QStringLiteral("%1,%2 %3x%4 %5").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height()).arg(int(sub->windowState()));
            }
            // Latin-1 maps every byte to one character, so no byte of the converter's data is lost
            // in the comparison.
            if (auto *converter = main->findChild<frmDataConvert *>())
                world[QStringLiteral("converter")] = QString::fromLatin1(converter->DataConverted);
            world[QStringLiteral("library rows")] = QString::number(main->commandLibrary()->grid().rows());
            world[QStringLiteral("repeater rows")] = QString::number(main->commandRepeater()->grid(0).rows());
        }
        world[QStringLiteral("documents")] = QString::number(DocumentRegistry.Count());
        world[QStringLiteral("active document")] = QString::number(DocumentRegistry.CurrentDocID);
        world[QStringLiteral("peer bytes")] = QString::number(peer.bytes().size());
        world[QStringLiteral("peer clients")] = QString::number(peer.clients());
        world[QStringLiteral("clipboard")] = QGuiApplication::clipboard()->text();
        world[QStringLiteral("arrangement")] = QString::number(objPreferences.LastKnownResize);
        world[QStringLiteral("find text")] = GetFindText();
        QStringList macros;
        // Only the commands of slots 1 to kSlots are joined; slot 0 is left out.
        for (int slot = 1; slot <= MacroTableArray::kSlots; ++slot)
            macros.append(MacroTable[slot].command);
        world[QStringLiteral("macros")] = macros.join(QLatin1Char('|'));
        if (session) {
            LineViewControl &rt = *session->RT();
            // The digest keeps the map small, as it is captured again and again while a command is
            // waited for.
            world[QStringLiteral("view text")] = digest(rt.text());
            world[QStringLiteral("view selection")] = QString::number(rt.selectionSize());
            world[QStringLiteral("view splitters")] =
                QStringLiteral("%1 %2").arg(rt.EnableHSplitter()).arg(rt.EnableVSplitter());
            world[QStringLiteral("view shown")] = rt.isVisible() ? "shown" : "hidden";
            QComboBox *cmd = session->cbCMD();
            world[QStringLiteral("command box")] = cmd->currentText() + QLatin1Char('#') + QString::number(cmd->count());
            const SessionWindowState &st = session->state();
            world[QStringLiteral("connection")] = QString::number(st.cnConnectionState);
            world[QStringLiteral("data format")] = QString::number(st.cmDataConversion);
            world[QStringLiteral("line tracking")] = st.bNewLineTracking ? "on" : "off";
            // A session window may have no session object, which is recorded as an empty text.
            world[QStringLiteral("colour syntax")] = session->objSession ? session->objSession->sSessionColorFile : QString();
        }
        QDirIterator files(root.path(), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QFileInfo info(files.next());
            // The time of the last change is recorded with the size, so a file rewritten with
            // content of the same length still shows, for example as "120 1000" turning into "120
            // 1050".
            world[QStringLiteral("file:") + QDir(root.path()).relativeFilePath(info.filePath())] =
                QStringLiteral("%1 %2").arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch());
        }
        return world;
    }

    // What changed since before, what was shown modally or asked, and where the program
    // reached the desktop or the printer.
    QStringList evidence(const World &before, int promptsBefore, qsizetype urlsBefore, qsizetype viewCallsBefore)
    {
        QStringList seen;
        const World after = capture();
        for (auto it = after.cbegin(); it != after.cend(); ++it) {
            // An absent name reads as an empty text, so a new entry counts when it has a value; a
            // new entry with an empty value does not.
            if (before.value(it.key()) != it.value())
                seen.append(it.key());
        }
        // The first pass sees only names that exist now, so this one finds those that vanished,
        // such as the title of a closed window.
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            if (!after.contains(it.key()))
                seen.append(it.key());
        }
        // This empties the closer's list, so a window appears in the result of one call only;
        // click therefore adds up the results of its calls.
        for (const QString &dialog : closer->takeShown())
            seen.append(QStringLiteral("dialog:") + dialog);
        // Starts at the count taken before the click: with 3 prompts before and 5 now, those at 3
        // and 4 are the command's.
        for (qsizetype i = promptsBefore; i < prompts.shown().size(); ++i) {
            const ui::ScriptedPrompts::Shown &p = prompts.shown().at(i);
            // Both arguments are filled in by a single call, so a percent sign and digit inside a
            // title are not taken for a place to fill.
            seen.append(QStringLiteral("prompt:%1:%2").arg(p.kind, p.title));
        }
        // Only the scheme is kept, which tells a mail link from a file without depending on the
        // folder of the test.
        for (qsizetype i = urlsBefore; i < urls.opened.size(); ++i)
            seen.append(QStringLiteral("url:") + urls.opened.at(i).scheme());
        for (qsizetype i = viewCallsBefore; i < viewPrompts.calls.size(); ++i)
            seen.append(QStringLiteral("printer or view:") + viewPrompts.calls.at(i));
        return seen;
    }

    // Clicks the tool as the user does (its action triggers) and gathers the evidence until
    // every part expected shows, or, with nothing named, until anything shows.
    QStringList click(CommandTool *tool, const QStringList &expected, const std::function<void()> &prepare)
    {
        // What the previous command still changes settles first; then what the command
        // works on is put in place.
        World before = capture();
        (void)QTest::qWaitFor(
            [&] {
                // Two captures in a row that agree count as settled. After 3 seconds the click
                // goes ahead anyway, so a value that never rests cannot hold up the walk.
                World now = capture();
                const bool quiet = now == before;
                before = std::move(now);
                return quiet;
            },
            3000);
        // Runs after the settling and before the second capture, so the changes it makes itself
        // are not taken for the command's.
        prepare();
        before = capture();
        const int promptsBefore = int(prompts.shown().size());
        const qsizetype urlsBefore = urls.opened.size(), viewBefore = viewPrompts.calls.size();
        // A command that runs a modal window stays in this call until the closer has shut that
        // window, so the waiting below starts only afterwards.
        tool->action()->trigger();
        QStringList seen;
        const auto shows = [&] {
            // The evidence is added up over the polls, because a value can change and return to
            // what it was before the other expected parts have appeared.
            seen += evidence(before, promptsBefore, urlsBefore, viewBefore);
            seen.removeDuplicates();
            // An empty list asks for no particular part, so the first sign of anything ends the
            // wait; a command that shows nothing uses the full 5 seconds.
            if (expected.isEmpty())
                return !seen.isEmpty();
            // Every expected part has to occur within some name, with its case respected. For the
            // macro commands "macros" matches the entry of the table and "Macros.zmf" the saved
            // file, so a macro added but not saved does not pass.
            return std::all_of(expected.cbegin(), expected.cend(), [&](const QString &part) {
                return std::any_of(seen.cbegin(), seen.cend(), [&](const QString &s) { return s.contains(part); });
            });
        };
        (void)QTest::qWaitFor(shows, 5000);
        // A modal window the command left open is closed before the next one.
        (void)QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }, 10000);
        // A window that appeared after the last poll is still in the closer's list; the expression
        // matches the start of each name and puts the same prefix there as evidence does.
        seen += closer->takeShown().replaceInStrings(QRegularExpression("^"), QStringLiteral("dialog:"));
        return seen;
    }

    ui::ScriptedPrompts prompts;
    // The peer belongs to the base class, so it exists before the closer and outlives it. The
    // pointer lets a test that handles a dialog itself remove the closer.
    std::unique_ptr<ModalCloser> closer = std::make_unique<ModalCloser>(peer);
    // Becomes null when a command closes the session window, and each later step of the walk tests
    // for that.
    QPointer<frmSession> session;
};

// Each registry lists the names of its empty entries, so comparing with an empty list makes a
// failure print exactly the services that were not installed.
TEST_F(WiringTest, EveryServiceOfEveryRegistryIsInstalled)
{
    EXPECT_EQ(toolServices().emptyEntries(), QStringList());
    EXPECT_EQ(mainLoadServices().emptyEntries(), QStringList());
    EXPECT_EQ(sessionWindowServices().emptyEntries(), QStringList());
    EXPECT_EQ(documentServices().emptyEntries(), QStringList());
    EXPECT_EQ(preferencesDialogServices().emptyEntries(), QStringList());
    EXPECT_EQ(mainWindowLinks().emptyEntries(), QStringList());
}

namespace {

// What each command's click must show, as parts of the evidence's names; every part must be
// found. A key of the designs missing here fails the walk.
const std::map<QString, QStringList> &expectedEvidence()
{
    // The keys are in lower case because the walk lowers each tool's key before looking it up; an
    // entry with capitals would never be found.
    static const std::map<QString, QStringList> table = {
        // New documents and files.
        {"newterminalsession", {"dialog:frmNewSession"}},
        {"newterminalsession-telnet", {"dialog:frmNewSession"}},
        {"newterminalsession-ssh", {"dialog:frmNewSession"}},
        {"newterminalsession-rs232", {"dialog:frmNewSession"}},
        {"newterminalsession-rs422", {"dialog:frmNewSession"}},
        {"newterminalsession-rs485", {"dialog:frmNewSession"}},
        {"newterminalsession-modem", {"dialog:frmNewSession"}},
        {"newwebbrowser", {"dialog:frmNewWebSession"}},
        {"newtextfile", {"prompt:message:"}},
        {"newftpsession", {"prompt:message:"}},
        {"newipserver", {"prompt:message:"}},
        {"open", {"prompt:open:Select File to Open:"}},
        {"close", {"documents"}},
        {"closeall", {"documents"}},
        {"save", {"prompt:save:Save document"}},
        {"saveas", {"prompt:save:Save document"}},
        {"savesessionas", {"prompt:save:Enter File to Save:"}},
        {"print", {"printer or view:setUpPrinter"}},
        {"printsetup", {"printer or view:setUpPage"}},
        {"email", {"url:mailto"}},
        // Editing.
        {"cut", {"command box"}},
        {"copy", {"clipboard"}},
        {"paste", {""}},
        {"paste2session", {"peer bytes"}},
        {"find", {""}},
        {"findnext", {""}},
        {"findprevious", {""}},
        {"findnexttb", {""}},
        {"findprevioustb", {""}},
        {"replace", {"printer or view:askReplaceText"}},
        {"selectall", {"view selection"}},
        {"gotoline", {"printer or view:askLineNumber"}},
        // Selected text and command text.
        {"sendselected2session", {"peer bytes"}},
        {"sendselected2command", {"command box"}},
        {"sendselected2allsessions", {"peer bytes"}},
        {"addselectedtexttocommandlibrary", {"library rows"}},
        {"addselectedtexttocommandrepeater", {"repeater rows"}},
        {"sendselectedtexttodataconverter", {"converter"}},
        {"addselectedtexttomacros", {"macros", "Macros.zmf"}},
        {"cmdsendselected2session", {"peer bytes"}},
        {"cmdsendselected2allsessions", {"peer bytes"}},
        {"cmdaddselectedtexttocommandlibrary", {"library rows"}},
        {"cmdaddselectedtexttocommandrepeater", {"repeater rows"}},
        {"cmdsendselectedtexttodataconverter", {"converter"}},
        {"cmdaddselectedtexttomacros", {"macros", "Macros.zmf"}},
        // Tool windows and editors.
        {"programpreferences", {"dialog:frmPreferences"}},
        {"toolbox", {"band:main:menuWL"}},
        {"statusbar", {"band:main:StatusBar"}},
        {"sessionmanager", {"pane:"}},
        {"commandlibrary", {"pane:"}},
        {"commandrepeater", {"pane:"}},
        {"variablemanager", {"pane:"}},
        {"dataconverter", {"pane:"}},
        {"editmacro", {"dialog:frmMacroEditor"}},
        {"editcustomformat", {"dialog:frmCustomDataEditor"}},
        {"coloreditor", {"dialog:frmColorEditor"}},
        {"asciichart", {"documents"}},
        {"refreshcomports", {"list:main:tbQuickConnect/QCComPort"}},
        {"refreshmodems", {"list:main:tbQuickConnect/QCModemSelect"}},
        // Views, windows and layouts.
        {"linenumber", {"check:main:popView/linenumber"}},
        {"highlight", {"check:main:popView/highlight"}},
        {"toolbarrecent", {"band:main:tbRecentSessions"}},
        {"toolbarquickconnect", {"band:main:tbQuickConnect"}},
        {"toolbarwindowstate", {"band:main:tbWindowStates"}},
        {"toolbarmacros", {"band:main:tbMacros"}},
        {"toolbarfind", {"band:main:tbFind"}},
        {"splith", {"view splitters"}},
        {"splitv", {"view splitters"}},
        {"tilev", {"arrangement"}},
        {"tileh", {"arrangement"}},
        {"cascade", {"arrangement"}},
        {"maximize", {"window:"}},
        {"normalize", {"window:"}},
        {"minimize", {"window:"}},
        {"nextwindow", {"active document"}},
        {"prevwindow", {"active document"}},
        {"slot1", {"dialog:frmWindowSlot"}},
        {"slot2", {"dialog:frmWindowSlot"}},
        {"slot3", {"dialog:frmWindowSlot"}},
        {"slot4", {"dialog:frmWindowSlot"}},
        {"slot5", {"dialog:frmWindowSlot"}},
        {"slotsave", {"dialog:frmWindowSlot"}},
        {"about", {"dialog:frmAbout"}},
        {"web", {"prompt:message:"}},
        {"erroricon", {"shown:main:StatusBar/erroricon"}},
        // Connection and data formats.
        {"connection", {"connection"}},
        {"connect", {"peer clients"}},
        {"disconnect", {"connection"}},
        {"reconnect", {"peer clients"}},
        {"autoreconnect", {"check:main:popConnection/autoreconnect"}},
        {"ascii", {"data format"}},
        {"asciicc", {"data format"}},
        {"hex", {"data format"}},
        {"hexcc", {"data format"}},
        {"decimal", {"data format"}},
        {"octal", {"data format"}},
        {"binary", {"data format"}},
        {"mix", {"data format"}},
        {"custom", {"data format"}},
        {"byteanalysis", {"data format"}},
        // Session.
        {"sessionproperties", {"dialog:SessionPropertiesWindow"}},
        {"sessionproperties2", {"dialog:SessionPropertiesWindow"}},
        {"cleardata", {"view text"}},
        {"clearcommandbuffer", {"command box"}},
        {"cleardataaboveline", {"view text"}},
        {"resumenewlinetracking", {"line tracking"}},
        {"linearmode", {"check:main:popSession/linearmode"}},
        {"terminalmode", {"check:main:popSession/terminalmode"}},
        {"toggleterminalmode", {"check:main:popSession/terminalmode"}},
        {"approvedata", {"prompt:input:Approve Selected Data"}},
        {"repeat_last", {"peer bytes"}},
        {"commandprefixenable", {"check:main:popSession/commandprefixenable"}},
        {"commandsuffixenable", {"check:main:popSession/commandsuffixenable"}},
        {"commandprefixandsuffixenable", {"check:main:popSession/commandprefixenable"}},
        {"commandprefixandsuffixdisable", {"check:main:popSession/commandprefixenable"}},
        {"sendcommanddata", {"peer bytes"}},
        {"spellcheck", {"prompt:message:"}},
        {"localecho", {"check:main:popSession/localecho"}},
        {"pause", {"check:main:popSession/pause"}},
        {"broadcast", {"check:main:popSession/broadcast"}},
        {"log", {"dialog:frmLogOptions"}},
        {"viewlog", {"url:file"}},
        {"openlogdir", {"url:file"}},
        {"reboot", {""}},
        {"pass", {"dialog:frmPassMode"}},
        {"cs_none", {"colour syntax"}},
        // File transfer.
        {"sendtextfile", {"dialog:frmSendTextFile", "peer bytes"}},
        {"sendrawfile", {"dialog:frmSendRawFile2", "peer bytes"}},
        {"rawfile", {"dialog:frmSendRawFile", "peer bytes"}},
        {"sendfile", {"prompt:message:Unsupported"}},
        {"receivefile", {"prompt:message:Unsupported"}},
        // Quick connect.
        {"qctelnetsel", {"caption:main:tbQuickConnect/QuickConnect"}},
        {"qcsshsel", {"caption:main:tbQuickConnect/QuickConnect"}},
        {"qc232sel", {"caption:main:tbQuickConnect/QuickConnect"}},
        {"qc422sel", {"caption:main:tbQuickConnect/QuickConnect"}},
        {"qc485sel", {"caption:main:tbQuickConnect/QuickConnect"}},
        {"qcmodemsel", {"caption:main:tbQuickConnect/QuickConnect"}},
        {"qcwebsel", {"caption:main:tbQuickConnect/QuickConnect"}},
        {"qcftpsel", {"caption:main:tbQuickConnect/QuickConnect"}},
        {"qcconnect", {"prompt:message:"}},
    };
    return table;
}

// Keys whose click, by design, shows nothing of its own: the status message and the print
// preview (kept as an entry that does nothing). The break signal is a serial line's: on the
// loopback TCP session it sends nothing, and no stand-in records a serial break here. The
// keyboard mark gives the keyboard to the command box, which is where it is in this walk.
const QStringList kNoEffectByDesign = {"msgbar", "printpreview", "sessionbreak", "keyboardhook"};

// The families recognised by the start of their names: the macro buttons send the macro of
// their slot, the control-code entries their code.
QStringList familyEvidence(const QString &key)
{
    // This is only the default for such keys: a row in the table above, where there is one,
    // replaces it.
    if (key.startsWith(QLatin1String("macro")) || key.startsWith(QLatin1String("control")))
        return {QStringLiteral("peer bytes")};
    return {};
}

// The bar is kept by name, "main" or "session", and the walk picks the bar to click from it.
struct Walked {
    QString bar;
    QString band;
    QString key;
};

// The keys of a design in its order, each once: the entries that open a sub-menu (menu
// titles, sub-menu entries, toolbar drop-downs that name no command) are walked through the
// entries of their sub-menus, and boxes and separators are no commands.
QList<Walked> keysOf(const QString &barName, CommandBar &bar, std::span<const BarDesignRow> rows, QStringList &holders)
{
    QList<Walked> keys;
    QSet<QString> seen;
    for (const BarDesignRow &row : rows) {
        // A row without a key names nothing that could be clicked.
        if (!row.key)
            continue;
        const QString key = QLatin1String(row.key);
        CommandTool *tool = bar.tool(QLatin1String(row.band), key);
        // Keys are compared without regard to case, and the first band that holds a key is the one
        // whose entry is clicked. The set belongs to one call, so a key present on both bars is
        // walked once on each.
        if (tool->type() != CommandTool::Button || seen.contains(key.toLower()))
            continue;
        const QString lower = key.toLower();
        const bool command = CommandDispatcher::hasCommand(lower) || CommandDispatcher::hasFamily(lower);
        const bool menuEntry = bar.band(QLatin1String(row.band))->kind() != CommandBand::Toolbar;
        // A button on a toolbar can both have a command and open a drop-down, and is then walked
        // as a command. The same button without a command, or a menu entry with a sub-menu, is
        // only noted as a holder.
        if (!tool->subBand().isEmpty() && (menuEntry || !command)) {
            holders.append(barName + QLatin1Char(':') + key + QLatin1Char('>') + tool->subBand());
            continue;
        }
        seen.insert(lower);
        keys.append({barName, QLatin1String(row.band), key});
    }
    return keys;
}

} // namespace

TEST_F(WiringTest, EveryCommandOfBothBarsShowsWhatItDid)
{
    session = openSession();
    ASSERT_NE(session, nullptr);
    CommandBar &mainBar = *main->abMenu();
    CommandBar &sessionBar = *session->widgets().abSession;

    QStringList holders;
    QList<Walked> walk = keysOf(QStringLiteral("main"), mainBar, MainBarDesign(), holders);
    walk += keysOf(QStringLiteral("session"), sessionBar, SessionBarDesign(), holders);
    // Every sub-menu holder opens a band that holds entries.
    for (const QString &holder : holders) {
        // A holder reads like "main:view>popView"; the part before the colon gives the bar, here
        // "main", and the part after the sign gives the band, here "popView".
        const QString bar = holder.section(QLatin1Char(':'), 0, 0), band = holder.section(QLatin1Char('>'), 1);
        CommandBand *sub = (bar == QLatin1String("main") ? mainBar : sessionBar).findBand(band);
        EXPECT_TRUE(sub && sub->tools().count() > 0) << holder.toStdString();
    }
    // What closes the session or the program goes last, after the cuts from the command box
    // (which leave the keyboard focus there).
    const QStringList last = {"cut", "close", "closeall", "exit"};
    // The partition is stable, so the commands ahead of the closing ones keep the order of the
    // designs, main bar before session bar.
    std::stable_partition(walk.begin(), walk.end(), [&](const Walked &w) { return !last.contains(w.key.toLower()); });

    // What the commands work on: files to send, macros for the macro buttons, a modem, a
    // colour-syntax template, lines in the view and the command box.
    const QString textFile = path("send.txt"), rawFile = path("send.bin");
    writeFile(textFile, "line one\nline two\n");
    writeFile(rawFile, QByteArray("\x01\x02raw\x03", 6));
    // The macro buttons need a macro in their slot to have something to send, and the menu is
    // rebuilt after the table has been filled by hand so that it shows these entries.
    for (int slot = 1; slot <= 10; ++slot)
        MacroTable[slot] = {QStringLiteral("m%1").arg(slot), QStringLiteral("macro-%1").arg(slot), true};
    RebuildMacroMenu();
    // Written after start-up, so the modem is new to the box when the refresh command reads the
    // list, and the box's entries change.
    writeFile(ModemListPath(), "[Modem1]\nName=Wiring Modem\nDevice=/dev/null\n");
    const QString template_ = objPreferences.ConfigurationDirectory + QStringLiteral("/Wiring.zsf");

    const auto openChart = [&] {
        // The chart may be open already, from its own command or an earlier step, and is opened
        // only when no document is recorded for it.
        if (AsciiChartDocumentID <= 0)
            mainBar.tool(QStringLiteral("popTools"), QStringLiteral("asciichart"))->action()->trigger();
    };
    // The number makes every selected line different, so a command reached from both bars still
    // changes the clipboard, the converter or the macros the second time.
    int selected = 0;
    const auto selectLine = [&] {
        const QByteArray line = "selected words " + QByteArray::number(++selected);
        session->RT()->appendText(line + "\r\nsecond line\r\n");
        // The appended text ends in a line break, which leaves an empty last line. On an empty
        // view there are then 3 lines and the selected one is 3 - 3 = 0; "selected words 1" is 16
        // characters long, so the selection runs from column 0 to 16.
        const int at = session->RT()->lineCount() - 3;
        session->RT()->select({at, 0, at, int(line.size())});
    };
    int typed = 0;
    const auto typeCommand = [&] {
        // The extra item gives the clear command a list to empty as well as a text, and both go
        // into the "command box" value.
        session->cbCMD()->addItem(QStringLiteral("earlier"));
        session->cbCMD()->setEditText(QStringLiteral("typed command %1").arg(++typed));
    };
    // Lives for the whole walk rather than inside the step that starts it, so the port still
    // exists when the command looks for it.
    peers::SocatPtyPair serialPort;
    const QString logFile = path("session.log");
    writeFile(logFile, "logged\n");
    const auto aLogFile = [&] { session->stateForWrite().sCurrentLogFile = logFile; };
    // Steps that particular commands need, looked up by lower-case key. They run inside click
    // after the general selecting or typing, and so can undo or extend it.
    const std::map<QString, std::function<void()>> prepare = {
        {"cut", [&] {
             typeCommand();
             // A widget receives the keyboard focus only in the active window, and the cut goes to
             // whatever holds the focus.
             QApplication::setActiveWindow(main);
             session->cbCMD()->setFocus();
             session->cbCMD()->lineEdit()->selectAll();
         }},
        {"copy", [&] { QGuiApplication::clipboard()->clear(); selectLine(); }},
        {"paste", [&] { QGuiApplication::clipboard()->setText(QStringLiteral("pasted")); }},
        {"paste2session", [&] { QGuiApplication::clipboard()->setText(QStringLiteral("pasted")); }},
        {"findnext", [&] { SetFindText(QStringLiteral("second")); }},
        {"findprevious", [&] { SetFindText(QStringLiteral("selected")); }},
        {"findnexttb", [&] { SetFindText(QStringLiteral("second")); }},
        {"findprevioustb", [&] { SetFindText(QStringLiteral("selected")); }},
        {"selectall", [&] {
             // The added line makes the selected size differ from the one that an earlier command
             // may have left.
             session->RT()->appendText("text\r\n");
             session->RT()->setCaret(0, 0);
         }},
        {"cleardata", [&] { session->RT()->appendText("text\r\n"); }},
        {"cleardataaboveline", [&] {
             session->RT()->appendText("more\r\nlines\r\n");
             // The last line is empty, so the second to last is the one holding "lines"; with the
             // caret there, at least the line above it is left to be cleared.
             session->RT()->setCaret(session->RT()->lineCount() - 2, 0);
         }},
        {"clearcommandbuffer", typeCommand},
        {"resumenewlinetracking", [&] { session->stateForWrite().bNewLineTracking = false; }},
        {"erroricon", [&] { SetStatusMessage(QStringLiteral("wiring error"), true); }},
        {"sendtextfile", [&] { prompts.answerFile(textFile); }},
        {"sendrawfile", [&] { prompts.answerFile(rawFile); }},
        {"rawfile", [&] { prompts.answerFile(rawFile); }},
        {"connect", [&] { session->CONNECTION_STATE(0); }},
        {"ascii", [&] { session->DC_SET_CONVERSION(3); }},
        {"linearmode", [&] { session->DirectTerminalMode(); }},
        {"commandprefixandsuffixenable", [&] { session->CommandPrefixAndSuffixEnabled(false); }},
        {"commandprefixandsuffixdisable", [&] { session->CommandPrefixAndSuffixEnabled(true); }},
        {"qctelnetsel", [&] {
             // Starting from another method makes choosing telnet a visible change of the button's
             // caption; with telnet already chosen, the click would alter nothing.
             qint32 ssh = qcSSH;
             SelectQuickConnectMethod(ssh);
         }},
        {"viewlog", aLogFile},
        {"openlogdir", aLogFile},
        {"refreshcomports", [&] {
             QString error;
             // An assertion inside a lambda leaves only the lambda, so if the port fails to start
             // the walk goes on and the missing list entry is reported too.
             ASSERT_TRUE(serialPort.start(&error)) << error.toStdString();
             // Names one end of the pair as the device of port 9, so the refresh finds a port that
             // the box did not list before.
             writeFile(ComIniPath(), "[Settings]\nport.9.device=" + serialPort.endA().toUtf8() + "\n");
         }},
        {"cs_none", [&] {
             // The template has to be saved and chosen first: taking the colour syntax away shows
             // only as a change from this file's name to another value.
             ASSERT_TRUE(SaveColorSyntaxFile(template_, ColorSyntaxSettings()));
             session->COLOR_SYNTAX_SELECTION(template_);
         }},
        {"nextwindow", [&] { openChart(); }},
        {"prevwindow", [&] {
             // Stepping back starts from the chart, while stepping forward starts from the session
             // window; with both open, either step has another window to reach.
             openChart();
             QMdiSubWindow *chart = DocumentWindows(AsciiChartDocumentID)->subWindow();
             chart->mdiArea()->setActiveSubWindow(chart);
         }},
    };

    for (const Walked &w : walk) {
        const QString key = w.key.toLower();
        // Puts the bar, band and key into each failure message below, since all commands share the
        // same checks.
        SCOPED_TRACE((w.bar + QLatin1Char(':') + w.band + QLatin1Char('/') + w.key).toStdString());
        if (key == QLatin1String("exit")) {
            // Does not go through click, because its evidence is read from windows that this
            // command deletes. The test is instead that the main window is really gone within 15
            // seconds.
            mainBar.tool(w.band, w.key)->action()->trigger();
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                    return main.isNull();
                },
                15000));
            // Done here because exitProgram, called later from TearDown, returns at once when the
            // main window is already deleted.
            MainLoaded = false;
            continue;
        }
        // With the main window gone, its bars are gone as well, and no further tool can be looked
        // up.
        if (!main)
            break;
        // Each command works on the session window, shown as it was opened.
        if (QMdiSubWindow *sub = session ? session->subWindow() : nullptr) {
            // An earlier command may have minimised the window, and the next command needs it
            // shown and active.
            if (sub->isMinimized())
                sub->showNormal();
            sub->mdiArea()->setActiveSubWindow(sub);
            // Edits go to the view unless the command box holds the focus (cut's).
            if (key != QLatin1String("cut")) {
                // The command box and the edit field inside it can each hold the focus, so both
                // give it up before the view takes it.
                session->cbCMD()->lineEdit()->clearFocus();
                session->cbCMD()->clearFocus();
                session->RT()->setFocus();
            }
        }
        // The view shows the lines, unless the command switches the mode itself.
        if (session && !key.contains(QLatin1String("terminalmode")) && key != QLatin1String("linearmode"))
            session->StandardTerminalMode();
        // A command before this one may have dropped the connection. It is restored here for every
        // command but connect, whose own step disconnects on purpose.
        if (session && session->state().cnConnectionState != 1 && key != QLatin1String("connect")) {
            session->CONNECTION_STATE(1);
            ASSERT_TRUE(QTest::qWaitFor([&] { return session->state().cnConnectionState == 1; }, 10000));
        }
        CommandBar &bar = w.bar == QLatin1String("main") ? mainBar : sessionBar;
        QStringList expected = familyEvidence(key);
        // A row in the table takes precedence over the family's default, so a key that merely
        // starts like a family can have an expectation of its own.
        if (const auto e = expectedEvidence().find(key); e != expectedEvidence().end())
            expected = e->second;
        const bool silent = kNoEffectByDesign.contains(key);
        // A tool added to a design without a row in the table stops the walk here, which forces a
        // decision on what its click must show.
        ASSERT_TRUE(silent || !expected.isEmpty()) << "no expectation for " << w.key.toStdString();
        const QStringList seen = click(bar.tool(w.band, w.key), expected, [&] {
            // Keys that speak of selected text get a fresh selection, as "sendselected2session"
            // does. With "cmd" in front, as in "cmdsendselected2session", the command takes its
            // text from the command box and gets a typed command instead.
            if (key.contains(QLatin1String("selected")) && !key.startsWith(QLatin1String("cmd")))
                selectLine();
            else if (key.startsWith(QLatin1String("cmd")) || key == QLatin1String("sendcommanddata"))
                typeCommand();
            // Runs after the general step, so a command with a step of its own starts from exactly
            // what that step leaves.
            if (const auto p = prepare.find(key); p != prepare.end())
                p->second();
            // The active window keeps the main menu's marks current.
            if (session)
                session->ShowStateInMainMenu();
            // The window's state and the network client are waited for together, since a command
            // that sends while only one of them is ready might not reach the peer.
            if (session && key != QLatin1String("connect")) {
                NetworkClient &client = session->connection().networkClient();
                EXPECT_TRUE(QTest::qWaitFor(
                    [&] { return session->state().cnConnectionState == 1 && client.state() == NetworkClient::Connected; },
                    10000));
            }
        });
        const QString shown = seen.join(QStringLiteral(", "));
        for (const QString &part : expected) {
            // The message lists everything that was seen, which shows whether the command did
            // nothing or did something else.
            EXPECT_TRUE(std::any_of(seen.cbegin(), seen.cend(), [&](const QString &s) { return s.contains(part); }))
                << "missing " << part.toStdString() << " in: " << shown.toStdString();
        }
        if (!silent) {
            EXPECT_FALSE(seen.isEmpty()) << "the command did nothing";
        }
        // A message box whose title starts with ERROR fails the command even when all the expected
        // parts were found.
        EXPECT_FALSE(shown.contains(QLatin1String("prompt:message:ERROR"))) << shown.toStdString();
    }
}

// Checks that the two settings are on disk and not just in memory, by emptying the program's state
// between two starts.
TEST_F(WiringTest, AnAddedMacroAndTheVariableSwitchOutliveARestart)
{
    session = openSession();
    ASSERT_NE(session, nullptr);
    session->RT()->appendText("kept macro\r\n");
    session->RT()->selectAll();
    main->abMenu()->tool(QStringLiteral("popMainSelectedText"), QStringLiteral("addselectedtexttomacros"))->action()->trigger();
    // The selection included the line break, and the macro is stored without it. It goes into slot
    // 1 because SetUp emptied the whole table.
    ASSERT_EQ(MacroTable[1].command, QStringLiteral("kept macro"));
    ASSERT_FALSE(objPreferences.VariableManagerEnabled);
    CommandBar &variables = main->variableManager()->bar();
    // The entry named "disabled" shows the present state, and clicking it switches the variables
    // on; after the restart the entry named "enabled" stands in its place.
    variables.tool(QStringLiteral("mnuVM"), QStringLiteral("disabled"))->action()->trigger();
    ASSERT_TRUE(objPreferences.VariableManagerEnabled);
    const QString macroFile = objPreferences.FileMacros;
    // The path is taken from the preferences and must exist before the exit, so the macro was
    // saved when it was added and not at shut-down.
    EXPECT_TRUE(QFileInfo::exists(macroFile)) << macroFile.toStdString();

    // Lets go of the first run's window before the program that owns it is closed.
    session.clear();
    exitProgram();
    // A new process: nothing of the first run is left in memory.
    resetGlobals();
    // The table is emptied slot by slot, so the command found after the second start can only have
    // been read from the file.
    for (int slot = 0; slot <= MacroTableArray::kSlots; ++slot)
        MacroTable[slot] = MacroEntry();
    startProgram();

    EXPECT_EQ(MacroTable[1].command, QStringLiteral("kept macro"));
    CommandBand *popMacro = main->abMenu()->band(QStringLiteral("popMacro"));
    ASSERT_GT(popMacro->tools().count(), 2);
    // The macro heads the menu; the caption is trimmed because only its text matters here, not any
    // spaces around it.
    EXPECT_EQ(popMacro->tools().item(0)->caption().trimmed(), QStringLiteral("kept macro"));
    EXPECT_TRUE(objPreferences.VariableManagerEnabled);
    CommandBar &restarted = main->variableManager()->bar();
    EXPECT_TRUE(restarted.tool(QStringLiteral("mnuVM"), QStringLiteral("enabled"))->visible());
    EXPECT_FALSE(restarted.tool(QStringLiteral("mnuVM"), QStringLiteral("disabled"))->visible());
}

TEST_F(WiringTest, TheSessionMenuChecksFollowTheActiveSession)
{
    session = openSession();
    ASSERT_NE(session, nullptr);
    CommandBar &mainBar = *main->abMenu();
    const auto mainCheck = [&](const char *band, const char *key) {
        return mainBar.tool(QLatin1String(band), QLatin1String(key))->checked();
    };
    // Switched from the session's own bar, the main menu shows it.
    CommandBar &own = *session->widgets().abSession;
    // These are switched through the session's own bar, so the checks read from the main menu
    // below prove that the state crossed from one bar to the other.
    for (const char *key : {"localecho", "broadcast"})
        own.tool(QStringLiteral("popProperties"), QLatin1String(key))->action()->trigger();
    own.tool(QStringLiteral("popCommandWrapper"), QStringLiteral("commandprefixenable"))->action()->trigger();
    own.tool(QStringLiteral("popTerminalMode"), QStringLiteral("terminalmode"))->action()->trigger();
    EXPECT_TRUE(mainCheck("popSession", "localecho"));
    EXPECT_TRUE(mainCheck("popSession", "broadcast"));
    EXPECT_TRUE(mainCheck("popSession", "commandprefixenable"));
    EXPECT_TRUE(mainCheck("popSession", "terminalmode"));
    // The two modes exclude each other: checking one must clear the other.
    EXPECT_FALSE(mainCheck("popSession", "linearmode"));

    // A second session with its switches as they start: the menu follows the activation,
    // and back again.
    QMdiSubWindow *first = session->subWindow();
    // Opening the second session makes it the active one, so the menu must drop the checks of the
    // first without any click in between.
    QPointer<frmSession> second = openSession(QStringLiteral("Second"));
    ASSERT_NE(second, nullptr);
    // Both names must refer to different windows, or the checks below would compare a session with
    // itself.
    ASSERT_NE(second.data(), session.data());
    EXPECT_FALSE(mainCheck("popSession", "localecho"));
    EXPECT_FALSE(mainCheck("popSession", "broadcast"));
    EXPECT_FALSE(mainCheck("popSession", "commandprefixenable"));
    EXPECT_TRUE(mainCheck("popSession", "linearmode"));
    first->mdiArea()->setActiveSubWindow(first);
    // The activation counts as done when the registry names the first session as current, and the
    // menu is read only after that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return DocumentRegistry.CurrentDocID == session->DocumentID; }, 5000));
    EXPECT_TRUE(mainCheck("popSession", "localecho"));
    EXPECT_TRUE(mainCheck("popSession", "commandprefixenable"));
    // The first session kept its switches while it was inactive; the menu was only showing
    // another's.
    EXPECT_TRUE(mainCheck("popSession", "terminalmode"));
}

namespace {

// The menus of a window's bars: its menu bar and every pop-up band (sub-menus and toolbar
// drop-downs are pop-up bands too), each with its entries.
QList<std::pair<QString, QWidget *>> menusOf(const CommandBar &bar)
{
    QList<std::pair<QString, QWidget *>> menus;
    for (int b = 0; b < bar.bandCount(); ++b) {
        CommandBand *band = bar.bandAt(b);
        // The two kinds have different widget classes with QWidget in common, hence the casts. A
        // toolbar yields null and is left out, because its buttons do not form a menu.
        QWidget *menu = band->kind() == CommandBand::MenuBar ? static_cast<QWidget *>(band->menuBar())
                        : band->kind() == CommandBand::Popup  ? static_cast<QWidget *>(band->menu())
                                                              : nullptr;
        if (menu)
            menus.append({QLatin1String(bar.window()->metaObject()->className()) + QLatin1Char(':') + band->name(), menu});
    }
    return menus;
}

} // namespace

// Within one menu no two shown entries answer the same letter, so Alt and a letter always
// reach one entry: every menu of the main window and of a session window.
TEST_F(WiringTest, NoTwoEntriesOfAMenuShareAMnemonic)
{
    session = openSession();
    ASSERT_NE(session, nullptr);
    const QList<CommandBar *> bars = main->findChildren<CommandBar *>();
    // Makes sure that the search among the main window's children did reach both bars the test is
    // about.
    ASSERT_TRUE(bars.contains(main->abMenu()));
    ASSERT_TRUE(bars.contains(session->widgets().abSession));
    int menus = 0;
    for (const CommandBar *bar : bars) {
        for (const auto &[name, menu] : menusOf(*bar)) {
            ++menus;
            QMap<int, QStringList> entries;
            for (QAction *action : menu->actions()) {
                // The mnemonic of "&File" is Alt+F, and its key without the modifier is F. "&Find"
                // gives F too, so the two would share a list of length 2 and fail; a text without
                // a marked letter gives an empty sequence and is skipped.
                const QKeySequence mnemonic = QKeySequence::mnemonic(action->text());
                // Hidden entries may repeat a letter, since two entries that take turns in one
                // place are not shown together.
                if (action->isVisible() && !action->isSeparator() && !mnemonic.isEmpty())
                    entries[mnemonic[0].key()].append(action->text());
            }
            for (const QStringList &same : std::as_const(entries))
                EXPECT_EQ(same.size(), 1) << name.toStdString() << ": " << same.join(", ").toStdString();
        }
    }
    // Guards against passing because hardly any menus were found to look at.
    EXPECT_GT(menus, 30);
}

// A tool whose picture has a standard name shows the theme's picture, never the program's
// lettered square: every bar of the main window and of a session window, pictures a tool
// takes from another at run time included (the session's data-format, connection and mode
// buttons, the converter's format button). The view's pop-up shows the Edit menu's pictures.
TEST_F(WiringTest, NoToolWithAStandardPictureDrawsALetterSquare)
{
    session = openSession();
    ASSERT_NE(session, nullptr);
    // Both sides of a comparison are drawn at 16 pixels and brought to one pixel format, so that
    // equal pictures compare equal whatever form they were loaded from.
    const auto image = [](const QIcon &icon) { return icon.pixmap(16).toImage().convertToFormat(QImage::Format_ARGB32); };
    // The squares that a picture of the theme stands for.
    QList<std::pair<QString, QImage>> squares;
    const QDir icons(ProgramLocations::sharedFilesDirectory() + QStringLiteral("/icons"));
    for (const QFileInfo &file : icons.entryInfoList({QStringLiteral("*.xpm")}, QDir::Files)) {
        const QString standard = themeIconName(file.completeBaseName());
        // A square counts only if its name has a standard counterpart and the theme in use really
        // holds that picture; otherwise the square is the right thing to draw.
        if (!standard.isEmpty() && QIcon::hasThemeIcon(standard))
            squares.append({file.completeBaseName(), image(QIcon(file.filePath()))});
    }
    // With few or no squares collected, the comparisons below would prove nothing, for instance
    // when the theme is not installed.
    ASSERT_GT(squares.size(), 20);

    int pictured = 0;
    for (const CommandBar *bar : main->findChildren<CommandBar *>()) {
        for (int b = 0; b < bar->bandCount(); ++b) {
            const CommandBand *band = bar->bandAt(b);
            for (int t = 0; t < band->tools().count(); ++t) {
                const CommandTool *tool = band->tools().item(t);
                // A tool without a picture has nothing to compare and does not count towards the
                // total checked at the end.
                if (tool->picture(0).isNull())
                    continue;
                ++pictured;
                const QImage drawn = image(tool->picture(0));
                // Each picture is compared with all the squares and not just the one of its own
                // name, because a tool may be showing a picture taken from another tool.
                for (const auto &[name, square] : squares) {
                    EXPECT_FALSE(drawn == square)
                        << bar->window()->metaObject()->className() << ":" << band->name().toStdString() << "/"
                        << tool->key().toStdString() << " draws the square of " << name.toStdString();
                }
            }
        }
    }
    EXPECT_GT(pictured, 40);

    CommandBar &popUp = *session->widgets().abSession;
    for (const char *key : {"copy", "paste", "find", "findnext", "findprevious"}) {
        SCOPED_TRACE(key);
        const QIcon edit = main->abMenu()->tool(QStringLiteral("popEdit"), QLatin1String(key))->picture(0);
        // Compared as drawn images, since two icon objects can hold the same picture without being
        // the same object.
        EXPECT_EQ(image(popUp.tool(QStringLiteral("popMain"), QLatin1String(key))->picture(0)), image(edit));
    }
}

// Session > Dump Raw File: Esc typed in either of its number boxes closes the dialog, as in
// the other senders.
TEST_F(WiringTest, EscInTheDumpRawFileBoxesClosesTheDialog)
{
    session = openSession();
    ASSERT_NE(session, nullptr);
    // The closer would press Start and shut the dialog by itself, so it is removed and the timer
    // below drives the dialog instead.
    closer.reset();
    const QString rawFile = path("dump.bin");
    writeFile(rawFile, "raw bytes");
    // Each box gets a dialog of its own, because a successful Esc closes the one it was typed in.
    for (int box : {0, 1}) {
        SCOPED_TRACE(box ? "interval box" : "bytes box");
        prompts.answerFile(rawFile);
        bool shown = false, closedByEsc = false;
        QTimer driver;
        driver.setInterval(20);
        // The trigger further down does not return while the dialog is open, so the typing has to
        // come from a timer that the dialog's event loop serves.
        QObject::connect(&driver, &QTimer::timeout, [&] {
            auto *dump = qobject_cast<frmSendRawFile *>(QApplication::activeModalWidget());
            // Ticks before the dialog opens do nothing, and after the first tick that finds it the
            // flag stops any repeat.
            if (!dump || shown)
                return;
            shown = true;
            QLineEdit *field = box ? dump->txtThrottle : dump->txtBytes;
            field->setFocus();
            const QString before = field->text();
            QTest::keyClick(field, Qt::Key_Escape);
            closedByEsc = !dump->isVisible();
            // Esc must close the dialog without being taken as input that alters the number.
            EXPECT_EQ(field->text(), before);
            // If Esc had no effect, Cancel ends the dialog, so the test fails on its checks and
            // does not hang in the trigger.
            if (!closedByEsc)
                dump->cmdCancel->click();
        });
        driver.start();
        main->abMenu()->tool(QStringLiteral("popSession"), QStringLiteral("rawfile"))->action()->trigger();
        // Tells a dialog that never opened from one that ignored the key; both flags have their
        // final values once the trigger has returned.
        EXPECT_TRUE(shown);
        EXPECT_TRUE(closedByEsc);
    }
}

// The selection's text reads against its background in every colour state of the view; a
// text that reads already keeps its colours, and readable selection colours of the user's
// are kept as chosen.
TEST_F(WiringTest, SelectedTextStaysReadableInEveryColourStateOfTheView)
{
    session = openSession();
    ASSERT_NE(session, nullptr);
    LineViewControl &rt = *session->RT();
    rt.appendText("selected words\r\n");
    rt.selectAll();
    const clsSession &s = *session->objSession;
    // Puts back the session's own colours and gives up the chosen selection colours with -1, so
    // that no case starts from what the one before it set.
    const auto reset = [&] {
        session->PAUSE_INCOMING_DATA(0);
        rt.setColorHighlighting(false);
        rt.setColor(LineViewControl::WindowColor, s.lBackgroundColor);
        rt.setColor(LineViewControl::TextColor, s.lForegroundColor);
        rt.setColor(LineViewControl::SelectionColor, -1);
        rt.setColor(LineViewControl::SelectionBackColor, -1);
    };
    // The colour states; the dropped session's come last (the session stays dropped).
    const struct {
        const char *state;
        std::function<void()> enter;
        qint32 keptText; // the selection's text colour the view keeps, -2 for any readable one
    } cases[] = {
        {"connected", [] {}, -2},
        {"paused", [&] { session->PAUSE_INCOMING_DATA(1); }, -2},
        {"black on white",
         [&] {
             // Black has lightness 0, so on a selection of grey 0xC0C0C0, about 0.75, it reads
             // already. The view is therefore expected to answer -1, which leaves the text its own
             // colour.
             rt.setColor(LineViewControl::WindowColor, 0xFFFFFF);
             rt.setColor(LineViewControl::TextColor, 0x000000);
         },
         -1},
        {"text of the selection's grey",
         [&] {
             rt.setColor(LineViewControl::WindowColor, 0x000000);
             // This text is exactly as light as a selection of the same grey, a difference of 0,
             // so it cannot be left in its own colour there.
             rt.setColor(LineViewControl::TextColor, 0xC0C0C0);
         },
         -2},
        {"white on black",
         [&] {
             rt.setColor(LineViewControl::WindowColor, 0x000000);
             rt.setColor(LineViewControl::TextColor, 0xFFFFFF);
         },
         -2},
        {"selection colours alike",
         [&] {
             // Text and background are both given as the same grey, so honouring the choice would
             // make the words vanish.
             rt.setColor(LineViewControl::SelectionColor, 0x808080);
             rt.setColor(LineViewControl::SelectionBackColor, 0x808080);
         },
         -2},
        {"selection colours that read", [&] {
             // White has lightness 1 and 0x800000 about 0.25. The difference of 0.75 is well above
             // the limit, so the chosen white must come back unchanged.
             rt.setColor(LineViewControl::SelectionColor, 0xFFFFFF);
             rt.setColor(LineViewControl::SelectionBackColor, 0x800000);
         },
         0xFFFFFF},
        {"a syntax colour of the selection's grey",
         [&] {
             // The plain text reads here, but a highlighted keyword would be drawn in the
             // selection's grey, so the view has to consider the keyword colour as well.
             rt.setColor(LineViewControl::WindowColor, 0xFFFFFF);
             rt.setColor(LineViewControl::TextColor, 0x000000);
             rt.setColor(LineViewControl::KeywordColor, 0xC0C0C0);
             rt.setColorHighlighting(true);
         },
         -2},
        {"disconnected",
         [&] {
             session->CONNECTION_STATE(0);
             // The colours are read only once the window has registered the drop, since the view's
             // look in that state is what this case is about.
             ASSERT_TRUE(QTest::qWaitFor([&] { return session->state().cnConnectionState == 0; }, 10000));
         },
         -2},
        {"disconnected and paused", [&] { session->PAUSE_INCOMING_DATA(1); }, -2},
    };
    // Lightness runs from 0 for black to 1 for white, which gives one number to compare for any
    // pair of colours.
    const auto lightness = [](qint32 colour) { return ui::colorFromValue(colour).lightnessF(); };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.state);
        // After the drop the colours are left as they stand, so the last case adds the pause to
        // the disconnected state and does not wipe it first.
        if (session->state().cnConnectionState == 1)
            reset();
        c.enter();
        const LineViewControl::SelectionColors shown = rt.selectionColors();
        // -2 skips this check: such a case accepts whatever colour the view picks, provided it
        // passes the test of lightness below.
        if (c.keptText != -2) {
            EXPECT_EQ(shown.text, c.keptText);
        }
        // The colours the selected words are drawn in.
        QList<qint32> drawn = {shown.text};
        // A negative text colour means that the words keep the colours they have, so each of those
        // is tested: the plain one and, with highlighting on, the keyword's as well.
        if (shown.text < 0) {
            drawn = {rt.color(LineViewControl::TextColor)};
            if (rt.colorHighlighting())
                drawn.append(rt.color(LineViewControl::KeywordColor));
        }
        for (qint32 text : drawn) {
            // The absolute value accepts light on dark as well as dark on light; a background of
            // lightness 0.75, for example, needs text no lighter than 0.35.
            EXPECT_GE(std::abs(lightness(text) - lightness(shown.back)), 0.4)
                << QString::number(text, 16).toStdString() << " on " << QString::number(shown.back, 16).toStdString();
        }
    }
}
