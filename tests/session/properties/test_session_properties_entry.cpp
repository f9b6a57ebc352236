#include "session/properties/frmSessionProperties.h"

#include "session/model/SessionLocations.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

// The sheet is opened on session.default and writes the object back only when saved.
TEST(SessionPropertiesEntry, DefaultSessionSheetWritesOnlyWhenSaved)
{
    ASSERT_TRUE(QDir().mkpath(SessionLocations::ConfigurationDirectory()));
    const QString path = SessionLocations::DefaultSessionFile();
    for (const bool save : {false, true}) {
        QFile::remove(path);
        QString shownFile;
        bool existedWhileShown = false;
        frmSessionProperties::setShowHook([&](frmSessionProperties &sheet) {
            shownFile = sheet.lblSessionFile->text();
            existedWhileShown = QFile::exists(path);
            QFile::remove(path);
            return save;
        });
        EditDefaultSessionProperties();
        EXPECT_EQ(shownFile, path);
        EXPECT_TRUE(existedWhileShown); // loading the default session made the file
        EXPECT_EQ(QFile::exists(path), save);
    }
    frmSessionProperties::setShowHook(nullptr);
}

} // namespace
