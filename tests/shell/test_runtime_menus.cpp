/*
 * Checks the two menus that are rebuilt while the program runs: the color syntax menu, made from
 * the .zsf files in the configuration directory, and the macro menu with its toolbar buttons, made
 * from MacroTable. Each test changes the source, calls the rebuild and compares the band,
 * flattened to strings by the helpers, with what is expected. Both sources are global, so the
 * fixture points them at a temporary folder and an empty table before each test and clears them
 * afterwards. Rebuilds are repeated on the same bands on purpose, because entries of an earlier
 * rebuild must not remain.
 */
#include "documents/DocumentServices.h"
#include "platform/bars/BarDesign.h"
#include "platform/bars/CommandBand.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "platform/ui/ScriptedPrompts.h"
#include "preferences/clsProgramPreferences.h"
#include "session/window/SessionBarDesign.h"
#include "shell/frmMain.h"
#include "shell/modRuntimeMenus.h"
#include "tools/library/MacroTableArray.h"

#include <QFile>
#include <QMainWindow>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

// A band's tools as "key|caption|identifier|tag|description", one entry each.
QStringList entries(const CommandBand &band)
{
    QStringList out;
    for (int i = 0; i < band.tools().count(); ++i) {
        const CommandTool *t = band.tools().item(i);
        out.append(QStringList{t->key(), t->caption(), QString::number(t->identifier()), t->tag().toString(),
                               t->description()}
                       .join('|'));
    }
    return out;
}

QStringList keys(const CommandBand &band)
{
    QStringList out;
    for (int i = 0; i < band.tools().count(); ++i)
        out.append(band.tools().item(i)->key());
    return out;
}

} // namespace

class RuntimeMenusTest : public ::testing::Test
{
protected:
    // The main window is a member and so already exists when this runs; whatever its construction
    // put into the menus came from the earlier settings, and the tests call the rebuild
    // themselves.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        objPreferences.ConfigurationDirectory = dir.path();
        MacroTable.clear();
    }
    void TearDown() override
    {
        objPreferences.ConfigurationDirectory.clear();
        MacroTable.clear();
    }

    void touch(const QString &name)
    {
        QFile f(dir.path() + "/" + name);
        // A failed assertion here leaves only this helper; the calling test goes on and fails at
        // its own comparison.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    CommandBand &syntax() { return *main.abMenu()->band("popSyntaxColor"); }
    CommandBand &popMacro() { return *main.abMenu()->band("popMacro"); }
    CommandTool *button(int n) { return main.abMenu()->tool("tbMacros", "macro" + QString::number(n)); }
    // The buttons shown, as their tooltips ("-" for a disabled one).
    QStringList buttons()
    {
        QStringList out;
        // The toolbar has ten macro buttons, numbered from 1. A hidden one adds nothing to the
        // result but must be disabled as well, so that it cannot be triggered unseen.
        for (int n = 1; n <= 10; ++n) {
            if (button(n)->visible())
                out.append(button(n)->enabled() ? button(n)->toolTip() : "-");
            else
                EXPECT_FALSE(button(n)->enabled()) << n;
        }
        return out;
    }

    QTemporaryDir dir;
    // Declared before the main window, so it is in place while the window is built and outlives
    // it.
    ui::ScriptedPrompts prompts;
    frmMain main;
};

TEST_F(RuntimeMenusTest, ColorSyntaxMenus)
{
    const QStringList fixedOnly = {"cs_none", "cs_sep1", "cs_sep2", "coloreditor"};
    RebuildColorSyntaxMenu(syntax());
    EXPECT_EQ(keys(syntax()), fixedOnly) << "no files";

    // Created in reverse order on purpose: the menu must list router before switch, by name.
    touch("switch.zsf");
    touch("router.zsf");
    const QString router = dir.path() + "/router.zsf";
    const QString sw = dir.path() + "/switch.zsf";
    // The fixed entries are read from the band as it is now, before the rebuild, so the comparison
    // also shows that they keep their captions, identifiers and tags. The files belong between the
    // second and the third; their identifiers count up from 433.
    const QStringList expected = {
        entries(syntax()).at(0),
        entries(syntax()).at(1),
        "colorsyntax1|router|433|" + router + "|Color Syntax File: router",
        "colorsyntax2|switch|434|" + sw + "|Color Syntax File: switch",
        entries(syntax()).at(2),
        entries(syntax()).at(3),
    };
    RebuildColorSyntaxMenu(syntax());
    EXPECT_EQ(entries(syntax()), expected);
    RebuildColorSyntaxMenu(syntax());
    // Without removing the old file entries first, the second run would list each file twice.
    EXPECT_EQ(entries(syntax()), expected) << "a second rebuild";

    // A session window's menu: the files between cs_none and its one separator.
    QMainWindow window;
    CommandBar sessionBar(&window);
    buildBar(sessionBar, SessionBarDesign());
    RebuildColorSyntaxMenu(*sessionBar.band("popSyntaxColor"));
    EXPECT_EQ(keys(*sessionBar.band("popSyntaxColor")),
              QStringList({"cs_none", "colorsyntax1", "colorsyntax2", "sep1", "coloreditor"}));

    // A listing that fails: its own box, the fixed entries only.
    objPreferences.ConfigurationDirectory = router;
    // The configuration directory is now the path of a plain file, so it cannot be listed. The two
    // file entries of the earlier rebuild must still go.
    RebuildColorSyntaxMenu(syntax());
    EXPECT_EQ(keys(syntax()), fixedOnly);
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(prompts.shown().at(0).title, "DEBUG");

    // A band without room for the entries: the "DEBUG" box of the rebuild.
    prompts.clear();
    // The directory is valid again, so the only cause of failure left is the new band, which has
    // none of the fixed entries the files are placed between.
    objPreferences.ConfigurationDirectory = dir.path();
    CommandBar *bar = main.abMenu();
    CommandBand *tiny = bar->addBand("tinySyntax", CommandBand::Popup);
    RebuildColorSyntaxMenu(*tiny);
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(prompts.shown().at(0).title, "DEBUG");
    EXPECT_TRUE(prompts.shown().at(0).text.startsWith("Error encountered: RebuildColorSyntaxMenu - \r\n"));
}

TEST_F(RuntimeMenusTest, MacroMenuAndButtons)
{
    // Fills just the given slots, so a test can leave gaps in the numbering.
    const auto fill = [](std::initializer_list<int> numbers) {
        MacroTable.clear();
        for (int n : numbers)
            MacroTable[n] = {"m" + QString::number(n), "cmd" + QString::number(n), true};
    };
    // Menu and buttons end at the first slot that is unused or has no name. With slots 1, 2 and 4
    // the gap at 3 ends the lists after m2, and macro 4 is not reached. With twelve macros the
    // menu shows them all, but the toolbar stops at its ten buttons.
    const struct {
        const char *name;
        std::function<void()> table;
        QStringList menu;
        QStringList shown;
    } cases[] = {
        {"empty", [] { MacroTable.clear(); }, {}, {}},
        {"slots 1, 2 and 4", [&] { fill({1, 2, 4}); }, {"macro1", "macro2"}, {"m1", "m2"}},
        {"a command without a name ends the lists",
         [&] {
             fill({1, 2, 3});
             // Slot 2 keeps its command, so it is the missing name alone that ends the lists.
             MacroTable[2].name.clear();
         },
         {"macro1"}, {"m1"}},
        {"twelve", [&] { fill({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}); },
         {"macro1", "macro2", "macro3", "macro4", "macro5", "macro6", "macro7", "macro8", "macro9", "macro10", "macro11",
          "macro12"},
         {"m1", "m2", "m3", "m4", "m5", "m6", "m7", "m8", "m9", "m10"}},
        {"a disabled macro",
         [&] {
             fill({1, 2});
             // Unlike a slot without a name, a disabled macro keeps its place, greyed out, and
             // does not end the lists.
             MacroTable[2].enabled = false;
         },
         {"macro1", "macro2"}, {"m1", "-"}},
    };
    // The cases run on one window, so each also checks the cleanup after the one before: going
    // from twelve macros to two must hide buttons 3 to 10 again.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.table();
        RebuildMacroMenu(*main.abMenu());
        EXPECT_EQ(keys(popMacro()), c.menu + QStringList({"macrosep", "EditMacro"}));
        EXPECT_EQ(buttons(), c.shown);
    }
    // The entries: identifiers, captions, descriptions, category, enabled flags.
    MacroTable.clear();
    MacroTable[1] = {"show", "show version", true};
    MacroTable[2] = {"reset", "reload", false};
    RebuildMacroMenu(*main.abMenu());
    // Items count from 0 and macros from 1, so item 1 is macro 2, with identifier 5000 + 2.
    const CommandTool *second = popMacro().tools().item(1);
    EXPECT_EQ(second->identifier(), 5002);
    EXPECT_EQ(second->caption(), "reset");
    EXPECT_EQ(second->description(), "Macro 2 [ reset ]");
    EXPECT_EQ(second->category(), "Macros");
    EXPECT_FALSE(second->enabled());
    EXPECT_TRUE(popMacro().tools().item(0)->enabled());
    // The services the tool windows and the load call reach the same menu.
    MacroTable[3] = {"third", "x", true};
    documentServices().rebuildMacroMenu();
    // Three macros and the two fixed entries, macrosep and EditMacro.
    EXPECT_EQ(keys(popMacro()).size(), 5);
}
