/*
 * Runs the logger through enabling, writing and disabling against a file in a temporary folder,
 * then compares the bytes on disk with what the calls should have left there. The fixture injects
 * both the path and the clock, so time stamps can be compared exactly. Most cases share the global
 * logger, whose state outlives a test, so the fixture switches it off and resets it on both sides.
 * The file is read back after logging is disabled, once the end block is in it.
 */
#include "foundation/clsLogger.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

const QByteArray kDashes(55, '-');

// Points the global logger at a private file and a clock the test sets, and leaves it
// switched off afterwards.
class LoggerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("zelmor-debug.log"));
        // The logger is global, so a log that an earlier test in this process left open is closed
        // before the path changes.
        objLogger.DisableLogging();
        objLogger.setLogFilePath(path);
        objLogger.setClock([this] { return now; });
    }
    void TearDown() override
    {
        objLogger.DisableLogging();
        objLogger.setLogFilePath(QString());
        // The clock lambda holds this fixture's address, so it must be gone before the fixture is
        // destroyed.
        objLogger.setClock({});
    }
    QByteArray content() const
    {
        QFile f(path);
        // The marker keeps a file that cannot be opened apart from one that is empty.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    static QByteArray block(const char *title, const QByteArray &label)
    {
        return "\r\n" + kDashes + "\r\n" + title + "\r\n" + kDashes + "\r\n" + label + "\r\n" + kDashes
               + "\r\n";
    }

    QTemporaryDir dir;
    QString path;
    QDateTime now{QDate(2024, 3, 5), QTime(14, 7, 9, 42)};
};

} // namespace

TEST_F(LoggerTest, LevelsBlocksAndRunsAppendInOneFile)
{
    objLogger.trace(QStringLiteral("before enable"));
    EXPECT_FALSE(QFile::exists(path));

    objLogger.EnableLogging();
    ASSERT_TRUE(objLogger.isLogging());
    // The start block keeps 09.042 while the entries get 10.005 (42 + 963 = 1005 ms), which shows
    // that the clock is read again after enabling.
    now = now.addMSecs(963); // 14:07:10.005
    objLogger.dbug(QStringLiteral("d"));
    objLogger.trace(QStringLiteral("START - a\r\nb"));
    objLogger.warn(QStringLiteral(" w "));
    objLogger.info(QString());
    objLogger.error(QStringLiteral("e"));
    objLogger.Post(QStringLiteral("ANY"), QStringLiteral("x"));
    objLogger.writeln();
    objLogger.writeln(QStringLiteral("plain"));
    objLogger.DisableLogging();
    objLogger.DisableLogging(); // off: nothing more
    objLogger.error(QStringLiteral("after disable"));

    // A later run must append to the first one's text, and zero milliseconds must still print as
    // .000.
    now = QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, 0));
    objLogger.EnableLogging();
    objLogger.DisableLogging();

    const QByteArray stamp = "2024-03-05 14:07:10.005";
    const QByteArray expected =
        block(" <START DEBUG LOG>", " STARTED   : 2024-03-05 14:07:09.042")
        + stamp + " [DEBUG]\td\r\n"
        + stamp + " [TRACE]\tSTART - a\r\nb\r\n"
        + stamp + " [WARN]\t w \r\n"
        + stamp + " [INFO]\t\r\n"
        + stamp + " [ERROR]\te\r\n"
        + stamp + " [ANY]\tx\r\n"
        + "\r\n"
        + "plain\r\n"
        + block(" <END DEBUG LOG>", " ENDED : 2024-03-05 14:07:10.005")
        + block(" <START DEBUG LOG>", " STARTED   : 2024-12-31 23:59:59.000")
        + block(" <END DEBUG LOG>", " ENDED : 2024-12-31 23:59:59.000");
    EXPECT_EQ(content(), expected);
}

TEST_F(LoggerTest, SecondEnableWritesASecondBlockWithoutReopening)
{
    objLogger.EnableLogging();
    objLogger.EnableLogging();
    objLogger.DisableLogging();
    const QByteArray start = block(" <START DEBUG LOG>", " STARTED   : 2024-03-05 14:07:09.042");
    // Two enables need one disable: there are two start blocks but a single end block.
    EXPECT_EQ(content(), start + start + block(" <END DEBUG LOG>", " ENDED : 2024-03-05 14:07:09.042"));
}

TEST_F(LoggerTest, NewFileIsOwnerOnlyAndTextIsSingleByte)
{
    objLogger.EnableLogging();
    objLogger.info(QString::fromLatin1("caf\xe9 \x01"));
    objLogger.DisableLogging();
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_TRUE(content().contains("[INFO]\tcaf\xe9 \x01\r\n"));
}

TEST_F(LoggerTest, RefusesLinksAndFoldersAndStaysOff)
{
    const QString target = dir.filePath(QStringLiteral("target"));
    // The link's target does not exist, so opening the log through the link would create it; its
    // absence below shows that the link was not followed.
    ASSERT_TRUE(QFile::link(target, path));
    objLogger.EnableLogging();
    EXPECT_FALSE(objLogger.isLogging());
    objLogger.error(QStringLiteral("x"));
    EXPECT_FALSE(QFile::exists(target));

    objLogger.setLogFilePath(dir.path());
    objLogger.EnableLogging();
    EXPECT_FALSE(objLogger.isLogging());
}

TEST_F(LoggerTest, DefaultFileLiesInTheStateFolder)
{
    objLogger.setLogFilePath(QString());
    const QString expected = qEnvironmentVariable("ZELMOR_STATE_DIR") + QStringLiteral("/zelmor-debug.log");
    EXPECT_EQ(objLogger.logFilePath(), expected);
}

TEST(LoggerObject, DestroyingAnOpenLoggerClosesTheLog)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log"));
    {
        // The logger goes out of scope while still on, so its destructor has to write the end
        // block before the file is read.
        clsLogger logger;
        logger.setLogFilePath(path);
        logger.EnableLogging();
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains(" <END DEBUG LOG>\r\n"));
}
