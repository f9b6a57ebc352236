// Folders the program makes are 0700 and files it writes 0600, whatever the umask: the
// data folder's own folders when the data folder exists already, session logs, session,
// settings, profile and text files.
#include "DataFolderFixture.h"

#include "foundation/DocumentFileHeader.h"
#include "foundation/ProgramLocations.h"
#include "foundation/clsFileIO.h"
#include "foundation/modINIFile.h"
#include "preferences/clsProgramPreferences.h"
#include "model/modSessionFile.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

int modeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

class OwnerOnlyFilesTest : public DataFolderFixture
{
protected:
    void SetUp() override
    {
        DataFolderFixture::SetUp();
        saved = {objPreferences.SessionDirectory, objPreferences.ScriptsDirectory, objPreferences.ConfigurationDirectory,
                 objPreferences.LogDirectory, objPreferences.FileTransferDirectory};
        oldMask = ::umask(0);
    }
    void TearDown() override
    {
        ::umask(oldMask);
        std::tie(objPreferences.SessionDirectory, objPreferences.ScriptsDirectory, objPreferences.ConfigurationDirectory,
                 objPreferences.LogDirectory, objPreferences.FileTransferDirectory) = saved;
        DataFolderFixture::TearDown();
    }

    std::tuple<QString, QString, QString, QString, QString> saved;
    mode_t oldMask = 0;
};

TEST_F(OwnerOnlyFilesTest, FoldersAndFilesAreTheOwnersAlone)
{
    // The data folder exists: its own folders are made below it (the preferences load does).
    objPreferences.Load();
    for (const char *folder : {"Config", "Sessions", "Scripts", "Log Files"})
        EXPECT_EQ(modeOf(data.path() + "/" + folder), 0700) << folder;
    ASSERT_TRUE(ProgramLocations::ensureDirectory(data.path() + "/a/b"));
    EXPECT_EQ(modeOf(data.path() + "/a"), 0700);
    EXPECT_EQ(modeOf(data.path() + "/a/b"), 0700);

    const QString dir = data.path() + "/Config/";
    const struct {
        const char *name;
        std::function<bool(const QString &)> write;
    } writers[] = {
        {"session.ztf",
         [](const QString &p) {
             clsSession s;
             s.sSessionFile = p;
             return WriteSessionFile(s);
         }},
        {"settings.xml",
         [](const QString &p) {
             QString error;
             return DocumentFileHeader::saveAtomically(p, "<root/>", false, &error);
         }},
        {"com.ini", [](const QString &p) { return INIWriteKey("ports", "port.1.device", "/dev/ttyS0", p) == 1; }},
        {"text.txt", [](const QString &p) { return objFileIO.FileSaveText(p, "x"); }},
        {"log.log",
         [this](const QString &p) {
             const bool started = w->LOG_DATA_TO_FILE(1, p);
             w->AppendToLog("received");
             w->LOG_DATA_TO_FILE(0);
             return started;
         }},
    };
    for (const auto &c : writers) {
        const QString path = dir + c.name;
        ASSERT_TRUE(c.write(path)) << c.name;
        EXPECT_EQ(modeOf(path), 0600) << c.name;
    }

    // A session log removed while logging runs is made again, owner-only.
    const QString log = dir + "again.log";
    ASSERT_TRUE(w->LOG_DATA_TO_FILE(1, log));
    QFile::remove(log);
    w->AppendToLog("more");
    w->LOG_DATA_TO_FILE(0);
    EXPECT_EQ(modeOf(log), 0600);
}

// The files copied from the shipped templates are the user's alone too, whatever the
// template's mode; a copy that exists already is left as it is.
TEST_F(OwnerOnlyFilesTest, CopiesOfTheShippedTemplatesAreTheOwnersAlone)
{
    QTemporaryDir shipped;
    ASSERT_TRUE(shipped.isValid());
    ASSERT_TRUE(QDir(shipped.path()).mkdir("CONFIG"));
    // The program's own templates (they are read once copied), readable by all.
    const auto shippedBytes = [](const char *name) {
        QFile f(ProgramLocations::sharedFilesDirectory() + "/" + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const struct {
        const char *shipped;
        const char *copy;
        QByteArray data;
    } templates[] = {
        {"DefaultSessionProperties.xml", "session.default", shippedBytes("DefaultSessionProperties.xml")},
        {"QuickConnect.xml", "QuickConnect.xml", shippedBytes("QuickConnect.xml")},
        {"CONFIG/layout.dat", "layout.dat", QByteArray("layout\0bytes", 12)},
    };
    for (const auto &t : templates) {
        ASSERT_FALSE(t.data.isEmpty()) << t.shipped;
        QFile f(shipped.path() + "/" + t.shipped);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(t.data) == t.data.size());
        f.close();
        ASSERT_EQ(::chmod(QFile::encodeName(f.fileName()).constData(), 0644), 0);
    }
    clsProgramPreferences::setProgramFolder(shipped.path());
    const auto restore = qScopeGuard([] { clsProgramPreferences::setProgramFolder(QString()); });
    objPreferences.Load();
    const QString config = data.path() + "/Config/";
    for (const auto &t : templates) {
        EXPECT_EQ(modeOf(config + t.copy), 0600) << t.copy;
        QFile copy(config + t.copy);
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly)) << t.copy;
        EXPECT_EQ(copy.readAll(), t.data) << t.copy;
        EXPECT_TRUE(QDir(config).entryList({QString(t.copy) + ".*"}, QDir::Files | QDir::Hidden).isEmpty())
            << t.copy; // no temporary file left beside it
    }

    // An existing copy, changed by its user, is kept with its own mode.
    const QString quick = config + "QuickConnect.xml";
    {
        QFile mine(quick);
        ASSERT_TRUE(mine.open(QIODevice::WriteOnly | QIODevice::Truncate) && mine.write("mine") == 4);
    }
    ASSERT_EQ(::chmod(QFile::encodeName(quick).constData(), 0640), 0);
    objPreferences.Load();
    EXPECT_EQ(modeOf(quick), 0640);
    QFile kept(quick);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "mine");
}

} // namespace
