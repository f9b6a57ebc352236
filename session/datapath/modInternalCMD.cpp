#include "session/datapath/modInternalCMD.h"

#include "foundation/modTimer.h"
#include "platform/automation/Conversions.h"
#include "session/window/frmSession.h"

#include <cmath>
#include <limits>

namespace {

// The number at the front of a text, to the nearest whole number (halves to even), held
// as a 32-bit signed integer; a text without a number reads as 0.
qint32 leadingWholeNumber(const QString &text)
{
    double value = 0;
    try {
        value = std::nearbyint(automation::leadingNumber(text));
    } catch (...) {
        return 0;
    }
    if (value >= double(std::numeric_limits<qint32>::max()))
        return std::numeric_limits<qint32>::max();
    if (value <= double(std::numeric_limits<qint32>::min()))
        return std::numeric_limits<qint32>::min();
    return qint32(value);
}

bool hasPrefix(const QString &command, const char *prefix, QString *rest)
{
    const QString p = QString::fromLatin1(prefix);
    if (command.left(p.size()).toLower() != p)
        return false;
    *rest = command.mid(p.size());
    return true;
}

} // namespace

void ExecuteInternalCommand(frmSession &session, const QString &command, bool *pause)
{
    QString rest;
    if (hasPrefix(command, ":p:", &rest) || hasPrefix(command, ":pause:", &rest)) {
        if (pause)
            *pause = true;
        const qint32 ms = leadingWholeNumber(rest);
        clsTimer &timer = session.timers().tmrPauseCommands;
        timer.setInterval(ms > 0 ? ms : modTimer::ShortestPeriod);
        timer.setEnabled(true);
        return;
    }
    session.txData(command, false, false);
}
