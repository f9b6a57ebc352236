/*
 * Points the program's folder variables at paths below a temporary folder and resets its global
 * objects before and after each test. The first value of each variable set through setEnv stays in
 * savedEnv, from which TearDown restores the environment. A derived fixture with its own SetUp
 * must call this one before it writes settings or files.
 */
#pragma once

#include "foundation/ProgramLocations.h"
#include "foundation/clsLogger.h"
#include "foundation/clsRegistryInstance.h"
#include "platform/automation/Variant.h"
#include "preferences/clsProgramPreferences.h"
#include "shell/SingleInstance.h"
#include "shell/modStartup.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

// A start-up in folders of its own: data, configuration (with the registry store), state,
// runtime and XDG data folders below one temporary folder. Puts everything back afterwards.
class StartupFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        setEnv("ZELMOR_DATA_DIR", path("data"));
        setEnv("ZELMOR_CONFIG_DIR", path("config"));
        setEnv("ZELMOR_STATE_DIR", path("state"));
        setEnv("XDG_DATA_HOME", path("xdg-data"));
        // Only the runtime folder is created here; the other variables name paths that may not
        // exist yet.
        ASSERT_TRUE(ProgramLocations::ensureDirectory(path("run")));
        setEnv("XDG_RUNTIME_DIR", path("run"));
        resetGlobals();
    }

    void TearDown() override
    {
        // Runs while the variables still name the test's folders.
        resetGlobals();
        for (const auto &[name, value] : savedEnv) {
            if (value.isNull())
                qunsetenv(name.c_str());
            else
                qputenv(name.c_str(), value);
        }
    }

    void resetGlobals()
    {
        ResetProgramInstance();
        objLogger.DisableLogging();
        objLogger.setLogFilePath(QString());
        objRegistry.reset();
        ApplicationDataDirectory.clear();
        StartupCommandLine.clear();
        objPreferences = clsProgramPreferences();
    }

    QString path(const QString &relative) const { return root.filePath(relative); }

    void setEnv(const char *name, const QString &value)
    {
        // Only the first call for a name saves: a test that sets ZELMOR_DATA_DIR again after SetUp
        // still gets the outside value back. A null array marks a variable that was unset, as
        // distinct from one set to nothing.
        if (!savedEnv.count(name))
            savedEnv[name] = qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray();
        qputenv(name, QFile::encodeName(value));
    }

    // A value of the program's settings key, written as the preferences dialog writes it.
    void setSetting(const QString &section, const QString &name, const QString &value)
    {
        objRegistry->InitializeRegistrySettings(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Drovane\\Zelmor"));
        ASSERT_TRUE(objRegistry->SettingSet(section, name, automation::Variant(value)));
    }

    static void writeFile(const QString &file, const QByteArray &bytes)
    {
        // Opening for writing creates no parent folders; an existing file is replaced.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    static QByteArray readFile(const QString &file)
    {
        QFile f(file);
        // A file that cannot be opened reads as "<missing>", an empty one as no bytes.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir root;
    std::map<std::string, QByteArray> savedEnv;
};
