#include "foundation/ProgramLocations.h"
#include "platform/ui/ScriptedPrompts.h"
#include "preferences/cXMLSettings.h"
#include "preferences/clsProgramPreferences.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A preferences file with count elements of the name nested inside "settings", each
// holding the text.
QByteArray nestedPreferences(int count, const QByteArray &name, const QByteArray &text)
{
    return "<root><header><name>Zelmor Terminal Emulator</name></header><settings>"
           + QByteArray("<" + name + ">" + text).repeated(count) + QByteArray("</" + name + ">").repeated(count)
           + "</settings></root>";
}

void writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

} // namespace

// A preferences file nested far deeper than the program writes is a damaged file: start-up
// loading shows the file error at once and goes on with what it has.
TEST(PreferencesNesting, DeepFileIsDamagedAtStartUp)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString savedData = ApplicationDataDirectory;
    ApplicationDataDirectory = tmp.path() + "/data";
    clsProgramPreferences::setProgramFolder(tmp.path() + "/program");
    QDir().mkpath(ApplicationDataDirectory);
    QDir().mkpath(tmp.path() + "/program");
    ui::ScriptedPrompts prompts;

    objPreferences = clsProgramPreferences();
    objPreferences.Splash = 3;
    writeFile(ApplicationDataDirectory + "/Config/preferences.xml", nestedPreferences(20000, "UserSettings", "0123456789"));
    objPreferences.Load();
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(prompts.lastMessage().title, "File Error");
    EXPECT_EQ(prompts.lastMessage().text, "Load XML Preferences: Unxpected File error: "
                                          "The document is nested deeper than 256 elements");
    EXPECT_EQ(objPreferences.Splash, 3);

    // The reader alone, at the bound and one level beyond ("root" and "settings" are the
    // first two levels; an unknown group is skipped).
    const QString file = tmp.path() + "/p.xml";
    for (const int count : {254, 255}) {
        SCOPED_TRACE(count);
        prompts.clear();
        writeFile(file, nestedPreferences(count, "Unknown", ""));
        cXMLSettings xml;
        xml.LoadXMLPreferences(file);
        EXPECT_EQ(xml.lastReadComplete(), count == 254);
        EXPECT_EQ(prompts.shown().size(), count == 254 ? 0 : 1);
    }

    objPreferences = clsProgramPreferences();
    clsProgramPreferences::setProgramFolder(QString());
    ApplicationDataDirectory = savedData;
}
