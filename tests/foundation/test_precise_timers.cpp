#include "foundation/clsTimer.h"

#include <QElapsedTimer>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

// A precise clsTimer on the event loop's own timers, the loop held up by a tick's handler as
// a loaded machine holds it: no tick comes before n whole intervals from the start, and the
// tick after a late one is not given at once (a fixed period would give it back to back).
TEST(PreciseTimer, NoTickBeforeItsTime)
{
    constexpr qint64 interval = 100;
    clsTimer timer;
    timer.setPrecise(true);
    timer.setInterval(qint32(interval));
    QElapsedTimer clock;
    QList<qint64> at;
    QObject::connect(&timer, &clsTimer::Timer, [&] {
        at.append(clock.elapsed());
        if (at.size() == 1)
            QThread::msleep(interval * 9 / 5); // the next tick is due meanwhile
        if (at.size() == 5)
            timer.setEnabled(false);
    });
    clock.start();
    timer.setEnabled(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return at.size() >= 5; }, 30000));
    for (int i = 0; i < at.size(); ++i)
        EXPECT_GE(at[i], (i + 1) * interval) << "tick " << i + 1;
    EXPECT_GE(at[2] - at[1], interval / 2) << "the tick after the late one";
    EXPECT_FALSE(timer.Enabled());
}
