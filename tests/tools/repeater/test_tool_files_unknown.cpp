// A tool file of the right kind that holds nothing the tool knows (only foreign groups, a
// misspelt group, entries the tool does not read) is a failed read, not an empty file: a box
// names the file, the shut-down leaves it alone, and the first write keeps it as .bad.
#include "tests/tools/repeater/ToolWindowsLoadFixture.h"
#include "tests/tools/library/ToolTestKit.h"

#include "tools/converter/modColorSyntax.h"
#include "tools/converter/modXMLCustomDataFormat.h"
#include "tools/library/CommandLibraryFile.h"
#include "tools/library/VariableManagerFile.h"
#include "tools/library/frmCommandLibrary.h"
#include "tools/library/frmVariableManager.h"
#include "tools/library/modXMLMacros.h"
#include "tools/repeater/RepeaterFile.h"
#include "tools/repeater/frmCommandRepeater.h"

#include <functional>

namespace {

// Puts one unreadable file of each kind in place, starts the main window over them and follows
// what becomes of the files on a shut-down and on a first write.
class UnknownToolFilesTest : public ToolWindowsLoadTest
{
protected:
    // One kind of tool file: its name, its unreadable content, and how it is read and written.
    // With readAtStart set, showing the main window reads the file and the read function is not
    // called.
    struct Kind {
        const char *file;
        QByteArray content;
        bool readAtStart;
        std::function<bool(frmMain &, const QString &)> read; // for the files read later
        std::function<bool(frmMain &, const QString &)> write;
    };

    // Built anew on each call with the same contents, so tests can compare a file on disk with
    // what loadAll() wrote.
    std::vector<Kind> kinds() const
    {
        using tooltest::toolDocument;
        // Fills the read slot of the kinds read at start-up, where loadAll() does not call it.
        const auto none = [](frmMain &, const QString &) { return false; };
        // Every document has the right header for its kind, so the failure comes from the body
        // alone. The variables file has the known group but entries named "var" where "variable"
        // is read; the library and color syntax files have a misspelt group.
        return {
            {"My Variables.zvm",
             toolDocument("<variables><var><key>HOST</key><val>10.0.0.1</val></var></variables>",
                          "Zelmor Variable Manager File"),
             true, none,
             [](frmMain &w, const QString &f) {
                 return SaveVariableManagerFile(*w.variableManager(), f, w.variableManager()->grid());
             }},
            {"My Command Library.zcl",
             toolDocument("<libary><entry><command>uname -a</command></entry></libary>", "Zelmor Command Library File"),
             true, none,
             [](frmMain &w, const QString &f) {
                 return SaveCommandLibraryFile(*w.commandLibrary(), f, w.commandLibrary()->grid());
             }},
            {"My Command Repeater.zcr",
             toolDocument("<schedule><when>daily</when></schedule><notes>keep</notes>", "Zelmor Command Repeater File"),
             true, none,
             [](frmMain &w, const QString &f) {
                 frmCommandRepeater &r = *w.commandRepeater();
                 return SaveCommandRepeaterFile(r, f, r.grid(0), r.grid(1));
             }},
            {"My Command Macros.zmf", toolDocument("<macro><name>greet</name><command>hello</command></macro>", "Zelmor Macro File"),
             true, none, [](frmMain &, const QString &f) { return SaveMacroFile(f); }},
            {"My Custom Data Format.zcd",
             toolDocument("<bytes><byte value=\"65\"><fmt>2</fmt><text>A</text></byte></bytes>",
                          "Zelmor Custom Data Format File"),
             true, none, [](frmMain &, const QString &f) { return SaveCustomDataFormatFile(f); }},
            {"Mine.zcs",
             toolDocument("<Setings><CommentsEnabled>True</CommentsEnabled></Setings>", "Zelmor Color Syntax File"),
             false,
             [](frmMain &, const QString &f) {
                 // The settings are dropped afterwards: only the result of the read and the box it
                 // shows matter here.
                 ColorSyntaxSettings settings;
                 return RecallColorSyntaxFile(f, settings);
             },
             [](frmMain &, const QString &f) { return SaveColorSyntaxFile(f, ColorSyntaxSettings()); }},
        };
    }

    // The boxes shown so far that name file.
    int boxesNaming(const QString &file) const
    {
        // Counts over all boxes since the prompts were last cleared, so a result of 1 also means
        // that no second box named the file.
        int n = 0;
        for (const auto &shown : prompts.shown())
            n += shown.text.contains(file) ? 1 : 0;
        return n;
    }

    // Checks with EXPECT only: an ASSERT returns without a value, which a function returning a
    // reference cannot do.
    frmMain &loadAll()
    {
        // All files must be on disk before showMain(), which reads most of them while the window
        // starts.
        for (const Kind &k : kinds())
            writeFile(file(k.file), k.content);
        frmMain &w = showMain();
        for (const Kind &k : kinds()) {
            // The color syntax file is not read at start-up, so it is read here; its box and its
            // failure mark are then checked like the others.
            if (!k.readAtStart) {
                EXPECT_FALSE(k.read(w, file(k.file))) << k.file;
            }
            EXPECT_EQ(boxesNaming(file(k.file)), 1) << k.file << ": told once, the box names the file";
            EXPECT_TRUE(ToolDocumentFile::lastReadFailed(file(k.file))) << k.file;
        }
        return w;
    }
};

TEST_F(UnknownToolFilesTest, TheShutDownLeavesThemWhole)
{
    loadAll();
    closeMain();
    for (const Kind &k : kinds()) {
        // Nothing was written between start and end, so the bytes must be the same and there is no
        // reason for a .bad copy.
        EXPECT_EQ(readFile(file(k.file)), k.content) << k.file;
        EXPECT_FALSE(QFile::exists(file(k.file) + ".bad")) << k.file;
    }
}

TEST_F(UnknownToolFilesTest, TheFirstWriteKeepsThemAsBadWhichSurvivesTheShutDown)
{
    frmMain &w = loadAll();
    for (const Kind &k : kinds()) {
        // The mark left by the failed read makes this write keep the old content as .bad before
        // the file gets its new one.
        ASSERT_TRUE(k.write(w, file(k.file))) << k.file;
        EXPECT_EQ(readFile(file(k.file) + ".bad"), k.content) << k.file;
        EXPECT_NE(readFile(file(k.file)), k.content) << k.file;
    }
    // Closing may save the files again. The .bad copy must still hold the first content then, not
    // what the write above produced.
    closeMain();
    for (const Kind &k : kinds())
        EXPECT_EQ(readFile(file(k.file) + ".bad"), k.content) << k.file;
}

// Files the tool reads in part, and files with nothing besides their header but empty
// groups, read as before.
TEST_F(UnknownToolFilesTest, FilesWithSomethingKnownOrNothingAtAllAreRead)
{
    using tooltest::toolDocument;
    // A foreign group beside a known one does no harm: the variable after it is still read.
    writeFile(file("My Variables.zvm"),
              toolDocument("<future><x>1</x></future><variables><variable><name>HOST</name><value>h</value>"
                           "</variable></variables>",
                           "Zelmor Variable Manager File"));
    writeFile(file("My Command Library.zcl"), toolDocument("<library/>", "Zelmor Command Library File"));
    // A foreign group that holds only a blank counts as empty, so this file has nothing unknown in
    // it and reads as an empty list.
    writeFile(file("My Command Macros.zmf"), toolDocument("<future> </future>", "Zelmor Macro File"));
    frmMain &w = showMain();
    EXPECT_TRUE(prompts.shown().isEmpty());
    // The header and HOST make 2 rows; "future" adds none.
    ASSERT_EQ(w.variableManager()->grid().rows(), 2);
    EXPECT_EQ(w.variableManager()->grid().text(1, 1), "HOST");
    for (const char *name : {"My Variables.zvm", "My Command Library.zcl", "My Command Macros.zmf"})
        EXPECT_FALSE(ToolDocumentFile::lastReadFailed(file(name))) << name;
    closeMain();
    // A file read in part is not left with less after the shut-down: the variable that was read is
    // still in it.
    EXPECT_TRUE(readFile(file("My Variables.zvm")).contains("HOST"));
}

} // namespace
