#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// scripts/setup against a package system of shell scripts: dpkg-query answers from a folder of
// installed names, apt-get "installs" into it and, like the real one, fails at once while
// another process holds the package lock. A second package manager is a process that holds
// that lock (flock) until the test ends it.
class SetupScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir().mkpath(path("bin")) && QDir().mkpath(path("installed")));
        tool("dpkg-query", R"(for p; do :; done; [ -e "$FAKE_INSTALLED/$p" ] && echo installed || echo not-installed)");
        tool("dpkg", "exit 0");
        tool("sudo", R"(exec "$@")");
        tool("apt-get", R"(
if ! flock -n "$FAKE_LOCK" true; then
  echo "E: Could not get lock $FAKE_LOCK. It is held by another process" >&2
  echo "E: Unable to acquire the dpkg frontend lock ($FAKE_LOCK), is another process using it?" >&2
  exit 100
fi
[ "$1" = install ] || exit 0
for p; do case "$p" in -*|install) ;; *) : >"$FAKE_INSTALLED/$p" ;; esac; done)");
        QFile lock(path("lock-frontend"));
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    }

    void TearDown() override
    {
        if (holder.state() != QProcess::NotRunning) {
            holder.kill();
            holder.waitForFinished(10000);
        }
    }

    QString path(const QString &name) const { return dir.filePath(name); }

    void tool(const QString &name, const QByteArray &body)
    {
        QFile f(path("bin/" + name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n" + body + "\n");
        f.close();
        ASSERT_TRUE(f.setPermissions(f.permissions() | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther));
    }

    // Takes the lock and keeps it until its standard input closes.
    void holdTheLock()
    {
        holder.start("flock", {"-o", path("lock-frontend"), "cat"});
        ASSERT_TRUE(holder.waitForStarted(10000));
        for (int tries = 0; tries < 200; ++tries) { // flock takes the lock a moment after it starts
            if (QProcess::execute("flock", {"-n", path("lock-frontend"), "true"}) != 0)
                return;
            QThread::msleep(50);
        }
        FAIL() << "the holder never took the lock";
    }

    void startSetup(int lockWait)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PATH", path("bin") + ":" + env.value("PATH"));
        env.insert("FAKE_INSTALLED", path("installed"));
        env.insert("FAKE_LOCK", path("lock-frontend"));
        env.insert("ZELMOR_SETUP_LOCK_FILES", path("lock-frontend"));
        env.insert("ZELMOR_SETUP_LOCK_WAIT", QString::number(lockWait));
        setup.setProcessEnvironment(env);
        setup.setProcessChannelMode(QProcess::MergedChannels);
        setup.start(QStringLiteral(ZELMOR_SCRIPTS_DIR "/setup"), {});
        ASSERT_TRUE(setup.waitForStarted(10000));
    }

    // Reads the setup's output until it holds `text` or the setup ends.
    bool outputShows(const QString &text)
    {
        while (!output.contains(text)) {
            if (!setup.waitForReadyRead(120000))
                break;
            output += QString::fromLocal8Bit(setup.readAll());
        }
        return output.contains(text);
    }

    int endOfSetup()
    {
        EXPECT_TRUE(setup.waitForFinished(120000));
        output += QString::fromLocal8Bit(setup.readAll());
        return setup.exitStatus() == QProcess::NormalExit ? setup.exitCode() : -1;
    }

    QTemporaryDir dir;
    QProcess holder, setup;
    QString output;
};

// Setup waits for a package manager that holds the lock, says whom it waits for, and installs
// once the lock is free.
TEST_F(SetupScriptTest, WaitsForTheLockAndInstallsOnceItIsFree)
{
    holdTheLock();
    startSetup(300);
    const QString waiting = QString("setup: waiting for another package manager (process %1 (flock)) to finish, up to 300 s")
                                .arg(holder.processId());
    ASSERT_TRUE(outputShows(waiting)) << output.toStdString();
    holder.closeWriteChannel();
    EXPECT_EQ(endOfSetup(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("setup: all packages installed")) << output.toStdString();
    EXPECT_EQ(output.count("setup: waiting"), 1) << output.toStdString();
}

// A lock that stays taken ends setup with a clear reason once the wait is over.
TEST_F(SetupScriptTest, ALockThatStaysTakenEndsSetupWithTheReason)
{
    holdTheLock();
    startSetup(2);
    EXPECT_EQ(endOfSetup(), 1) << output.toStdString();
    EXPECT_TRUE(output.contains(QString("setup: another package manager (process %1 (flock)) kept the package system "
                                        "locked for 2 s; run setup again once it has finished")
                                    .arg(holder.processId())))
        << output.toStdString();
    EXPECT_TRUE(QDir(path("installed")).isEmpty()) << "nothing was installed";
}

} // namespace
