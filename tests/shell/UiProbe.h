#pragma once

// A repeating timer of the user interface that measures how late it comes while the program
// works: at worst, counting only the program's own time (what the machine kept the thread
// waiting for a processor is left out: on a busy machine a timer may owe its delay to the
// other programs running), and at worst as the wall clock sees it; and the most resident
// memory seen meanwhile. The flood tests bound the first by what only a frozen window
// crosses; bench_session_flood reports it as a figure.

#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QTimer>

#include <algorithm>

// The resident set of this process in MiB (-1 when it cannot be read).
inline qint64 residentMiB()
{
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() / 1024;
    }
    return -1;
}

// Time this thread has waited for a processor, in milliseconds.
inline qint64 waitedForCpuMs()
{
    QFile f("/proc/thread-self/schedstat");
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return f.readAll().split(' ').value(1).toLongLong() / 1000000;
}

class UiProbe
{
public:
    static constexpr int kTick = 50;

    UiProbe()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(kTick);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 waited = waitedForCpuMs();
            const qint64 late = m_clock.restart() - kTick;
            m_worstLateMs = std::max(m_worstLateMs, late - (waited - m_waited));
            m_worstWallLateMs = std::max(m_worstWallLateMs, late);
            m_waited = waited;
            m_peakMiB = std::max(m_peakMiB, residentMiB());
        });
        m_waited = waitedForCpuMs();
        m_clock.start();
        m_timer.start();
    }
    qint64 worstLateMs() const { return m_worstLateMs; }
    qint64 worstWallLateMs() const { return m_worstWallLateMs; }
    qint64 peakMiB() const { return m_peakMiB; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_waited = 0;
    qint64 m_worstLateMs = 0;
    qint64 m_worstWallLateMs = 0;
    qint64 m_peakMiB = 0;
};
