/*
 * Tests helpers that split and run command lines, open web link files, and answer small questions
 * such as the computer's name or the type of a session file. The fixture routes http and https
 * addresses to a recorder and message boxes to scripted prompts, while programs are really
 * started, from a script written to a temporary folder. Tables of cases drive much of it, with the
 * recorders cleared between rows where boxes or addresses are counted. Some helpers also rewrite
 * the string they are given, so the argument is checked along with the result.
 */
#include "tests/documents/UrlRecorder.h"

#include "documents/modInterface.h"
#include "documents/modOpen.h"
#include "platform/ui/ScriptedPrompts.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Web addresses reach a recorder instead of a browser; boxes are answered by script.
class ShellUtilitiesTest : public ::testing::Test
{
protected:
    ShellUtilitiesTest()
    {
        QDesktopServices::setUrlHandler("http", &urls, "open");
        QDesktopServices::setUrlHandler("https", &urls, "open");
    }
    // URL handlers are registered for the whole process, so they must be removed before the
    // recorder they point to is destroyed.
    ~ShellUtilitiesTest() override
    {
        QDesktopServices::unsetUrlHandler("http");
        QDesktopServices::unsetUrlHandler("https");
    }

    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        // The name may include a folder, as in "with blank/record", which has to exist before the
        // file can be opened.
        QDir().mkpath(QFileInfo(path).absolutePath());
        // The file closes when the function returns, so its bytes are written out before a caller
        // runs or opens it.
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    QTemporaryDir dir;
    UrlRecorder urls;
    ui::ScriptedPrompts prompts;
};

TEST_F(ShellUtilitiesTest, SplitCommandLine)
{
    // The folder expected where the program has no local folder of its own, as with a bare name, a
    // web address or an empty program.
    const QString here = QDir::currentPath();
    // The field rewritten is the caller's line after the call. In the first row the quotes round
    // the program go and both blanks stay, while parameters starts at -a and keeps its own quotes.
    // In the fourth row the quote is never closed, so the line stays as it was and all of it
    // counts as the program.
    struct Case {
        QString line, rewritten, program, parameters, folder;
    } cases[] = {
        {"\"/opt/my tools/prog\"  -a \"b c\"", "/opt/my tools/prog  -a \"b c\"", "/opt/my tools/prog", "-a \"b c\"",
         "/opt/my tools"},
        {"/prog x", "/prog x", "/prog", "x", "/"},
        {"http://host/x", "http://host/x", "http://host/x", "", here},
        {"\"/opt/my tools/prog -a", "\"/opt/my tools/prog -a", "\"/opt/my tools/prog -a", "", "\"/opt/my tools"},
        {"prog   a  b", "prog   a  b", "prog", "a  b", here},
        {"\"\" x", " x", "", "x", here},
    };
    for (const Case &c : cases) {
        // The call writes to its argument, so it gets a copy and the table keeps the original for
        // the failure messages.
        QString line = c.line;
        const CommandLineParts parts = SplitCommandLine(line);
        EXPECT_EQ(line, c.rewritten) << c.line.toStdString();
        EXPECT_EQ(parts.program, c.program) << c.line.toStdString();
        EXPECT_EQ(parts.parameters, c.parameters) << c.line.toStdString();
        EXPECT_EQ(parts.folder, c.folder) << c.line.toStdString();
    }
    // A folder given by the caller wins over the "/" that the program's path would yield.
    QString line = "/prog x";
    EXPECT_EQ(SplitCommandLine(line, "/given").folder, "/given");
}

TEST_F(ShellUtilitiesTest, RunCommandLineStartsProgramsWithoutAShell)
{
    // The fixture program writes its working folder and each argument on a line of its own.
    const QString out = dir.filePath("out");
    // The script writes to a .tmp file and then renames it, so the output appears under its final
    // name only once it is complete. The wait below can therefore go by existence alone.
    const QString program = writeFile(
        "with blank/record", QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$PWD\" \"$@\" > '%1.tmp' && mv '%1.tmp' '%1'\n")
                                 .arg(out)
                                 .toUtf8());
    // A newly written file is not executable, and without this the script could not be started
    // directly.
    QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // A shell would end the command at the semicolon and run $(x). Here both must arrive as plain
    // arguments, with the quotes only holding words together.
    QString line = "\"" + program + "\" one ; \"$(x)\" \"two words\"";
    EXPECT_GT(RunCommandLine(line, 1), RunCommandLineFailureLimit);
    EXPECT_EQ(line, program + " one ; \"$(x)\" \"two words\"");
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(out); }, 10000));
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The first line is the program's own folder, used as its working folder. The empty last entry
    // comes from the line end after "two words".
    EXPECT_EQ(QString::fromUtf8(f.readAll()).split('\n'),
              (QStringList{dir.filePath("with blank"), "one", ";", "$(x)", "two words", ""}));
    EXPECT_TRUE(prompts.shown().isEmpty());

    // Failures: 32 or less, with the box naming what failed.
    struct Failure {
        // The field named is what the text of the box must end with. With an unclosed quote that
        // is the whole line, with a missing program only its path and not the argument.
        QString line, named;
    } failures[] = {
        {"\"" + program + " one", "\"" + program + " one"},
        {dir.filePath("missing") + " x", dir.filePath("missing")},
        {"zelmor-no-such-program-here", "zelmor-no-such-program-here"},
        {dir.path(), dir.path()},
    };
    for (const Failure &c : failures) {
        prompts.clear();
        EXPECT_LE(RunCommandLine(c.line, 1), RunCommandLineFailureLimit) << c.line.toStdString();
        ASSERT_EQ(prompts.shown().size(), 1) << c.line.toStdString();
        EXPECT_EQ(prompts.lastMessage().style, ui::vbOKOnly);
        EXPECT_EQ(prompts.lastMessage().title, "Zelmor");
        EXPECT_TRUE(prompts.lastMessage().text.endsWith(c.named)) << prompts.lastMessage().text.toStdString();
    }

    // What is too long for a line of the box keeps its start and its end.
    const QString longName = dir.filePath(QString(300, 'x') + "-end");
    prompts.clear();
    EXPECT_LE(RunCommandLine(longName, 1), RunCommandLineFailureLimit);
    ASSERT_EQ(prompts.shown().size(), 1);
    const QString text = prompts.lastMessage().text;
    EXPECT_LE(text.size(), 140) << text.toStdString();
    EXPECT_TRUE(text.contains(dir.path().left(20)) && text.endsWith("xx-end")) << text.toStdString();

    // A web address, and a file that is no program, open with the desktop's application.
    const QString notes = writeFile("notes.txt", "text");
    // The destructor does not cover this scheme, so the handler is taken off again right after the
    // two calls.
    QDesktopServices::setUrlHandler("file", &urls, "open");
    EXPECT_GT(RunCommandLine(QStringLiteral("https://127.0.0.1:9/x"), 4), RunCommandLineFailureLimit);
    EXPECT_GT(RunCommandLine(notes, 1), RunCommandLineFailureLimit);
    QDesktopServices::unsetUrlHandler("file");
    EXPECT_EQ(urls.opened, (QList<QUrl>{QUrl("https://127.0.0.1:9/x"), QUrl::fromLocalFile(notes)}));
}

TEST_F(ShellUtilitiesTest, WebLinkFilesOpenOnlyWebAddresses)
{
    // There are three outcomes: a web address opens, anything else in its place is refused with a
    // box, and an empty URL does neither. A missing URL line counts as refused, and so does one in
    // another section.
    struct Case {
        QByteArray file;
        bool opens, refused;
    } cases[] = {
        {"[InternetShortcut]\r\nURL=http://127.0.0.1:9/x\r\n", true, false},
        {"[InternetShortcut]\r\nURL=file:///bin/sh\r\n", false, true},
        {"[InternetShortcut]\r\nURL=/usr/bin/xterm\r\n", false, true},
        {"[InternetShortcut]\r\nIconIndex=0\r\n", false, true},
        {"[Other]\r\nURL=http://127.0.0.1:9/x\r\n", false, true},
        {"[InternetShortcut]\r\nURL=\r\n", false, false},
    };
    for (const Case &c : cases) {
        urls.opened.clear();
        prompts.clear();
        // Each row writes the same file anew, since opening it for writing drops the old content.
        OpenWebLinkFile(writeFile("link.url", c.file));
        EXPECT_EQ(urls.opened, c.opens ? QList<QUrl>{QUrl("http://127.0.0.1:9/x")} : QList<QUrl>{})
            << c.file.toStdString();
        ASSERT_EQ(prompts.shown().size(), c.refused ? 1 : 0) << c.file.toStdString();
        if (c.refused) {
            EXPECT_EQ(prompts.lastMessage().title, "Zelmor");
        }
    }
}

TEST_F(ShellUtilitiesTest, ComputerNameAndDefaultIfBlank)
{
    // gethostname need not end a truncated name with a zero, so the array starts zeroed and its
    // last byte is held back.
    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    EXPECT_EQ(GetLocalComputerName(), QString::fromLocal8Bit(host));

    // Blank covers spaces alone as well as no text, but a value with content keeps its outer
    // spaces: " x " stays " x ".
    struct Case {
        QString value, fallback, result;
    } cases[] = {
        {"", "def", "def"}, {"   ", "def", "def"}, {" x ", "def", " x "}, {"x", "", "x"}, {"", "", ""},
    };
    for (const Case &c : cases) {
        // The result is also written back into the argument, so both are compared.
        QString value = c.value;
        EXPECT_EQ(DefaultIfBlank(value, c.fallback), c.result);
        EXPECT_EQ(value, c.result);
    }
}

TEST_F(ShellUtilitiesTest, SessionFileTypeByExactEnding)
{
    // The match depends on case and needs the dot: "lab.ztf" gives 4, while "LAB.ZTF" and a bare
    // "ztf" give 0.
    const std::pair<QString, qint32> cases[] = {
        {"/s/lab.ztf", 4}, {"/s/link.url", 2}, {"/s/LAB.ZTF", 0}, {"/s/lab.Ztf", 0}, {"/s/notes.txt", 0}, {"ztf", 0},
    };
    for (const auto &[name, kind] : cases)
        EXPECT_EQ(SessionFileType(name), kind) << name.toStdString();
}

} // namespace
