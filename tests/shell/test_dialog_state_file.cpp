// What the file dialogs remember between uses (the folders visited) stays in the program's
// own settings folder, readable by its owner only, whatever the umask.
#include "tests/shell/StartupFixture.h"

#include "platform/ui/QtPrompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QTimer>

#include <sys/stat.h>

namespace {

// Runs every test with an empty umask, so that whatever the program creates without asking for
// narrower rights comes out open to group and others, and the mode checks catch it. The umask
// belongs to the whole process, hence the restore in TearDown.
class DialogStateFile : public StartupFixture
{
protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        setEnv("XDG_CONFIG_HOME", path("xdg-config"));
        ASSERT_TRUE(QDir().mkpath(path("xdg-config")));
        ASSERT_TRUE(QDir().mkpath(path("visited folder")));
        savedMask = ::umask(0);
    }
    void TearDown() override
    {
        ::umask(savedMask);
        StartupFixture::TearDown();
    }

    std::optional<int> start()
    {
        setSetting(QStringLiteral("load"), QStringLiteral("splash"), QStringLiteral("false"));
        StartupHooks hooks;
        hooks.arguments = [] { return QStringList(); };
        hooks.showMainWindow = [] {};
        hooks.versionTwoLocations = [] { return QStringList(); };
        hooks.hasDisplay = [] { return false; };
        return Main(hooks);
    }

    // The program's open-file dialog, shown in the visited folder and closed by Cancel.
    void useFileDialog()
    {
        QTimer cancel;
        bool shown = false;
        // openFile blocks while the dialog is up, so the timer closes it from inside the dialog's
        // own loop. It fires every 20 ms until a QFileDialog is the active modal widget. The shown
        // flag proves that one really came up, which a false result from openFile alone would not.
        QObject::connect(&cancel, &QTimer::timeout, [&] {
            if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
                shown = true;
                dialog->reject();
            }
        });
        cancel.start(20);
        ui::QtPrompts prompts;
        ui::FileDialogRequest request;
        request.title = QStringLiteral("Open");
        request.folder = path("visited folder");
        QString chosen;
        EXPECT_FALSE(prompts.openFile(request, &chosen));
        EXPECT_TRUE(shown);
    }

    static int mode(const QString &file)
    {
        struct stat st {};
        // The mask keeps the setuid, setgid and sticky bits along with the rwx bits, so 0600 means
        // exactly that. When stat fails the result is -1, which matches no expected mode.
        return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    }

    mode_t savedMask = 0;
};

TEST_F(DialogStateFile, TheDialogsStateIsKeptOwnerOnlyInTheSettingsFolder)
{
    ASSERT_EQ(start(), std::nullopt);
    useFileDialog();
    const QString state = path("config/QtProject.conf");
    EXPECT_EQ(mode(state), 0600);
    EXPECT_TRUE(readFile(state).contains("visited folder")) << readFile(state).toStdString();
    // Nothing of it in the configuration home that every program shares.
    EXPECT_FALSE(QFile::exists(path("xdg-config/QtProject.conf")));
    EXPECT_EQ(mode(path("config")), 0700);
}

TEST_F(DialogStateFile, AStateFileOthersCouldReadIsMadeOwnerOnlyAtStart)
{
    writeFile(path("config/QtProject.conf"), "[FileDialog]\nlastVisited=file:///tmp\n");
    // chmod takes no notice of the umask, so the file certainly starts out as 0666.
    ASSERT_EQ(::chmod(QFile::encodeName(path("config/QtProject.conf")).constData(), 0666), 0);
    ASSERT_EQ(start(), std::nullopt);
    // Checked before any dialog is used, so it is the start that narrows the mode; the second
    // check covers the file after a dialog.
    EXPECT_EQ(mode(path("config/QtProject.conf")), 0600);
    useFileDialog();
    EXPECT_EQ(mode(path("config/QtProject.conf")), 0600);
}

} // namespace
