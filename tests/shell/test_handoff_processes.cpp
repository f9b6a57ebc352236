#include "tests/shell/StartupFixture.h"

#include "tests/peers/PeerProcess.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

#include <memory>
#include <vector>

// Two real program instances on an Xvfb display: what a second start hands over reaches the
// first one's main window, which opens web addresses with the desktop's opener (here a
// script that only records its argument).
class HandOffToMainWindowTest : public StartupFixture
{
protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        setSetting("load", "splash", "false");
        objRegistry.reset();

        QString error;
        ASSERT_TRUE(xvfb.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"},
                               path("xvfb.log"), &error))
            << error.toStdString();
        // The display number is a line of digits; warnings of a display taken meanwhile share the log.
        QString display;
        const auto displayLine = [&] {
            const QByteArray log = readFile(path("xvfb.log"));
            if (!log.endsWith('\n'))
                return false; // a line still being written
            for (const QByteArray &line : log.split('\n')) {
                bool number = false;
                line.trimmed().toInt(&number);
                if (number)
                    display = QString::fromLatin1(line.trimmed());
            }
            return !display.isEmpty();
        };
        ASSERT_TRUE(QTest::qWaitFor(displayLine, 10000)) << xvfb.logText().toStdString();
        setEnv("DISPLAY", ":" + display);
        setEnv("QT_QPA_PLATFORM", "xcb");

        writeFile(path("bin/xdg-open"), "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" + path("opened.log").toUtf8() + "\"\n");
        ASSERT_TRUE(QFile::setPermissions(path("bin/xdg-open"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        setEnv("PATH", path("bin") + ":" + qEnvironmentVariable("PATH"));

        ASSERT_TRUE(first.start(program(), {"-debug"}, path("first.log"), &error)) << error.toStdString();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return readFile(path("state/zelmor-debug.log")).contains("MAIN - re-calculate application layout"); },
            30000))
            << first.logText().toStdString();
    }

    void TearDown() override
    {
        first.stop();
        xvfb.stop();
        StartupFixture::TearDown();
    }

    static QString program() { return QCoreApplication::applicationDirPath() + QStringLiteral("/zelmor"); }

    static std::unique_ptr<QProcess> startSecond(const QStringList &args)
    {
        auto p = std::make_unique<QProcess>();
        p->setStandardInputFile(QProcess::nullDevice());
        p->start(program(), args);
        return p;
    }

    static int finished(QProcess &p)
    {
        if (!p.waitForFinished(15000)) {
            p.kill();
            p.waitForFinished(2000);
            return -1;
        }
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    QStringList opened() const
    {
        QStringList lines = QString::fromUtf8(readFile(path("opened.log"))).split('\n', Qt::SkipEmptyParts);
        if (lines == QStringList{"<missing>"})
            return {};
        return lines;
    }

    bool waitForOpened(int count) const
    {
        return QTest::qWaitFor([&] { return opened().size() >= count; }, 10000);
    }

    peers::PeerProcess xvfb, first;
};

TEST_F(HandOffToMainWindowTest, AnAddressHandedOverIsOpened)
{
    auto second = startSecond({"http://127.0.0.1:9/x"});
    EXPECT_EQ(finished(*second), 0);
    ASSERT_TRUE(waitForOpened(1)) << first.logText().toStdString();
    EXPECT_EQ(opened(), QStringList{"http://127.0.0.1:9/x"});

    // An empty command line only brings the window forward: the next address is the only
    // other one opened.
    auto empty = startSecond({});
    EXPECT_EQ(finished(*empty), 0);
    auto after = startSecond({"http://127.0.0.1:9/after"});
    EXPECT_EQ(finished(*after), 0);
    ASSERT_TRUE(waitForOpened(2));
    EXPECT_EQ(opened(), (QStringList{"http://127.0.0.1:9/x", "http://127.0.0.1:9/after"}));
}

TEST_F(HandOffToMainWindowTest, FiveSecondInstancesAtOnceAreEachOpenedOnce)
{
    std::vector<std::unique_ptr<QProcess>> seconds;
    for (int i = 1; i <= 5; ++i)
        seconds.push_back(startSecond({QStringLiteral("http://127.0.0.1:9/x%1").arg(i)}));
    for (auto &p : seconds)
        EXPECT_EQ(finished(*p), 0);
    ASSERT_TRUE(waitForOpened(5)) << first.logText().toStdString();
    // A sixth, afterwards: once it is there, nothing of the five came twice.
    auto last = startSecond({"http://127.0.0.1:9/last"});
    EXPECT_EQ(finished(*last), 0);
    ASSERT_TRUE(waitForOpened(6));
    QStringList got = opened();
    EXPECT_EQ(got.takeLast(), "http://127.0.0.1:9/last");
    got.sort();
    EXPECT_EQ(got, (QStringList{"http://127.0.0.1:9/x1", "http://127.0.0.1:9/x2", "http://127.0.0.1:9/x3",
                                "http://127.0.0.1:9/x4", "http://127.0.0.1:9/x5"}));
}
