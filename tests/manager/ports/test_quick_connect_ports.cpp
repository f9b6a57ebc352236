/*
 * Checks how serial ports reach the quick-connect box and the preferences dialog, and how a
 * manager offers its session folder to that dialog. The tests work on state shared by the whole
 * process: the quick-connect bar pointer, the availability table, the INI path, the preferences
 * and the set of service callbacks. The first two tests therefore put the bar, table, path and
 * callbacks they used back to empty at their end.
 */
#include "manager/frmManager.h"
#include "manager/modQuickConnect.h"
#include "manager/modQuickConnectPorts.h"

#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "platform/ui/ScriptedPrompts.h"
#include "preferences/PreferencesDialogServices.h"
#include "preferences/clsProgramPreferences.h"
#include "session/connection/modComPort.h"

#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(QuickConnectPorts, PortBoxListsTheAvailablePortsInOrder)
{
    QMainWindow window;
    CommandBar bar(&window);
    BuildQuickConnectBand(bar);
    setQuickConnectBar(&bar);
    CommandTool *box = bar.tool(QStringLiteral("tbQuickConnect"), QStringLiteral("QCComPort"));
    // An old entry that must vanish, which shows that filling clears the list first.
    box->addItem(QStringLiteral("stale"));
    ComPortAvailabilityTable.fill(QString());
    // Index n stands for port COMn+1, so 0 gives COM1 and 255 gives COM256. Only "true" is listed;
    // both "false" and an empty entry are left out.
    ComPortAvailabilityTable[0] = QStringLiteral("true");
    ComPortAvailabilityTable[3] = QStringLiteral("false");
    ComPortAvailabilityTable[255] = QStringLiteral("true");
    FillQuickConnectComPorts();
    ASSERT_EQ(box->listCount(), 2);
    EXPECT_EQ(box->listText(0), QStringLiteral("COM1"));
    EXPECT_EQ(box->listText(1), QStringLiteral("COM256"));

    // A bar without the band: the failure is shown, and the call returns.
    ui::ScriptedPrompts prompts;
    QMainWindow other;
    CommandBar empty(&other);
    setQuickConnectBar(&empty);
    FillQuickConnectComPorts();
    EXPECT_EQ(prompts.lastMessage().title, QStringLiteral("DEBUG"));
    // The bar is a local object, so the shared pointer to it is dropped before it is destroyed.
    setQuickConnectBar(nullptr);
    ComPortAvailabilityTable.fill(QString());
}

TEST(QuickConnectPorts, InstalledServicesListMappedPortsAndRunDiscovery)
{
    QTemporaryDir dir;
    objPreferences.ConfigurationDirectory = dir.path();
    SetComIniPath(dir.filePath(QStringLiteral("com.ini")));
    const QString device = dir.filePath(QStringLiteral("ttyA"));
    // Creates an empty file so that the mapped device path exists.
    QFile(device).open(QIODevice::WriteOnly);
    QFile ini(dir.filePath(QStringLiteral("com.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(("[Settings]\r\nport.250.device=" + device + "\r\nport.250.enabled=False\r\n").toLatin1());
    ini.close();

    InstallQuickConnectPortServices();
    PreferencesDialogServices &services = preferencesDialogServices();
    bool listed = false;
    for (const auto &p : services.availableComPorts())
        listed = listed || (p.number == 250 && p.device == device);
    EXPECT_TRUE(listed);
    services.detectComPorts();
    // Port 250 sits at index 249. It is mapped but not enabled, so discovery marks it "false",
    // although the list above still includes it.
    EXPECT_EQ(ComPortAvailabilityTable[249], QStringLiteral("false"));
    // services is a reference to the shared set, so this assignment removes the installed
    // callbacks for later tests.
    services = PreferencesDialogServices();
    SetComIniPath(QString());
    ComPortAvailabilityTable.fill(QString());
}

TEST(QuickConnectPorts, ManagerAnswersForItsFolderWhileItExists)
{
    objPreferences.SessionDirectory = QStringLiteral("/a");
    {
        frmManager manager;
        auto &services = preferencesDialogServices();
        EXPECT_EQ(services.managerSessionDirectory(), std::optional<QString>(QStringLiteral("/a")));
        objPreferences.SessionDirectory = QStringLiteral("/b");
        // The manager keeps its own copy of the folder, which takes the changed preference when
        // this callback runs.
        services.refreshSessionManager();
        EXPECT_EQ(manager.sSessionDir, QStringLiteral("/b"));
    }
    // The callback is gone once the manager is destroyed, so a caller has to test it before
    // calling.
    EXPECT_FALSE(bool(preferencesDialogServices().managerSessionDirectory));
}

} // namespace
