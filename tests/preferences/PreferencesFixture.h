/*
 * Gives each preferences test its own folders, default preferences and a filled main window. The
 * data directory, program folder and objPreferences are process-wide, so SetUp redirects or resets
 * them and TearDown undoes that; a derived fixture that overrides either must call it. A test can
 * call newWindow() again to imitate a restart, as the files and objPreferences are left alone.
 */
#pragma once

#include "foundation/ProgramLocations.h"
#include "manager/modQuickConnect.h"
#include "platform/bars/CommandBand.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "platform/ui/ScriptedPrompts.h"
#include "preferences/MainWindowLinks.h"
#include "preferences/clsProgramPreferences.h"
#include "shell/frmMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// GoogleTest finds this through the argument's namespace, so it has to stay in the global one
// beside QString; failures then show readable text.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

// A fresh preferences object, a main window with its bars (two modems in the modem list),
// a data folder and a program folder in a temporary folder, and scripted prompts.
class PreferencesFixture : public ::testing::Test
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        dataDir = tmp.path() + "/data";
        programDir = tmp.path() + "/program";
        QDir().mkpath(dataDir);
        QDir().mkpath(programDir);
        m_savedData = ApplicationDataDirectory;
        ApplicationDataDirectory = dataDir;
        clsProgramPreferences::setProgramFolder(programDir);
        objPreferences = clsProgramPreferences();
        SelectedQuickConnectMethod = 0;
        newWindow();
    }

    void TearDown() override
    {
        // The window goes first, so that it is destroyed while this test's preferences and folders
        // are still in place.
        window.reset();
        objPreferences = clsProgramPreferences();
        clsProgramPreferences::setProgramFolder(QString());
        ApplicationDataDirectory = m_savedData;
        mainWindowLinks().showWindowSlotDialog = nullptr;
    }

    // A new main window as start-up leaves it before the preferences are read.
    void newWindow()
    {
        // Without this reset the new window would be built before the assignment destroyed the old
        // one, and two would exist for a moment.
        window.reset();
        window = std::make_unique<frmMain>();
        CommandTool *modems = tool("tbQuickConnect", "QCModemSelect");
        modems->addItem("Modem A", 1);
        modems->addItem("Modem B", 2);
        for (const char *baud : {"1200", "9600", "115200"})
            tool("tbQuickConnect", "QCComBaud")->addItem(baud);
        // COM3 is the second entry, so a port's number and its place in the list differ.
        for (const char *port : {"COM1", "COM3"})
            tool("tbQuickConnect", "QCComPort")->addItem(port);
        for (const char *parity : {"N", "E", "O", "M", "S"})
            tool("tbQuickConnect", "QCComParity")->addItem(parity);
        for (const char *bits : {"4", "5", "6", "7", "8"})
            tool("tbQuickConnect", "QCComData")->addItem(bits);
        for (const char *bits : {"1", "2"})
            tool("tbQuickConnect", "QCComStop")->addItem(bits);
    }

    // These look in the current window at each call; fetch bars and tools again after newWindow().
    CommandBar &bar() { return *window->abMenu(); }
    CommandTool *tool(const char *band, const char *key) { return bar().tool(band, key); }
    CommandBand *band(const char *name) { return bar().band(name); }

    // Missing parent folders are created and an existing file is overwritten. A failed ASSERT
    // leaves only this helper, not the calling test.
    static void writeFile(const QString &path, const QByteArray &data)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    // A file that cannot be opened and an empty one both give an empty array.
    static QByteArray readFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir tmp;
    QString dataDir;
    QString programDir;
    // Installed from the fixture's construction until after TearDown, so it also answers boxes
    // shown while a window is built or destroyed.
    ui::ScriptedPrompts prompts;
    std::unique_ptr<frmMain> window;

private:
    QString m_savedData;
};
