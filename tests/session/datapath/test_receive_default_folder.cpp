// The receive dialog's default folder: the desktop's documents folder, made when it does
// not exist yet.
#include "foundation/ProgramLocations.h"
#include "platform/transports/SerialControl.h"
#include "platform/ui/ScriptedPrompts.h"
#include "preferences/clsProgramPreferences.h"
#include "session/datapath/frmReceiveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Points the environment and the global directories into a temporary home, so that the real
// documents folder is neither read nor created, and puts them back afterwards.
class ReceiveDefaultFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        savedHome = qgetenv("HOME");
        savedConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + "/.config"));
        savedData = ApplicationDataDirectory;
        // The values fill the struct by position and are all strings, so a changed order would
        // compile and restore the wrong directories.
        saved = {objPreferences.SessionDirectory, objPreferences.ScriptsDirectory, objPreferences.ConfigurationDirectory,
                 objPreferences.LogDirectory, objPreferences.FileTransferDirectory};
        ApplicationDataDirectory = home.path() + "/data";
    }
    void TearDown() override
    {
        qputenv("HOME", savedHome);
        // A null array means the variable was unset, which differs from set but empty, so it is
        // removed again.
        if (savedConfig.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", savedConfig);
        ApplicationDataDirectory = savedData;
        objPreferences.SessionDirectory = saved.SessionDirectory;
        objPreferences.ScriptsDirectory = saved.ScriptsDirectory;
        objPreferences.ConfigurationDirectory = saved.ConfigurationDirectory;
        objPreferences.LogDirectory = saved.LogDirectory;
        objPreferences.FileTransferDirectory = saved.FileTransferDirectory;
    }

    QTemporaryDir home;
    QByteArray savedHome, savedConfig;
    QString savedData;
    struct {
        QString SessionDirectory, ScriptsDirectory, ConfigurationDirectory, LogDirectory, FileTransferDirectory;
    } saved;
    ui::ScriptedPrompts prompts;
    transports::SerialControl control; // never opened
};

TEST_F(ReceiveDefaultFolder, IsTheDesktopsDocumentsFolderMadeWhenMissing)
{
    const struct {
        const char *userDirs; // the desktop's user-dirs.dirs, none when null
        const char *folder;
    } cases[] = {
        {nullptr, "/Documents"},
        {"XDG_DOCUMENTS_DIR=\"$HOME/Papers/Lab\"\n", "/Papers/Lab"},
    };
    for (const auto &c : cases) {
        // This deletes the home folder itself, with what the previous case created; the mkpath
        // below brings it back under the same path.
        QDir(home.path()).removeRecursively();
        QDir().mkpath(home.path() + "/.config");
        if (c.userDirs) {
            // The file object ends with this block, which closes and flushes it before Load runs.
            QFile f(home.path() + "/.config/user-dirs.dirs");
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.userDirs);
        }
        objPreferences.Load();
        const QString folder = home.path() + QLatin1String(c.folder);
        EXPECT_EQ(objPreferences.FileTransferDirectory, folder + "/") << c.folder;
        // Load only works out the path, for example home plus "/Papers/Lab/"; the folder appears
        // with the dialog's Init, missing parents included.
        EXPECT_FALSE(QFileInfo::exists(folder)) << c.folder;

        frmReceiveFile r;
        r.Init(&control, "", "", "ZMODEM");
        EXPECT_EQ(r.txtFolder->text(), folder + "/") << c.folder;
        EXPECT_TRUE(QFileInfo(folder).isDir()) << c.folder;
        // Qt keeps permissions in hex digits, the last two being group and others, so the mask
        // demands a folder open to its owner alone: 0x7700 & 0x0077 is 0.
        EXPECT_EQ(QFile::permissions(folder).toInt() & 0x0077, 0) << c.folder;
    }
}

} // namespace
