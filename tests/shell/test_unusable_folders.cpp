#include "StartupFixture.h"

#include "platform/ui/ScriptedPrompts.h"

#include <QCoreApplication>
#include <QProcess>

#include <unistd.h>

namespace {

// Places the program and the libraries of its build beside it in `folder` (bin/, lib/), linked
// where the file system allows and copied where not, so that a user who cannot enter the build
// folder (a checkout in the superuser's home) can still run it. Returns false with the reason.
bool placeProgramIn(const QString &folder, QString *reason)
{
    const QString bin = folder + QStringLiteral("/bin"), lib = folder + QStringLiteral("/lib");
    if (!QDir().mkpath(bin) || !QDir().mkpath(lib)) {
        *reason = QStringLiteral("cannot make ") + folder;
        return false;
    }
    const QString built = QCoreApplication::applicationDirPath();
    QStringList files{built + QStringLiteral("/zelmor")};
    for (const QFileInfo &library : QDir(built + QStringLiteral("/../lib")).entryInfoList({QStringLiteral("*.so")}, QDir::Files))
        files << library.absoluteFilePath();
    for (const QString &file : files) {
        const QString place = (file == files.first() ? bin : lib) + QLatin1Char('/') + QFileInfo(file).fileName();
        if (::link(QFile::encodeName(file).constData(), QFile::encodeName(place).constData()) != 0 && !QFile::copy(file, place)) {
            *reason = QStringLiteral("cannot place ") + file + QStringLiteral(" in ") + place;
            return false;
        }
    }
    return true;
}

class UnusableFoldersTest : public StartupFixture
{
protected:
    // The program itself, started on a platform without a screen with the folders as set.
    struct Ended {
        int status = -1;
        QString errors;
    };
    Ended runProgram(const QStringList &asUser = {}, QString zelmor = {}, const QString &libraries = {})
    {
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        if (!libraries.isEmpty())
            env.insert("LD_LIBRARY_PATH", libraries);
        program.setProcessEnvironment(env);
        if (zelmor.isEmpty())
            zelmor = QCoreApplication::applicationDirPath() + QStringLiteral("/zelmor");
        program.setProgram(asUser.isEmpty() ? zelmor : asUser.first());
        program.setArguments(asUser.isEmpty() ? QStringList() : asUser.mid(1) + QStringList{zelmor});
        program.start();
        EXPECT_TRUE(program.waitForFinished(60000)) << "the program ends";
        return {program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1,
                QString::fromLocal8Bit(program.readAllStandardError())};
    }
};

// A data, settings or state folder the program cannot use ends the start with a line
// naming the folder and the reason, and no window: a file where the folder should be, and
// a folder the user cannot enter.
TEST_F(UnusableFoldersTest, EachFolderIsNamedWithTheReason)
{
    writeFile(path("a-file"), "x");
    const struct {
        const char *variable;
        const char *kind;
        QString folder;
        const char *reason;
    } cases[] = {
        {"ZELMOR_DATA_DIR", "data", path("a-file"), "Not a directory"},
        {"ZELMOR_DATA_DIR", "data", path("a-file/below"), "Not a directory"},
        {"ZELMOR_CONFIG_DIR", "settings", path("a-file"), "Not a directory"},
        {"ZELMOR_STATE_DIR", "state", path("a-file"), "Not a directory"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.folder.toStdString() + " as the " + c.kind + " folder");
        const QByteArray was = qgetenv(c.variable);
        setEnv(c.variable, c.folder);
        const Ended ended = runProgram();
        EXPECT_EQ(ended.status, 1);
        EXPECT_EQ(ended.errors.count("zelmor: "), 1) << ended.errors.toStdString();
        EXPECT_TRUE(ended.errors.contains(QString("zelmor: The %1 folder %2 cannot be used: %3\n").arg(c.kind, c.folder, c.reason)))
            << ended.errors.toStdString();
        setEnv(c.variable, QFile::decodeName(was));
    }

    // A data folder the user cannot enter. The superuser enters any folder: then the program
    // runs as the user nobody, who can reach the other folders but not this one. The build may
    // lie where nobody cannot enter (the superuser's home), so nobody runs a copy placed here.
    ASSERT_TRUE(QDir().mkpath(path("locked")));
    QStringList asUser;
    QString zelmor, libraries;
    if (::geteuid() == 0) {
        ASSERT_TRUE(QFile::setPermissions(root.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                           | QFile::ExeGroup | QFile::ExeOther));
        for (const char *folder : {"config", "state", "program"}) {
            ASSERT_TRUE(QDir().mkpath(path(folder)));
            ASSERT_TRUE(QFile::setPermissions(path(folder), QFileDevice::Permissions(0x7777)));
        }
        QString reason;
        ASSERT_TRUE(placeProgramIn(path("program"), &reason)) << reason.toStdString();
        zelmor = path("program/bin/zelmor");
        libraries = path("program/lib");
        asUser = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
        // The temporary folder itself may lie where nobody cannot go (TMPDIR in a private folder).
        QProcess probe;
        probe.start(asUser.first(), asUser.mid(1) + QStringList{"test", "-x", zelmor});
        ASSERT_TRUE(probe.waitForFinished(60000));
        if (probe.exitCode() != 0)
            GTEST_SKIP() << "the user nobody cannot reach " << zelmor.toStdString()
                         << ": this case needs a temporary folder that other users can enter (TMPDIR)";
    }
    ASSERT_TRUE(QFile::setPermissions(path("locked"), QFileDevice::Permissions()));
    setEnv("ZELMOR_DATA_DIR", path("locked"));
    const Ended ended = runProgram(asUser, zelmor, libraries);
    QFile::setPermissions(path("locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(ended.status, 1);
    EXPECT_EQ(ended.errors.count("zelmor: "), 1) << ended.errors.toStdString();
    EXPECT_TRUE(ended.errors.contains(QString("zelmor: The data folder %1 cannot be used: Permission denied\n").arg(path("locked"))))
        << ended.errors.toStdString();
}

// Where there is a display, the same message shows in one box, every unusable folder in it,
// and the start ends before a window opens.
TEST_F(UnusableFoldersTest, WithADisplayOneBoxNamesEachFolder)
{
    writeFile(path("a-file"), "x");
    setEnv("ZELMOR_CONFIG_DIR", path("a-file"));
    setEnv("ZELMOR_STATE_DIR", path("a-file/state"));
    ui::ScriptedPrompts prompts;
    int windows = 0;
    StartupHooks hooks;
    hooks.arguments = [] { return QStringList(); };
    hooks.showMainWindow = [&] { ++windows; };
    hooks.hasDisplay = [] { return true; };
    EXPECT_EQ(Main(hooks), 1);
    EXPECT_EQ(windows, 0);
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(prompts.shown().first().kind, "message");
    EXPECT_EQ(prompts.shown().first().text,
              "Zelmor cannot start.\r\n\r\n"
              "The settings folder " + path("a-file") + " cannot be used: Not a directory\r\n"
              "The state folder " + path("a-file/state") + " cannot be used: Not a directory");
}

} // namespace
