#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace automation {

// The standard run-time error numbers of the automation layer.
namespace Errors {
constexpr int InvalidProcedureCall = 5;     // "Invalid procedure call or argument"
constexpr int Overflow = 6;                 // "Overflow"
constexpr int OutOfMemory = 7;              // "Out of memory"
constexpr int SubscriptOutOfRange = 9;      // "Subscript out of range"
constexpr int ArrayFixedOrLocked = 10;      // "This array is fixed or temporarily locked"
constexpr int DivisionByZero = 11;          // "Division by zero"
constexpr int TypeMismatch = 13;            // "Type mismatch"
constexpr int ObjectVariableNotSet = 91;    // "Object variable not set"
constexpr int InvalidUseOfNull = 94;        // "Invalid use of Null"
constexpr int ObjectRequired = 424;         // "Object required"
constexpr int CannotCreateObject = 429;     // "ActiveX component can't create object"
constexpr int NotSupported = 438;           // "Object doesn't support this property or method"
constexpr int ActionNotSupported = 445;     // "Object doesn't support this action"
constexpr int NamedArgumentsNotSupported = 446; // "Object doesn't support named arguments"
constexpr int ArgumentNotOptional = 449;    // "Argument not optional"
constexpr int WrongArgumentCount = 450;     // "Wrong number of arguments or invalid property assignment"
constexpr int NotACollection = 451;         // "Object not a collection"
} // namespace Errors

// A run-time error: what VB code sees in Err (Number, Source, Description). Thrown by the
// conversions, the operators, dispatch calls and CreateObject; the script engine catches it.
class AutomationError : public std::exception
{
public:
    // An error with the standard description of its number (empty when it has none).
    explicit AutomationError(int number);
    AutomationError(int number, const QString &description, const QString &source = QString());

    int number() const noexcept { return m_number; }
    const QString &description() const noexcept { return m_description; }
    const QString &source() const noexcept { return m_source; }
    void setSource(const QString &source);
    void setDescription(const QString &description);

    const char *what() const noexcept override;

    // The standard text of an error number ("Type mismatch"), empty for unknown numbers.
    static QString standardDescription(int number);

private:
    void updateWhat();

    int m_number = 0;
    QString m_description;
    QString m_source;
    QByteArray m_what;
};

// Throws AutomationError(number) with its standard description.
[[noreturn]] void raiseError(int number);

} // namespace automation
