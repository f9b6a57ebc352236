#include "foundation/modTimer.h"

#include "foundation/clsTimer.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QPointer>
#include <QTimerEvent>
#include <limits>

namespace {

// The default platform: timers of the event loop, delivered to one hidden object, each
// under an id of ours. A precise timer is a precise event-loop timer started anew at every
// tick, so that the next tick comes a whole interval after this one however late this one
// was delivered; a tick that comes before its time on the monotonic clock is held back for
// the rest of it.
class EventLoopTimers : public QObject, public modTimer::Platform
{
public:
    int start(qint32 interval) override { return add(interval, false); }
    int startPrecise(qint32 interval) override { return add(interval, true); }
    void stop(int timerId) override
    {
        const auto it = m_timers.find(timerId);
        if (it == m_timers.end())
            return;
        release(it->loopId);
        m_timers.erase(it);
    }

protected:
    void timerEvent(QTimerEvent *event) override
    {
        const int id = m_byLoopId.value(event->timerId());
        const auto it = m_timers.find(id);
        if (id == 0 || it == m_timers.end())
            return;
        if (it->precise) {
            const qint64 early = it->due.remainingTimeNSecs();
            if (early > 0) {
                arm(id, *it, qint32((early + 999999) / 1000000));
                return;
            }
            it->due = QDeadlineTimer(it->period, Qt::PreciseTimer);
            arm(id, *it, it->period);
        }
        modTimer::ApiTimerProc(id);
    }

private:
    struct Entry
    {
        int loopId = 0;
        qint32 period = 0;
        bool precise = false;
        QDeadlineTimer due; // precise: the earliest time of the next tick
    };

    int add(qint32 interval, bool precise)
    {
        // Like the system's timers: below the shortest period (0 included) the shortest
        // applies, and a negative period is an unsigned one, cut to the longest.
        if (interval < 0)
            interval = std::numeric_limits<qint32>::max();
        Entry entry;
        entry.period = qMax(interval, modTimer::ShortestPeriod);
        entry.precise = precise;
        // The deadline comes first: the loop's timer cannot end before it.
        entry.due = QDeadlineTimer(entry.period, Qt::PreciseTimer);
        entry.loopId = QObject::startTimer(entry.period, precise ? Qt::PreciseTimer : Qt::CoarseTimer);
        if (entry.loopId == 0)
            return 0;
        do
            m_lastId = m_lastId == std::numeric_limits<int>::max() ? 1 : m_lastId + 1;
        while (m_timers.contains(m_lastId));
        m_timers.insert(m_lastId, entry);
        m_byLoopId.insert(entry.loopId, m_lastId);
        return m_lastId;
    }
    // Replaces the loop's timer behind id by a new one of ms.
    void arm(int id, Entry &entry, qint32 ms)
    {
        release(entry.loopId);
        entry.loopId = QObject::startTimer(qMax(ms, 1), Qt::PreciseTimer);
        if (entry.loopId != 0)
            m_byLoopId.insert(entry.loopId, id);
    }
    void release(int loopId)
    {
        if (loopId == 0)
            return;
        QObject::killTimer(loopId);
        m_byLoopId.remove(loopId);
    }

    QHash<int, Entry> m_timers; // by our id
    QHash<int, int> m_byLoopId; // the loop's timer id -> ours
    int m_lastId = 0;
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
    const int id = timer.m_precise ? platform().startPrecise(interval) : platform().start(interval);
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
