/*
 * Turns a script error number into its English message text. Numbers met while running and numbers
 * from compiling share one table, and a number that is not in it is passed on to
 * AutomationError::standardDescription. ScriptEngine::run words error 35 this way when no
 * procedure has the name asked for.
 */
#include "platform/script/ScriptError.h"

#include "platform/automation/AutomationError.h"

#include <QHash>

namespace script {

QString scriptErrorDescription(int number)
{
    // Built on the first call and shared by later ones; C++ guards this first setup against calls
    // from several threads. The hash stores bare pointers, which works because string literals
    // last as long as the program. Keys must stay unique, since only one text can be kept for a
    // number.
    static const QHash<int, const char *> texts = {
        {28, "Out of stack space"},
        {35, "Sub or Function not defined"},
        {51, "Internal error"},
        {92, "For loop not initialized"},
        {500, "Variable is undefined"},
        {501, "Illegal assignment"},
        {502, "Object not safe for scripting"},
        {505, "Invalid or unqualified reference"},
        {506, "Class not defined"},
        {1001, "Out of memory"},
        {1002, "Syntax error"},
        {1003, "Expected ':'"},
        {1005, "Expected '('"},
        {1006, "Expected ')'"},
        {1010, "Expected identifier"},
        {1011, "Expected '='"},
        {1012, "Expected 'If'"},
        {1013, "Expected 'To'"},
        {1014, "Expected 'End'"},
        {1015, "Expected 'Function'"},
        {1016, "Expected 'Sub'"},
        {1017, "Expected 'Then'"},
        {1018, "Expected 'Wend'"},
        {1019, "Expected 'Loop'"},
        {1020, "Expected 'Next'"},
        {1021, "Expected 'Case'"},
        {1022, "Expected 'Select'"},
        {1023, "Expected expression"},
        {1024, "Expected statement"},
        {1025, "Expected end of statement"},
        {1026, "Expected integer constant"},
        {1027, "Expected 'While' or 'Until'"},
        {1028, "Expected 'While', 'Until' or end of statement"},
        {1029, "Expected 'With'"},
        {1030, "Identifier too long"},
        {1031, "Invalid number"},
        {1032, "Invalid character"},
        {1033, "Unterminated string constant"},
        {1037, "Invalid use of 'Me' keyword"},
        {1038, "'loop' without 'do'"},
        {1039, "Invalid 'exit' statement"},
        {1040, "Invalid 'for' loop control variable"},
        {1041, "Name redefined"},
        {1042, "Must be first statement on the line"},
        {1044, "Cannot use parentheses when calling a Sub"},
        {1045, "Expected literal constant"},
        {1046, "Expected 'In'"},
        {1047, "Expected 'Class'"},
        {1048, "Must be defined inside a Class"},
        {1049, "Expected Let or Set or Get in property declaration"},
        {1050, "Expected 'Property'"},
        {1051, "Number of arguments must be consistent across properties specification"},
        {1052, "Cannot have multiple default property/method in a Class"},
        {1053, "Class initialize or terminate do not have arguments"},
        {1054, "Property set or let must have at least one argument"},
        {1055, "Unexpected 'Next'"},
        {1057, "'Default' specification must also specify 'Public'"},
        {1058, "'Default' specification can only be on Property Get"},
    };
    // One lookup serves both the test and the text: 1041 gives "Name redefined", while 70 has no
    // entry and goes to standardDescription. The table is asked first, so its wording wins for a
    // number that both know. fromLatin1 reads one byte per character, so new texts must stay
    // within Latin-1.
    const auto it = texts.constFind(number);
    if (it != texts.cend()) return QString::fromLatin1(*it);
    return automation::AutomationError::standardDescription(number);
}

} // namespace script
