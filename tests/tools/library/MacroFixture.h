#pragma once

// The macro table, FileMacros, the configuration folder and the menu service, put back
// after each test; scripted prompts answer every box; the menu rebuilds are counted.

#include "tools/library/MacroTableArray.h"
#include "tools/library/ToolDocumentFile.h"
#include "tools/library/modXMLMacros.h"

#include "documents/DocumentServices.h"
#include "platform/ui/ScriptedPrompts.h"
#include "preferences/clsProgramPreferences.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace macrotest {

inline QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeBytes(const QString &path, const QByteArray &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

inline QByteArray macroFile(const QByteArray &body, const QByteArray &detail = "Zelmor Macro File")
{
    return "<root><header><name>Zelmor Terminal Emulator</name><detail>" + detail +
           "</detail><version>3.0.162</version></header>" + body + "</root>";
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

class Fixture : public ::testing::Test
{
protected:
    Fixture()
    {
        ToolDocumentFile::forgetFailedReads();
        MacroTable.clear();
        savedFile = objPreferences.FileMacros;
        savedDir = objPreferences.ConfigurationDirectory;
        objPreferences.ConfigurationDirectory = dir.path();
        objPreferences.FileMacros = path(QStringLiteral("My Command Macros.zmf"));
        documentServices().rebuildMacroMenu = [this] { ++rebuilds; };
    }
    ~Fixture() override
    {
        ToolDocumentFile::forgetFailedReads();
        MacroTable.clear();
        objPreferences.FileMacros = savedFile;
        objPreferences.ConfigurationDirectory = savedDir;
        documentServices().rebuildMacroMenu = {};
        documentServices().saveFormPosition = {};
        documentServices().restoreFormPosition = {};
    }
    QString path(const QString &name) const { return dir.filePath(name); }
    bool read(const QByteArray &body, const QByteArray &detail = "Zelmor Macro File")
    {
        writeBytes(path("t.zmf"), macroFile(body, detail));
        QString p = path("t.zmf");
        return RecallMacros(p);
    }

    QTemporaryDir dir;
    ui::ScriptedPrompts prompts;
    QString savedFile, savedDir;
    int rebuilds = 0;
};

} // namespace macrotest
