// The global session commands editor of the property sheet, saving through the preferences
// writer, which needs the main window's bars.

#include "tests/session/properties/SheetFixture.h"

#include "platform/ui/ScriptedPrompts.h"
#include "preferences/clsProgramPreferences.h"
#include "preferences/cXMLSettings.h"
#include "session/properties/frmEditGlobalCommands.h"
#include "shell/frmMain.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <memory>

namespace {

using W = SessionPropertiesWindow;

// Gives each test a real main window and points the global preferences at the fixture's own
// folder, so that OK in the editor writes a file the test can read back. The old commands and
// folder are put back afterwards.
class GlobalCommandsTest : public SheetTest
{
protected:
    ui::ScriptedPrompts prompts;
    void SetUp() override
    {
        SheetTest::SetUp();
        main = std::make_unique<frmMain>();
        saved = objPreferences.GlobalCommands;
        savedFolder = objPreferences.ConfigurationDirectory;
        objPreferences.ConfigurationDirectory = dir.path();
        // Asked for only after the folder is changed, as the path depends on it.
        file = objPreferences.PreferencesFile();
    }
    void TearDown() override
    {
        // The hook holds a reference to the argument of edit(), so it must not stay installed
        // after the test.
        frmEditGlobalCommands::setShowHook({});
        objPreferences.GlobalCommands = saved;
        objPreferences.ConfigurationDirectory = savedFolder;
        main.reset();
        SheetTest::TearDown();
    }
    // Opens the editor from the sheet's button, runs use on it.
    void edit(const std::function<void(frmEditGlobalCommands &)> &use)
    {
        frmEditGlobalCommands::setShowHook([&](frmEditGlobalCommands &e) {
            EXPECT_EQ(e.windowTitle(), QStringLiteral("Edit Global Session Commands"));
            EXPECT_EQ(e.Label7->text(), QStringLiteral("Global Session Commands: (1 command per line; 20 max)"));
            use(e);
        });
        clsSession s;
        onSheet(s, [](W &w) { w.cmdEditGlobalCommands->click(); });
    }
    QStringList commandsInFile()
    {
        // The file is loaded into the same global list the editor fills, so that list is set aside
        // and emptied first; otherwise commands still in memory could pass for commands read from
        // the file.
        const QStringList inMemory = objPreferences.GlobalCommands;
        objPreferences.GlobalCommands.clear();
        cXMLSettings().LoadXMLPreferences(file); // this test's file only
        const QStringList read = objPreferences.GlobalCommands;
        objPreferences.GlobalCommands = inMemory;
        return read;
    }

    QStringList saved;
    QString savedFolder, file;
    std::unique_ptr<frmMain> main;
};

TEST_F(GlobalCommandsTest, OkStoresEveryLineAndSavesTheFile)
{
    struct Case {
        QStringList before;
        QString shown;
        std::function<void(QPlainTextEdit *)> type;
        QStringList inMemory, inFile;
    };
    // Five more than the label's 20: all of them are expected to be stored.
    QStringList twentyFive;
    for (int i = 1; i <= 25; ++i)
        twentyFive << QStringLiteral("cmd%1").arg(i);
    // Blank commands are not shown, and each shown one ends in a newline, so a, b, c splits into
    // four lines, the last one empty. Memory keeps that empty line, the file drops it. Spaces are
    // cut only at the two ends of the whole text: the third case keeps the two after q and the one
    // before r. An empty box gives no command at all, not one blank command.
    const QList<Case> cases = {
        {{}, "", [](QPlainTextEdit *) {}, {}, {}},
        {{"a", "b", "c"}, "a\nb\nc\n", [](QPlainTextEdit *) {}, {"a", "b", "c", ""}, {"a", "b", "c"}},
        {{"", "x"}, "x\n", [](auto *box) { box->setPlainText(QStringLiteral("  p  q  \n\n r ")); },
         {"p  q  ", "", " r"}, {"p  q  ", " r"}},
        {{}, "", [&](auto *box) { box->setPlainText(twentyFive.join(QLatin1Char('\n'))); }, twentyFive, twentyFive},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.before.join(QLatin1Char(',')).toStdString());
        objPreferences.GlobalCommands = c.before;
        edit([&](frmEditGlobalCommands &e) {
            EXPECT_EQ(e.txtGlobalCommands->toPlainText(), c.shown);
            c.type(e.txtGlobalCommands);
            e.cmdOK->click();
        });
        EXPECT_EQ(objPreferences.GlobalCommands, c.inMemory);
        EXPECT_EQ(commandsInFile(), c.inFile);
        EXPECT_TRUE(prompts.shown().isEmpty()) << prompts.lastMessage().text.toStdString();
    }
}

TEST_F(GlobalCommandsTest, TheCloseBoxStoresNothing)
{
    objPreferences.GlobalCommands = {QStringLiteral("keep")};
    edit([](frmEditGlobalCommands &e) {
        e.txtGlobalCommands->setPlainText(QStringLiteral("changed"));
        e.reject();
    });
    EXPECT_EQ(objPreferences.GlobalCommands, QStringList{QStringLiteral("keep")});
    // No file exists before the editor opens, so one found here would mean that closing had saved.
    EXPECT_FALSE(QFile::exists(file));
}

} // namespace
