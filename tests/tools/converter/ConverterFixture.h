#pragma once

// The custom data format table, the preferences the tools read and a temporary
// configuration folder, put back after each test; scripted prompts answer every box.

#include "tools/converter/CustomDataFormatTable.h"
#include "tools/library/ToolDocumentFile.h"

#include "documents/DocumentServices.h"
#include "platform/ui/ScriptedPrompts.h"
#include "preferences/clsProgramPreferences.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace convertertest {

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

// A custom-data-format document with the given body under root.
inline QByteArray document(const QByteArray &body, const QByteArray &detail = "Zelmor Custom Data Format File")
{
    return "<root><header><name>Zelmor Terminal Emulator</name><detail>" + detail +
           "</detail><version>3.0.162</version></header>" + body + "</root>";
}

class Fixture : public ::testing::Test
{
protected:
    Fixture()
    {
        ToolDocumentFile::forgetFailedReads();
        CustomDataFormatTable = {};
        saved = objPreferences.FileCustomData;
        savedDir = objPreferences.ConfigurationDirectory;
        savedFormat = objPreferences.DataConverterFormat;
        savedGroup = objPreferences.DataConverterGroupBytes;
        savedEnabled = objPreferences.DataConverterEnabled;
        objPreferences.ConfigurationDirectory = dir.path();
        objPreferences.FileCustomData = path(QStringLiteral("My Custom Data Format.zcd"));
        objPreferences.DataConverterFormat = 0;
        objPreferences.DataConverterGroupBytes = 1;
        objPreferences.DataConverterEnabled = false;
    }
    ~Fixture() override
    {
        ToolDocumentFile::forgetFailedReads();
        CustomDataFormatTable = {};
        objPreferences.FileCustomData = saved;
        objPreferences.ConfigurationDirectory = savedDir;
        objPreferences.DataConverterFormat = savedFormat;
        objPreferences.DataConverterGroupBytes = savedGroup;
        objPreferences.DataConverterEnabled = savedEnabled;
        documentServices().saveFormPosition = {};
        documentServices().restoreFormPosition = {};
    }
    QString path(const QString &name) const { return dir.filePath(name); }
    int messages() const
    {
        int n = 0;
        for (const auto &s : prompts.shown())
            n += s.kind == QLatin1String("message");
        return n;
    }

    QTemporaryDir dir;
    ui::ScriptedPrompts prompts;
    QString saved, savedDir;
    qint16 savedFormat = 0, savedGroup = 0;
    bool savedEnabled = false;
};

} // namespace convertertest
