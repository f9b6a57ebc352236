#pragma once

#include "platform/automation/AutomationError.h"
#include "platform/automation/Conversions.h"
#include "platform/automation/DispatchObject.h"

#include <QStringList>

// The test's output object: Print a, b writes one line, the values' texts joined by blanks
// (Null prints as "Null", Empty as ""); Value is a read/write property for by-name calls.
class PrintObject : public automation::DispatchObject
{
public:
    QString className() const override { return QStringLiteral("PrintObject"); }
    automation::DispId memberId(QStringView name) const override
    {
        if (name.compare(u"Print", Qt::CaseInsensitive) == 0) return 1;
        if (name.compare(u"Value", Qt::CaseInsensitive) == 0) return 2;
        if (name.compare(u"Twice", Qt::CaseInsensitive) == 0) return 3;
        return automation::DispIdUnknown;
    }
    automation::Variant invoke(automation::DispId id, int flags, automation::Arguments args) override
    {
        if (id == 1) {
            QStringList parts;
            for (const automation::Variant &a : args)
                parts << (a.isNull() ? QStringLiteral("Null") : automation::CStr(a));
            lines << parts.join(u' ');
            return {};
        }
        if (id == 2) {
            if (flags & automation::InvokePropertyPut) { value = args.back(); return {}; }
            return value;
        }
        if (id == 3) {   // Twice x: doubles its by-reference argument
            if (args.size() != 1) automation::raiseError(automation::Errors::WrongArgumentCount);
            args[0] = automation::Variant(automation::CLng(args[0]) * 2);
            return {};
        }
        automation::raiseError(automation::Errors::NotSupported);
    }

    QStringList lines;
    automation::Variant value;
};
