/*
 * Checks the service through which documents set tool states on the main window's bar. One test
 * goes through the shared documentServices() entry with no bar in it, and looks at both the
 * exception and the log of each call. The other gives a bar to a MainMenu of its own, reads the
 * states back from the bar's tools, and then destroys the bar under it.
 */
#include "documents/DocumentServices.h"
#include "documents/MainMenu.h"
#include "documents/ToolServices.h"
#include "documents/modDocuments.h"
#include "documents/modFindText.h"
#include "documents/modMenu.h"
#include "foundation/clsLogger.h"
#include "platform/bars/BarDesign.h"
#include "platform/bars/CommandBand.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "platform/ui/ScriptedPrompts.h"

#include <QFile>
#include <QMainWindow>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

const QString kPopSession = QStringLiteral("popSession");

// The main window's bar is a service: while none is installed, each use of it from the
// documents is a fault that leaves its debug-log line, never a silent skip.
TEST(MainMenu, WithoutABarEachUseLeavesTheMissingServiceInTheDebugLog)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ui::ScriptedPrompts prompts;
    // The entry is shared by the whole test program, so a bar installed elsewhere has to be taken
    // out first.
    documentServices().mainMenu.install(nullptr);
    EXPECT_TRUE(documentServices().emptyEntries().contains("mainMenu"));
    const MainMenu &menu = documentServices().mainMenu;
    const struct {
        const char *use;
        // True where the MissingServiceError reaches the caller. SetStatusMessage and GetFindText
        // return normally, so for them the log is the only trace.
        bool raises;
        std::function<void()> run;
    } rows[] = {
        {"setChecked", true, [&] { menu.setChecked(kPopSession, "log", true); }},
        {"setVisible", true, [&] { menu.setVisible(kPopSession, "pass", true); }},
        {"setEnabled", true, [&] { menu.setEnabled(kPopSession, "linearmode", true); }},
        {"findBand", true, [&] { menu.findBand("popMacro"); }},
        {"recalc", true, [&] { menu.recalc(); }},
        {"UpdateConnectionMenu", true, [] { UpdateConnectionMenu(1, 0); }},
        {"SetStatusMessage", false, [] { SetStatusMessage("x", false); }},
        {"GetFindText", false, [] { EXPECT_EQ(GetFindText(), QString()); }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.use);
        // One file for each row, such as setChecked.log, so a line written by an earlier row
        // cannot satisfy a later one.
        const QString logFile = dir.filePath(QLatin1String(row.use) + ".log");
        objLogger.setLogFilePath(logFile);
        objLogger.EnableLogging();
        if (row.raises)
            EXPECT_THROW(row.run(), MissingServiceError);
        else
            EXPECT_NO_THROW(row.run());
        objLogger.DisableLogging();
        QFile log(logFile);
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        EXPECT_TRUE(log.readAll().contains("no service installed for mainMenu"));
    }
    // The logger outlives this test while the temporary folder does not, so it must not keep a
    // path into it.
    objLogger.setLogFilePath(QString());
}

// An installed bar takes the states; a tool it lacks raises as the bar does; the slot
// empties when its bar goes, and only the installed bar's owner takes it back.
TEST(MainMenu, TheInstalledBarTakesTheStatesUntilItGoes)
{
    QMainWindow window;
    auto bar = std::make_unique<CommandBar>(&window);
    // The row without a key describes the band, the row with one a tool in it. There is no tool
    // named pass, which the missing-tool check below relies on.
    const BarDesignRow rows[] = {
        {.band = "popSession", .kind = CommandBand::Popup},
        {.band = "popSession", .key = "log"},
    };
    buildBar(*bar, rows);
    MainMenu menu;
    menu.install(bar.get());
    // The tool belongs to the bar, so this pointer must not be used after bar.reset().
    CommandTool *log = bar->tool(kPopSession, "log");

    menu.setChecked(kPopSession, "log", true);
    menu.setEnabled(kPopSession, "log", false);
    menu.setVisible(kPopSession, "log", false);
    EXPECT_TRUE(log->checked());
    EXPECT_FALSE(log->enabled());
    EXPECT_FALSE(log->visible());
    EXPECT_EQ(menu.findBand(kPopSession), bar->band(kPopSession));
    // A band the bar lacks comes back as null, whereas a tool it lacks raises.
    EXPECT_EQ(menu.findBand("popMacro"), nullptr);
    // The handler for MissingServiceError stands first, so that such an error cannot pass for the
    // expected AutomationError.
    try {
        menu.setChecked(kPopSession, "pass", true);
        ADD_FAILURE() << "a missing tool must raise";
    } catch (const MissingServiceError &) {
        ADD_FAILURE() << "a missing tool is not a missing service";
    } catch (const automation::AutomationError &) {
    }

    CommandBar other(&window);
    menu.uninstall(&other);
    EXPECT_TRUE(bool(menu));
    // No uninstall comes before this. The menu has to notice the loss itself and then raise as if
    // it had never had a bar.
    bar.reset();
    EXPECT_FALSE(bool(menu));
    EXPECT_THROW(menu.recalc(), MissingServiceError);
}

} // namespace
