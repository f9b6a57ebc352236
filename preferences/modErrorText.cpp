/*
 * Finds an AutomationError by its run-time type; other exception text is decoded as local 8-bit.
 */
#include "preferences/modErrorText.h"

#include "platform/automation/AutomationError.h"

QString errorDescription(const std::exception &e)
{
    if (const auto *a = dynamic_cast<const automation::AutomationError *>(&e))
        return a->description();
    return QString::fromLocal8Bit(e.what());
}
