/*
 * Checks how macro files are read into and written from the global MacroTable, whose macros sit in
 * slots 1 to 50. A successful read rebuilds the menu once and shows no box. A damaged file shows
 * one box, skips the rebuild and leaves the macros read so far in the table. A missing file
 * returns false as well, but silently, with the menu rebuilt and the fallback path taken over.
 * Tests therefore reset the prompts and the rebuild count before a read whose effects they count.
 */
#include "MacroFixture.h"

#include "platform/automation/AutomationError.h"

using namespace macrotest;

namespace {

using MacroFileTest = Fixture;

TEST_F(MacroFileTest, TheTableChecksEveryIndex)
{
    // Index 0 is a valid element although macros are counted from 1. The accepted range is 0 to
    // 50, and -1 and 51 are the nearest values outside it.
    EXPECT_NO_THROW(MacroTable[0]);
    EXPECT_NO_THROW(MacroTable[50]);
    for (int bad : {-1, 51}) {
        try {
            // The index check has to throw before the assignment. The next line is reached only
            // when it did not, and then reports the index.
            MacroTable[bad].name = "x";
            ADD_FAILURE() << bad;
        } catch (const automation::AutomationError &e) {
            EXPECT_EQ(e.number(), automation::Errors::SubscriptOutOfRange);
        }
    }
}

TEST_F(MacroFileTest, WithoutAFileTheFallbackIsTakenAndTheMenuRebuilt)
{
    fillTable(2);
    for (const QString &given : {QString(), path("missing.zmf")}) {
        // RecallMacros writes the path it settled on back into its argument, so each round starts
        // from a fresh copy. Having no path and naming a missing file must end the same way, with
        // the two macros still in the table.
        QString p = given;
        rebuilds = 0;
        EXPECT_FALSE(RecallMacros(p));
        EXPECT_EQ(p, dir.path() + "/MyMacros.zmf");
        EXPECT_EQ(objPreferences.FileMacros, p);
        EXPECT_TRUE(prompts.shown().isEmpty());
        EXPECT_EQ(rebuilds, 1);
        EXPECT_EQ(listed(), 2);
    }

    // The fallback is read when it exists.
    writeBytes(path("MyMacros.zmf"), macroFile("<macros>" + macros(1) + "</macros>"));
    QString p;
    EXPECT_TRUE(RecallMacros(p));
    EXPECT_EQ(listed(), 1);
}

TEST_F(MacroFileTest, WhatTheReaderTakes)
{
    struct Case {
        const char *name;
        QByteArray body;
        bool ok;
        QList<MacroEntry> expected; // from slot 1; the rest must be empty
    };
    // TRUE, true, -1 and 1 enable a macro, while False and 0 disable it. Without an enabled
    // element it is disabled too, but an empty or unknown text fails the read. A failing macro
    // keeps the name and command read before its flag, as slot 2 does in "yes fails".
    const Case cases[] = {
        {"three, the second disabled", "<macros>" + macro("a", "1") + macro("b", "2", "False") + macro("c", "3") + "</macros>",
         true, {{"a", "1", true}, {"b", "2", false}, {"c", "3", true}}},
        {"TRUE", "<macros>" + macro("a", "1", "TRUE") + "</macros>", true, {{"a", "1", true}}},
        {"true", "<macros>" + macro("a", "1", "true") + "</macros>", true, {{"a", "1", true}}},
        {"-1", "<macros>" + macro("a", "1", "-1") + "</macros>", true, {{"a", "1", true}}},
        {"1", "<macros>" + macro("a", "1", "1") + "</macros>", true, {{"a", "1", true}}},
        {"0", "<macros>" + macro("a", "1", "0") + "</macros>", true, {{"a", "1", false}}},
        {"yes fails", "<macros>" + macro("a", "1") + macro("b", "2", "yes") + "</macros>", false,
         {{"a", "1", true}, {"b", "2", false}}},
        {"empty enabled fails", "<macros>" + macro("a", "1", "") + "</macros>", false, {{"a", "1", false}}},
        {"a capital M", "<macros><Macro><name>a</name><command>1</command></Macro></macros>", true, {{"a", "1", false}}},
        {"another child takes no slot", "<macros><other/>" + macro("a", "1") + "</macros>", true, {{"a", "1", true}}},
        {"an empty macro keeps its slot", "<macros>" + macro("a", "1") + "<macro/>" + macro("c", "3") + "</macros>", true,
         {{"a", "1", true}, {}, {"c", "3", true}}},
        {"an empty group empties the table", "<macros/>", true, {}},
        {"the second group wins", "<macros>" + macros(3) + "</macros><macros>" + macro("z", "26") + "</macros>", true,
         {{"z", "26", true}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Five old macros are put in before each read so that leftovers show. A case with one
        // macro must leave slots 2 to 5 empty, even when its read fails.
        fillTable(5);
        prompts.clear();
        rebuilds = 0;
        EXPECT_EQ(read(c.body), c.ok);
        EXPECT_EQ(rebuilds, c.ok ? 1 : 0);
        for (int n = 1; n <= 50; ++n)
            EXPECT_EQ(MacroTable[n], n <= c.expected.size() ? c.expected[n - 1] : MacroEntry()) << n;
        if (c.ok) {
            EXPECT_TRUE(prompts.shown().isEmpty());
        } else {
            ASSERT_EQ(prompts.shown().size(), 1);
            EXPECT_TRUE(prompts.lastMessage().text.startsWith(
                "Recall Macros : Unable to open this Macro File, The file may be corrupted! \r\n"));
        }
    }
}

TEST_F(MacroFileTest, FiftyMacrosAndNoMore)
{
    // The limit is on macros with content: an empty fifty-first element is accepted, while a
    // filled one fails the read below.
    EXPECT_TRUE(read("<macros>" + macros(50) + "<macro/></macros>"));
    EXPECT_EQ(listed(), 50);

    rebuilds = 0;
    // Emptied first, so that the 50 macros found after the failure can only come from the failing
    // file. The first 50 are stored before the 51st is refused.
    MacroTable.clear();
    EXPECT_FALSE(read("<macros>" + macros(51) + "</macros>"));
    EXPECT_EQ(rebuilds, 0);
    EXPECT_EQ(listed(), 50);
    EXPECT_EQ(MacroTable[50].command, "c50");
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(prompts.lastMessage().title, "File Error");

    // Another kind leaves the table as it was, with its box alone.
    fillTable(3);
    prompts.clear();
    EXPECT_FALSE(read("<macros/>", "Zelmor Command Library File"));
    EXPECT_EQ(listed(), 3);
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(prompts.shown()[0].text, "Error Loading Macro File!\r\n\r\nFile Type: Zelmor Command Library File");
}

TEST_F(MacroFileTest, WrittenAndReadBack)
{
    fillTable(6);
    // Slot 2 has a command without a name and slot 4 a name without a command. The writer looks at
    // commands only, so it writes slots 1 to 3 and stops at 4, although 5 and 6 are filled.
    MacroTable[2] = {"", "no name", false};
    MacroTable[4].command.clear();
    ASSERT_TRUE(SaveMacroFile(path("w.zmf")));
    const QByteArray file = readBytes(path("w.zmf"));
    EXPECT_EQ(file.count("<macro>"), 3) << "the list ends at the first empty command";
    EXPECT_TRUE(file.contains("<macro><name/><command>no name</command><enabled>False</enabled></macro>"));

    // fillTable(9) overwrites the table, so the written state is copied for the comparison. It
    // also puts an old macro into slot 4, which the read has to clear.
    const MacroTableArray written = MacroTable;
    fillTable(9);
    QString p = path("w.zmf");
    ASSERT_TRUE(RecallMacros(p));
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(MacroTable[n], written[n]) << n;
    EXPECT_EQ(MacroTable[4], MacroEntry());
    EXPECT_EQ(listed(), 1) << "the menu stops at the nameless slot";

    MacroTable.clear();
    // An empty table is written as an empty group and not refused. Reading such a group empties
    // the table, so the pair agrees.
    ASSERT_TRUE(SaveMacroFile(path("empty.zmf")));
    EXPECT_TRUE(readBytes(path("empty.zmf")).contains("<macros/>"));

    EXPECT_FALSE(SaveMacroFile(path("no/such/w.zmf")));
    EXPECT_TRUE(prompts.lastMessage().text.startsWith("Unable to save Macror File, Internal Error! \r\n"));
}

} // namespace
