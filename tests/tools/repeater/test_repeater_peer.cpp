// The repeater of the main window driving a session window connected to a real peer.

#include "tests/tools/library/ToolPeerFixture.h"

#include "tools/repeater/RepeaterEngine.h"
#include "tools/repeater/frmCommandRepeater.h"

#include "platform/lineview/LineViewControl.h"
#include "session/core/SessionWindowServices.h"
#include "shell/frmMain.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>

namespace {

class RepeaterPeerTest : public ToolPeerFixture
{
protected:
    void SetUp() override
    {
        ToolPeerFixture::SetUp();
        ASSERT_NE(main->commandRepeater(), nullptr);
        r().setContinuous(true);
        r().setDelay(600000); // only the test's own doing runs cycles
    }

    frmCommandRepeater &r() { return *main->commandRepeater(); }

    // Enabled commands in the command grid.
    void commands(const QStringList &list)
    {
        QList<QStringList> rows;
        for (const QString &c : list)
            rows.append({QStringLiteral("-1"), c});
        tooltest::fillRows(r().grid(0), rows);
    }

    // Waits until no cycle runs.
    bool cyclesOver()
    {
        QSignalSpy ended(&r().engine(), &RepeaterEngine::cycleEnded);
        for (int i = 0; i < 100 && r().engine().cycleRunning(); ++i)
            ended.wait(2000);
        return !r().engine().cycleRunning();
    }
};

} // namespace

TEST_F(RepeaterPeerTest, ATriggerSplitOverTwoSegmentsRunsOneCycle)
{
    commands({"ping"});
    r().setSendCommandOn(1);
    r().setDataSendOn("login:");
    // The blocks the session window hands to the repeater.
    QStringList blocks;
    SessionWindowServices &services = sessionWindowServices();
    services.RepeaterReceiveData = [&blocks, forward = services.RepeaterReceiveData](const QString &data) {
        blocks.append(data);
        forward(data);
    };

    r().StartRepeater(0); // data mode runs one cycle at once
    ASSERT_TRUE(cyclesOver());
    EXPECT_EQ(sent(), "ping\r\n");

    peer.reply("log");
    ASSERT_TRUE(QTest::qWaitFor([&] { return blocks.size() == 1; }, 5000));
    EXPECT_EQ(sent(), "");
    peer.reply("in:");
    ASSERT_TRUE(QTest::qWaitFor([&] { return blocks.size() == 2; }, 5000));
    ASSERT_TRUE(cyclesOver());
    EXPECT_EQ(blocks, (QStringList{"log", "in:"}));
    EXPECT_EQ(sent(), "ping\r\n");
    r().StopRepeater();
}

TEST_F(RepeaterPeerTest, StopInTheMiddleOfAWholeListSendsNoLaterCommand)
{
    commands({"one", "two", "three"});
    r().setSendEntireList(true);
    r().setSendCommandOn(0);
    // The user's Stop is waiting when the cycle yields after its first command.
    SessionWindowServices &services = sessionWindowServices();
    int sends = 0;
    services.RepeaterGetVariableCount = [&, count = services.RepeaterGetVariableCount] {
        if (++sends == 1)
            QTimer::singleShot(0, &r(), [this] { r().StopRepeater(); });
        return count();
    };

    r().StartRepeater(0);
    ASSERT_TRUE(cyclesOver());
    EXPECT_EQ(r().RepeaterState(), 1);
    EXPECT_FALSE(r().tmrCycle().Enabled());
    EXPECT_EQ(sent(), "one\r\n");
}

TEST_F(RepeaterPeerTest, AnEmptyTriggerOnAnEchoingPeerRunsOneCycleAtATime)
{
    peer.setEcho(true);
    commands({"a", "b", "c"});
    r().setSendEntireList(true);
    r().setSendCommandOn(1);
    r().setDataSendOn("");
    int cycles = 0;
    QObject::connect(&r().engine(), &RepeaterEngine::cycleEnded, [&cycles] { ++cycles; });

    // Every echo asks for a cycle, also while one runs; the lists never mix.
    r().StartRepeater(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer.bytes().size() >= 60; }, 10000));
    r().StopRepeater();
    ASSERT_TRUE(cyclesOver());
    const QByteArray got = sent();
    static const QRegularExpression wholeLists("^(a\r\nb\r\nc\r\n)+(a\r\n(b\r\n)?)?$");
    EXPECT_TRUE(wholeLists.match(QString::fromLatin1(got)).hasMatch()) << got.toStdString();
    EXPECT_EQ(cycles, (got.count("a\r\n")));
    // What the peer echoes after the stop (the marker) starts nothing: a reply behind it
    // arrives after it.
    peer.reply("zz");
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->RT()->text().contains("zz"); }, 5000));
    EXPECT_FALSE(r().engine().cycleRunning());
    EXPECT_EQ(sent(), "");
}
