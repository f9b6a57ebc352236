/*
 * Asks the replaceable source when one is set, otherwise the system clock.
 */
#include "session/core/SessionClock.h"

QDateTime SessionClock::now() const
{
    return m_source ? m_source() : QDateTime::currentDateTime();
}
