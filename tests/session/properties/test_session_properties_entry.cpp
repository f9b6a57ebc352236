/*
 * Opens the property sheet of the default session twice, first ending it with Cancel and then with
 * OK, and checks that only OK leaves a session file. A show hook stands in for the user: it notes
 * what the sheet holds and presses the button before the opening call returns.
 */
#include "session/properties/frmSessionProperties.h"

#include "model/SessionLocations.h"
#include "model/clsSession.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// The sheet is opened on session.default and writes the object back only on OK.
TEST(SessionPropertiesEntry, DefaultSessionSheetWritesOnlyOnOk)
{
    ASSERT_TRUE(QDir().mkpath(SessionLocations::ConfigurationDirectory()));
    const QString path = SessionLocations::DefaultSessionFile();
    for (const bool ok : {false, true}) {
        QFile::remove(path);
        QString shownFile;
        qint32 parent = 0;
        bool existedWhileShown = false;
        frmSessionProperties::setShowHook([&](frmSessionProperties &sheet) {
            shownFile = sheet.objS()->sSessionFile;
            parent = sheet.parentIDX();
            existedWhileShown = QFile::exists(path);
            // Loading has just made the file; with it removed, a file found afterwards can only
            // come from the button.
            QFile::remove(path);
            if (ok)
                sheet.cmdDone_Click();
            else
                sheet.cmdCancel_Click();
        });
        EditDefaultSessionProperties();
        EXPECT_EQ(shownFile, path);
        EXPECT_EQ(parent, -1);
        EXPECT_TRUE(existedWhileShown); // loading the default session made the file
        EXPECT_EQ(QFile::exists(path), ok);
        EXPECT_EQ(SessionProperties().window(), nullptr);
    }
    // The hook refers to locals of the loop, so it must not outlive them.
    frmSessionProperties::setShowHook(nullptr);
}

} // namespace
