/*
 * Fills the serial port box of the quick-connect bar and gives the preferences dialog its port
 * functions. The installer stores four functions in the shared services object, and calls made
 * through it then arrive here, the refill of the box among them. While no bar is set, the refill
 * returns without doing anything.
 */
#include "manager/modQuickConnectPorts.h"

#include "manager/modQuickConnect.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "platform/ui/Prompts.h"
#include "platform/transports/SerialPortMap.h"
#include "preferences/ComPortFlags.h"
#include "preferences/PreferencesDialogServices.h"
#include "preferences/modErrorText.h"
#include "session/connection/modComPort.h"

#include <exception>

void FillQuickConnectComPorts()
{
    try {
        CommandBar *bar = quickConnectBar();
        if (!bar)
            return;
        CommandTool *ports = bar->tool(QStringLiteral("tbQuickConnect"), QStringLiteral("QCComPort"));
        ports->clearList();
        // Only the result 1 lets a number in, in ascending order: with 1 and 3 offered the box
        // reads COM1, COM3.
        for (int n = 1; n <= 256; ++n)
            if (IsComPortAvailable(n, false) == 1)
                ports->addItem(QStringLiteral("COM%1").arg(n));
        // With no port found, index 0 would name no entry.
        if (ports->listCount() > 0)
            ports->setListIndex(0);
    } catch (const std::exception &e) {
        ui::prompts().msgBox(QStringLiteral("Initialize quick connect method encoundered an error: \r\n")
                                 + errorDescription(e),
                             ui::vbInformation, QStringLiteral("DEBUG"));
    }
}

void InstallQuickConnectPortServices()
{
    PreferencesDialogServices &services = preferencesDialogServices();
    services.availableComPorts = [] {
        // The mappings are handed over on every call, before the ports are read, so the list
        // follows the preferences as they now stand.
        transports::SerialPortMap::setMappings(ComPortFlags::deviceMappings());
        QList<PreferencesDialogServices::Port> ports;
        for (const auto &port : transports::SerialPortMap::availablePorts())
            ports.append({port.number, port.device});
        return ports;
    };
    services.serialDevices = [] { return transports::SerialPortMap::discoverDevices(); };
    services.detectComPorts = [] { DetectComPorts(); };
    services.fillQuickConnectComPorts = [] { FillQuickConnectComPorts(); };
}
