/*
 * Builds the exception that carries a run-time error's number, description and source. The main
 * constructor and both setters end in updateWhat(), which renders the fields into one UTF-8
 * buffer, so what() merely hands out a pointer and can be noexcept. The number has no setter,
 * while text and source can still be filled in by a handler that catches the error by reference.
 * raiseError() is the short way in: it takes a number, looks up the standard text and throws.
 */
#include "platform/automation/AutomationError.h"

namespace automation {

AutomationError::AutomationError(int number)
    : AutomationError(number, standardDescription(number))
{
}

AutomationError::AutomationError(int number, const QString &description, const QString &source)
    : m_number(number), m_description(description), m_source(source)
{
    updateWhat();
}

void AutomationError::setSource(const QString &source)
{
    m_source = source;
    updateWhat();
}

void AutomationError::setDescription(const QString &description)
{
    m_description = description;
    updateWhat();
}

const char *AutomationError::what() const noexcept
{
    // The pointer belongs to m_what: it dies with this object and must not be kept across
    // setSource() or setDescription().
    return m_what.constData();
}

void AutomationError::updateWhat()
{
    // Number 13 with source "Lib" gives "13 Type mismatch (Lib)"; without a source the brackets
    // are left out.
    m_what = QByteArray::number(m_number) + ' ' + m_description.toUtf8();
    if (!m_source.isEmpty())
        m_what += " (" + m_source.toUtf8() + ')';
}

QString AutomationError::standardDescription(int number)
{
    // Some numbers, such as 53, have a text here but no constant in Errors. A number without a
    // case gives a null string, which the one-argument constructor stores as an empty description.
    switch (number) {
    case 5: return QStringLiteral("Invalid procedure call or argument");
    case 6: return QStringLiteral("Overflow");
    case 7: return QStringLiteral("Out of memory");
    case 9: return QStringLiteral("Subscript out of range");
    case 10: return QStringLiteral("This array is fixed or temporarily locked");
    case 11: return QStringLiteral("Division by zero");
    case 13: return QStringLiteral("Type mismatch");
    case 14: return QStringLiteral("Out of string space");
    case 28: return QStringLiteral("Out of stack space");
    case 35: return QStringLiteral("Sub or Function not defined");
    case 48: return QStringLiteral("Error in loading DLL");
    case 51: return QStringLiteral("Internal error");
    case 53: return QStringLiteral("File not found");
    case 54: return QStringLiteral("Bad file mode");
    case 58: return QStringLiteral("File already exists");
    case 62: return QStringLiteral("Input past end of file");
    case 70: return QStringLiteral("Permission denied");
    case 76: return QStringLiteral("Path not found");
    case 91: return QStringLiteral("Object variable not set");
    case 92: return QStringLiteral("For loop not initialized");
    case 94: return QStringLiteral("Invalid use of Null");
    case 424: return QStringLiteral("Object required");
    case 429: return QStringLiteral("ActiveX component can't create object");
    case 438: return QStringLiteral("Object doesn't support this property or method");
    case 445: return QStringLiteral("Object doesn't support this action");
    case 446: return QStringLiteral("Object doesn't support named arguments");
    case 448: return QStringLiteral("Named argument not found");
    case 449: return QStringLiteral("Argument not optional");
    case 450: return QStringLiteral("Wrong number of arguments or invalid property assignment");
    case 451: return QStringLiteral("Object not a collection");
    case 500: return QStringLiteral("Variable is undefined");
    case 501: return QStringLiteral("Illegal assignment");
    default: return QString();
    }
}

void raiseError(int number)
{
    throw AutomationError(number);
}

} // namespace automation
