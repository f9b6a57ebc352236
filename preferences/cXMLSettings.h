#pragma once

#include <QString>

// The preferences file's writer and reader. Holds no settings: each call works on
// objPreferences and on the main window's bars (MainWindowLinks).
class cXMLSettings
{
public:
    // Builds the document from the current settings and writes it to path whole, replacing
    // the old file only once the new one is complete. False after a failure, which has
    // been shown to the user.
    bool SaveXMLPreferences(const QString &path);

    // Reads path into objPreferences and the main window's bars. A missing file changes
    // nothing; every failure is shown to the user and ends the read, keeping what was read.
    void LoadXMLPreferences(const QString &path);

    // After LoadXMLPreferences: false when the file was refused or a failure ended the read
    // early (true also when there was no file).
    bool lastReadComplete() const { return m_readComplete; }

private:
    bool m_readComplete = true;
};
