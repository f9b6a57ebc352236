#include "foundation/clsTimer.h"
#include "foundation/modTimer.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Platform timers that only tick when the test says so.
class FakePlatform : public modTimer::Platform
{
public:
    struct Log
    {
        int nextId = 100;
        QList<std::pair<int, qint32>> started; // id, interval
        QList<int> stopped;
        bool refuse = false;
    };
    explicit FakePlatform(Log &log) : m_log(log) {}
    int start(qint32 interval) override
    {
        if (m_log.refuse)
            return 0;
        m_log.started.append({m_log.nextId, interval});
        return m_log.nextId++;
    }
    void stop(int timerId) override { m_log.stopped.append(timerId); }

private:
    Log &m_log;
};

class clsTimerFake : public ::testing::Test
{
protected:
    void SetUp() override { modTimer::setPlatform(std::make_unique<FakePlatform>(log)); }
    void TearDown() override { modTimer::setPlatform(nullptr); }
    int lastId() const { return log.started.last().first; }

    FakePlatform::Log log;
};

} // namespace

TEST_F(clsTimerFake, StartStopAndRearm)
{
    clsTimer timer;
    QSignalSpy ticks(&timer, &clsTimer::Timer);
    EXPECT_EQ(timer.Interval(), 1000);
    EXPECT_FALSE(timer.Enabled());
    EXPECT_FALSE(modTimer::hasRunningTimers());

    timer.setEnabled(true);
    ASSERT_EQ(log.started.size(), 1);
    EXPECT_EQ(log.started.last().second, 1000);
    EXPECT_EQ(modTimer::runningTimerCount(), 1);
    modTimer::ApiTimerProc(lastId());
    modTimer::ApiTimerProc(lastId());
    EXPECT_EQ(ticks.size(), 2);

    // Enabling again and writing the same interval keep the running period.
    timer.setEnabled(true);
    timer.setInterval(1000);
    EXPECT_EQ(log.started.size(), 1);
    EXPECT_TRUE(log.stopped.isEmpty());

    // A new interval, and Reset, restart it.
    timer.setInterval(250);
    ASSERT_EQ(log.started.size(), 2);
    EXPECT_EQ(log.stopped, QList<int>{100});
    EXPECT_EQ(log.started.last(), std::pair(101, qint32(250)));
    timer.Reset();
    EXPECT_EQ(log.started.size(), 3);

    // A tick of the old platform timer, already queued, raises nothing.
    modTimer::ApiTimerProc(100);
    EXPECT_EQ(ticks.size(), 2);

    timer.setEnabled(false);
    EXPECT_FALSE(timer.Enabled());
    EXPECT_FALSE(modTimer::hasRunningTimers());
    modTimer::ApiTimerProc(lastId());
    EXPECT_EQ(ticks.size(), 2);

    // Stopped: a new interval and Reset start nothing.
    timer.setInterval(5);
    timer.Reset();
    EXPECT_EQ(log.started.size(), 3);
}

TEST_F(clsTimerFake, TimersAreIndependent)
{
    clsTimer a, b;
    QSignalSpy ticksA(&a, &clsTimer::Timer), ticksB(&b, &clsTimer::Timer);
    a.setInterval(50);
    b.setInterval(50);
    a.setEnabled(true);
    b.setEnabled(true);
    const int idA = log.started.at(0).first, idB = log.started.at(1).first;
    a.setEnabled(false);
    EXPECT_EQ(modTimer::runningTimerCount(), 1);
    modTimer::ApiTimerProc(idA);
    modTimer::ApiTimerProc(idB);
    EXPECT_EQ(ticksA.size(), 0);
    EXPECT_EQ(ticksB.size(), 1);
    EXPECT_EQ(modTimer::key(27), "K27");
}

TEST_F(clsTimerFake, DestroyedInItsOwnTick)
{
    auto *timer = new clsTimer;
    int ticks = 0;
    QObject::connect(timer, &clsTimer::Timer, [&] {
        ++ticks;
        delete timer; // still enabled: the destructor stops it
    });
    timer->setEnabled(true);
    const int id = lastId();
    modTimer::ApiTimerProc(id);
    modTimer::ApiTimerProc(id); // queued before the delete: finds no entry
    EXPECT_EQ(ticks, 1);
    EXPECT_FALSE(modTimer::hasRunningTimers());

    // Destroyed while running, without stopping it first.
    {
        clsTimer running;
        running.setEnabled(true);
    }
    EXPECT_EQ(log.stopped.last(), lastId());
    EXPECT_FALSE(modTimer::hasRunningTimers());
}

TEST_F(clsTimerFake, RefusedPlatformTimerCountsAsNotRunning)
{
    clsTimer timer;
    log.refuse = true;
    timer.setEnabled(true);
    EXPECT_TRUE(timer.Enabled());
    EXPECT_FALSE(modTimer::hasRunningTimers());
    // A later start tries again.
    log.refuse = false;
    timer.Reset();
    EXPECT_EQ(modTimer::runningTimerCount(), 1);
}

// On the event loop's own timers.
TEST(clsTimer, TicksOnTheEventLoop)
{
    clsTimer timer;
    QSignalSpy ticks(&timer, &clsTimer::Timer);
    timer.setInterval(20);
    timer.setEnabled(true);
    ASSERT_TRUE(ticks.wait(2000));
    ASSERT_TRUE(ticks.wait(2000));
    timer.setEnabled(false);
    const auto seen = ticks.size();
    EXPECT_FALSE(ticks.wait(100));
    EXPECT_EQ(ticks.size(), seen);
}

TEST(clsTimer, IntervalZeroTicksAtTheShortestPeriod)
{
    clsTimer timer;
    int ticks = 0;
    QElapsedTimer clock;
    QObject::connect(&timer, &clsTimer::Timer, [&] {
        if (++ticks == 5)
            timer.setEnabled(false);
    });
    QSignalSpy spy(&timer, &clsTimer::Timer);
    timer.setInterval(0);
    clock.start();
    timer.setEnabled(true);
    while (ticks < 5 && spy.wait(2000)) {
    }
    ASSERT_EQ(ticks, 5);
    // Five ticks of a 10 ms period cannot come in much under 50 ms; unclamped they would
    // come on consecutive loop turns.
    EXPECT_GE(clock.elapsed(), 5 * modTimer::ShortestPeriod - 10);
}

TEST(clsTimer, DeletedInItsOwnTickOnTheEventLoop)
{
    auto *timer = new clsTimer;
    clsTimer other;
    QObject::connect(timer, &clsTimer::Timer, timer, [timer] { delete timer; });
    QSignalSpy destroyed(timer, &QObject::destroyed);
    QSignalSpy otherTicks(&other, &clsTimer::Timer);
    timer->setInterval(10);
    other.setInterval(10);
    timer->setEnabled(true);
    other.setEnabled(true);
    ASSERT_TRUE(destroyed.wait(2000));
    // The other timer and its entry stay; a few more ticks of it pass safely.
    EXPECT_EQ(modTimer::runningTimerCount(), 1);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(otherTicks.wait(2000));
}
