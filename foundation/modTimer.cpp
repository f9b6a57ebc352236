#include "foundation/modTimer.h"

#include "foundation/clsTimer.h"

#include <QHash>
#include <QPointer>
#include <QTimerEvent>
#include <limits>

namespace {

// The default platform: timers of the event loop, delivered to one hidden object.
class EventLoopTimers : public QObject, public modTimer::Platform
{
public:
    int start(qint32 interval) override
    {
        // Like the system's timers: below the shortest period (0 included) the shortest
        // applies, and a negative period is an unsigned one, cut to the longest.
        if (interval < 0)
            interval = std::numeric_limits<qint32>::max();
        return QObject::startTimer(qMax(interval, modTimer::ShortestPeriod));
    }
    void stop(int timerId) override { QObject::killTimer(timerId); }

protected:
    void timerEvent(QTimerEvent *event) override { modTimer::ApiTimerProc(event->timerId()); }
};

using RunningTable = QHash<QString, QPointer<clsTimer>>;

std::unique_ptr<RunningTable> &runningTimers()
{
    static std::unique_ptr<RunningTable> table;
    return table;
}

std::unique_ptr<modTimer::Platform> &platformSlot()
{
    static std::unique_ptr<modTimer::Platform> platform;
    return platform;
}

modTimer::Platform &platform()
{
    auto &slot = platformSlot();
    if (!slot)
        slot = std::make_unique<EventLoopTimers>();
    return *slot;
}

} // namespace

QString modTimer::key(int timerId)
{
    return QLatin1Char('K') + QString::number(timerId);
}

void modTimer::StartApiTimer(clsTimer &timer, qint32 interval)
{
    auto &table = runningTimers();
    if (!table)
        table = std::make_unique<RunningTable>();
    const int id = platform().start(interval);
    timer.m_timerId = id;
    if (id != 0)
        table->insert(key(id), &timer);
    else if (table->isEmpty())
        table.reset();
}

void modTimer::StopApiTimer(clsTimer &timer)
{
    const int id = timer.m_timerId;
    auto &table = runningTimers();
    if (table)
        table->remove(key(id));
    platform().stop(id);
    timer.m_timerId = 0;
    if (table && table->isEmpty())
        table.reset();
}

void modTimer::ApiTimerProc(int timerId)
{
    const auto &table = runningTimers();
    if (!table)
        return;
    const QPointer<clsTimer> timer = table->value(key(timerId));
    if (!timer)
        return;
    // The handlers may stop or destroy the timer; nothing touches it afterwards.
    emit timer->Timer();
}

bool modTimer::hasRunningTimers()
{
    return runningTimers() != nullptr;
}

int modTimer::runningTimerCount()
{
    return runningTimers() ? int(runningTimers()->size()) : 0;
}

void modTimer::setPlatform(std::unique_ptr<Platform> platform)
{
    platformSlot() = std::move(platform);
}
