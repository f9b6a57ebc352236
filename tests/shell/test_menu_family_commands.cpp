/*
 * Sends menu and toolbar keys through the dispatcher and checks where each one ends up: in a
 * session document, a tool service, a preference, a bar or a message box. Many keys act on the
 * current document, so tests first open a session (factory 4), a chart (factory 6) or nothing.
 * Fake documents and replaced services write to one shared log, and boxes are collected in
 * prompts. Both pile up from click to click, so they are cleared before a step whose result is
 * compared as a whole. Preferences changed by the keys outlive a test and are put back in the
 * teardown.
 */
#include "tests/shell/DispatcherFixture.h"

#include "documents/modDocuments.h"
#include "manager/modQuickConnect.h"
#include "platform/bars/CommandBand.h"
#include "platform/bars/CommandBar.h"
#include "platform/lineview/LineViewControl.h"
#include "preferences/frmWindowSlot.h"
#include "shell/frmAbout.h"
#include "session/connection/modComPort.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QMdiArea>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <Qsci/qsciscintillabase.h>

namespace {

class MenuFamilyTest : public DispatcherTest
{
protected:
    void TearDown() override
    {
        DispatcherTest::TearDown();
        // The transfer and tiling keys store these in the process-wide preferences, where a later
        // test would find a path into a deleted temporary folder or an old resize mode.
        objPreferences.TransmitTextFilePath.clear();
        objPreferences.TransmitRawFilePath.clear();
        objPreferences.RawDataFilePath.clear();
        objPreferences.LastKnownResize = 0;
    }

    CommandBar &bar() { return *main->abMenu(); }
    // The tag carries the value a key works on, such as the file path of "recent1". The band has
    // to exist already, and the default type 0 makes an ordinary tool.
    CommandTool *addTool(const QString &band, const QString &key, const QVariant &tag = QVariant(), int type = 0)
    {
        CommandTool *tool = bar().band(band)->tools().add(key, key, type);
        tool->setTag(tag);
        return tool;
    }
};

// What the exact keys do: on a session window, on the chart and with no document; a log
// line ("" nothing, and never a box; "url"... as in the dispatcher's table). The window-state
// keys with no document do nothing either.
const struct {
    const char *key;
    // Empty for the split and window-state keys too: they change the view or the window and call
    // no logged member. Their effect has its own tests below.
    const char *session;
    const char *chart;
    // A new quick connection needs no document, so its entry is the same in all three columns.
    const char *none;
} kKeys[] = {
    {"reboot", "InitiateReboot()", "", ""},
    {"localecho", "LOCAL_ECHO(2)", "", ""},
    {"pause", "PAUSE_INCOMING_DATA(2)", "", ""},
    {"broadcast", "BROADCAST_COMMANDS(2)", "", ""},
    {"log", "LOG_DATA_TO_FILE(2,)", "", ""},
    {"viewlog", "ViewLogFile()", "", ""},
    {"openlogdir", "OpenLogFileFolder()", "", ""},
    {"pass", "PROMPT_PASS_MODE()", "", ""},
    {"cs_none", "COLOR_SYNTAX_SELECTION(NONE)", "", ""},
    {"splith", "", "", ""},
    {"splitv", "", "", ""},
    {"maximize", "", "", ""},
    {"normalize", "", "", ""},
    {"minimize", "", "", ""},
    {"erroricon", "", "", ""},
    {"msgbar", "", "", ""},
    {"nosuchkey", "", "", ""},
    {"qcconnect", "quickConnect(0,)", "quickConnect(0,)", "quickConnect(0,)"},
};

TEST_F(MenuFamilyTest, ExactKeysByActiveDocument)
{
    // Both arguments are written out, so an untouched bar gives method 0 and an empty target,
    // "quickConnect(0,)".
    documentServices().openQuickConnectSession = [this](qint32 method, const QString &target) {
        note(QStringLiteral("quickConnect(%1,%2)").arg(method).arg(target));
    };
    const auto check = [this](const char *key, const char *expected, const char *when) {
        log.clear();
        prompts.clear();
        click(toolName(key));
        // Joining the log catches extra calls: two entries would come out as one text with a bar
        // between them and match no row.
        EXPECT_EQ(log.join('|'), QLatin1String(expected)) << when << " " << key;
        EXPECT_TRUE(messages().isEmpty()) << when << " " << key;
    };
    // This pass has to come first, while no document has been opened yet.
    for (const auto &row : kKeys)
        check(row.key, row.none, "none");
    const qint32 chart = openShown(6);
    for (const auto &row : kKeys)
        check(row.key, row.chart, "chart");
    // The chart must have left the registry before the session opens, so that the session is the
    // only document the keys can reach.
    DocumentWindows(chart)->CloseMe();
    settle([] { return DocumentRegistry.Count() == 0; });
    openShown(4);
    for (const auto &row : kKeys) {
        check(row.key, row.session, "session");
        // A key such as minimize can change which window is active, so the focus is put back
        // before the next row.
        sessions.last()->SetFocus();
    }
}

TEST_F(MenuFamilyTest, WindowStateKeysSetTheActiveDocumentsState)
{
    openShown(4);
    IDocumentWindow &doc = *DocumentWindows(DocumentRegistry.CurrentDocID);
    click("maximize");
    // The state codes are 0 for normal, 1 for minimized and 2 for maximized. Each click starts
    // from a different state, so a key that did nothing would fail.
    EXPECT_EQ(doc.WindowState(), 2);
    click("normalize");
    EXPECT_EQ(doc.WindowState(), 0);
    click("minimize");
    EXPECT_EQ(doc.WindowState(), 1);
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(MenuFamilyTest, NextAndPreviousWindow)
{
    const qint32 first = openShown(4);
    const qint32 second = openShown(4);
    // The window opened last is current, so the first step leads back to the first one. Activation
    // arrives through the event loop, hence the wait.
    click("prevwindow");
    EXPECT_TRUE(settle([first] { return DocumentRegistry.CurrentDocID == first; }));
    click("nextwindow");
    EXPECT_TRUE(settle([second] { return DocumentRegistry.CurrentDocID == second; }));
}

TEST_F(MenuFamilyTest, TransferKeysNeedADocument)
{
    const char *const keys[] = {"sendtextfile", "sendrawfile", "sendfile", "receivefile", "rawfile"};
    for (const char *key : keys) {
        prompts.clear();
        click(QLatin1String(key));
        // messages() gives title and text joined by " | ". A document of any kind is asked for
        // before a file dialog is shown, so this box is the only thing that appears.
        EXPECT_EQ(messages(), QStringList{"Invalid Session Window | A terminal session must be open to transmit file data!"})
            << key;
        EXPECT_EQ(prompts.lastMessage().style, ui::vbCritical | ui::vbOKOnly);
    }
    // The chart passes the guard: no box, and no transfer window opens.
    QTemporaryDir dir;
    const QString file = dir.filePath("data.txt");
    QFile(file).open(QIODevice::WriteOnly);
    toolServices().sendTextFile = [this](const QString &f, ISessionDocument &) { note("sendTextFile " + f); };
    openShown(6);
    for (const char *key : keys) {
        // Gives the file dialogs an answer. The chosen text file is stored in the preferences even
        // for the chart, which proves that the key went past the guard, while the empty log proves
        // that no transfer began.
        prompts.answerFile(file);
        click(QLatin1String(key));
    }
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(objPreferences.TransmitTextFilePath, file);
}

TEST_F(MenuFamilyTest, TransferFileDialogs)
{
    QTemporaryDir dir;
    const QString text = dir.filePath("old.txt"), raw = dir.filePath("old.bin"), dump = dir.filePath("dump.bin");
    for (const QString &f : {text, raw, dump})
        QFile(f).open(QIODevice::WriteOnly);
    // Three different files, so a key that used another key's remembered path would be noticed.
    objPreferences.TransmitTextFilePath = text;
    objPreferences.TransmitRawFilePath = raw;
    objPreferences.RawDataFilePath = dump;
    ToolServices &tools = toolServices();
    // Each transfer window sees the chosen file stored already.
    tools.sendTextFile = [this](const QString &f, ISessionDocument &) {
        note("sendTextFile " + f + " " + objPreferences.TransmitTextFilePath);
    };
    // The service names cross over: sendrawfile leads to sendRawFile2, and rawfile leads to
    // sendRawFile.
    tools.sendRawFile2 = [this](const QString &f, ISessionDocument &) {
        note("sendRawFile2 " + f + " " + objPreferences.TransmitRawFilePath);
    };
    tools.sendRawFile = [this](const QString &f, ISessionDocument &) {
        note("sendRawFile " + f + " " + objPreferences.RawDataFilePath);
    };
    openShown(4);
    const struct {
        const char *key;
        const char *title;
        const char *filter;
        QString remembered;
        // The name filled in when the dialog opens. The dump key leaves it empty although it
        // remembers a file, and takes only the folder from that path.
        QString preset;
        const char *window;
    } rows[] = {
        {"sendtextfile", "Select Text File To Transmit:", "Text Files (*.txt)|*.txt|All Files (*.*)|*.*", text, text,
         "sendTextFile"},
        {"sendrawfile", "Select Raw File To Transmit:", "All Files (*.*)|*.*", raw, raw, "sendRawFile2"},
        {"rawfile", "Select RAW File to Dump:", "All Files (*.*)|*.*", dump, QString(), "sendRawFile"},
    };
    const QString chosen = dir.filePath("new.dat");
    for (const auto &row : rows) {
        // Cancelled: the remembered path stays and nothing opens.
        prompts.clear();
        log.clear();
        // No answer has been queued, so the scripted dialog counts as cancelled.
        click(QLatin1String(row.key));
        ASSERT_EQ(prompts.shown().size(), 1) << row.key;
        const auto &shown = prompts.shown().first();
        EXPECT_EQ(shown.kind, "open") << row.key;
        EXPECT_EQ(shown.title, QLatin1String(row.title)) << row.key;
        EXPECT_EQ(shown.filter, QLatin1String(row.filter)) << row.key;
        // For an open dialog, text holds the folder it starts in.
        EXPECT_EQ(shown.text, dir.path()) << row.key;
        EXPECT_EQ(shown.fileName, row.preset) << row.key;
        EXPECT_TRUE(log.isEmpty()) << row.key;
        // Chosen: stored before the window opens.
        prompts.answerFile(chosen);
        click(QLatin1String(row.key));
        // The path stands there twice: first as passed to the service, then as read from the
        // preferences inside the call. Had the key stored it after the call, the second would
        // still be the old path.
        EXPECT_EQ(log, QStringList{QLatin1String(row.window) + " " + chosen + " " + chosen}) << row.key;
    }
    EXPECT_EQ(objPreferences.TransmitTextFilePath, chosen);
    EXPECT_EQ(objPreferences.RawDataFilePath, chosen);
    // A remembered file deleted meanwhile is not preset; its folder still opens.
    objPreferences.TransmitTextFilePath = text;
    QFile::remove(text);
    prompts.clear();
    click("sendtextfile");
    EXPECT_EQ(prompts.shown().first().fileName, QString());
    EXPECT_EQ(prompts.shown().first().text, dir.path());
    // Cancelling keeps the remembered path even though its file no longer exists.
    EXPECT_EQ(objPreferences.TransmitTextFilePath, text);
    // sendfile and receivefile reach the session's own members.
    log.clear();
    click("sendfile");
    click("receivefile");
    EXPECT_EQ(log, QStringList({"sendFile()", "receiveFile()"}));
}

TEST_F(MenuFamilyTest, TilingAndCascade)
{
    for (int i = 0; i < 3; ++i)
        openShown(4);
    // Cells are measured against the viewport, the part of the area that the child windows can
    // fill.
    const QRect area = main->mdiArea()->viewport()->rect();
    const auto geometries = [this] {
        QList<QRect> list;
        // Creation order ties index i to the same document after each command; stacking order
        // would shift with activation.
        for (QMdiSubWindow *sub : main->mdiArea()->subWindowList(QMdiArea::CreationOrder))
            list << sub->geometry();
        return list;
    };
    click("TileV");
    EXPECT_EQ(objPreferences.LastKnownResize, 2);
    QList<QRect> cells = geometries();
    ASSERT_EQ(cells.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(cells[i].height(), area.height());
        // Cell edges come from integer division, so rounding leaves no gap. For a width of 800 the
        // left edges are 0, 266 and 533 and the widths 266, 267 and 267, which add up to 800.
        EXPECT_EQ(cells[i].left(), area.width() * i / 3);
        EXPECT_EQ(cells[i].width(), area.width() * (i + 1) / 3 - area.width() * i / 3);
    }
    click("tileh");
    EXPECT_EQ(objPreferences.LastKnownResize, 1);
    cells = geometries();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(cells[i].width(), area.width());
        // Horizontal tiling stacks full-width rows, with the same rounding applied to the height.
        EXPECT_EQ(cells[i].top(), area.height() * i / 3);
    }
    click("cascade");
    EXPECT_EQ(objPreferences.LastKnownResize, 3);
    cells = geometries();
    // Only the direction of the steps is checked, down and to the right, because their size is not
    // fixed by this test.
    EXPECT_LT(cells[0].top(), cells[1].top());
    EXPECT_LT(cells[1].left(), cells[2].left());
}

TEST_F(MenuFamilyTest, SplitViewsShowTheSameTextInTwoPanes)
{
    openShown(4);
    LineViewControl *view = sessions.last()->RT();
    // Taken out of the session window so that no layout resizes it and the pixel positions below
    // hold.
    view->setParent(nullptr);
    // This makes 400 by 300 pixels, so the middle is at 200 across and 150 down, the splitter
    // positions expected below.
    view->resize(6000 / 15, 4500 / 15);
    view->show();
    click("splith");
    EXPECT_TRUE(view->EnableHSplitter());
    EXPECT_TRUE(view->HScrollVisible());
    EXPECT_EQ(view->HSplitterPos(), 200);
    click("splitv");
    EXPECT_TRUE(view->EnableVSplitter());
    EXPECT_EQ(view->VSplitterPos(), 150);
    // The bar sits in the middle: the second pane starts after the first 200 (150) pixels.
    QApplication::processEvents();
    EXPECT_GE(view->splitPane(Qt::Horizontal)->mapTo(view, QPoint(0, 0)).x(), 200);
    // The ten pixels of room are for the splitter bar, whose thickness may differ between styles.
    EXPECT_LE(view->splitPane(Qt::Horizontal)->mapTo(view, QPoint(0, 0)).x(), 210);
    EXPECT_GE(view->splitPane(Qt::Vertical)->mapTo(view, QPoint(0, 0)).y(), 150);
    EXPECT_LE(view->splitPane(Qt::Vertical)->mapTo(view, QPoint(0, 0)).y(), 160);
    view->appendText("shared text\r\n");
    for (Qt::Orientation o : {Qt::Horizontal, Qt::Vertical}) {
        QsciScintillaBase *pane = view->splitPane(o);
        ASSERT_NE(pane, nullptr);
        // The text was added after the split, so equal lengths show that both panes follow the
        // main view instead of holding a copy from the time of the split.
        EXPECT_EQ(pane->SendScintilla(QsciScintillaBase::SCI_GETLENGTH), view->textLength());
    }
    view->select({0, 0, 0, 6});
    // The selection runs from column 0 to column 6 of the first line, so position 6 is its end in
    // the second pane as well.
    EXPECT_EQ(view->splitPane(Qt::Horizontal)->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND), 6);
    // Given back to the session, because a widget without a parent is not deleted along with it.
    view->setParent(sessions.last());
}

TEST_F(MenuFamilyTest, ToolbarToggleCheckMarkFollowsTheToolbar)
{
    CommandTool *tool = bar().tool("popView", "toolbarfind");
    // The starting state is read and not assumed; the second toggle has to bring back exactly this
    // value, for the band and the check mark alike.
    const bool before = bar().band("tbFind")->visible();
    main->dispatcher().GlobalMenuSelect(tool);
    EXPECT_EQ(bar().band("tbFind")->visible(), !before);
    EXPECT_EQ(tool->checked(), !before);
    main->dispatcher().GlobalMenuSelect(tool);
    EXPECT_EQ(bar().band("tbFind")->visible(), before);
    EXPECT_EQ(tool->checked(), before);
}

TEST_F(MenuFamilyTest, MacroToolsCheckTheirEntryAndSendTheSlotsCommand)
{
    MacroTable[3] = {"three", "show version", true};
    // macro12 begins with the same text as macro1, so a match by prefix instead of by whole key
    // would show up here.
    for (const char *key : {"macro1", "macro3", "macro12"})
        addTool("popMacro", key);
    // This key starts with "macro" but is a separator, and editmacro is a command. Neither is a
    // numbered entry, so both keep the check state they had.
    CommandTool *fixedA = addTool("popMacro", "macrosep", QVariant(), CommandTool::Separator);
    CommandTool *fixedB = addTool("popMacro", "editmacro");
    fixedB->setChecked(true);
    bar().tool("popMacro", "macro1")->setChecked(true);
    // The same key on another band: clicking the toolbar button must move the check mark in the
    // popup, not just on the clicked tool.
    CommandTool *button = addTool("tbMacros", "macro3");
    openShown(4);
    main->dispatcher().GlobalMenuSelect(button);
    EXPECT_FALSE(bar().tool("popMacro", "macro1")->checked());
    EXPECT_TRUE(bar().tool("popMacro", "macro3")->checked());
    EXPECT_FALSE(bar().tool("popMacro", "macro12")->checked());
    EXPECT_FALSE(fixedA->checked());
    EXPECT_TRUE(fixedB->checked());
    EXPECT_EQ(log, QStringList{"SendData(show version,False,False)"});
    // No number: slot 0, whose command is empty: the send service refuses.
    log.clear();
    click("macro");
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(bar().tool("StatusBar", "msgbar")->caption(), "A Terminal Session is Not Active !!");
    // Numbers that name no slot, above and below the table, end in one error box that starts with
    // the key, and nothing is sent.
    for (const char *bad : {"macro51", "macro-1"}) {
        prompts.clear();
        click(QLatin1String(bad));
        ASSERT_EQ(messages().size(), 1) << bad;
        EXPECT_TRUE(messages().first().startsWith("ERROR | MENU ERROR : " + QLatin1String(bad))) << bad;
    }
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(MenuFamilyTest, ControlAndColourSyntaxTools)
{
    // No document: nothing.
    click("controlM", "13");
    click("colorsyntaxC", "c.ini");
    click("cs_none");
    EXPECT_TRUE(log.isEmpty());
    EXPECT_TRUE(prompts.shown().isEmpty());
    openShown(4);
    // The second argument is the tool's tag, and the code sent comes from it and not from the
    // letter in the key. A tag of "0" is a valid code and is sent, whereas "x" below is no number
    // and raises the error box.
    click("controlM", "13");
    click("control@", "0");
    click("colorsyntaxC", "/syntax/c.ini");
    EXPECT_EQ(log, QStringList({"SendControlCode(13)", "SendControlCode(0)", "COLOR_SYNTAX_SELECTION(/syntax/c.ini)"}));
    click("controlX", "x");
    EXPECT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().first().startsWith("ERROR | MENU ERROR : controlX"));
}

TEST_F(MenuFamilyTest, RecentSessionsFromTheComboAndThePopup)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("lab.ztf");
    QFile(file).open(QIODevice::WriteOnly);
    if (!bar().findBand("popRecent")) // the main bar designs it; a bare test bar does not
        bar().addBand("popRecent", CommandBand::Popup);
    CommandTool *combo = nullptr;
    // findBand() gives null for a missing band, but tool() throws for a missing tool, so the
    // fallback has to sit in a catch.
    try {
        combo = bar().tool("tbRecentSessions", "cbRecent"); // the main bar designs it
    } catch (...) {
        combo = addTool("tbRecentSessions", "cbRecent", QVariant(), CommandTool::ComboBox);
    }
    // An empty list has no selected entry, which is the case the first click needs.
    combo->clearList();
    click("recentloadlistitem"); // nothing selected
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().first().startsWith("ERROR | MENU ERROR : recentloadlistitem"));
    // The combo shows just "lab", so the path has to come from this tool's tag: list index 0
    // stands for recent1.
    addTool("popRecent", "recent1", file);
    combo->addItem("lab");
    combo->setListIndex(0);
    click("recentloadlistitem");
    ASSERT_EQ(DocumentRegistry.Count(), 1);
    EXPECT_TRUE(log.contains("OpenSessionFile(" + file + ")"));
    sessions.last()->subWindow()->close();
    settle([] { return DocumentRegistry.Count() == 0; });
    // The first open logged the same text, so without clearing, the check after the popup click
    // would pass by itself.
    log.clear();
    click("recent1", file);
    EXPECT_TRUE(log.contains("OpenSessionFile(" + file + ")"));
}

TEST_F(MenuFamilyTest, BarAndPortKeys)
{
    // Puts a text in the bar first, so that an empty caption after the click means it was removed.
    SetStatusMessage("broken", true);
    click("erroricon");
    EXPECT_EQ(bar().tool("StatusBar", "msgbar")->caption(), "");
    EXPECT_FALSE(bar().tool("StatusBar", "erroricon")->visible());

    // The key with code 0 stands last on purpose: the rows before it leave other values behind, so
    // a key that set nothing could not pass.
    const struct {
        const char *key;
        qint32 code;
    } methods[] = {{"qc232sel", 1}, {"qcwebsel", 2}, {"qcftpsel", 3}, {"qc422sel", 4},
                   {"qc485sel", 5}, {"qcmodemsel", 6}, {"qcsshsel", 7}, {"qctelnetsel", 0}};
    for (const auto &m : methods) {
        click(QLatin1String(m.key));
        EXPECT_EQ(SelectedQuickConnectMethod, m.code) << m.key;
    }

    QTemporaryDir dir;
    const QString device = dir.filePath("ttyZ");
    QFile(device).open(QIODevice::WriteOnly);
    QFile ini(dir.filePath("com.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(("[Settings]\r\nport.201.device=" + device + "\r\n").toLatin1());
    // Closing flushes the text to disk, which must happen before the port detection reads the
    // file.
    ini.close();
    SetComIniPath(ini.fileName());
    click("refreshcomports");
    CommandTool *ports = bar().tool("tbQuickConnect", "QCComPort");
    QStringList listed;
    for (int i = 0; i < ports->listCount(); ++i)
        listed << ports->listText(i);
    // The number in the setting's name becomes the port's name, so port.201.device is listed as
    // COM201. An ordinary file serves as the device.
    EXPECT_TRUE(listed.contains("COM201")) << listed.join(',').toStdString();
    // The path and the port list are process-wide. Going back and detecting again removes COM201,
    // whose device goes away with the temporary folder.
    SetComIniPath(QString());
    DetectComPorts();
}

// Runs a key whose window is modal; check sees the window, which is then closed.
template <typename Window>
bool runModal(MenuFamilyTest &, const std::function<void(const QString &)> &click, const char *key,
              const std::function<void(Window &)> &check)
{
    bool seen = false;
    // The click does not return while the modal window is open, so the check is queued beforehand
    // and runs inside that window's own event loop. Capturing by reference holds because the
    // locals live until the click returns.
    QTimer::singleShot(0, [&] {
        auto *window = qobject_cast<Window *>(QApplication::activeModalWidget());
        // Stays false when no modal window of the expected type is up, and that is what the caller
        // tests.
        seen = window != nullptr;
        if (window) {
            check(*window);
            window->reject();
        }
    });
    click(QLatin1String(key));
    return seen;
}

TEST_F(MenuFamilyTest, SlotSaveAndAboutShowTheirWindowsModally)
{
    // The fixture's click is not reachable from a free function, so it is handed over as a
    // callable.
    const auto run = [this](const QString &key) { click(key); };
    EXPECT_TRUE(runModal<frmWindowSlot>(*this, run, "slotsave", [](frmWindowSlot &dialog) {
        // An index of -1 means that no slot is chosen when the dialog opens.
        EXPECT_EQ(dialog.comboSlot()->currentIndex(), -1);
    }));
    EXPECT_TRUE(runModal<frmAbout>(*this, run, "about", [](frmAbout &) {}));
}

} // namespace
