/*
 * Measures scripts against their time limits and holds those clocks still while the process waits
 * for the user. The first UserWait alive freezes each running clock, and the end of the last one
 * moves the deadlines on by the time spent. Each started ScriptClock has a watchdog thread that
 * sleeps until its deadline. One mutex guards the wait depth, the set of clocks and their times.
 */
#include "platform/script/UserWait.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QSet>

#include <atomic>

namespace script {

namespace {

// One lock for every clock: waits for the user pause all running scripts at once.
QMutex &clockMutex()
{
    static QMutex m;
    return m;
}

QSet<ScriptClock *> &runningClocks()
{
    static QSet<ScriptClock *> clocks;
    return clocks;
}

int waitDepth = 0;
std::atomic<quint64> waitsBegun{0};

qint64 steadyNow()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

} // namespace

UserWait::UserWait()
{
    QMutexLocker lock(&clockMutex());
    ++waitsBegun;
    if (waitDepth++ == 0) {
        const qint64 now = steadyNow();
        for (ScriptClock *c : runningClocks()) c->m_pausedAt = now;
    }
}

UserWait::~UserWait()
{
    QMutexLocker lock(&clockMutex());
    if (--waitDepth == 0) {
        const qint64 now = steadyNow();
        for (ScriptClock *c : runningClocks()) {
            // A deadline of 5000 paused at 2000 and resumed at 9000 becomes 12000, so 3000 are
            // left, as before the wait.
            if (c->m_pausedAt >= 0) c->m_deadline += now - c->m_pausedAt;
            c->m_pausedAt = -1;
            c->m_wake.notify_all();
        }
    }
}

bool UserWait::active()
{
    QMutexLocker lock(&clockMutex());
    return waitDepth > 0;
}

quint64 UserWait::begun()
{
    // Relaxed order is enough for a number that is only compared with another reading.
    return waitsBegun.load(std::memory_order_relaxed);
}

ScriptClock::~ScriptClock()
{
    finish();
}

void ScriptClock::start(int limitMsecs, std::function<void()> onExpired)
{
    // The old watchdog must be joined first: assigning to a std::thread that is still joinable
    // ends the program.
    finish();
    if (limitMsecs <= 0) return;
    {
        QMutexLocker lock(&clockMutex());
        const qint64 now = steadyNow();
        m_deadline = now + limitMsecs;
        // A clock started during a wait starts paused, with its full limit left.
        m_pausedAt = waitDepth > 0 ? now : -1;
        m_running = true;
        m_onExpired = std::move(onExpired);
        runningClocks().insert(this);
    }
    m_watchdog = std::thread([this] { watch(); });
}

void ScriptClock::finish()
{
    {
        QMutexLocker lock(&clockMutex());
        // After an expiry m_running is already false, but the thread still has to be joined.
        if (!m_running && !m_watchdog.joinable()) return;
        m_running = false;
        runningClocks().remove(this);
        m_wake.notify_all();
    }
    // Joined without the lock, which the watchdog needs to leave its wait. A thread cannot join
    // itself, so onExpired must not call finish().
    if (m_watchdog.joinable()) m_watchdog.join();
}

qint64 ScriptClock::remaining() const
{
    QMutexLocker lock(&clockMutex());
    return remainingLocked(steadyNow());
}

qint64 ScriptClock::remainingLocked(qint64 now) const
{
    return m_deadline - (m_pausedAt >= 0 ? m_pausedAt : now);
}

void ScriptClock::watch()
{
    QMutexLocker lock(&clockMutex());
    // Each wake-up computes the time anew, so an early one does no harm, and a clock paused during
    // its timed sleep goes on to the untimed one.
    while (m_running) {
        const qint64 left = remainingLocked(steadyNow());
        if (left <= 0 && m_pausedAt < 0) {
            m_running = false;
            runningClocks().remove(this);
            auto onExpired = m_onExpired;
            // Released so that the callback can itself use functions that take this lock.
            lock.unlock();
            if (onExpired) onExpired();
            return;
        }
        // Paused clocks are woken when the wait ends.
        if (m_pausedAt >= 0)
            m_wake.wait(clockMutex());
        else
            m_wake.wait_for(clockMutex(), std::chrono::milliseconds(left));
    }
}

} // namespace script
