#pragma once

#include "platform/automation/AutomationError.h"
#include "platform/automation/Variant.h"

#include <functional>

namespace automation::test {

// A String Variant from UTF-8 text.
inline Variant s(const char *text)
{
    return Variant(QString::fromUtf8(text));
}

// Runs f and gives the number of the error it raised, 0 when it raised none.
inline int errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const AutomationError &e) {
        return e.number();
    }
    return 0;
}

} // namespace automation::test
