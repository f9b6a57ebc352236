/*
 * Checks that cXMLSettings writes the preferences, toolbar layout and quick connect fields to an
 * XML file and reads them back. One test saves, replaces the global objects and loads again;
 * another compares the written text with a stored sample file. The remaining tests feed the reader
 * small documents and look at three things: the resulting state, the last message shown, and
 * whether the read ran to its end. The state is global (objPreferences, the main window's bars and
 * SelectedQuickConnectMethod), so it has to be reset between reads.
 */
#include "PreferencesFixture.h"

#include "preferences/cXMLSettings.h"

#include <QRegularExpression>

#include <functional>

namespace {

// Collects the entries in list order, so one comparison covers content, order and count.
QStringList comboList(CommandTool *tool)
{
    QStringList items;
    for (int i = 0; i < tool->listCount(); ++i)
        items << tool->listText(i);
    return items;
}

} // namespace

// Adds to the fixture one fixed file name and short ways to write and read it, so that saving and
// loading in a test always meet at the same path.
class PreferencesFile : public PreferencesFixture
{
protected:
    QString file() const { return tmp.path() + "/preferences.xml"; }

    bool save() { return cXMLSettings().SaveXMLPreferences(file()); }
    // The same reader object has to be asked afterwards, because it holds the outcome of its own
    // read. False means that the read stopped before the end of the document.
    bool load()
    {
        cXMLSettings xml;
        xml.LoadXMLPreferences(file());
        return xml.lastReadComplete();
    }
    // Wraps a fragment in a complete document. The header carries the expected product name, so no
    // warning about a foreign file gets mixed into the messages of a case.
    bool loadSettings(const QByteArray &settings)
    {
        writeFile(file(), "<root><header><name>Zelmor Terminal Emulator</name></header><settings>" + settings
                              + "</settings></root>");
        return load();
    }
};

TEST_F(PreferencesFile, WhatTheWriterSavesTheReaderRestores)
{
    // A reference to the global object, not a copy: once objPreferences is replaced below, p shows
    // the new values.
    auto &p = objPreferences;
    // The reader takes over a stored folder only if it exists, so both have to be made before the
    // load.
    QDir().mkpath(dataDir + "/S2");
    QDir().mkpath(dataDir + "/Sc2");
    p.Splash = 1;
    p.OpenLast = 1;
    p.AutoResize = 5;
    p.LastKnownResize = 3;
    // The ampersand and angle brackets have meaning in XML and must come back unchanged.
    p.LastSessionFile = "/home/u/r & d <1>.ztf";
    p.FormMemory = 1;
    p.SessionDirectory = dataDir + "/S2";
    p.ScriptsDirectory = dataDir + "/Sc2";
    p.AssociateTERMINALExtension = 1;
    p.BetaUpdate = true;
    p.MultiInstance = true;
    p.MenuFontItalic = true;
    p.MenuFontName = "DejaVu Sans";
    p.MenuFontSize = 11;
    p.MenuFontSystem = true;
    p.FileMacros = "/f/m.zmf";
    p.FileCustomData = "/f/c.zcd";
    p.VariableManagerEnabled = true;
    p.DataConverterFormat = 9;
    p.DataConverterGroupBytes = -4;
    p.ToolboxInvisible = true;
    // The empty entry in the middle is kept in this list, unlike in the commands, recent sessions
    // and search history below.
    p.SessionManagerExpanded = QStringList{"k1", "", "k2"};
    p.SessionManager.HideFTP = true;
    p.SessionManager.SessionLayout = 1;
    p.WindowSlot2 = {"Two", 2, 15, 30, 4500, 6000};
    // Values of -1 have to pass through as they are, and not be taken for a missing value.
    p.WindowSlot4 = {"Four", 0, -1, -1, 300, 600};
    p.GlobalCommands = {" show run ", "   ", "exit"};
    p.RecentSessions = {"/r1.ztf", "", "/r2.ztf"};
    p.RawDataFilePath = "/raw.bin";
    p.RawDataRate = 100000;
    p.RawDataBytes = -7;
    p.TransmitTextFilePath = "/t.txt";
    p.LoadSessionsOnStartup = {"/s1.ztf", "/s2.ztf"};

    band("tbMacros")->setDockingArea(CommandBand::DockBottom);
    band("tbMacros")->setDockLine(1);
    band("tbMacros")->setDockingOffset(200);
    band("tbFind")->setVisible(false);
    band("tbRecentSessions")->setDockLine(2);
    band("tbRecentSessions")->setDockingOffset(40);
    // Settles the layout after the bands have been moved, before their positions are saved.
    bar().recalcLayout();
    qint32 method = qcRS232;
    // Selects the serial method, so that the load later has to switch the visible fields away from
    // the initial ones.
    SelectQuickConnectMethod(method);
    tool("tbQuickConnect", "QCComPort")->setText("COM3");
    tool("tbQuickConnect", "QCComBaud")->setText("9600");
    tool("tbQuickConnect", "QCComParity")->setText("E");
    tool("tbQuickConnect", "QCComData")->setText("7");
    tool("tbQuickConnect", "QCComStop")->setText("2");
    tool("tbQuickConnect", "QCTerminalEmulation")->setListIndex(2);
    for (const char *h : {"h1", "h2"})
        tool("tbQuickConnect", "QCTelnet")->addItem(h);
    tool("tbQuickConnect", "QCSSH")->addItem("s1");
    tool("tbQuickConnect", "QCModemSelect")->setListIndex(1);
    tool("tbQuickConnect", "QCModemDial")->setText("555-1234");
    // The empty search entry is there to be lost; only find1 and find2 come back.
    for (const char *f : {"find1", "", "find2"})
        tool("tbFind", "findtext")->addItem(f);

    ASSERT_TRUE(save());
    EXPECT_TRUE(prompts.shown().isEmpty());

    // A new start: fresh object and window, the default folders in place.
    const clsProgramPreferences saved = p;
    objPreferences = clsProgramPreferences();
    SelectedQuickConnectMethod = 0;
    // Fresh bars are needed, otherwise the checks on toolbars and lists would pass on what the
    // test itself put there.
    newWindow();
    ASSERT_TRUE(load());
    EXPECT_TRUE(prompts.shown().isEmpty());

    EXPECT_EQ(p.Splash, 1);
    EXPECT_EQ(p.OpenLast, 1);
    EXPECT_EQ(p.AutoResize, 5);
    EXPECT_EQ(p.LastKnownResize, 3);
    EXPECT_EQ(p.LastSessionFile, saved.LastSessionFile);
    EXPECT_EQ(p.FormMemory, 1);
    EXPECT_EQ(p.SessionDirectory, saved.SessionDirectory);
    EXPECT_EQ(p.ScriptsDirectory, saved.ScriptsDirectory);
    EXPECT_EQ(p.AssociateTERMINALExtension, 1);
    EXPECT_TRUE(p.BetaUpdate);
    // Not set above, so it shows that its neighbours' True values do not spill over into it.
    EXPECT_FALSE(p.LineApproval);
    EXPECT_TRUE(p.MultiInstance);
    EXPECT_TRUE(p.MenuFontItalic);
    EXPECT_EQ(p.MenuFontName, "DejaVu Sans");
    EXPECT_EQ(p.MenuFontSize, 11);
    EXPECT_TRUE(p.MenuFontSystem);
    EXPECT_EQ(p.FileMacros, "/f/m.zmf");
    EXPECT_EQ(p.FileCustomData, "/f/c.zcd");
    EXPECT_TRUE(p.VariableManagerEnabled);
    EXPECT_EQ(p.DataConverterFormat, 9);
    EXPECT_EQ(p.DataConverterGroupBytes, -4);
    EXPECT_TRUE(p.ToolboxInvisible);
    EXPECT_EQ(p.SessionManagerExpanded, saved.SessionManagerExpanded);
    EXPECT_TRUE(p.SessionManager.HideFTP);
    EXPECT_EQ(p.SessionManager.SessionLayout, 1);
    // Goes over all five slots, so those left at their defaults are compared as well.
    // GetWindowsSlot is not a const method, hence the cast on the saved copy; nothing is changed
    // through it.
    for (qint16 n = 1; n <= 5; ++n) {
        const clsWindowSlot *a = p.GetWindowsSlot(n);
        const clsWindowSlot *b = const_cast<clsProgramPreferences &>(saved).GetWindowsSlot(n);
        EXPECT_EQ(a->Name, b->Name) << n;
        EXPECT_EQ(a->WindowState, b->WindowState) << n;
        EXPECT_EQ(a->Left, b->Left) << n;
        EXPECT_EQ(a->Top, b->Top) << n;
        EXPECT_EQ(a->Width, b->Width) << n;
        EXPECT_EQ(a->Height, b->Height) << n;
    }
    // The command of three blanks is gone, while the blanks around "show run" remain. The writer
    // is what drops it, since the reader keeps a value made of blanks.
    EXPECT_EQ(p.GlobalCommands, (QStringList{" show run ", "exit"}));
    EXPECT_EQ(p.RecentSessions, (QStringList{"/r1.ztf", "/r2.ztf"}));
    EXPECT_EQ(p.RawDataFilePath, "/raw.bin");
    EXPECT_EQ(p.RawDataRate, 100000);
    EXPECT_EQ(p.RawDataBytes, -7);
    EXPECT_EQ(p.TransmitTextFilePath, "/t.txt");
    EXPECT_EQ(p.LoadSessionsOnStartup, saved.LoadSessionsOnStartup);

    EXPECT_EQ(band("tbMacros")->dockingArea(), CommandBand::DockBottom);
    EXPECT_EQ(band("tbMacros")->dockLine(), 1);
    EXPECT_EQ(band("tbMacros")->dockingOffset(), 200);
    EXPECT_EQ(band("tbRecentSessions")->dockLine(), 2);
    EXPECT_EQ(band("tbRecentSessions")->dockingOffset(), 40);
    EXPECT_FALSE(band("tbFind")->visible());
    EXPECT_TRUE(band("tbQuickConnect")->visible());
    // The check marks in the view menu follow the visibility read for each toolbar.
    EXPECT_FALSE(tool("popView", "toolbarfind")->checked());
    EXPECT_TRUE(tool("popView", "toolbarmacros")->checked());

    EXPECT_EQ(SelectedQuickConnectMethod, qcRS232);
    // Restoring the method also switches the fields: the serial ones show, and the telnet list is
    // hidden.
    EXPECT_TRUE(tool("tbQuickConnect", "QCComPort")->visible());
    EXPECT_FALSE(tool("tbQuickConnect", "QCTelnet")->visible());
    EXPECT_EQ(tool("tbQuickConnect", "QCComPort")->text(), "COM3");
    EXPECT_EQ(tool("tbQuickConnect", "QCComBaud")->text(), "9600");
    EXPECT_EQ(tool("tbQuickConnect", "QCComParity")->text(), "E");
    EXPECT_EQ(tool("tbQuickConnect", "QCComData")->text(), "7");
    EXPECT_EQ(tool("tbQuickConnect", "QCComStop")->text(), "2");
    EXPECT_EQ(tool("tbQuickConnect", "QCTerminalEmulation")->listIndex(), 2);
    EXPECT_EQ(comboList(tool("tbQuickConnect", "QCTelnet")), (QStringList{"h1", "h2"}));
    // No entry was selected before saving; after a load the first one is.
    EXPECT_EQ(tool("tbQuickConnect", "QCTelnet")->listIndex(), 0);
    EXPECT_EQ(comboList(tool("tbQuickConnect", "QCSSH")), QStringList{"s1"});
    EXPECT_EQ(tool("tbQuickConnect", "QCWeb")->listCount(), 0);
    EXPECT_EQ(tool("tbQuickConnect", "QCModemSelect")->listIndex(), 1);
    EXPECT_EQ(tool("tbQuickConnect", "QCModemDial")->text(), "555-1234");
    EXPECT_EQ(comboList(tool("tbFind", "findtext")), (QStringList{"find1", "find2"}));
    EXPECT_EQ(tool("tbFind", "findtext")->text(), "find1");
}

TEST_F(PreferencesFile, GoldenFile)
{
    // Fixed paths, so that the written text does not depend on the temporary folder of this run.
    // They need not exist, because this test only writes.
    objPreferences.SessionDirectory = "/d/Sessions";
    objPreferences.ScriptsDirectory = "/d/Scripts";
    objPreferences.ConfigurationDirectory = "/d/Config";
    objPreferences.LogDirectory = "/d/Log Files";
    objPreferences.FileMenuDefinition = "/d/Config/menus.xml";
    objPreferences.WindowSlot3 = {"Wide", 0, 0, 15, 9000, 12000};
    // The sample file also covers a character that has to be escaped.
    objPreferences.GlobalCommands = {"a<b"};
    tool("tbQuickConnect", "QCTelnet")->addItem("host1");
    // Covers how the writer stores an emulation list with nothing selected.
    tool("tbQuickConnect", "QCTerminalEmulation")->setListIndex(-1);
    ASSERT_TRUE(save());
    QString text = QString::fromUtf8(readFile(file()));
    // Date and time change with each run, so both are emptied before the comparison.
    text.replace(QRegularExpression("<date>[^<]*</date><time>[^<]*</time>"), "<date/><time/>");
    // The macro is a string literal set by the build and joins with the file name next to it.
    // Trimming removes a line end that an editor may leave at the end of the sample.
    const QString golden = QString::fromUtf8(readFile(QStringLiteral(ZELMOR_TEST_DIR "/golden_preferences.xml"))).trimmed();
    EXPECT_EQ(text, golden);
}

TEST_F(PreferencesFile, AFailedSaveLeavesTheOldFileWhole)
{
    writeFile(file(), "old");
    // The failure has to come in the middle of writing. If the writer worked directly on the
    // target, the old content would already be lost by then.
    mainWindowLinks().menu = nullptr; // no bars: the writer fails half way
    EXPECT_FALSE(save());
    EXPECT_TRUE(prompts.lastMessage().text.startsWith("Unxpected File error: "));
    EXPECT_EQ(prompts.lastMessage().title, "File Error");
    EXPECT_EQ(readFile(file()), "old");

    // Puts the bars back, so that the next save can fail for one reason only: its folder does not
    // exist.
    mainWindowLinks().menu = window->abMenu();
    EXPECT_FALSE(cXMLSettings().SaveXMLPreferences(tmp.path() + "/missing/preferences.xml"));
    EXPECT_FALSE(QFile::exists(tmp.path() + "/missing/preferences.xml"));
}

// One row of the reader test: a settings fragment and what must hold after it is read. The check
// gets the fixture, since the rows are built before their own window exists.
struct ReadCase {
    const char *name;
    QByteArray settings;
    bool complete;
    QString message; // start of the last message shown; empty: none
    std::function<void(PreferencesFixture &)> check;
};

TEST_F(PreferencesFile, ReaderEdgeCases)
{
    // Paths below the program folder are the ones that may be rewritten to the data folder.
    const QString prog = programDir;
    const QByteArray progBytes = prog.toUtf8();
    // The folder has to exist for the rewritten session directory to be taken.
    QDir().mkpath(dataDir + "/Sessions");
    // Rows marked false end in an error, and their checks show how far the read had come. What was
    // read before the bad element stays in force, and what follows it is not applied.
    const ReadCase cases[] = {
        {"unknown elements and groups are skipped; names in any case",
         "<Bogus><Splash>1</Splash></Bogus><USERSETTINGS><Nothing>x</Nothing><splash>1</splash></USERSETTINGS>"
         "<FileMapping><Splash>7</Splash></FileMapping>",
         true, "", [](PreferencesFixture &) { EXPECT_EQ(objPreferences.Splash, 1); }},
        {"unknown session manager member is reported and the rest read",
         "<SessionManager><HideAll>True</HideAll><HideIP>-1</HideIP></SessionManager>", true,
         "Unknown XML Member of [SessionManager] : HideAll",
         [](PreferencesFixture &) { EXPECT_TRUE(objPreferences.SessionManager.HideIP); }},
        {"a band name carries over to the next toolbar",
         "<Toolbars><toolbar><Name>tbMacros</Name><Visible>False</Visible></toolbar>"
         "<toolbar><DockLine>3</DockLine></toolbar></Toolbars>",
         true, "",
         [](PreferencesFixture &f) {
             // The second toolbar element has no name, so its dock line goes to tbMacros, the last
             // band named.
             EXPECT_EQ(f.band("tbMacros")->dockLine(), 3);
             EXPECT_FALSE(f.tool("popView", "toolbarmacros")->checked());
         }},
        {"a toolbar without a name changes no band but sets the view checks",
         "<Toolbars><toolbar><Visible>False</Visible></toolbar></Toolbars>", true, "",
         [](PreferencesFixture &f) {
             // Visible is False in the file, but with no name read so far there is no band to
             // hide.
             EXPECT_TRUE(f.band("tbFind")->visible());
             for (const char *key : {"toolbarrecent", "toolbarquickconnect", "toolbarwindowstate", "toolbarmacros", "toolbarfind"})
                 EXPECT_TRUE(f.tool("popView", key)->checked()) << key;
         }},
        {"old program-folder paths move to the data folder",
         "<UserSettings><LastSessionFile>" + progBytes + "/SESSIONS/router.ztf</LastSessionFile>"
         "<SessionDirectory>" + progBytes + "/SESSIONS</SessionDirectory></UserSettings>"
         "<FileMapping><FileMacros>" + progBytes + "/CONFIG/m.zmf</FileMacros>"
         "<FileCustomData>" + progBytes + "/Sessions/c.zcd</FileCustomData></FileMapping>"
         "<RecentSessions><x>" + progBytes + "/SESSIONS/a.ztf</x></RecentSessions>",
         true, "",
         [](PreferencesFixture &f) {
             // The folder name is matched without regard to case: /SESSIONS below the program
             // folder becomes /Sessions below the data folder.
             EXPECT_EQ(objPreferences.LastSessionFile, f.dataDir + "/Sessions/router.ztf");
             EXPECT_EQ(objPreferences.SessionDirectory, f.dataDir + "/Sessions");
             EXPECT_EQ(objPreferences.FileMacros, objPreferences.ConfigurationDirectory + "/m.zmf");
             // This path lies in a Sessions folder, not in CONFIG as the macro file does, and is
             // left as stored.
             EXPECT_EQ(objPreferences.FileCustomData, f.programDir + "/Sessions/c.zcd");
             EXPECT_EQ(objPreferences.RecentSessions, QStringList{f.dataDir + "/Sessions/a.ztf"});
         }},
        {"a stored Windows path reads in / form; a missing folder is not taken",
         "<UserSettings><LastSessionFile>C:\\S\\r.ztf</LastSessionFile><ScriptsDirectory>/no/such</ScriptsDirectory>"
         "<logdirectory>" + (QString(tmp.path()).toUtf8()) + "</logdirectory></UserSettings>",
         true, "",
         [](PreferencesFixture &f) {
             EXPECT_EQ(objPreferences.LastSessionFile, "C:/S/r.ztf");
             // The stored folder does not exist, so the value from before the load stays.
             EXPECT_EQ(objPreferences.ScriptsDirectory, "/before/Scripts");
             // An existing folder is taken, and the lower-case element name does no harm.
             EXPECT_EQ(objPreferences.LogDirectory, f.tmp.path());
         }},
        {"a bad value stops the read; earlier values stay, later ones and the rewriting do not come",
         "<UserSettings><OpenLast>1</OpenLast><LastSessionFile>" + progBytes + "/SESSIONS/x.ztf</LastSessionFile>"
         "<Splash></Splash><FormMemory>1</FormMemory></UserSettings><RawData><datarate>5</datarate></RawData>",
         false, "Load XML Preferences: Unxpected File error: ",
         [](PreferencesFixture &f) {
             // Stands before the empty Splash element, which cannot be read as a number and ends
             // the read.
             EXPECT_EQ(objPreferences.OpenLast, 1);
             EXPECT_EQ(objPreferences.FormMemory, 0);
             EXPECT_EQ(objPreferences.RawDataRate, 0);
             // The path was taken over as stored. Moving it to the data folder is a step that
             // comes after a complete read, so it did not happen here.
             EXPECT_EQ(objPreferences.LastSessionFile, f.programDir + "/SESSIONS/x.ztf");
         }},
        {"booleans and numbers by their rules",
         "<ToolsSettings><DataConverterEnabled>TRUE</DataConverterEnabled><StatusBarInvisible>-1</StatusBarInvisible>"
         "<ToolboxInvisible>0</ToolboxInvisible><DataConverterFormat>2.5</DataConverterFormat>"
         "<DataConverterGroupBytes>3.5</DataConverterGroupBytes></ToolsSettings>"
         "<UserSettings><MenuFontSize>10pt</MenuFontSize></UserSettings>",
         true, "",
         [](PreferencesFixture &) {
             EXPECT_TRUE(objPreferences.DataConverterEnabled);
             // Numbers serve as booleans too: -1 is true and 0 is false.
             EXPECT_TRUE(objPreferences.StatusBarInvisible);
             EXPECT_FALSE(objPreferences.ToolboxInvisible);
             // Halves round to the even neighbour, so 2.5 becomes 2 and 3.5 becomes 4.
             EXPECT_EQ(objPreferences.DataConverterFormat, 2);
             EXPECT_EQ(objPreferences.DataConverterGroupBytes, 4);
             // Only the leading digits count: "10pt" gives 10.
             EXPECT_EQ(objPreferences.MenuFontSize, 10);
         }},
        {"the word yes is no boolean", "<ToolsSettings><DataConverterEnabled>yes</DataConverterEnabled></ToolsSettings>",
         false, "Load XML Preferences: Unxpected File error: ", [](PreferencesFixture &) {}},
        {"quick connect: method by leading number, no modem match, a bad emulation ignored",
         "<QuickConnect><qcSelected>abc</qcSelected><qcModemIndex>3</qcModemIndex>"
         "<qcTerminalEmulation>x</qcTerminalEmulation><qcComBaud>115200</qcComBaud><WebHosts/></QuickConnect>",
         true, "",
         [](PreferencesFixture &f) {
             // "abc" has no leading number and gives 0, which replaces the 5 set before the read.
             EXPECT_EQ(SelectedQuickConnectMethod, 0);
             // No modem entry matches 3, so the selection made before the read stays.
             EXPECT_EQ(f.tool("tbQuickConnect", "QCModemSelect")->listIndex(), 1);
             EXPECT_EQ(f.tool("tbQuickConnect", "QCTerminalEmulation")->listIndex(), 0);
             EXPECT_EQ(f.tool("tbQuickConnect", "QCComBaud")->text(), "115200");
             // An empty host list has no first entry to select.
             EXPECT_EQ(f.tool("tbQuickConnect", "QCWeb")->listIndex(), -1);
         }},
        {"window states: no index skipped, index 6 without values harmless",
         "<WindowStates><WindowState><sName>A</sName></WindowState><WindowState index=\"6\"><x/></WindowState>"
         "<WindowState index=\"1\"><sName>One</sName><Left>-5</Left></WindowState></WindowStates>",
         true, "",
         [](PreferencesFixture &) {
             // The element without an index is skipped, so its name A reaches no slot and slot 1
             // is filled by the element that names it.
             EXPECT_EQ(objPreferences.WindowSlot1.Name, "One");
             EXPECT_EQ(objPreferences.WindowSlot1.Left, -5);
         }},
        {"window state 6 with a value stops the read",
         "<WindowStates><WindowState index=\"6\"><Height>1</Height></WindowState></WindowStates>"
         "<UserSettings><Splash>1</Splash></UserSettings>",
         false, "Load XML Preferences: Unxpected File error: ",
         [](PreferencesFixture &) { EXPECT_EQ(objPreferences.Splash, 0); }},
        {"search history appends non-empty items and shows the first",
         "<SearchHistory><SearchItem>a</SearchItem><SearchItem></SearchItem><SearchItem>b</SearchItem></SearchHistory>",
         true, "",
         [](PreferencesFixture &f) {
             // The history is added behind the entry already there, and the empty item is left
             // out.
             EXPECT_EQ(comboList(f.tool("tbFind", "findtext")), (QStringList{"old", "a", "b"}));
             // The text comes from the first entry of the whole list, which is the older one, not
             // the first one read.
             EXPECT_EQ(f.tool("tbFind", "findtext")->text(), "old");
         }},
        {"an empty recent list empties it; a comment between elements stops the read",
         "<RecentSessions/><GlobalCommands><!-- c --><c>x</c></GlobalCommands>", false,
         "Load XML Preferences: Unxpected File error: ",
         [](PreferencesFixture &) {
             // An empty element still counts as a list and replaces the earlier content with
             // nothing.
             EXPECT_TRUE(objPreferences.RecentSessions.isEmpty());
             // The comment ends the read before the new list is put in place, so the old command
             // is still there and "x" never arrives.
             EXPECT_EQ(objPreferences.GlobalCommands, QStringList{"kept"});
         }},
        {"a whitespace-only value is kept", "<GlobalCommands><GlobalCommand>  </GlobalCommand></GlobalCommands>",
         true, "", [](PreferencesFixture &) { EXPECT_EQ(objPreferences.GlobalCommands, QStringList{"  "}); }},
    };
    // Each row starts from the same known state. The values set here are ones a read would visibly
    // change, so a check can tell "kept" from "replaced".
    for (const ReadCase &c : cases) {
        SCOPED_TRACE(c.name);
        objPreferences = clsProgramPreferences();
        objPreferences.ScriptsDirectory = "/before/Scripts";
        objPreferences.ConfigurationDirectory = dataDir + "/Config";
        objPreferences.RecentSessions = {"r"};
        objPreferences.GlobalCommands = {"kept"};
        // Neither the default nor a value found in the rows, so a changed method shows up.
        SelectedQuickConnectMethod = 5;
        // Toolbars altered by the previous row are thrown away with the old window; the list
        // entries below must therefore be set after this.
        newWindow();
        tool("tbQuickConnect", "QCModemSelect")->setListIndex(1);
        tool("tbFind", "findtext")->addItem("old");
        prompts.clear();
        // Not a fatal check, so the message and the state are still examined when the outcome is
        // wrong.
        EXPECT_EQ(loadSettings(c.settings), c.complete);
        if (c.message.isEmpty())
            EXPECT_TRUE(prompts.shown().isEmpty()) << prompts.lastMessage().text.toStdString();
        else
            EXPECT_TRUE(prompts.lastMessage().text.startsWith(c.message)) << prompts.lastMessage().text.toStdString();
        c.check(*this);
    }
}

TEST_F(PreferencesFile, DocumentLevelChecks)
{
    // No file: nothing happens.
    objPreferences.Splash = 3;
    // A missing file counts as a complete read, which is the normal case on a first start.
    EXPECT_TRUE(load());
    EXPECT_TRUE(prompts.shown().isEmpty());

    // The root element has to be spelled in lower case, although the names inside the settings
    // match in any case.
    writeFile(file(), "<Root><settings><UserSettings><Splash>1</Splash></UserSettings></settings></Root>");
    EXPECT_FALSE(load());
    EXPECT_EQ(prompts.lastMessage().text, "File error at node \"root\"");
    EXPECT_EQ(prompts.lastMessage().title, "File Error");
    EXPECT_EQ(objPreferences.Splash, 3);

    // The text breaks off inside the closing tag of Splash. Its value 1 was already there to see,
    // but an element that is not closed must not be applied.
    writeFile(file(), "<root><settings><UserSettings><Splash>1</Spl");
    EXPECT_FALSE(load());
    EXPECT_TRUE(prompts.lastMessage().text.startsWith("Load XML Preferences: Unxpected File error: "));
    EXPECT_EQ(objPreferences.Splash, 3);

    // A header after the settings warns once they are read.
    prompts.clear();
    // The product name does not match and comes last. The settings are in force by then, so the
    // result is a warning and not a failed load.
    writeFile(file(), "<root><settings><UserSettings><Splash>1</Splash></UserSettings></settings>"
                      "<HEADER><Name>Other Product</Name></HEADER></root>");
    EXPECT_TRUE(load());
    EXPECT_EQ(objPreferences.Splash, 1);
    // Fatal, because the checks on the last message mean little if there was none or more than
    // one.
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(prompts.lastMessage().text, "Warning !!\r\n\r\nThe settings file loaded does not match the product name!");
    EXPECT_EQ(prompts.lastMessage().title, "Warning");
}
