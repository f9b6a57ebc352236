// Scripting.FileSystemObject from VBScript, on a temporary folder.
#include "PrintObject.h"
#include "platform/script/ScriptEngine.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// GoogleTest builds a new fixture for each test, so every test has its own folder and engine.
// Members are destroyed in reverse order, so the engine goes before the temporary folder is
// removed.
struct FsoFixture : ::testing::Test {
    QTemporaryDir dir;
    script::ScriptEngine engine;
    // Nothing here deletes it: SetUp wraps it in a reference for the engine, and the tests read
    // its lines through this pointer while the engine lives.
    PrintObject *out = new PrintObject;

    void SetUp() override
    {
        engine.addObject(QStringLiteral("Out"), automation::ObjectRef(out), false);
        // The globals fso and root stay in the engine for the code each test adds later.
        ASSERT_TRUE(engine.addCode(QStringLiteral("Set fso = CreateObject(\"Scripting.FileSystemObject\")\nroot = \"")
                                   + dir.path() + QStringLiteral("\"\n")));
    }
    // Runs code; on failure, the error number (0 when it ran).
    int run(const QString &code)
    {
        // Code runs as it is added, so one result covers both compile and run-time errors.
        if (engine.addCode(code)) return 0;
        return engine.error().number;
    }
    QByteArray fileBytes(const QString &name)
    {
        QFile f(dir.filePath(name));
        // The marker tells a file that cannot be opened from an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
};

} // namespace

TEST_F(FsoFixture, TextFilesWriteReadAppend)
{
    ASSERT_EQ(run(QStringLiteral(R"(
Set t = fso.CreateTextFile(fso.BuildPath(root, "a.txt"))
t.WriteLine "one"
t.Write "tw" & Chr(233)
t.WriteBlankLines 1
t.Close
Set t = fso.OpenTextFile(root & "\a.txt", 8)
t.WriteLine "three"
t.Close
Set t = fso.OpenTextFile(root & "/a.txt")
Do Until t.AtEndOfStream
  Out.Print t.Line, t.ReadLine
Loop
t.Close
Out.Print fso.OpenTextFile(root & "/a.txt", 1).Read(3)
Set u = fso.CreateTextFile(root & "/u.txt", True, True)
u.Write "x€"
u.Close
Out.Print fso.OpenTextFile(root & "/u.txt", 1, False, -1).ReadAll, fso.GetFile(root & "/u.txt").Size
)")), 0) << engine.error().description.toStdString();
    // Write leaves the second line open and WriteBlankLines 1 ends it, so the appended text starts
    // line three. Chr(233) is stored as the single byte E9, as the file was not created as
    // Unicode.
    EXPECT_EQ(fileBytes(QStringLiteral("a.txt")), QByteArray("one\r\ntw\xE9\r\nthree\r\n"));
    // Line is evaluated before ReadLine moves on, so the numbers start at 1. The Unicode file has
    // 6 bytes: a two-byte mark and two for each of its two characters; ReadAll leaves the mark
    // out.
    EXPECT_EQ(out->lines, (QStringList{QStringLiteral("1 one"), QStringLiteral("2 twé"), QStringLiteral("3 three"),
                                       QStringLiteral("one"), QStringLiteral("x€ 6")}));
}

TEST_F(FsoFixture, FilesAndFolders)
{
    ASSERT_EQ(run(QStringLiteral(R"(
Set f = fso.CreateFolder(root & "/sub")
fso.CreateTextFile(root & "/sub/x.log").Close
fso.CreateTextFile(root & "/sub/y.log").Close
fso.CreateFolder root & "/sub/inner"
Out.Print fso.FolderExists(root & "/sub"), fso.FileExists(root & "/sub/x.log"), fso.FileExists(root & "/sub")
Out.Print f.Files.Count, f.SubFolders.Count, f.Files("Y.LOG").Name, f.Name, f.ParentFolder.Path = fso.GetFolder(root).Path
For Each x In f.Files : Out.Print x.Name : Next
fso.CopyFile root & "/sub/*.log", root & "/"
fso.MoveFile root & "/x.log", root & "/moved.txt"
fso.CopyFolder root & "/sub", root & "/copy"
Out.Print fso.FileExists(root & "/moved.txt"), fso.FileExists(root & "/y.log"), fso.FileExists(root & "/copy/x.log")
fso.DeleteFile root & "/sub/*.log"
fso.DeleteFolder root & "/copy"
Out.Print f.Files.Count, fso.FolderExists(root & "/copy")
Out.Print fso.GetBaseName("/a/b.tar.gz"), fso.GetExtensionName("c:\d\e.txt"), fso.GetFileName("/a/b/"), fso.GetParentFolderName("/a/b/c")
)")), 0) << engine.error().description.toStdString();
    // f was obtained while the folder was empty, yet its counts follow later changes: 2 files,
    // then 0 after the delete. "Y.LOG" finds y.log, so names match without regard to case. The
    // copied folder still has x.log because it is made before the delete. GetBaseName drops only
    // the last extension, and GetFileName ignores the closing slash.
    EXPECT_EQ(out->lines, (QStringList{QStringLiteral("True True False"), QStringLiteral("2 1 y.log sub True"),
                                       QStringLiteral("x.log"), QStringLiteral("y.log"), QStringLiteral("True True True"),
                                       QStringLiteral("0 False"), QStringLiteral("b.tar txt b /a/b")}));
}

TEST_F(FsoFixture, Errors)
{
    struct Case { const char *code; int number; const char *description; };
    // The order matters, as all cases share one folder: the third creates e.txt, which the next
    // two open. It is empty, so ReadLine is at the end at once, and it is opened for reading by
    // default, so Write is refused.
    const Case cases[] = {
        {"Set t = fso.OpenTextFile(root & \"/none.txt\")", 53, "File not found"},
        {"Set t = fso.OpenTextFile(root & \"/nodir/none.txt\", 2, True)", 76, "Path not found"},
        {"fso.CreateTextFile(root & \"/e.txt\").Close : Set t = fso.CreateTextFile(root & \"/e.txt\", False)", 58,
         "File already exists"},
        {"Set t = fso.OpenTextFile(root & \"/e.txt\") : x = t.ReadLine", 62, "Input past end of file"},
        {"Set t = fso.OpenTextFile(root & \"/e.txt\") : t.Write \"x\"", 54, "Bad file mode"},
        {"fso.CreateFolder root", 58, "File already exists"},
        {"Set f = fso.GetFolder(root & \"/nothing\")", 76, "Path not found"},
        {"fso.DeleteFile root & \"/*.none\"", 53, "File not found"},
        {"Set t = fso.OpenTextFile(root)", 70, "Permission denied"},   // a folder is no text file
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        // No case expects 0, so code that runs without an error fails here.
        EXPECT_EQ(run(QString::fromLatin1(c.code)), c.number);
        EXPECT_EQ(engine.error().description, QString::fromLatin1(c.description));
    }
}
