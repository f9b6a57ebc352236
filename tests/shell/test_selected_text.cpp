#include "documents/DocumentServices.h"
#include "documents/ToolServices.h"
#include "preferences/clsProgramPreferences.h"
#include "shell/modSelectedText.h"
#include "tools/library/MacroTableArray.h"

#include <gtest/gtest.h>

namespace {

TEST(SelectedText, LinesAreSplitAtEveryLineEndAndTrimmedOfBlanks)
{
    const struct {
        const char *text;
        QStringList lines;
    } cases[] = {
        {"  a  \r\n\r\n b\r\n", {"a", "b"}},
        // A lone CR ends a line too (devices that end lines with CR alone).
        {"one\rtwo", {"one", "two"}},
        {"one\r\r\ntwo\n\rthree", {"one", "two", "three"}},
        {"   ", {}},
        {"", {}},
        {"\ta b\t", {"\ta b\t"}}, // tabs stay, inner blanks stay
        {"x\n  \ny", {"x", "y"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SelectedTextLines(QString::fromLatin1(c.text)), c.lines) << c.text;
}

class SelectedTextTest : public ::testing::Test
{
protected:
    SelectedTextTest()
    {
        ToolServices &tools = toolServices();
        tools.addLibraryCommand = [this](const QString &t) { log << "library " + t; };
        tools.addRepeaterCommand = [this](const QString &t) { log << "repeater " + t; };
        tools.convertData = [this](const QString &t) { log << "convert " + t; };
        documentServices().rebuildMacroMenu = [this] { log << "rebuild"; };
        tools.saveMacroFile = [this](const QString &path) { return log << "save " + path, true; };
        objPreferences.FileMacros = "/config/m.zmf";
        MacroTable.clear();
    }
    ~SelectedTextTest() override
    {
        toolServices() = ToolServices();
        documentServices().rebuildMacroMenu = nullptr;
        MacroTable.clear();
        objPreferences.FileMacros.clear();
    }

    QStringList log;
};

TEST_F(SelectedTextTest, LineWiseDestinationsGetOneCallPerLineAndTheConverterTheWholeText)
{
    AddTextToCommandLibrary("ls\r\n  pwd ");
    AddTextToCommandRepeater("a\rb");
    EXPECT_EQ(log, QStringList({"library ls", "library pwd", "repeater a", "repeater b"}));
    log.clear();
    // Blanks only: nothing for the line-wise ones, the converter gets them unchanged.
    AddTextToCommandLibrary("   ");
    AddTextToMacros("   ");
    SendTextToDataConverter("   ");
    SendTextToDataConverter("");
    SendTextToDataConverter(" a\r\nb ");
    EXPECT_EQ(log, QStringList({"convert    ", "convert  a\r\nb "}));
}

TEST_F(SelectedTextTest, MacrosFillTheFirstFreeSlot)
{
    // Three new lines: three macros, the file written three times.
    AddTextToMacros("one\ntwo\rthree");
    EXPECT_EQ(log, QStringList({"rebuild", "save /config/m.zmf", "rebuild", "save /config/m.zmf", "rebuild",
                                "save /config/m.zmf"}));
    EXPECT_EQ(MacroTable[3].name, "three");
    EXPECT_EQ(MacroTable[3].command, "three");
    EXPECT_TRUE(MacroTable[3].enabled);
    // The same line twice: the second finds the first.
    log.clear();
    AddTextToMacros("four\nfour\none");
    EXPECT_EQ(MacroTable[4].command, "four");
    EXPECT_EQ(MacroTable[5].command, "");
    EXPECT_EQ(log.count("save /config/m.zmf"), 1);
    // A free slot before a macro equal to the line: the line is added again there.
    MacroTable[1] = MacroEntry();
    AddTextToMacros("three");
    EXPECT_EQ(MacroTable[1].command, "three");
    EXPECT_EQ(MacroTable[3].command, "three");
}

TEST_F(SelectedTextTest, WithEverySlotTakenNothingChanges)
{
    for (qint32 slot = 1; slot <= 50; ++slot)
        MacroTable[slot] = {QString::number(slot), "m" + QString::number(slot), true};
    AddTextToMacros("new\nother");
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(MacroTable[50].command, "m50");
    EXPECT_EQ(MacroTable[0].command, "");
    EXPECT_ANY_THROW(MacroTable[51]);
}

} // namespace
