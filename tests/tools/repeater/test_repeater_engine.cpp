/*
 * Drives the repeater through its window and compares what reached the recording session. The
 * timer's delay is ten minutes, so cycles come only from starting, from ticks the test emits and
 * from data it passes in. A cycle can go on through the event loop after the call that began it,
 * which is why start() and tick() wait for its end before anything is checked. Variables are
 * substituted by the recorder at the moment of sending, so a recorded text shows their values at
 * that point.
 */
#include "RepeaterFixture.h"

#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"

#include <QLabel>
#include <QTimer>

namespace {

QString status(const frmCommandRepeater &w)
{
    return w.lblStatus().text();
}

} // namespace

TEST_F(RepeaterTest, LoadShowsTheStoppedState)
{
    // The numbers used throughout these tests are 0 for running, 1 for stopped and 2 for paused.
    EXPECT_EQ(w.RepeaterState(), 1);
    EXPECT_EQ(status(w), "Ready");
    EXPECT_TRUE(w.abCR().tool("mnuCR", "stop")->checked());
    EXPECT_FALSE(w.abCR().tool("mnuCR", "start")->checked());
    EXPECT_FALSE(w.tmrCycle().Enabled());
    EXPECT_EQ(w.grid(0).text(0, 2), "Command");
    EXPECT_EQ(w.grid(1).text(0, 6), "Current");
}

// Which rows go out, cycle by cycle, in each mode; the Enabled reading is one everywhere.
TEST_F(RepeaterTest, RowsSentPerCycle)
{
    // Enabled is taken from -1, 1 and True in any case; "0", "yes" and a blank leave the row out.
    // With one command per cycle the list wraps, so the fifth cycle sends "a" again. The status
    // names the grid row and not the position among enabled rows: the sixth cycle sends "b", which
    // sits in row 4.
    const QList<QStringList> rows = {{"-1", "a"},  {"0", "off"}, {"-1", ""},  {"True", "b"}, {"1", "c"},
                                     {"yes", "y"}, {"", "e"},    {"true", "d"}};
    struct Case {
        bool entireList;
        int cycles;
        QStringList sent;
        QString status;
    } cases[] = {
        {false, 6, {"a", "b", "c", "d", "a", "b"}, "Current: 6 {continuous} : Command: 4"},
        {true, 1, {"a", "", "b", "c", "d"}, "Current: 1 {continuous} : All Commands"},
    };
    for (const Case &c : cases) {
        commands(rows);
        links.sent.clear();
        w.setContinuous(true);
        w.setSendEntireList(c.entireList);
        w.setSendCommandOn(0);
        start();
        // Counts from 1 because start() has already run the first cycle.
        for (int i = 1; i < c.cycles; ++i)
            tick();
        EXPECT_EQ(links.sent, c.sent);
        EXPECT_EQ(status(w), c.status);
        w.StopRepeater();
    }
}

TEST_F(RepeaterTest, FixedRunsAndTheTimer)
{
    commands({{"-1", "v=[x]"}});
    variables({{"-1", "x", "10", "+", "5"}});
    w.setSendEntireList(false);
    // Three cycles: at the start and on two ticks; the variables step twice.
    w.setCycles(3);
    // The variable goes 10, 15, 20. The last cycle of a fixed run does not step it, so 20 stays on
    // show and not 25.
    start();
    EXPECT_TRUE(w.tmrCycle().Enabled());
    EXPECT_EQ(w.tmrCycle().Interval(), kDelay);
    EXPECT_EQ(w.RepeaterState(), 0);
    tick();
    tick();
    EXPECT_EQ(links.sent, (QStringList{"v=10", "v=15", "v=20"}));
    EXPECT_EQ(current(1), "20");
    EXPECT_EQ(w.RepeaterState(), 1);
    EXPECT_FALSE(w.tmrCycle().Enabled());
    EXPECT_EQ(status(w), "Current: 0 : Remain: 0 : Command: 0");

    // One cycle, or none asked for: one cycle, and the timer never runs.
    for (qint32 cycles : {1, 0, -4}) {
        links.sent.clear();
        w.setCycles(cycles);
        start();
        // Getting 10 again, after the earlier run ended on 20, shows that a start puts the
        // variables back to their start values.
        EXPECT_EQ(links.sent, QStringList{"v=10"}) << cycles;
        EXPECT_FALSE(w.tmrCycle().Enabled());
        EXPECT_EQ(w.RepeaterState(), 1);
    }

    // A delay below the least a run may use (a file can give any).
    w.setCycles(5);
    w.setDelay(0);
    start();
    EXPECT_EQ(w.tmrCycle().Interval(), RepeaterEngine::kMinimumDelay);
    w.StopRepeater();

    // Neither timer nor data: the running state, nothing sent.
    links.sent.clear();
    w.setSendCommandOn(2);
    start();
    EXPECT_EQ(w.RepeaterState(), 0);
    EXPECT_TRUE(links.sent.isEmpty());
    EXPECT_FALSE(w.tmrCycle().Enabled());
}

TEST_F(RepeaterTest, VariableSteps)
{
    commands({{"-1", "go"}});
    // A continuous run steps after the first cycle as well, so each enabled variable has stepped
    // twice after one tick. An unknown operator divides: b goes 100, 50, 25. Dividing by zero and
    // overflowing leave the value as it was, so a stays 10 and c stays 1E308. With d the steps are
    // 3, 2.5, 2. A blank start counts as 0, and the disabled e shows "-" in place of a value.
    variables({{"-1", "a", "10", "/", "0"},
               {"-1", "b", "100", "x", "2"},
               {"-1", "c", "1E308", "*", "10"},
               {"-1", "d", "3", "-", "0.5"},
               {"0", "e", "7", "+", "1"},
               {"-1", "f", "", "*", "3"}});
    w.setContinuous(true);
    start();
    EXPECT_EQ(current(5), "-");
    tick();
    const QStringList expected = {"10", "25", "1E308", "2", "-", "0"};
    for (int r = 1; r <= 6; ++r)
        EXPECT_EQ(current(r), expected[r - 1]) << r;
    w.StopRepeater();
}

TEST_F(RepeaterTest, ResetCycleCount)
{
    commands({{"-1", "a"}, {"-1", "b"}, {"-1", "c"}});
    variables({{"-1", "x", "1", "+", "1"}});
    w.setResetCycleEnabled(true);
    w.setResetCycleCount(2);

    // Continuous: every second cycle starts the variables and the list over.
    w.setContinuous(true);
    start();
    tick();
    EXPECT_EQ(current(1), "1");
    EXPECT_EQ(w.Current(), 0);
    EXPECT_EQ(w.CmdListPosition(), 0);
    tick();
    EXPECT_EQ(links.sent, (QStringList{"a", "b", "a"}));
    w.StopRepeater();

    // A fixed run of 5 never reaches its end.
    w.setContinuous(false);
    // The reset after every second cycle also sets Current back to 0, so the count never gets to 5
    // and the run goes on.
    w.setCycles(5);
    start();
    for (int i = 0; i < 6; ++i)
        tick();
    EXPECT_EQ(w.RepeaterState(), 0);
    w.StopRepeater();
}

TEST_F(RepeaterTest, PauseResumeAndManualSteps)
{
    commands({{"-1", "a[n]"}, {"-1", "b[n]"}, {"-1", "c[n]"}});
    variables({{"-1", "n", "1", "+", "1"}, {"-1", "m", "2", "*", "3"}});
    w.setCycles(10);
    w.setSendEntireList(false);
    start();
    // Four cycles have run after this: a1, b2, c3 and a4. That leaves n at 5 and "b" as the next
    // command.
    for (int i = 0; i < 3; ++i)
        tick();
    w.PauseRepeater();
    EXPECT_EQ(w.RepeaterState(), 2);
    EXPECT_FALSE(w.tmrCycle().Enabled());
    EXPECT_TRUE(w.abCR().tool("mnuCR", "pause")->checked());
    EXPECT_EQ(w.Current(), 4);

    // "+" sends the next command and steps; "-" goes back and steps back.
    links.sent.clear();
    step(true);
    EXPECT_EQ(links.sent, QStringList{"b5"});
    EXPECT_EQ(current(1), "6");
    // Going back picks the command before the one last sent and sends it with the value as it
    // stands, then undoes one step. After b5 the value is 6, so a6 goes out and n drops to 5; the
    // list then wraps backwards to c5 and n drops to 4. Meanwhile m has a net three steps behind
    // it: 2 * 3 * 3 * 3 = 54.
    step(false);
    step(false);
    EXPECT_EQ(links.sent, (QStringList{"b5", "a6", "c5"}));
    EXPECT_EQ(current(1), "4");
    EXPECT_EQ(current(2), "54");
    EXPECT_EQ(w.Current(), 3);
    EXPECT_EQ(w.RepeaterState(), 2);

    // Start while paused goes on from Current at once, without a reset.
    links.sent.clear();
    // The same call that pauses also resumes when the repeater is already paused.
    w.PauseRepeater();
    ASSERT_TRUE(settle());
    EXPECT_EQ(w.Current(), 4);
    EXPECT_EQ(links.sent, QStringList{"a4"});
    while (w.RepeaterState() == 0)
        tick();
    // Current stood at 3 of 10 when the run resumed, so cycles 4 to 10 make seven sends.
    EXPECT_EQ(links.sent.size(), 7);
    EXPECT_EQ(w.Current(), 0);
}

TEST_F(RepeaterTest, ProcessStringReplacesTheFirstTokenOfEachVariable)
{
    QString none = "[a]";
    EXPECT_FALSE(w.ProcessString(none));
    // The sixth value is the current one, and it is what replaces a token; the start value plays
    // no part. Disabled and unnamed rows replace nothing but still count towards
    // GetVariableCount(), hence 7.
    variables({{"-1", "count", "", "+", "", "7"},
               {"1", "a", "", "+", "", "1000"},
               {"True", "b", "", "+", "", "x"},
               {"0", "off", "", "+", "", "9"},
               {"-1", "", "", "+", "", "empty"},
               {"-1", "µs", "", "+", "", "micro"},
               {"-1", "Är", "", "+", "", "r"}});
    const struct {
        QString in, out;
        bool replaced;
    } cases[] = {
        {"[Count] [count]", "7 [count]", true},
        {"[a] [b]", "1000 x", true},
        {"[off] []", "[off] []", false},
        {"[µS] [äR]", "micro r", true},
        {"none", "none", false},
    };
    for (const auto &c : cases) {
        QString text = c.in;
        EXPECT_EQ(w.ProcessString(text), c.replaced) << c.in.toStdString();
        EXPECT_EQ(text, c.out);
    }
    EXPECT_EQ(w.GetVariableCount(), 7);
}

// Received data in data mode: which blocks run a cycle.
TEST_F(RepeaterTest, DataTrigger)
{
    commands({{"-1", "go"}});
    w.setContinuous(true);
    w.setSendCommandOn(1);
    // An unquoted trigger is plain text and ignores case. A quoted one lists character codes or
    // characters in single quotes, so "13,10" is a carriage return and line feed; an entry that is
    // neither, like zz, never matches. A match may span two blocks, as "user@pro" and "mpt> " do,
    // but two matches inside one block still run a single cycle.
    const struct {
        QString trigger;
        QStringList blocks;
        int cycles;
    } cases[] = {
        {"LOGIN:", {"router login: ", "nothing"}, 1},
        {"  \"13,10\"  ", {"a\r", "\nb", "line\r\nnext"}, 2},
        {"\"'>',0\"", {QString("a>") + QChar(0), "a>0"}, 1},
        {"", {"x", "y", ""}, 3},
        {"\"\"", {"x", ""}, 1},
        {"prompt>", {"user@pro", "mpt> ", "prompt>prompt>"}, 2},
        {"\"zz,13\"", {"zz\r"}, 0},
    };
    for (const auto &c : cases) {
        w.setDataSendOn(c.trigger);
        start();
        // Starting in data mode sends once without waiting for data, so that first command is
        // dropped before counting.
        links.sent.clear();
        for (const QString &block : c.blocks) {
            w.ReceiveData(block);
            ASSERT_TRUE(settle());
        }
        EXPECT_EQ(links.sent.size(), c.cycles) << c.trigger.toStdString();
        w.StopRepeater();
    }

    // The end of a block kept for the next is forgotten when the current document changes.
    w.setDataSendOn("prompt>");
    start();
    links.sent.clear();
    w.ReceiveData("pro");
    links.current = 2;
    w.ReceiveData("mpt>");
    EXPECT_TRUE(settle());
    EXPECT_TRUE(links.sent.isEmpty());
}

// A stop during a whole-list cycle: nothing more goes out.
TEST_F(RepeaterTest, StopInsideACycleSendsNothingMore)
{
    commands({{"-1", "one"}, {"-1", "two"}, {"-1", "three"}});
    w.setSendEntireList(true);
    w.setContinuous(true);
    links.afterSend = [this] {
        links.afterSend = nullptr;
        // Posted to the event loop so that the stop comes after the send has returned, between the
        // first row and the second.
        QTimer::singleShot(0, &w, [this] { w.StopRepeater(); });
    };
    start();
    EXPECT_EQ(links.sent, QStringList{"one"});
    EXPECT_EQ(w.RepeaterState(), 1);
    EXPECT_FALSE(w.tmrCycle().Enabled());
}

// Requests while a cycle runs: at most one kept.
TEST_F(RepeaterTest, OneCycleAtATime)
{
    commands({{"-1", "one"}, {"-1", "two"}});
    w.setSendEntireList(true);
    w.setContinuous(true);
    w.setSendCommandOn(1);
    // Called directly because start() would wait for the cycle to end, and the requests below have
    // to arrive while it is still running.
    w.StartRepeater(0);
    EXPECT_TRUE(w.engine().cycleRunning());
    for (int i = 0; i < 5; ++i)
        w.ReceiveData("x");
    EXPECT_EQ(links.sent, QStringList{"one"});
    ASSERT_TRUE(settle());
    // Five requests came in during the first cycle and together caused one more, giving four sends
    // and not twelve.
    EXPECT_EQ(links.sent, (QStringList{"one", "two", "one", "two"}));
}

TEST_F(RepeaterTest, NoSessionNoSend)
{
    commands({{"-1", "one"}});
    // Without an active session a start falls straight back to the stopped state.
    links.active = 0;
    w.setContinuous(true);
    start();
    EXPECT_EQ(w.RepeaterState(), 1);
    EXPECT_TRUE(links.sent.isEmpty());

    // All sessions: any open document will do.
    w.setSendToAllSessions(true);
    start();
    EXPECT_EQ(links.sentToAll, QStringList{"one"});
    // The sessions are looked at again on each cycle, so closing the last document ends a run
    // already under way.
    links.documents = 0;
    tick();
    EXPECT_EQ(w.RepeaterState(), 1);
    EXPECT_EQ(links.sentToAll.size(), 1);
}

TEST_F(RepeaterTest, AddCommand)
{
    commands({{"-1", "ls"}});
    w.AddCommand("");
    w.AddCommand("ls");
    // The heading row is counted, so 2 means that the blank and the repeated command were both
    // turned away. The comparison minds case, which lets "LS" in next.
    EXPECT_EQ(w.grid(0).rows(), 2);
    w.AddCommand("LS");
    ASSERT_EQ(w.grid(0).rows(), 3);
    EXPECT_EQ(w.grid(0).text(2, 2), "LS");
    EXPECT_EQ(w.grid(0).cellChecked(2, 1), FlexGrid::Checked);
}
