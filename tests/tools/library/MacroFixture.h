#pragma once

// The macro table, FileMacros, the configuration folder and the menu service, put back
// after each test; scripted prompts answer every box; the menu rebuilds are counted.

#include "tests/tools/library/TestGridKind.h"
#include "tools/library/MacroTableArray.h"
#include "tools/library/modXMLMacros.h"

#include "documents/DocumentServices.h"
#include "preferences/clsProgramPreferences.h"

namespace macrotest {

using testkind::readBytes;
using testkind::writeBytes;

inline QByteArray macroFile(const QByteArray &body, const QByteArray &detail = "Zelmor Macro File")
{
    return testkind::document(body, detail);
}

inline QByteArray macro(const QByteArray &name, const QByteArray &command, const QByteArray &enabled = "True")
{
    return "<macro><name>" + name + "</name><command>" + command + "</command><enabled>" + enabled + "</enabled></macro>";
}

// n macros "m1".."mn" with commands "c1".."cn".
inline QByteArray macros(int n)
{
    QByteArray body;
    for (int i = 1; i <= n; ++i)
        body += macro("m" + QByteArray::number(i), "c" + QByteArray::number(i));
    return body;
}

inline void fillTable(int n)
{
    MacroTable.clear();
    for (int i = 1; i <= n; ++i)
        MacroTable[i] = {QStringLiteral("m%1").arg(i), QStringLiteral("c%1").arg(i), true};
}

// The number of slots from 1 up to the first empty name or command, as the menu lists them.
inline int listed()
{
    int n = 0;
    while (n < MacroTableArray::kSlots && !MacroTable[n + 1].name.isEmpty() && !MacroTable[n + 1].command.isEmpty())
        ++n;
    return n;
}

class Fixture : public testkind::Fixture
{
protected:
    Fixture()
    {
        MacroTable.clear();
        savedFile = objPreferences.FileMacros;
        savedDir = objPreferences.ConfigurationDirectory;
        objPreferences.ConfigurationDirectory = dir.path();
        objPreferences.FileMacros = path(QStringLiteral("My Command Macros.zmf"));
        documentServices().rebuildMacroMenu = [this] { ++rebuilds; };
    }
    ~Fixture() override
    {
        MacroTable.clear();
        objPreferences.FileMacros = savedFile;
        objPreferences.ConfigurationDirectory = savedDir;
        documentServices().rebuildMacroMenu = {};
        documentServices().saveFormPosition = {};
        documentServices().restoreFormPosition = {};
    }
    bool read(const QByteArray &body, const QByteArray &detail = "Zelmor Macro File")
    {
        writeBytes(path("t.zmf"), macroFile(body, detail));
        QString p = path("t.zmf");
        return RecallMacros(p);
    }

    QString savedFile, savedDir;
    int rebuilds = 0;
};

} // namespace macrotest
