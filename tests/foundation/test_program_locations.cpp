/*
 * Checks where the program looks for its data, configuration, state and shipped files as
 * environment variables change, and that the folders it creates are closed to other users. The
 * tests change the environment of the whole process, so a guard object records the old values and
 * restores them when the test ends. Paths point into temporary folders, which keeps the real home
 * out of it.
 */
#include "foundation/ProgramLocations.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Sets environment variables for one test and puts the old values back after it.
class EnvGuard
{
public:
    // A null value unsets the variable. The name is kept as a bare pointer until the destructor
    // runs, so it must live that long, as a string literal does.
    void set(const char *name, const QString &value)
    {
        // An unset variable and an empty one both read as empty bytes, so whether it was set is
        // recorded separately.
        m_saved.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value.toLocal8Bit());
    }
    ~EnvGuard()
    {
        // Going backwards matters when one name was set twice: the oldest saved value is written
        // last and wins.
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->wasSet)
                qputenv(it->name, it->value);
            else
                qunsetenv(it->name);
        }
    }

private:
    struct Saved { const char *name; QByteArray value; bool wasSet; };
    QList<Saved> m_saved;
};

} // namespace

TEST(ProgramLocations, OverridesWinAndNewFoldersAreOwnerOnly)
{
    QTemporaryDir tmp;
    EnvGuard env;
    env.set("ZELMOR_DATA_DIR", tmp.path() + "/d/a/t/a");
    env.set("ZELMOR_CONFIG_DIR", tmp.path() + "/conf");
    // The test program's main gives this variable a value, so it has to be unset for the fallback
    // to show.
    env.set("ZELMOR_STATE_DIR", QString());

    EXPECT_EQ(ProgramLocations::dataDirectory(), tmp.path() + "/d/a/t/a");
    EXPECT_EQ(ProgramLocations::configDirectory(), tmp.path() + "/conf");
    // Without its own override the state folder follows the config override.
    EXPECT_EQ(ProgramLocations::stateDirectory(), tmp.path() + "/conf");
    // The list includes a parent folder made on the way, which must get mode 0700 just like the
    // last one.
    for (const QString &p : {tmp.path() + "/d", tmp.path() + "/d/a/t/a", tmp.path() + "/conf"}) {
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(p).constData(), &st), 0) << p.toStdString();
        EXPECT_TRUE(S_ISDIR(st.st_mode)) << p.toStdString();
        EXPECT_EQ(st.st_mode & 0777, 0700u)
            << p.toStdString();
    }
}

TEST(ProgramLocations, XdgFoldersWhenNotOverridden)
{
    QTemporaryDir tmp;
    EnvGuard env;
    env.set("ZELMOR_DATA_DIR", QString());
    env.set("ZELMOR_CONFIG_DIR", QString());
    env.set("ZELMOR_STATE_DIR", QString());
    env.set("XDG_DATA_HOME", tmp.path() + "/share");
    env.set("XDG_CONFIG_HOME", tmp.path() + "/config");
    env.set("XDG_STATE_HOME", tmp.path() + "/state");

    EXPECT_EQ(ProgramLocations::dataDirectory(), tmp.path() + "/share/Drovane/Zelmor");
    EXPECT_EQ(ProgramLocations::configDirectory(), tmp.path() + "/config/Drovane/Zelmor");
    EXPECT_EQ(ProgramLocations::stateDirectory(), tmp.path() + "/state/Drovane/Zelmor");
}

TEST(ProgramLocations, AFileInTheWayIsAnErrorNotAFolder)
{
    QTemporaryDir tmp;
    QFile f(tmp.path() + "/taken");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_FALSE(ProgramLocations::ensureDirectory(tmp.path() + "/taken"));
    // A folder cannot be made below a regular file either, and an empty path is refused.
    EXPECT_FALSE(ProgramLocations::ensureDirectory(tmp.path() + "/taken/below"));
    EXPECT_FALSE(ProgramLocations::ensureDirectory(QString()));
}

TEST(ProgramLocations, ShippedFilesLieBesideTheExecutable)
{
    EnvGuard env;
    env.set("ZELMOR_SHARE_DIR", QString());
    const QString dir = ProgramLocations::sharedFilesDirectory();
    EXPECT_TRUE(dir.endsWith("/share/zelmor")) << dir.toStdString();
    EXPECT_TRUE(QFileInfo(dir).isDir()) << dir.toStdString();
}
