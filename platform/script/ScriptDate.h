#pragma once

#include "platform/automation/Conversions.h"

#include <QDateTime>

namespace script {

// A date and time as a script's Date value (local time, whole seconds).
inline double scriptDate(const QDateTime &time)
{
    const QDateTime local = time.toLocalTime();
    const QDate d = local.date();
    const QTime t = local.time();
    return automation::dateFromParts(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
}

} // namespace script
