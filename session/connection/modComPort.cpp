#include "session/connection/modComPort.h"

#include "foundation/clsLogger.h"
#include "foundation/modINIFile.h"
#include "platform/transports/SerialPortMap.h"
#include "preferences/ComPortFlags.h"
#include "preferences/PreferencesDialogServices.h"

std::array<QString, 256> ComPortAvailabilityTable;

namespace {

const QString kTrue = QStringLiteral("true");
const QString kFalse = QStringLiteral("false");

// A flag that switches its port off: "false" in any case or a number equal to 0. Any other
// text leaves the port on, as a missing flag does.
bool switchesOff(const QString &flag)
{
    const QString t = flag.trimmed();
    if (t.compare(kFalse, Qt::CaseInsensitive) == 0)
        return true;
    bool number = false;
    const double value = t.toDouble(&number);
    return number && value == 0;
}

} // namespace

void LoadComPortDevices()
{
    transports::SerialPortMap::setMappings(ComPortFlags::deviceMappings());
}

void DetectComPorts()
{
    objLogger.trace(QStringLiteral("COM - detecting available serial/COM ports"));
    objLogger.trace(QStringLiteral("COM - resetting COM availability flags"));
    ComPortAvailabilityTable.fill(QString());
    objLogger.trace(QStringLiteral("COM - completed resetting COM availability flags"));
    objLogger.trace(QStringLiteral("COM - enumerate com ports from the system"));
    LoadComPortDevices();
    const auto ports = transports::SerialPortMap::availablePorts();
    objLogger.trace(QStringLiteral("COM - number of com ports detected in the system: %1").arg(ports.size()));
    for (const auto &port : ports) {
        objLogger.trace(QStringLiteral("COM - validating com port from the system: ") + port.device);
        if (port.number <= 0)
            continue;
        const QString name = QStringLiteral("COM%1").arg(port.number);
        objLogger.trace(QStringLiteral("COM - testing com port from the system: ") + name);
        if (port.number <= 256 && IsComPortAvailable(qint16(port.number), true) == 1)
            objLogger.trace(QStringLiteral("COM - successfully validated com port from the system: ") + name);
        else
            objLogger.warn(QStringLiteral("COM - failed to validate com port from the system: ") + name);
    }
}

qint32 IsComPortAvailable(qint16 n, bool reCheck)
{
    if (n < 1 || n > 256)
        return 0;
    QString &entry = ComPortAvailabilityTable[n - 1];
    if (entry.isEmpty() && reCheck) {
        const QString name = QStringLiteral("COM%1").arg(n);
        objLogger.trace(QStringLiteral("COM - : validating serial port communication: ") + name);
        const QString flag = INIReadKey(QStringLiteral("Settings"), QStringLiteral("port.%1.enabled").arg(n),
                                        ComPortFlags::path(), QStringLiteral("Error"));
        if (flag.isEmpty() || flag == QLatin1String("Error") || !switchesOff(flag)) {
            if (!flag.isEmpty() && flag != QLatin1String("Error"))
                objLogger.trace(QStringLiteral("COM - : preconfigured serial port is present: ") + name);
            entry = kTrue;
            return 1;
        }
        objLogger.warn(QStringLiteral("COM - : preconfigured serial port is NOT present: ") + name);
        entry = kFalse;
        return 0;
    }
    return entry == kTrue ? 1 : 0;
}

void InstallComPortServices()
{
    PreferencesDialogServices &services = preferencesDialogServices();
    services.availableComPorts = [] {
        LoadComPortDevices();
        QList<PreferencesDialogServices::Port> ports;
        for (const auto &port : transports::SerialPortMap::availablePorts())
            ports.append({port.number, port.device});
        return ports;
    };
    services.detectComPorts = [] { DetectComPorts(); };
}
