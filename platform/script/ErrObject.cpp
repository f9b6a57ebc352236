/*
 * Gives scripts an object through which they read, set, clear and raise the current error. It
 * keeps no error state itself: the fields live in the ScriptRuntime it points to, and invoke()
 * reads and writes them there. A name is first turned into an id by memberId(), and invoke() turns
 * that id back into a Member. Raise leaves by an exception, so it does not return a value.
 */
#include "platform/script/ErrObject.h"

#include "platform/automation/Conversions.h"
#include "platform/script/ScriptError.h"
#include "platform/script/ScriptRuntime.h"

namespace script {

using automation::Variant;
namespace Errors = automation::Errors;

namespace {
// The order must match names below, since memberId() returns positions in that array and invoke()
// reads them as Member.
enum Member { Number, Description, Source, HelpFile, HelpContext, Clear, Raise };
const char *const names[] = {"number", "description", "source", "helpfile", "helpcontext", "clear", "raise"};
}

QString ErrObject::className() const
{
    return QStringLiteral("ErrObject");
}

automation::DispId ErrObject::memberId(QStringView name) const
{
    // An empty name means the default member, which is Number. Other members get their position
    // plus one, so "Description" in any letter case gives 2, and invoke() subtracts the one again.
    if (name.isEmpty()) return automation::DispIdValue;
    const QString lower = name.toString().toLower();
    for (int i = 0; i < 7; ++i)
        if (lower == QLatin1String(names[i])) return i == Number ? automation::DispIdValue : i + 1;
    return automation::DispIdUnknown;
}

const void *ErrObject::memberSet() const
{
    // The address is the same for each ErrObject, as they all share this one table of names.
    return names;
}

Variant ErrObject::invoke(automation::DispId id, int flags, automation::Arguments args)
{
    // The runtime pointer is null after detach(), so a script still holding the object gets an
    // error instead of reaching a runtime that is gone.
    if (!m_rt) automation::raiseError(Errors::NotSupported);
    const int member = id == automation::DispIdValue ? Number : id - 1;
    const bool put = flags & (automation::InvokePropertyPut | automation::InvokePropertyPutRef);
    // The new value of a property put, which must come with exactly one argument.
    auto value = [&]() -> const Variant & {
        if (args.size() != 1) automation::raiseError(Errors::WrongArgumentCount);
        return args[0];
    };
    switch (member) {
    case Number:
        if (put) {
            // Setting the number fills in the standard text only when there is no description yet;
            // an existing description and the source stay.
            const int n = automation::CLng(value());
            m_rt->setErrorFields(n, m_rt->errorDescription().isEmpty() ? scriptErrorDescription(n)
                                                                         : m_rt->errorDescription(),
                                 m_rt->errorSource());
            return Variant();
        }
        return Variant(std::int32_t(m_rt->errorNumber()));
    case Description:
        if (put) { m_rt->setErrorFields(m_rt->errorNumber(), automation::CStr(value()), m_rt->errorSource()); return Variant(); }
        return Variant(m_rt->errorDescription());
    case Source:
        if (put) { m_rt->setErrorFields(m_rt->errorNumber(), m_rt->errorDescription(), automation::CStr(value())); return Variant(); }
        return Variant(m_rt->errorSource());
    case HelpFile:
        if (put) { m_rt->setErrorHelp(automation::CStr(value()), m_rt->errorHelpContext(), false); return Variant(); }
        return Variant(m_rt->errorHelpFile());
    case HelpContext:
        if (put) { m_rt->setErrorHelp(m_rt->errorHelpFile(), automation::CLng(value()), false); return Variant(); }
        return Variant(m_rt->errorHelpContext());
    case Clear:
        if (!args.empty()) automation::raiseError(Errors::WrongArgumentCount);
        m_rt->clearError();
        return Variant();
    case Raise: {
        // The arguments are, in order, number, source, description, help file and help context;
        // only the number is required.
        if (args.empty() || args.size() > 5) automation::raiseError(Errors::WrongArgumentCount);
        const int n = automation::CLng(args[0]);
        // 1 to 65535 and negative numbers pass; 0 and 65536 do not.
        if (n == 0 || n > 0xFFFF) automation::raiseError(Errors::InvalidProcedureCall);
        // What the raise leaves out stays as the Err object has it.
        auto given = [&](size_t i) { return args.size() > i && !args[i].isMissing(); };
        const QString source = given(1) ? automation::CStr(args[1]) : m_rt->errorSource();
        QString description = given(2) ? automation::CStr(args[2]) : m_rt->errorDescription();
        // Only a description left out is filled in, first with the standard text for the number,
        // then with a general one. An empty string passed on purpose stays empty.
        if (description.isEmpty() && !given(2)) description = scriptErrorDescription(n);
        if (description.isEmpty() && !given(2)) description = QStringLiteral("Unknown runtime error");
        const QString helpFile = given(3) ? automation::CStr(args[3]) : m_rt->errorHelpFile();
        const std::int32_t helpContext = given(4) ? automation::CLng(args[4]) : m_rt->errorHelpContext();
        // The help fields go to the runtime before the throw, because the exception carries only
        // number, description and source.
        m_rt->setErrorHelp(helpFile, helpContext, true);
        throw automation::AutomationError(n, description, source);
    }
    default:
        automation::raiseError(Errors::NotSupported);
    }
}

} // namespace script
