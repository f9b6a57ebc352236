/*
 * Keeps a timer's settings and has modTimer run the platform timer behind them. A setter stores
 * its changed value first and then, while the timer is enabled, stops and starts it. modTimer
 * writes m_timerId, by which startTimer and stopTimer know whether a platform timer exists.
 */
#include "foundation/clsTimer.h"

#include "foundation/modTimer.h"

clsTimer::clsTimer(QObject *parent)
    : QObject(parent)
{
}

clsTimer::~clsTimer()
{
    stopTimer();
}

void clsTimer::setInterval(qint32 interval)
{
    if (interval == m_interval)
        return;
    m_interval = interval;
    if (m_enabled) {
        stopTimer();
        startTimer();
    }
}

void clsTimer::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    if (enabled) {
        startTimer();
        m_enabled = true;
    } else {
        stopTimer();
        m_enabled = false;
    }
}

void clsTimer::setPrecise(bool precise)
{
    if (precise == m_precise)
        return;
    m_precise = precise;
    if (m_enabled) {
        stopTimer();
        startTimer();
    }
}

void clsTimer::Reset()
{
    if (!m_enabled)
        return;
    // The stop comes first: startTimer returns at once while m_timerId is not 0.
    stopTimer();
    startTimer();
}

void clsTimer::startTimer()
{
    if (m_timerId != 0)
        return;
    modTimer::StartApiTimer(*this, m_interval);
}

void clsTimer::stopTimer()
{
    if (m_timerId <= 0)
        return;
    modTimer::StopApiTimer(*this);
}
