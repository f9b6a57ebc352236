#pragma once

// The custom data format table, the preferences the tools read and a temporary
// configuration folder, put back after each test; scripted prompts answer every box.

#include "tests/tools/library/TestGridKind.h"
#include "tools/converter/CustomDataFormatTable.h"

#include "documents/DocumentServices.h"
#include "dvConverter2/Convert.h"
#include "preferences/clsProgramPreferences.h"

namespace convertertest {

using testkind::readBytes;
using testkind::writeBytes;

// The custom conversion of data with the table as it stands.
inline QByteArray custom(const QByteArray &data)
{
    dvConverter2::Convert conv;
    conv.Delimiter = ",";
    conv.setCustomDataType(CustomDataFormatRecords());
    return conv.convert(data, 11);
}

// A custom-data-format document with the given body under root.
inline QByteArray document(const QByteArray &body, const QByteArray &detail = "Zelmor Custom Data Format File")
{
    return testkind::document(body, detail);
}

class Fixture : public testkind::Fixture
{
protected:
    Fixture()
    {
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
        CustomDataFormatTable = {};
        objPreferences.FileCustomData = saved;
        objPreferences.ConfigurationDirectory = savedDir;
        objPreferences.DataConverterFormat = savedFormat;
        objPreferences.DataConverterGroupBytes = savedGroup;
        objPreferences.DataConverterEnabled = savedEnabled;
        documentServices().saveFormPosition = {};
        documentServices().restoreFormPosition = {};
    }

    QString saved, savedDir;
    qint16 savedFormat = 0, savedGroup = 0;
    bool savedEnabled = false;
};

} // namespace convertertest
