/*
 * Shows real main windows and checks what their load and exit do to documents, hooks, timers,
 * files and the debug log. A test writes a preferences file, sets any services or command line it
 * needs, and only then shows a window, because the load runs inside show() and reads all of that
 * at once. Session documents are replaced by recorders that write to one shared list, which lets
 * closes be ordered against saves. Exit finishes in the event loop, so tests pump events until the
 * window is hidden before they look at the files. Load state is process-wide and is reset between
 * windows that are meant to load in full.
 */
#include "tests/documents/FakeDocuments.h"
#include "tests/shell/StartupFixture.h"

#include "documents/DocumentWindowArray.h"
#include "documents/modOpen.h"
#include "manager/frmManager.h"
#include "platform/automation/Conversions.h"
#include "platform/bars/CommandBand.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "platform/hooks/WindowsHook.h"
#include "platform/ui/ScriptedPrompts.h"
#include "session/core/SessionWindowServices.h"
#include "shell/MainLoadServices.h"
#include "shell/frmMain.h"
#include "tools/library/ToolDocumentFile.h"

#include <QApplication>
#include <QDockWidget>
#include <QTimer>

#include <memory>
#include <ostream>

// Google Test finds this overload by argument type, and QString lives in the global namespace, so
// it would not be found from the unnamed namespace below. It makes a failed comparison show
// readable text in quotes.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// A session document that records the file it opens and its close, into one shared log.
class RecordingDocument : public FakeSessionDocument
{
public:
    // The list and the callback are kept as references: both must outlive the document, and a
    // callback assigned after the document was created still runs at its close.
    RecordingDocument(QStringList &unused, QStringList &events, const std::function<void()> &onClose)
        : FakeSessionDocument(unused), m_events(events), m_onClose(onClose)
    {
    }
    bool OpenSessionFile(const QString &path) override
    {
        // Only the file name is kept, so expected values do not depend on the temporary folder.
        // Nothing is read from the file.
        m_events.append(QStringLiteral("open ") + QFileInfo(path).fileName());
        return true;
    }
    void CloseMe() override
    {
        // The record and the callback come before the base close, so a callback sees the state as
        // it was when the close was asked for. An empty callback is skipped.
        m_events.append(QStringLiteral("close"));
        if (m_onClose)
            m_onClose();
        FakeSessionDocument::CloseMe();
    }

private:
    QStringList &m_events;
    const std::function<void()> &m_onClose;
};

} // namespace

// Each test gets its own folders and preferences from the fixture, while the windows it shows are
// owned here and destroyed only after their documents have gone.
class MainLoadTest : public StartupFixture
{
protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        objRegistry->InitializeRegistrySettings(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Drovane\\Zelmor"));
        ApplicationDataDirectory = ProgramLocations::dataDirectory();
        objLogger.setLogFilePath(path("debug.log"));
        objLogger.EnableLogging();
        resetLoad();
        // Counts instead of ending the process, which would take the test run with it. It must
        // follow resetLoad(), which replaces the whole services object.
        mainLoadServices().endProcess = [this] { ++ended; };
        frmMain::setLoadOnShow(true);
        {
            // The window is never shown, so it does not load; it only has to exist while the
            // preferences are read. The folders are copied out, then the preferences go back to
            // defaults so that a later load has to fetch its values from the file.
            frmMain bars;
            objPreferences.Load(); // the folders
        }
        config = objPreferences.ConfigurationDirectory;
        sessions = objPreferences.SessionDirectory;
        objPreferences = clsProgramPreferences();
    }

    void TearDown() override
    {
        // Slots run from 1, and a slot without a document gives null.
        for (qint32 id = 1; id <= DocumentWindows.UBound(); ++id) {
            if (IDocumentWindow *d = DocumentWindows(id))
                d->CloseMe();
        }
        // The windows may be destroyed only once the registry is empty, so events are pumped until
        // the closes have taken effect.
        settle([] { return DocumentRegistry.Count() == 0; });
        windows.clear();
        resetDocumentRegistry();
        resetLoad();
        frmMain::setLoadOnShow(false);
        StartupFixture::TearDown();
    }

    static void resetLoad()
    {
        // Stands in for a new process. While MainLoaded stays true, a further window gets no full
        // load. Services a test has set are lost here too, so they have to be set after this call.
        MainLoaded = false;
        NoKeyboardHook = false;
        mainLoadServices() = MainLoadServices();
        ToolDocumentFile::forgetFailedReads();
    }

    // The preferences file the load reads.
    void writePreferences(const std::function<void(clsProgramPreferences &)> &change)
    {
        frmMain bars; // the toolbars are part of the file
        // Loading first keeps the stored value of each field that the change does not touch.
        objPreferences.Load();
        change(objPreferences);
        objPreferences.Save();
        // Back to defaults in memory, so values seen after a load come from the file and not from
        // this helper.
        objPreferences = clsProgramPreferences();
    }

    QString session(const QString &name)
    {
        // The file has to exist, since the load drops startup sessions it cannot find. Its content
        // is a bare element because the recording document never reads it.
        const QString file = sessions + QLatin1Char('/') + name;
        writeFile(file, "<session/>");
        return file;
    }

    // A new main window (its session documents record into events), shown.
    frmMain &showMain()
    {
        // The vector holds pointers, so the returned reference stays valid when more windows are
        // added. It dies with windows.clear().
        windows.push_back(std::make_unique<frmMain>());
        frmMain &w = *windows.back();
        // Set before show(), since the sessions named in the preferences are opened during that
        // call.
        documentServices().factories[4] = [this] { return new RecordingDocument(unused, events, onClose); };
        w.show();
        return w;
    }

    static bool settle(const std::function<bool()> &done)
    {
        // The limit is a number of rounds and not a time, so long timers need not fire here. With
        // a condition that is never true, this simply runs 400 rounds of events.
        for (int i = 0; i < 400 && !done(); ++i)
            QApplication::processEvents();
        return done();
    }

    // The main window's own debug-log lines.
    QStringList mainLines()
    {
        QStringList lines;
        for (const QString &line : QString::fromLatin1(readFile(path("debug.log"))).split(QStringLiteral("\r\n"))) {
            // The level tag is seven characters and the tab one, so skipping 8 leaves the text
            // from "MAIN - " on. A line ending in "[TRACE]", a tab and "MAIN - apply menu fonts"
            // yields "MAIN - apply menu fonts".
            const qsizetype at = line.indexOf(QLatin1String("[TRACE]\tMAIN - "));
            if (at >= 0)
                lines.append(line.mid(at + 8));
        }
        return lines;
    }

    // Keeps the order of opening and leaves out the "close" and "save" entries of the same list.
    QStringList opened() const { return events.filter(QStringLiteral("open ")); }

    static bool hooked(frmMain &w)
    {
        // True only when both hooks are in place, so a false result may still mean that one of
        // them is installed.
        return objWindowsHook().isInstalled(WindowsHook::Keyboard, &w)
            && objWindowsHook().isInstalled(WindowsHook::WindowMessage, &w);
    }

    // Closes the window and waits until it has gone.
    void closeMain(frmMain &w)
    {
        // close() returns before the exit is complete, hence the wait for the window to hide.
        w.close();
        ASSERT_TRUE(settle([&] { return !w.isVisible(); }));
    }

    ui::ScriptedPrompts prompts;
    QString config, sessions;
    QStringList unused, events;
    std::function<void()> onClose;
    std::vector<std::unique_ptr<frmMain>> windows;
    int ended = 0;
};

TEST_F(MainLoadTest, LoadRunsEveryStepInOrderOnce)
{
    const QString last = session("last.ztf");
    const QString first = session("first.ztf");
    writePreferences([&](clsProgramPreferences &p) {
        p.OpenLast = 1;
        p.LastSessionFile = last;
        p.LoadSessionsOnStartup = {first};
    });
    frmMain &w = showMain();
    // The whole trace is compared as one list, so a missing, repeated or moved step fails. The
    // preferences step is rightly there twice, once early and once after the tool files are
    // recalled.
    const QStringList expected = {
        "MAIN - loading application main form",
        "MAIN - hook keyboard events",
        "MAIN - detecting tapisrv NT service state",
        "MAIN - enumerating TAPI modems",
        "MAIN - detect available serial/COM ports",
        "MAIN - initialize quick connect toolbar",
        "MAIN - load application preferences",
        "MAIN - apply menu fonts",
        "MAIN - recall last known form state",
        "MAIN - apply background image if a background image file is detected",
        "MAIN - update recent session list",
        "MAIN - re-calculate form layout",
        "MAIN - load toolbox states",
        "MAIN - load the session manager",
        "MAIN - load the command library",
        "MAIN - load the data converter",
        "MAIN - load the command repeater",
        "MAIN - load the variable manager",
        "MAIN - rebuild all macros",
        "MAIN - load custom data formatting files",
        "MAIN - recall variable manager listing",
        "MAIN - recall command library listing",
        "MAIN - recall data converter settings",
        "MAIN - recall command repeater file",
        "MAIN - recall form slot settings",
        "MAIN - load application preferences",
        "MAIN - rebuild color syntax menu",
        "MAIN - open last session: " + last,
        "MAIN - open starting session: " + first,
        "MAIN - rebuild macro menu",
        "MAIN - re-calculate application layout",
    };
    EXPECT_EQ(mainLines(), expected);
    // The last session comes before the startup list, whatever order the files were created in.
    EXPECT_EQ(opened(), (QStringList{"open last.ztf", "open first.ztf"}));
    EXPECT_TRUE(MainLoaded);
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.ApplicationHasFocus);
    EXPECT_TRUE(hooked(w));
    EXPECT_EQ(w.windowTitle(), " Zelmor Terminal Emulator");
    ASSERT_NE(w.managerWindow(), nullptr);
    EXPECT_TRUE(w.pane("frmManager.FDPane1")->isVisible());
    EXPECT_TRUE(w.tmrLoad()->isActive());
    EXPECT_EQ(w.tmrLoad()->interval(), 500);
    for (QTimer *t : {w.tmrError(), w.tmrFocus(), w.tmrOpenDelay(), w.tmrEnd()})
        EXPECT_FALSE(t->isActive());
    EXPECT_TRUE(w.abMenu()->tool("popView", "toolbox")->checked());
    EXPECT_TRUE(w.abMenu()->tool("popView", "statusbar")->checked());

    // A second main window in the same process: only the first line.
    frmMain &again = showMain();
    EXPECT_EQ(mainLines().size(), expected.size() + 1);
    EXPECT_EQ(mainLines().last(), "MAIN - loading application main form");
    EXPECT_TRUE(again.isVisible());
    EXPECT_EQ(again.managerWindow(), nullptr);
}

TEST_F(MainLoadTest, CommandLineDecidesHooksAndDocuments)
{
    const QString last = session("last.ztf");
    const QString start = session("start.ztf");
    const QString given = session("given.ztf");
    // A leading nohook, in either case, is cut from the command line and turns the hooks off; what
    // remains is a file that takes the place of the last session. With "nohook" and given.ztf,
    // StartupCommandLine ends as the path alone, and given.ztf opens before start.ztf. The startup
    // list opens in each row.
    const struct {
        const char *name;
        QString commandLine;
        qint16 openLast;
        bool hooks;
        QString remains;
        QStringList opened;
    } cases[] = {
        {"nohook alone", "NOHOOK", 1, false, "", {"open last.ztf", "open start.ztf"}},
        {"nohook and a file", "nohook " + given, 1, false, given, {"open given.ztf", "open start.ztf"}},
        {"a file", given, 1, true, given, {"open given.ztf", "open start.ztf"}},
        {"OpenLast 0", "", 0, true, "", {"open start.ztf"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the second row's window would not load, as MainLoaded is still true from
        // the first.
        resetLoad();
        events.clear();
        writePreferences([&](clsProgramPreferences &p) {
            p.OpenLast = c.openLast;
            p.LastSessionFile = last;
            p.LoadSessionsOnStartup = {start};
        });
        StartupCommandLine = c.commandLine;
        frmMain &w = showMain();
        EXPECT_EQ(opened(), c.opened);
        EXPECT_EQ(StartupCommandLine, c.remains);
        EXPECT_EQ(NoKeyboardHook, !c.hooks);
        EXPECT_EQ(sessionWindowServices().NoKeyboardHook(), !c.hooks);
        EXPECT_EQ(hooked(w), c.hooks);
        // Checks the keyboard hook by itself, because hooked() is also false when just one of the
        // two is missing.
        EXPECT_FALSE(objWindowsHook().isInstalled(WindowsHook::Keyboard, &w) != c.hooks);
        // The next row needs an empty registry, and the documents must go before the window that
        // shows them.
        for (qint32 id = 1; id <= DocumentWindows.UBound(); ++id) {
            if (IDocumentWindow *d = DocumentWindows(id))
                d->CloseMe();
        }
        settle([] { return DocumentRegistry.Count() == 0; });
        windows.clear();
    }
}

TEST_F(MainLoadTest, MissingStartupSessionsAreDroppedAndStayDroppedAfterTheExit)
{
    const QString kept = session("kept.ztf");
    const QString gone = sessions + "/gone.ztf";
    writePreferences([&](clsProgramPreferences &p) {
        p.OpenLast = 0;
        // The third entry is a folder: it exists but is no session file, so it is dropped like the
        // missing one.
        p.LoadSessionsOnStartup = {gone, kept, sessions};
    });
    frmMain &w = showMain();
    EXPECT_EQ(opened(), QStringList{"open kept.ztf"});
    EXPECT_EQ(objPreferences.LoadSessionsOnStartup, QStringList{kept});
    closeMain(w);
    // The exit writes the shortened list back, so the dropped entry does not return at the next
    // start.
    const QByteArray saved = readFile(config + "/preferences.xml");
    EXPECT_TRUE(saved.contains("kept.ztf"));
    EXPECT_FALSE(saved.contains("gone.ztf"));
}

TEST_F(MainLoadTest, AnUnreachableTelephonyServiceArmsTheErrorTimer)
{
    // With -1 from the service query the modem step is skipped, yet the load still runs to its
    // last step. The message waits in the timer's Tag property.
    mainLoadServices().queryServiceState = [](const QString &, const QString &) { return -1; };
    frmMain &w = showMain();
    EXPECT_TRUE(w.tmrError()->isActive());
    EXPECT_EQ(w.tmrError()->interval(), 2500);
    EXPECT_EQ(w.tmrError()->property("Tag").toString(),
              "The Windows Telephony NT Service (TapiSrv) could not be accessed.\r\n"
              "Modem/Dial-Up functionality in Zelmor may not function properly.\r\n\r\n"
              "Error Code: Service Not Found");
    EXPECT_FALSE(mainLines().contains("MAIN - enumerating TAPI modems"));
    EXPECT_TRUE(mainLines().contains("MAIN - re-calculate application layout"));
}

TEST_F(MainLoadTest, ShutDownClosesEveryDocumentBeforeWritingAnything)
{
    QStringList saves;
    MainLoadServices &services = mainLoadServices();
    // Each writer adds to two lists: saves gives the order among the writers, events places them
    // against the closes.
    services.SaveVariableManagerFile = [&](const QString &) { saves.append("variables"); events.append("save"); };
    services.SaveCommandLibraryFile = [&](const QString &) { saves.append("library"); events.append("save"); };
    services.SaveCommandRepeaterFile = [&](const QString &) { saves.append("repeater"); events.append("save"); };
    writePreferences([&](clsProgramPreferences &p) {
        p.OpenLast = 0;
        p.FormMemory = 1;
        p.LoadSessionsOnStartup = {session("a.ztf"), session("b.ztf"), session("c.ztf")};
    });
    frmMain &w = showMain();
    ASSERT_EQ(DocumentRegistry.Count(), 3);
    const QString layout = config + "/layout.dat";
    QList<bool> writtenAtClose;
    // Runs at each document's close and notes whether the layout file or the registry entry is
    // already there. The empty default makes a missing entry compare unequal, so three closes must
    // give three times false.
    onClose = [&] {
        writtenAtClose.append(QFile::exists(layout)
                              || automation::CStr(objRegistry->SettingGet("frmMain", "name", automation::Variant(QString())))
                                     == "frmMain");
    };
    w.close();
    w.close(); // a second close while the first runs
    ASSERT_TRUE(settle([&] { return !w.isVisible(); }));
    EXPECT_EQ(writtenAtClose, (QList<bool>{false, false, false}));
    EXPECT_EQ(events.filter("close").size(), 3);
    // The count of three above matters here: with no close at all lastIndexOf would be -1 and the
    // comparison could pass.
    EXPECT_EQ(events.lastIndexOf("close") < events.indexOf("save"), true);
    EXPECT_EQ(saves, (QStringList{"variables", "library", "repeater"}));
    EXPECT_TRUE(QFile::exists(layout));
    EXPECT_TRUE(w.ProgramExiting);
    EXPECT_FALSE(hooked(w));
    EXPECT_FALSE(objLogger.isLogging());
    EXPECT_TRUE(w.tmrEnd()->isActive());
    EXPECT_EQ(w.tmrEnd()->interval(), 5000);
    // The end timer is only armed at this point; its 5000 ms have not run out.
    EXPECT_EQ(ended, 0);
    w.close(); // closed windows stay closed, and exit does not run again
    EXPECT_EQ(saves.size(), 3);
}

TEST_F(MainLoadTest, ExitProgramWithoutClosingKeepsTheWindowAndTheLog)
{
    writePreferences([](clsProgramPreferences &p) { p.OpenLast = 0; });
    frmMain &w = showMain();
    w.ExitProgram(true);
    ASSERT_TRUE(settle([&] { return QFile::exists(config + "/layout.dat"); }));
    // The condition is never met, so all 400 rounds run and a late close of the window would show.
    settle([] { return false; });
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(objLogger.isLogging());
    EXPECT_FALSE(w.tmrEnd()->isActive());
    EXPECT_TRUE(QFile::exists(config + "/preferences.xml"));
    EXPECT_EQ(w.managerWindow(), nullptr); // the tool windows were unloaded
}

TEST_F(MainLoadTest, AToolFileThatFailedToLoadIsNotWrittenOver)
{
    const ToolDocumentKind kind{"Zelmor Variable Manager File", "Error Loading Variable Manager File!",
                                "Error reading", "Error writing"};
    const QByteArray broken = "<root><header>not closed";
    MainLoadServices &services = mainLoadServices();
    // The read goes through ToolDocumentFile, which remembers that this file failed. That memory
    // is what stops the save at exit, and resetLoad() clears it for the next test.
    services.RecallVariable = [&](const QString &file) { ToolDocumentFile(kind).read(file, {}); };
    const auto writer = [](const QString &file) { writeFile(file, "written"); };
    services.SaveVariableManagerFile = writer;
    services.SaveCommandLibraryFile = writer;
    writePreferences([](clsProgramPreferences &p) { p.OpenLast = 0; });
    writeFile(config + "/My Variables.zvm", broken);
    frmMain &w = showMain();
    EXPECT_FALSE(prompts.shown().isEmpty()); // the reader's own box
    closeMain(w);
    EXPECT_EQ(readFile(config + "/My Variables.zvm"), broken);
    // The library had no failed load, so its writer runs; this shows that the exit did save and
    // skipped just the broken file.
    EXPECT_EQ(readFile(config + "/My Command Library.zcl"), "written");
    EXPECT_TRUE(readFile(path("debug.log")).contains("variable manager file not saved, its load failed"));
}

TEST_F(MainLoadTest, NohookLeavesHooksAlone)
{
    writePreferences([](clsProgramPreferences &p) { p.OpenLast = 0; });
    StartupCommandLine = "nohook";
    frmMain &w = showMain();
    // Installed after a load that set no hooks, so if the exit removed hooks regardless of nohook,
    // this one would vanish.
    objWindowsHook().InstallHook(WindowsHook::Keyboard, &w); // someone else's doing
    closeMain(w);
    EXPECT_TRUE(objWindowsHook().isInstalled(WindowsHook::Keyboard, &w));
    EXPECT_TRUE(w.ProgramExiting);
}

TEST_F(MainLoadTest, ThePaneLayoutSurvivesARestart)
{
    writePreferences([](clsProgramPreferences &p) { p.OpenLast = 0; });
    frmMain &first = showMain();
    QDockWidget *pane = first.pane("frmManager.FDPane1");
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(first.dockWidgetArea(pane), Qt::LeftDockWidgetArea);
    // Moved away from the default left side, so finding the pane at the bottom later proves that
    // the layout was restored.
    first.addDockWidget(Qt::BottomDockWidgetArea, pane);
    closeMain(first);
    windows.clear();

    // The first window and its pane are destroyed by now; the reset lets the second window load in
    // full and read the saved layout.
    resetLoad();
    frmMain &second = showMain();
    ASSERT_NE(second.pane("frmManager.FDPane1"), nullptr);
    EXPECT_EQ(second.dockWidgetArea(second.pane("frmManager.FDPane1")), Qt::BottomDockWidgetArea);
}

TEST_F(MainLoadTest, ALayoutThatDoesNotRestoreIsKeptAsBad)
{
    writePreferences([](clsProgramPreferences &p) { p.OpenLast = 0; });
    writeFile(config + "/layout.dat", "not a layout");
    frmMain &w = showMain();
    // The unreadable content is kept under a second name before the exit writes a new layout over
    // the first. The pane falls back to its default side.
    EXPECT_EQ(readFile(config + "/layout.dat.bad"), "not a layout");
    EXPECT_EQ(w.dockWidgetArea(w.pane("frmManager.FDPane1")), Qt::LeftDockWidgetArea);
    EXPECT_TRUE(readFile(path("debug.log")).contains("toolbox states do not restore"));
    closeMain(w);
    EXPECT_NE(readFile(config + "/layout.dat"), "not a layout");
    EXPECT_EQ(readFile(config + "/layout.dat.bad"), "not a layout");
}
