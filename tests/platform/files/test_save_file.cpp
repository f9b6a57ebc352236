/*
 * Saves files through SaveFile and checks what becomes of temporary files lying beside them. The
 * fixture lays out files with chosen ages in a temporary folder, saves over one of them, and
 * compares the contents and the folder listing afterwards. Two tests bring in a second process,
 * one that holds a lock on a temporary file and one that saves to the same file at the same time.
 */
#include "platform/files/SaveFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// A folder holding a file that saves go to, and what earlier saves and others left beside it.
class SaveFileTest : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return dir.filePath(name); }

    // Files are an hour old unless told otherwise, old enough to count as stale. The time is set
    // after the file was closed and opened again, so that the write is finished and cannot move
    // it. A failed ASSERT here leaves only this helper, not the test that called it.
    static void write(const QString &file, const QByteArray &bytes, int ageSeconds = 3600)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << file.toStdString();
        f.write(bytes);
        f.close();
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime));
    }

    // The conditions stop at the first failure, so commit is reached only when all bytes were
    // taken; otherwise the SaveFile is destroyed uncommitted.
    static bool save(const QString &file, const QByteArray &bytes)
    {
        SaveFile out(file);
        return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.commit();
    }

    // A file that cannot be opened gives a marker text, so it cannot be mistaken for an empty
    // file.
    static QByteArray read(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    QStringList entries() const
    {
        // Hidden and system entries are listed too, so a leftover with a leading dot cannot escape
        // the comparison.
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                          QDir::Name);
    }

    // Another process holds file locked as a save that runs holds its temporary file; it lets go
    // when the process ends.
    void lockInAnotherProcess(QProcess &holder, const QString &file)
    {
        // flock runs cat while it holds the lock, and cat waits for input on its pipe. The lock
        // therefore lasts until the test closes the write channel or the process ends.
        holder.start(QStringLiteral("flock"), {QStringLiteral("--exclusive"), file, QStringLiteral("cat")});
        ASSERT_TRUE(holder.waitForStarted(10000)) << holder.errorString().toStdString();
        const QByteArray name = QFile::encodeName(file);
        // A started process need not have the lock yet, so the file is probed until it is busy,
        // for up to ten seconds.
        const bool held = QTest::qWaitFor(
            [&] {
                const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
                // The attempt does not wait: it fails while the other process has the lock. If it
                // succeeds, closing the descriptor gives the lock back, so the probe does not keep
                // the holder out.
                const bool busy = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0;
                if (fd >= 0)
                    ::close(fd);
                return busy;
            },
            10000);
        ASSERT_TRUE(held) << "flock did not take the lock";
    }

    QTemporaryDir dir;
};

TEST_F(SaveFileTest, ASaveRemovesOnlyItsFilesStaleTemporaryFiles)
{
    ASSERT_TRUE(dir.isValid());
    const QString file = path("My Variables.zvm");
    write(file, "old");
    struct Neighbour
    {
        const char *name;
        bool stays;
        int ageSeconds = 3600;
    };
    // What goes is an old file named with the saved file's exact name, a dot and six letters. The
    // other names each miss by one thing: AbCdE has five letters, AbCdEfG seven, AbC1Ef a digit,
    // and others differ in case or in the part before the dot.
    const Neighbour neighbours[] = {
        {"My Variables.zvm.XPEexH", false},         // left by a save cut short
        {"My Variables.zvm.qwerty", false},
        {"My Variables.zvm.AbCdEf", true, 0},       // changed just now: a save may be starting
        {"My Variables.zvm.bad", true},             // the program's copy of a file that did not load
        {"My Variables.zvm.AbCdE", true},
        {"My Variables.zvm.AbCdEfG", true},
        {"My Variables.zvm.AbC1Ef", true},
        {"My Variables.zvm.AbC-Ef", true},
        {"my variables.zvm.AbCdEf", true},
        {"Other.zvm.AbCdEf", true},
        {"My Variables.zv.AbCdEf", true},
        {"x My Variables.zvm.AbCdEf", true},
        {".My Variables.zvm.AbCdEf", true},
    };
    for (const Neighbour &n : neighbours)
        write(path(n.name), "left", n.ageSeconds);
    // The folder and the link below have names of the right form and stay because of what they
    // are: only regular files are removed.
    ASSERT_TRUE(QDir(dir.path()).mkdir("My Variables.zvm.FolDer"));
    write(path("elsewhere"), "target");
    ASSERT_TRUE(QFile::link(path("elsewhere"), path("My Variables.zvm.LinKed")));

    ASSERT_TRUE(save(file, "new"));

    EXPECT_EQ(read(file), "new");
    QStringList expected = {"My Variables.zvm", "My Variables.zvm.FolDer", "My Variables.zvm.LinKed", "elsewhere"};
    for (const Neighbour &n : neighbours)
        if (n.stays)
            expected.append(QString::fromLatin1(n.name));
    // The folder listing comes sorted by name, so the expected names must be sorted before the
    // lists are compared.
    expected.sort();
    EXPECT_EQ(entries(), expected);
    EXPECT_EQ(read(path("elsewhere")), "target");
}

TEST_F(SaveFileTest, ATemporaryFileAnotherProcessHoldsStays)
{
    ASSERT_TRUE(dir.isValid());
    const QString file = path("session.ztf");
    const QString held = path("session.ztf.HeldBy");
    const QString stale = path("session.ztf.StaleX");
    write(file, "old");
    write(held, "being written");
    write(stale, "left");
    QProcess holder;
    lockInAnotherProcess(holder, held);
    // A fatal failure inside the helper returns only from the helper, so the test has to stop
    // itself when the lock was not obtained.
    if (HasFatalFailure())
        return;

    ASSERT_TRUE(save(file, "new"));
    // Both files are an hour old and rightly named, so the lock alone explains why one stays and
    // the other goes.
    EXPECT_TRUE(QFile::exists(held));
    EXPECT_FALSE(QFile::exists(stale));

    // Once that process has ended, the file is stale like any other.
    holder.closeWriteChannel();
    // Closing the channel ends cat and with it flock. The lock is gone only when the process is,
    // so the next save must wait for that.
    ASSERT_TRUE(holder.waitForFinished(10000));
    ASSERT_TRUE(save(file, "newer"));
    EXPECT_FALSE(QFile::exists(held));
    EXPECT_EQ(read(file), "newer");
}

TEST_F(SaveFileTest, ThroughALinkTheLinkedFilesTemporaryFilesGo)
{
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir("real"));
    const QString real = path("real/file.ini");
    write(real, "old");
    ASSERT_TRUE(QFile::link(real, path("file.ini")));
    // Temporary files belong beside the real file, so the one in the folder real goes. The one
    // beside the link has a fitting name but stays.
    write(path("real/file.ini.LeftBy"), "left");
    write(path("file.ini.NotOur"), "not a temporary file of the saved file");

    ASSERT_TRUE(save(path("file.ini"), "new"));
    EXPECT_EQ(read(real), "new");
    EXPECT_FALSE(QFile::exists(path("real/file.ini.LeftBy")));
    EXPECT_TRUE(QFile::exists(path("file.ini.NotOur")));
}

// Processes saving the same file at once (the program allows several instances) never take
// each other's temporary files: every save lands whole.
TEST_F(SaveFileTest, SavesOfTwoProcessesAtOnceAllLand)
{
    ASSERT_TRUE(dir.isValid());
    const QString file = path("shared.xml");
    const QByteArray mine(64 * 1024, 'a');
    const QByteArray theirs(64 * 1024, 'b');
    write(file, "old");
    QProcess other;
    // The writer saves 64 KiB of the letter b 300 times, matching the size and number of the saves
    // made here, so that the two overlap.
    other.start(QStringLiteral(SAVE_FILE_WRITER), {file, QStringLiteral("300"), QString::fromLatin1(theirs.left(1))});
    ASSERT_TRUE(other.waitForStarted(10000)) << other.errorString().toStdString();
    int failed = 0;
    // Failures are counted instead of ending the loop, which keeps up the contention for the whole
    // run.
    for (int i = 0; i < 300; ++i)
        failed += save(file, mine) ? 0 : 1;
    ASSERT_TRUE(other.waitForFinished(120000));
    EXPECT_EQ(other.exitCode(), 0) << other.readAllStandardError().toStdString();
    EXPECT_EQ(failed, 0);
    const QByteArray last = read(file);
    // Either process may save last, but the file must be wholly one content; a mixture or a
    // shortened file equals neither.
    EXPECT_TRUE(last == mine || last == theirs) << last.left(20).toStdString();
    // After 600 saves just the file itself may be left, so neither process leaves a temporary file
    // behind.
    EXPECT_EQ(entries(), QStringList{"shared.xml"});
}

} // namespace
