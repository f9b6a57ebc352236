/*
 * Tests the start of the program in one process, from Main() through the migration of older data
 * to the splash or main window. Hooks stand in for the arguments, the main window and the older
 * data folders, and scripted prompts supply the answers and record the boxes shown. State passes
 * between the steps through globals such as StartupCommandLine, and between starts through files
 * in the test's temporary folder, above all migrate.dat, whose presence settles whether the user
 * is asked. Further groups drive the migration dialog and the splash window directly, without
 * Main(). A test that starts more than once must call resetGlobals() between starts.
 */
#include "tests/documents/UrlRecorder.h"
#include "tests/shell/StartupFixture.h"

#include "documents/ProgramInfo.h"
#include "platform/ui/ScriptedPrompts.h"
#include "shell/frmMigrate.h"
#include "shell/frmSplash.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Compared as a whole with the text of the box, including the \r\n pairs and the double spaces, so
// a change to the dialog's wording has to be made here too.
const char *const kOffer =
    "Zelmor has detected configutation settings and data files from a previous version of Zelmor "
    "(version 2) on this system.\r\n\r\n"
    "Would you like to migrate these setting and files for use with Version 3?\r\n\r\n"
    "Please note, this migration will overwrite any existing Zelmor Version 3 preferences, data "
    "files, and sessions.  If you have been using Zelmor Version 3 BETA or Release Candidates you "
    "may not want to migrate older data.\r\n\r\n"
    "If you are upgrading from Zelmor Version 2 for the first time and want to import all your "
    "existing settings and sessions, please select 'Yes' to migrate.";

// The question asked when the marker already exists and the dialog is opened without the exact
// "-auto" command line.
const char *const kAgain =
    "Zelmor Version 2 settings and data files have been previsouly migrated to Version 3.\r\n\r\n"
    "Do you want to migrate them again?\r\n\r\n"
    "(This will overwrite any existing files that have been previsouly migrated)";

// Main() does not return the splash it opens, so the tests look for it among the application's
// top-level widgets. Hidden ones are found as well.
QList<frmSplash *> splashWindows()
{
    QList<frmSplash *> found;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *s = qobject_cast<frmSplash *>(w))
            found.append(s);
    return found;
}

// On Unix, Qt reports the owner's bits a second time as the User flags when the current user owns
// the file. Both sets are needed for an exact comparison with mode 0600.
QFile::Permissions ownerOnly()
{
    return QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
}

} // namespace

// Main() with scripted prompts and a main window that only records that it was shown.
class StartupMainTest : public StartupFixture
{
protected:
    // A splash opened by Main() outlives the call, so it is deleted here before the fixture
    // beneath it is taken down.
    void TearDown() override
    {
        qDeleteAll(splashWindows());
        StartupFixture::TearDown();
    }

    // Returns what Main() returns: no value when the start goes on, otherwise the exit status,
    // such as 0 after a hand-off or 1 when the data folder cannot be made.
    std::optional<int> runMain(const QStringList &arguments)
    {
        StartupHooks hooks;
        hooks.arguments = [arguments] { return arguments; };
        // Records the command line and the presence of the migrated preferences at the moment the
        // main window is asked for, since a look after Main() could not tell which came first.
        hooks.showMainWindow = [this] {
            ++mainShown;
            commandLineSeen = StartupCommandLine;
            migratedBeforeMain = QFile::exists(path("data/Config/preferences.xml"));
        };
        hooks.versionTwoLocations = [this] { return QStringList{path("v2/a"), path("v2/b"), path("v2/c")}; };
        const std::optional<int> result = Main(hooks);
        return result;
    }

    // A second start of the program in the same process.
    std::optional<int> runMainAgain(const QStringList &arguments)
    {
        // Only the program's globals start afresh. The files of the first start remain, as do
        // mainShown and the recorded prompts, which go on counting unless the test clears them.
        resetGlobals();
        return runMain(arguments);
    }

    QString marker() const { return path("data/Config/migrate.dat"); }

    ui::ScriptedPrompts prompts;
    int mainShown = 0;
    QString commandLineSeen;
    bool migratedBeforeMain = false;
};

TEST_F(StartupMainTest, DebugSwitchOnlyForTheExactWord)
{
    // The switch counts only as the sole argument and in this exact case. With a second argument
    // the whole line "-debug x" is kept for the main window and logging stays off.
    const struct {
        QStringList arguments;
        bool logging;
        const char *kept;
    } cases[] = {
        {{"-debug"}, true, ""},
        {{"-DEBUG"}, false, "-DEBUG"},
        {{"-debug", "x"}, false, "-debug x"},
        {{"/debug"}, false, "/debug"},
        {{}, false, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        // Without the reset, logging turned on by the first case would still be on in the later
        // ones.
        resetGlobals();
        objLogger.setLogFilePath(path("debug.log"));
        setSetting("load", "splash", "false");
        mainShown = 0;
        EXPECT_EQ(runMain(c.arguments), std::nullopt);
        EXPECT_EQ(objLogger.isLogging(), c.logging);
        EXPECT_EQ(mainShown, 1);
        EXPECT_EQ(commandLineSeen, QString::fromUtf8(c.kept));
    }
    // The one logged start wrote the start-up's trace lines, in order.
    const QString log = QString::fromUtf8(readFile(path("debug.log")));
    // Each search begins where the last line was found, so a line out of order is missed and gives
    // -1. The position then stays where it was, and the remaining lines are still checked.
    qsizetype at = 0;
    for (const char *line : {"START - initializing registry settings", "START - initialized registry settings",
                             "START - initializing application data directories",
                             "START - initialized application data directories",
                             "START - checking for previous running instances",
                             "START - no previous running instances detected or mutli-instance allowed",
                             "START - loading main application window"}) {
        const qsizetype found = log.indexOf(QString::fromUtf8(line), at);
        EXPECT_GE(found, at) << line;
        at = std::max(found, at);
    }
    // Seven is the number of lines listed above, so the logged start traced nothing else and the
    // other four starts wrote no trace here.
    EXPECT_EQ(log.count(QStringLiteral("[TRACE]")), 7);
}

TEST_F(StartupMainTest, SplashSettingChoosesTheFirstWindow)
{
    // Only "true", in any letter case, turns the splash on; "yes" and "1" do not. A missing or
    // empty value counts as true.
    const struct {
        const char *value; // nullptr: missing
        bool splash;
    } cases[] = {
        {"TRUE", true}, {"True", true}, {"yes", false}, {"1", false},
        {"false", false}, {nullptr, true}, {"", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(missing)");
        resetGlobals();
        // Removes the previous case's window, which would otherwise be counted with this one, and
        // then the settings, so that the case without a value does not find the earlier "false".
        qDeleteAll(splashWindows());
        ASSERT_TRUE(QDir(path("config")).removeRecursively());
        if (c.value)
            setSetting("load", "splash", QString::fromUtf8(c.value));
        mainShown = 0;
        EXPECT_EQ(runMain({"lab.ztf"}), std::nullopt);
        const QList<frmSplash *> splashes = splashWindows();
        if (c.splash) {
            ASSERT_EQ(splashes.size(), 1);
            EXPECT_TRUE(splashes.front()->isVisible());
            EXPECT_EQ(mainShown, 0);
            // The splash comes first, so the command line waits in the global for the main window
            // that follows later.
            EXPECT_EQ(StartupCommandLine, "lab.ztf");
        } else {
            EXPECT_TRUE(splashes.isEmpty());
            EXPECT_EQ(mainShown, 1);
            EXPECT_EQ(commandLineSeen, "lab.ztf");
        }
    }
}

TEST_F(StartupMainTest, NoVersionTwoFileAsksNothingAndLooksAgainNextStart)
{
    setSetting("load", "splash", "false");
    runMain({});
    EXPECT_TRUE(prompts.shown().isEmpty());
    // With nothing to migrate no marker is written; that is why the file added below is noticed at
    // the next start.
    EXPECT_FALSE(QFile::exists(marker()));

    // The file lies in the second of the three folders, so the search does not stop at an empty
    // first one.
    writeFile(path("v2/b/preferences.xml"), "<preferences/>");
    prompts.answerMessage(ui::vbNo);
    runMainAgain({});
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(prompts.lastMessage().title, "Zelmor Migration");
    EXPECT_EQ(prompts.lastMessage().text, kOffer);
    EXPECT_EQ(prompts.lastMessage().style, ui::vbQuestion | ui::vbYesNo);
}

TEST_F(StartupMainTest, MarkerPresentAsksNothing)
{
    setSetting("load", "splash", "false");
    writeFile(path("v2/a/preferences.xml"), "<preferences/>");
    writeFile(marker(), "earlier\r\n");
    runMain({});
    EXPECT_TRUE(prompts.shown().isEmpty());
    // The marker's presence is enough, even with older data in place, and its content is left as
    // it was.
    EXPECT_EQ(readFile(marker()), "earlier\r\n");
    EXPECT_EQ(mainShown, 1);
}

TEST_F(StartupMainTest, NoWritesTheMarkerIntoANewConfigFolder)
{
    setSetting("load", "splash", "false");
    writeFile(path("v2/c/preferences.xml"), "<preferences/>");
    // Makes sure the folder is not there yet, so writing the marker has to create it.
    ASSERT_FALSE(QFile::exists(path("data/Config")));
    prompts.answerMessage(ui::vbNo);
    runMain({});
    EXPECT_EQ(prompts.shown().size(), 1);
    EXPECT_TRUE(QFile::exists(marker()));
    EXPECT_FALSE(QFile::exists(path("data/Config/preferences.xml")));

    prompts.clear();
    // The older file is still in place; the marker left by the "No" is what keeps the question
    // from coming back.
    runMainAgain({});
    EXPECT_TRUE(prompts.shown().isEmpty());
}

TEST_F(StartupMainTest, YesMigratesBeforeTheInstanceTestAndTheFirstWindow)
{
    setSetting("load", "splash", "false");
    // Mixed case on purpose: the value must still be read as true.
    setSetting("load", "multi-instance", "tRuE");
    writeFile(path("v2/a/preferences.xml"), "<preferences version='2'/>");
    writeFile(path("v2/a/SESSIONS/lab.ztf"), "session");
    prompts.answerMessage(ui::vbYes);
    EXPECT_EQ(runMain({}), std::nullopt);
    EXPECT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(readFile(path("data/Config/preferences.xml")), "<preferences version='2'/>");
    EXPECT_EQ(readFile(path("data/Sessions/lab.ztf")), "session");
    EXPECT_TRUE(QFile::exists(marker()));
    EXPECT_TRUE(objPreferences.MultiInstance);
    EXPECT_EQ(mainShown, 1);
    // Taken inside the main window hook, so it shows that the copy was complete before the window
    // was asked for.
    EXPECT_TRUE(migratedBeforeMain);
}

TEST_F(StartupMainTest, ADataFolderThatCannotBeMadeEndsTheStart)
{
    // A folder cannot be made beneath a plain file, whatever the user's rights, so creating the
    // data folder is bound to fail.
    writeFile(path("plain-file"), "x");
    setEnv("ZELMOR_DATA_DIR", path("plain-file/data"));
    EXPECT_EQ(runMain({}), 1);
    EXPECT_EQ(mainShown, 0);
    EXPECT_TRUE(splashWindows().isEmpty());
}

TEST_F(StartupMainTest, SecondStartHandsOffToTheFirstAndEnds)
{
    setSetting("load", "splash", "false");
    // Holds the instance inside this process, so the Main() call below finds it taken, hands over
    // the trimmed command line and returns 0.
    SingleInstance first;
    ASSERT_FALSE(first.anotherInstanceRunning());
    ASSERT_TRUE(first.holdsLock());

    EXPECT_EQ(runMain({"  lab.ztf "}), 0);
    EXPECT_EQ(mainShown, 0);
    EXPECT_EQ(first.takeMessage(), QStringLiteral("lab.ztf"));

    // The splash repeats the test: a start that passed the first one still hands off there.
    resetGlobals();
    // Main() is bypassed here, so the registry settings it would set up have to be initialized by
    // hand.
    objRegistry->InitializeRegistrySettings(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Drovane\\Zelmor"));
    auto *splash = new frmSplash(QString(), [this] { ++mainShown; }, HandOffCommandLine, StartupCommandLine);
    EXPECT_EQ(splash->Form_Load(), 0);
    // An empty command line is still delivered as a message, which is not the same as no message.
    EXPECT_EQ(first.takeMessage(), QString());
    // Form_Load() returned the exit status before it started the timer or filled in the version,
    // so the label still has its bare text.
    EXPECT_FALSE(splash->tmrStart->isActive());
    EXPECT_EQ(splash->lblVersion->text(), "Version");
    delete splash;
}

// The migration dialog on temporary trees: three sources a, b, c and the data folder.
class MigrationTest : public StartupFixture
{
protected:
    // Runs the dialog to its end over the three sources in the order a, b, c. The result and the
    // bar are copied out because the dialog is gone when this returns.
    void run(const QString &commandLine = QString(), bool escapeWhileWaiting = false)
    {
        frmMigrate dialog(path("data"), {path("a"), path("b"), path("c")}, commandLine);
        // The dialog is the timer's context object, so the key press is dropped if the dialog is
        // destroyed within the 100 ms.
        if (escapeWhileWaiting)
            QTimer::singleShot(100, &dialog, [&] { QTest::keyClick(&dialog, Qt::Key_Escape); });
        dialog.showModal();
        notCopied = dialog.notCopied();
        bar = dialog.pb->value();
    }

    QString data(const QString &relative) const { return path("data/" + relative); }

    ui::ScriptedPrompts prompts;
    QStringList notCopied;
    // Starts at -1 so that a bar that was never read cannot pass for one at zero.
    int bar = -1;
};

TEST_F(MigrationTest, ProgramFolderAloneIsCopiedOwnerOnly)
{
    // The upper-case source folders map to Config, Sessions and Scripts with their subfolders
    // kept, while preferences.xml moves from the top of the source into Config.
    writeFile(path("a/CONFIG/macros.xml"), "m");
    writeFile(path("a/SESSIONS/lab/router.ztf"), "r");
    writeFile(path("a/SCRIPTS/login.vbs"), "s");
    writeFile(path("a/preferences.xml"), "p");
    run();
    EXPECT_TRUE(prompts.shown().isEmpty());
    EXPECT_TRUE(notCopied.isEmpty());
    EXPECT_EQ(bar, 4);
    for (const auto &[file, bytes] : std::map<QString, QByteArray>{{"Config/macros.xml", "m"},
                                                                   {"Sessions/lab/router.ztf", "r"},
                                                                   {"Scripts/login.vbs", "s"},
                                                                   {"Config/preferences.xml", "p"}}) {
        EXPECT_EQ(readFile(data(file)), bytes) << file.toStdString();
        EXPECT_EQ(QFile::permissions(data(file)), ownerOnly()) << file.toStdString();
    }
    EXPECT_TRUE(QFile::exists(data("Config/migrate.dat")));
}

TEST_F(MigrationTest, LaterSourceWinsWhateverTheLetterCase)
{
    // Source b comes after a, so its lab.ztf replaces the one from a, although the folder names
    // differ in case. Files already in the data folder are overwritten only when a source has the
    // same file; mine.ztf has no counterpart and stays.
    writeFile(path("a/SESSIONS/lab.ztf"), "program folder");
    writeFile(path("b/Sessions/lab.ztf"), "virtual store");
    writeFile(path("b/Preferences.XML"), "from b");
    writeFile(data("Config/preferences.xml"), "version 3");
    writeFile(data("Sessions/mine.ztf"), "kept");
    run();
    EXPECT_EQ(readFile(data("Sessions/lab.ztf")), "virtual store");
    EXPECT_EQ(readFile(data("Config/preferences.xml")), "from b");
    EXPECT_EQ(readFile(data("Sessions/mine.ztf")), "kept");
}

TEST_F(MigrationTest, EscapeDoesNotStopItHalfWay)
{
    writeFile(path("a/SCRIPTS/x.vbs"), "x");
    run(QString(), true);
    // Both the copied file and the marker are there, so the key press did not cut the migration
    // short.
    EXPECT_EQ(readFile(data("Scripts/x.vbs")), "x");
    EXPECT_TRUE(QFile::exists(data("Config/migrate.dat")));
}

TEST_F(MigrationTest, MarkerWithAutoClosesAtOnce)
{
    writeFile(data("Config/migrate.dat"), "earlier\r\n");
    writeFile(path("a/preferences.xml"), "p");
    // With the marker present, exactly "-auto" closes the dialog without a question and without
    // copying.
    run("-auto");
    EXPECT_TRUE(prompts.shown().isEmpty());
    EXPECT_FALSE(QFile::exists(data("Config/preferences.xml")));
}

TEST_F(MigrationTest, MarkerAndNoCopiesNothing)
{
    writeFile(data("Config/migrate.dat"), "earlier\r\n");
    writeFile(path("a/SCRIPTS/x.vbs"), "x");
    prompts.answerMessage(ui::vbNo);
    // "-auto x" is not the switch, so the question comes. After "No", neither the data nor the
    // marker changes.
    run("-auto x");
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(prompts.lastMessage().title, "Zelmor Migration");
    EXPECT_EQ(prompts.lastMessage().text, kAgain);
    EXPECT_EQ(prompts.lastMessage().style, ui::vbQuestion | ui::vbYesNo);
    EXPECT_FALSE(QFile::exists(data("Scripts/x.vbs")));
    EXPECT_EQ(readFile(data("Config/migrate.dat")), "earlier\r\n");
}

TEST_F(MigrationTest, AFailedCopyLeavesNoMarkerAndOneBox)
{
    writeFile(path("a/SESSIONS/lab.ztf"), "lab");
    writeFile(path("a/SESSIONS/other.ztf"), "other");
    writeFile(path("c/preferences.xml"), "p");
    // A folder standing where the file should go makes this one copy fail.
    ASSERT_TRUE(QDir().mkpath(data("Sessions/lab.ztf")));
    run();
    EXPECT_EQ(notCopied, QStringList{path("a/SESSIONS/lab.ztf")});
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(prompts.lastMessage().title, "Zelmor Migration");
    EXPECT_EQ(prompts.lastMessage().style, ui::vbExclamation);
    EXPECT_TRUE(prompts.lastMessage().text.contains(path("a/SESSIONS/lab.ztf")));
    // The failure does not end the run: the next file of the same folder and the later source c
    // are still copied. The marker is withheld, so the next start can offer the migration again.
    EXPECT_EQ(readFile(data("Sessions/other.ztf")), "other");
    EXPECT_EQ(readFile(data("Config/preferences.xml")), "p");
    EXPECT_FALSE(QFile::exists(data("Config/migrate.dat")));
}

// The splash window offscreen, with a main window that records the tick it came at.
class SplashTest : public StartupFixture
{
protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        // These tests create the splash without Main(), so the registry settings must be ready
        // before Form_Load() runs.
        objRegistry->InitializeRegistrySettings(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Drovane\\Zelmor"));
    }
    void TearDown() override
    {
        // Undoes setProgramVersion(), so a version set by one test does not reach the next.
        resetProgramVersion();
        qDeleteAll(splashWindows());
        StartupFixture::TearDown();
    }

    // Creates the splash, expects Form_Load() to let the start go on, and shows the window. Tests
    // that wait to the end see it delete itself; the others delete it or leave that to TearDown().
    frmSplash *load(const QString &commandLine = QString())
    {
        splash = new frmSplash(
            commandLine,
            [this] {
                ++mainShown;
                // Reads the tick through the pointer, so the splash must still exist when it asks
                // for the main window.
                tickAtMain = splash->tmrStartTag;
            },
            HandOffCommandLine, StartupCommandLine);
        EXPECT_EQ(splash->Form_Load(), std::nullopt);
        splash->show();
        return splash;
    }

    // Becomes null when the window is deleted, by itself or by a test, and the waits below rely on
    // that.
    QPointer<frmSplash> splash;
    int mainShown = 0;
    QString tickAtMain;
};

TEST_F(SplashTest, MainWindowComesOnceAfterTheHundredthTick)
{
    load();
    EXPECT_FALSE(splash->pb->isVisible());
    // The count is checked only once the window is gone, so a second request for the main window
    // before then would show.
    ASSERT_TRUE(QTest::qWaitFor([&] { return splash.isNull(); }, 10000));
    EXPECT_EQ(mainShown, 1);
    EXPECT_EQ(tickAtMain, "100");
}

TEST_F(SplashTest, ExitAtTickFiftyEndsWithoutTheMainWindow)
{
    load();
    // Clicks from the splash's own timer signal, so the exit comes at count 50, halfway to the
    // main window, and not at some time of the clock.
    QObject::connect(splash->tmrStart, &QTimer::timeout, splash, [this] {
        if (splash->tmrStartTag == "50")
            splash->cmdExit->click();
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return splash.isNull(); }, 10000));
    EXPECT_EQ(mainShown, 0);
    // No window is left open, so the program ends.
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible()) << w->metaObject()->className();
}

TEST_F(SplashTest, KeepsTheCommandLineForTheMainWindow)
{
    const struct {
        const char *commandLine;
        const char *kept;
    } cases[] = {{"", ""}, {"-debug", ""}, {"-debug x", "-debug x"}, {"\"/s/lab.ztf\"", "\"/s/lab.ztf\""}};
    for (const auto &c : cases) {
        // Cleared for each case, because a value left from the one before could hide that nothing
        // was kept. Only the exact "-debug" is dropped; "-debug x" and quoted paths stay whole.
        StartupCommandLine.clear();
        load(QString::fromUtf8(c.commandLine));
        EXPECT_EQ(StartupCommandLine, QString::fromUtf8(c.kept)) << c.commandLine;
        EXPECT_TRUE(splash->tmrStart->isActive());
        delete splash.data();
    }
}

TEST_F(SplashTest, ShowsTheVersionAsPlainNumbers)
{
    // The three numbers are joined without padding, so 3, 0 and 5 give "3.0.5".
    for (const auto &[version, text] : std::map<std::tuple<int, int, int>, const char *>{
             {{2, 5, 31}, "Version 2.5.31"}, {{3, 0, 5}, "Version 3.0.5"}}) {
        setProgramVersion({std::get<0>(version), std::get<1>(version), std::get<2>(version)});
        load();
        EXPECT_EQ(splash->lblVersion->text(), text);
        delete splash.data();
    }
}

TEST_F(SplashTest, LogoAndLinkOpenOnlyWebAddresses)
{
    load();
    EXPECT_TRUE(splash->linkHomepage->isHidden()); // no address set
    delete splash.data();

    UrlRecorder recorder;
    // From here on Qt passes https addresses to the recorder instead of opening a browser.
    QDesktopServices::setUrlHandler("https", &recorder, "open");
    ui::ScriptedPrompts prompts;
    objRegistry->SettingSet(QString(), "HomepageAddress", automation::Variant(QStringLiteral("https://zelmor.example/")));
    load();
    EXPECT_FALSE(splash->linkHomepage->isHidden());
    // The link itself holds only "#". The address opened comes from the setting, as it does for
    // the click on the logo, hence two equal entries.
    emit splash->linkHomepage->linkActivated("#");
    QTest::mouseClick(splash->imageLogo, Qt::LeftButton);
    EXPECT_EQ(recorder.opened, (QList<QUrl>{QUrl("https://zelmor.example/"), QUrl("https://zelmor.example/")}));
    EXPECT_TRUE(prompts.shown().isEmpty());
    delete splash.data();

    // A file address brings one error box instead, and the recorder stays at the two entries from
    // before.
    objRegistry->SettingSet(QString(), "HomepageAddress", automation::Variant(QStringLiteral("file:///etc/passwd")));
    load();
    emit splash->linkHomepage->linkActivated("#");
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(prompts.lastMessage().title, "Error!");
    EXPECT_EQ(prompts.lastMessage().style, ui::vbCritical);
    EXPECT_TRUE(prompts.lastMessage().text.startsWith("Error Encountered !\r\r"));
    EXPECT_EQ(recorder.opened.size(), 2);
    // The handler is registered for the whole process while the recorder lives only in this test,
    // so it has to be removed before the recorder goes.
    QDesktopServices::unsetUrlHandler("https");
}
