/*
 * Tests file helpers on real files in a temporary folder: cutting paths, checking existence,
 * loading and saving text, copying, moving, deleting, writing web links and launching. Path
 * cutting is a table of pure string cases, and the rest creates files, calls the shared objFileIO
 * and compares the bytes left on disk. Most failures are expected as a false result or a default
 * text, and many checks also confirm that a refused call left the files alone.
 */
#include "foundation/clsFileIO.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The marker text tells a file that cannot be opened from an empty one, which would also give no
// bytes.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

class FileIOTest : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so no test works with an unusable
    // folder.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString at(const QString &name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    // This is the program's shared object, not a fresh one for each test.
    clsFileIO &io = objFileIO;
};

} // namespace

TEST(FileIOPaths, CuttingKeepsTheRoot)
{
    // The columns are the input, then the results of ExtractDirectoryPath, GetParentDirectory and
    // ExtractDirectoryName.
    struct Case { const char *path, *folder, *parent, *name; };
    // In "/a.b/c" the dot is taken for the start of an extension, so the folder is cut at the
    // slash left of it and only "/" remains. GetParentDirectory ignores dots and cuts at the last
    // slash, giving "/a.b". Paths with a drive letter are changed to forward slashes as well.
    const Case cases[] = {
        {"/home/u/x.ztf", "/home/u", "/home/u", "u"},
        {"/data/sub", "/data/sub", "/data", "sub"},      // no extension: a folder
        {"/data/sub/", "/data/sub", "/data", "sub"},     // trailing slash does not count
        {"/a.b/c", "/", "/a.b", ""},                     // cut left of the dot
        {"/file.txt", "/", "/", ""},
        {"/", "/", "/", ""},
        {"file.txt", "", "", ""},                        // no folder at all
        {"rel/x.txt", "rel", "rel", ""},
        {"//srv/share/f.txt", "//srv/share", "//srv/share", "share"},
        {"C:\\Data\\Sub\\x.ztf", "C:/Data/Sub", "C:/Data/Sub", "Sub"}, // stored Windows form
        {"C:\\Data", "C:/Data", "C:", "Data"},
        {"C:\\", "C:", "C:", ""},
        {"/d/Sessions/Routers/r1.ztf", "/d/Sessions/Routers", "/d/Sessions/Routers", "Routers"},
    };
    for (const Case &c : cases) {
        const QString path = QString::fromLatin1(c.path);
        EXPECT_EQ(objFileIO.ExtractDirectoryPath(path), QLatin1String(c.folder)) << c.path;
        EXPECT_EQ(objFileIO.GetParentDirectory(path), QLatin1String(c.parent)) << c.path;
        EXPECT_EQ(objFileIO.ExtractDirectoryName(path), QLatin1String(c.name)) << c.path;
    }
    // Without a drive letter the backslash stays, since it is an ordinary file name character on
    // Linux.
    EXPECT_EQ(clsFileIO::toLinuxPath(QStringLiteral("a\\b/c")), QStringLiteral("a\\b/c"));
}

TEST_F(FileIOTest, ExistenceTests)
{
    ASSERT_TRUE(writeBytes(at("f.txt"), "x"));
    // Nobody opens the other end of this pipe, so an ordinary blocking open for reading would hang
    // the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(at("pipe")).constData(), 0600), 0);

    EXPECT_TRUE(io.FileExists(at("f.txt")));
    EXPECT_FALSE(io.FileExists(dir.path()));       // a folder opens, but is no file
    EXPECT_FALSE(io.FileExists(at("pipe")));       // and must not block
    EXPECT_FALSE(io.FileExists(at("missing")));
    EXPECT_FALSE(io.FileExists(QStringLiteral("   ")));

    EXPECT_TRUE(io.DirectoryExists(dir.path()));
    EXPECT_TRUE(io.DirectoryExists(dir.path() + '/'));
    EXPECT_TRUE(io.DirectoryExists(at("f.txt")));  // a plain file of that name counts
    // A trailing slash demands a real folder, so the plain file no longer counts.
    EXPECT_FALSE(io.DirectoryExists(at("f.txt") + '/'));
    EXPECT_FALSE(io.DirectoryExists(at("missing")));
    EXPECT_FALSE(io.DirectoryExists(QStringLiteral(" ")));

    EXPECT_TRUE(io.DirectoryCreate(at("new")));
    // An existing folder is a failure, not a success, and missing parent folders are not created.
    EXPECT_FALSE(io.DirectoryCreate(at("new")));
    EXPECT_FALSE(io.DirectoryCreate(at("no/parent")));
}

TEST_F(FileIOTest, FileNameWithoutExtensionNeedsTheFile)
{
    ASSERT_TRUE(writeBytes(at("archive.tar.gz"), ""));
    ASSERT_TRUE(writeBytes(at(".profile"), ""));
    ASSERT_TRUE(writeBytes(at("Router"), ""));
    EXPECT_EQ(io.ExtractFileNameWOExtension(at("archive.tar.gz")), QStringLiteral("archive.tar"));
    // Wildcards are matched against the folder's contents, and the result is the name of the file
    // found, not the pattern.
    EXPECT_EQ(io.ExtractFileNameWOExtension(at("*.gz")), QStringLiteral("archive.tar"));
    EXPECT_EQ(io.ExtractFileNameWOExtension(at("Rout?r")), QStringLiteral("Router"));
    // The only dot is the first character, so nothing is left before it. The result looks the same
    // as for a missing file.
    EXPECT_EQ(io.ExtractFileNameWOExtension(at(".profile")), QString());
    EXPECT_EQ(io.ExtractFileNameWOExtension(at("missing.ztf")), QString());
    EXPECT_EQ(io.ExtractFileNameWOExtension(dir.path()), QString()); // a folder is no file
    EXPECT_EQ(io.ExtractFileNameWOExtension(QStringLiteral("  ")), QString());
}

TEST_F(FileIOTest, LoadTextSplitsAtCrLfAndLoneCrAndDropsBlankLines)
{
    struct Case { QByteArray file; bool withCr; QByteArray expected; };
    // Kept lines each get CR LF when withCr is true, even if the last one had none; when false
    // they are joined directly, so "a" and "b" give "ab". The explicit length 7 is needed because
    // the text holds a NUL, where a plain literal would end.
    const Case cases[] = {
        {"a\r\n\r\n   \r\nb", true, "a\r\nb\r\n"},
        {"a\r\n\r\n   \r\nb", false, "ab"},
        {"a\rb\nc\r\n", true, "a\r\nb\nc\r\n"},         // lone LF stays in its line
        {"line1\nline2\n", true, "line1\nline2\n\r\n"},  // a Linux script arrives as one line
        {"\r\n  \r\n\r", true, ""},
        {QByteArray("x\0y\xff\x80\r\n", 7), true, QByteArray("x\0y\xff\x80\r\n", 7)},
        {"\t\r\n", true, "\t\r\n"},                      // only blanks make a line blank
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(writeBytes(at("t.txt"), c.file));
        // Latin-1 maps one character to one byte, so this comparison shows that bytes such as 0xFF
        // and 0x80 survive loading.
        EXPECT_EQ(io.FileLoadText(at("t.txt"), QString(), c.withCr).toLatin1(), c.expected) << c.file.toHex().constData();
    }
    // The given text is returned when the path cannot be read as a file, which covers a folder as
    // well.
    EXPECT_EQ(io.FileLoadText(at("missing"), QStringLiteral("ERR"), true), QStringLiteral("ERR"));
    EXPECT_EQ(io.FileLoadText(dir.path(), QStringLiteral("ERR"), true), QStringLiteral("ERR"));
}

TEST_F(FileIOTest, SaveTextWritesTheTextAndCrLfByteExact)
{
    // Blank text is refused before a file is created, and a blank path is refused too.
    EXPECT_FALSE(io.FileSaveText(at("blank.txt"), QStringLiteral("   ")));
    EXPECT_FALSE(QFile::exists(at("blank.txt")));
    EXPECT_FALSE(io.FileSaveText(QStringLiteral(" "), QStringLiteral("x")));

    EXPECT_TRUE(io.FileSaveText(at("x.txt"), QStringLiteral("x")));
    EXPECT_EQ(readBytes(at("x.txt")), QByteArray("x\r\n"));

    // Eight bytes including a NUL and two above 0x7F. The lone CR and LF inside must not be
    // changed; just one CR LF is added at the end.
    const QByteArray bytes("a\rb\nc\0\xe9\xff", 8);
    EXPECT_TRUE(io.FileSaveText(at("x.txt"), QString::fromLatin1(bytes)));
    EXPECT_EQ(readBytes(at("x.txt")), bytes + "\r\n");

    EXPECT_FALSE(io.FileSaveText(at("missing/x.txt"), QStringLiteral("x")));
}

TEST_F(FileIOTest, CopyAndMoveNeverReplaceUnlessAsked)
{
    ASSERT_TRUE(writeBytes(at("src"), "new"));
    ASSERT_TRUE(writeBytes(at("dst"), "old"));

    EXPECT_FALSE(io.FileCopy(at("src"), at("dst")));
    EXPECT_EQ(readBytes(at("dst")), QByteArray("old"));
    // The third argument permits replacing the target; without it the existing file keeps its
    // content.
    EXPECT_TRUE(io.FileCopy(at("src"), at("dst"), true));
    EXPECT_EQ(readBytes(at("dst")), QByteArray("new"));
    EXPECT_TRUE(io.FileCopy(at("src"), at("copy")));
    EXPECT_EQ(readBytes(at("copy")), QByteArray("new"));
    EXPECT_FALSE(io.FileCopy(at("missing"), at("other")));
    EXPECT_FALSE(io.FileCopy(dir.path(), at("other")));

    // The copy above replaced dst, so the old content is put back before the move is tried.
    ASSERT_TRUE(writeBytes(at("dst"), "old"));
    EXPECT_FALSE(io.FileMove(at("src"), at("dst")));
    EXPECT_EQ(readBytes(at("src")), QByteArray("new"));
    EXPECT_EQ(readBytes(at("dst")), QByteArray("old"));
    EXPECT_TRUE(io.FileMove(at("src"), at("moved")));
    EXPECT_FALSE(QFile::exists(at("src")));
    EXPECT_EQ(readBytes(at("moved")), QByteArray("new"));
}

TEST_F(FileIOTest, FileDeleteRefusesReadOnlyFilesAndFolders)
{
    ASSERT_TRUE(writeBytes(at("f"), "x"));
    ASSERT_TRUE(writeBytes(at("ro"), "x"));
    // On Linux the folder's permissions decide whether a file can be unlinked, so a plain unlink
    // would succeed here. The refusal has to come from looking at the file itself.
    ASSERT_TRUE(QFile::setPermissions(at("ro"), QFile::ReadOwner));
    EXPECT_TRUE(io.FileDelete(at("f")));
    EXPECT_FALSE(QFile::exists(at("f")));
    EXPECT_FALSE(io.FileDelete(at("f")));
    EXPECT_FALSE(io.FileDelete(at("ro")));
    EXPECT_TRUE(QFile::exists(at("ro")));
    EXPECT_FALSE(io.FileDelete(dir.path()));
}

TEST_F(FileIOTest, DirectoryDeleteRemovesLinksNotWhatTheyPointTo)
{
    QTemporaryDir outside;
    ASSERT_TRUE(writeBytes(outside.filePath(QStringLiteral("keep.txt")), "keep"));
    const QString tree = at("tree");
    ASSERT_TRUE(QDir().mkpath(tree + "/sub/deeper"));
    ASSERT_TRUE(writeBytes(tree + "/a.txt", "a"));
    ASSERT_TRUE(writeBytes(tree + "/.hidden", "h"));
    ASSERT_TRUE(writeBytes(tree + "/sub/deeper/b.txt", "b"));
    // Following this link while deleting would empty a folder outside the tree; keep.txt is there
    // to show that.
    ASSERT_TRUE(QFile::link(outside.path(), tree + "/sub/outdir"));
    ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("keep.txt")), tree + "/outfile"));
    // Its target does not exist, so a check that follows links would call it missing. It still has
    // to be removed, or the folder above it would not be empty.
    ASSERT_TRUE(QFile::link(at("nowhere"), tree + "/dangling"));

    const QString cwd = QDir::currentPath();
    EXPECT_TRUE(io.DirectoryDelete(tree));
    EXPECT_FALSE(QFileInfo::exists(tree));
    EXPECT_EQ(readBytes(outside.filePath(QStringLiteral("keep.txt"))), QByteArray("keep"));
    // The current folder belongs to the whole process, so a deletion that changed it would
    // redirect relative paths elsewhere.
    EXPECT_EQ(QDir::currentPath(), cwd);

    // A read-only file stays, and with it the folders above it; the rest is gone.
    ASSERT_TRUE(QDir().mkpath(tree + "/sub"));
    ASSERT_TRUE(writeBytes(tree + "/a.txt", "a"));
    ASSERT_TRUE(writeBytes(tree + "/sub/ro.txt", "r"));
    ASSERT_TRUE(QFile::setPermissions(tree + "/sub/ro.txt", QFile::ReadOwner));
    // False does not mean that nothing happened: a.txt is already gone, and there is no rollback.
    EXPECT_FALSE(io.DirectoryDelete(tree));
    EXPECT_FALSE(QFileInfo::exists(tree + "/a.txt"));
    EXPECT_TRUE(QFileInfo::exists(tree + "/sub/ro.txt"));

    // A link given as the folder itself is not followed.
    ASSERT_TRUE(QFile::link(outside.path(), at("link")));
    EXPECT_FALSE(io.DirectoryDelete(at("link")));
    EXPECT_EQ(readBytes(outside.filePath(QStringLiteral("keep.txt"))), QByteArray("keep"));
    EXPECT_FALSE(io.DirectoryDelete(at("missing")));
}

TEST_F(FileIOTest, SaveWebLinkReportsWhatWasWritten)
{
    EXPECT_TRUE(io.SaveWebLink(at("w.url"), QStringLiteral("http://h/a,b")));
    // The file is exactly two lines ending in CR LF, and the comma in the address is kept.
    EXPECT_EQ(readBytes(at("w.url")), QByteArray("[InternetShortcut]\r\nURL=http://h/a,b\r\n"));
    EXPECT_FALSE(io.SaveWebLink(at("blank.url"), QStringLiteral("  ")));
    EXPECT_FALSE(QFile::exists(at("blank.url")));
    EXPECT_FALSE(io.SaveWebLink(at("missing/w.url"), QStringLiteral("http://h/")));
}

TEST_F(FileIOTest, SpecialFoldersAndLaunchFailures)
{
    const QString common = io.System_GetSpecialPath(35);
    EXPECT_TRUE(common.endsWith('/')) << qPrintable(common);
    // The expected folder comes from the environment, so the test run needs XDG_DATA_HOME set,
    // without a trailing slash.
    EXPECT_EQ(common, qEnvironmentVariable("XDG_DATA_HOME") + '/');
    EXPECT_EQ(io.System_GetSpecialPath(9999), QString());

    // Each of these must be refused: a missing file, a file URL even though its target normally
    // exists on Linux, and a blank name.
    EXPECT_FALSE(io.FileLaunch(nullptr, at("missing.log"), QString()));
    EXPECT_FALSE(io.FileLaunch(nullptr, QStringLiteral("file:///etc/passwd"), QString()));
    EXPECT_FALSE(io.FileLaunch(nullptr, QStringLiteral("  "), QString()));
}
