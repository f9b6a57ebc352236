/*
 * Reads the modems described in modems.ini, hands them to the serial control and keeps the names
 * the control then reports; it also composes the dial command. BuildModemList has to run before
 * FillModemList, which only copies the shared name list. The file is read anew for each count and
 * each list.
 */
#include "session/connection/modModem.h"

#include "foundation/ProgramLocations.h"
#include "foundation/modINIFile.h"
#include "platform/transports/SerialControl.h"

#include <QComboBox>

QStringList ModemNameList;

namespace {

QString g_modemListPath;
constexpr int kMostModems = 64;

QString readKey(const QString &section, const QString &key)
{
    const QString v = INIReadKey(section, key, ModemListPath(), QStringLiteral("Error"));
    return v == QLatin1String("Error") ? QString() : v.trimmed();
}

} // namespace

QString ModemListPath()
{
    if (!g_modemListPath.isEmpty())
        return g_modemListPath;
    return ProgramLocations::applicationDataDirectory() + QStringLiteral("/Config/modems.ini");
}

void SetModemListPath(const QString &path)
{
    g_modemListPath = path;
}

QList<transports::ModemDefinition> ReadModemList()
{
    QList<transports::ModemDefinition> modems;
    for (int i = 1; i <= kMostModems; ++i) {
        const QString section = QStringLiteral("Modem%1").arg(i);
        const QString name = readKey(section, QStringLiteral("Name"));
        const QString device = readKey(section, QStringLiteral("Device"));
        // Only a section with neither value ends the list. With a complete Modem1, a Modem2
        // lacking its device and a complete Modem3, the result holds the first and third.
        if (name.isEmpty() && device.isEmpty())
            break;
        if (name.isEmpty() || device.isEmpty())
            continue;
        transports::ModemDefinition m;
        m.name = name;
        m.device = device;
        m.initString = readKey(section, QStringLiteral("Init"));
        // Missing or unreadable text converts to 0, which leaves the structure's own default rate
        // in place.
        const int baud = readKey(section, QStringLiteral("Baud")).toInt();
        if (baud > 0)
            m.baudRate = baud;
        modems.append(m);
    }
    return modems;
}

int CountInstalledModems()
{
    // "IP Virtual Modem" stays in ReadModemList but is not counted, so a file naming nothing else
    // makes BuildModemList clear the control's list.
    int count = 0;
    for (const transports::ModemDefinition &m : ReadModemList())
        if (!m.name.isEmpty() && m.name != QLatin1String("IP Virtual Modem"))
            ++count;
    return count;
}

void BuildModemList(transports::SerialControl &control)
{
    ModemNameList = QStringList();
    // A list that lost its last modem leaves none behind in the control.
    if (CountInstalledModems() < 1) {
        transports::SerialControl::setInstalledModems({});
        return;
    }
    transports::SerialControl::setInstalledModems(ReadModemList());
    const int count = control.modemCount();
    for (int i = 0; i < count; ++i) {
        // The name is read for the selected index, so each modem is selected in turn; the control
        // is left on the last one.
        control.setModemIndex(i);
        ModemNameList.append(control.modemName());
    }
}

void FillModemList(QComboBox *combo)
{
    if (!combo)
        return;
    combo->clear();
    combo->addItems(ModemNameList);
}

QString BuildDialString(bool waitForDialTone, bool toneDialing, const QString &telephoneNumber)
{
    QString s = QStringLiteral("AT");
    s += waitForDialTone ? QStringLiteral("X4") : QStringLiteral("X3");
    s += toneDialing ? QStringLiteral("DT,") : QStringLiteral("DP,");
    s += telephoneNumber;
    // With both options on, "(555) 010-4477" becomes "ATX4DT,5550104477".
    for (const QChar c : {QChar(' '), QChar('('), QChar(')'), QChar('-')})
        s.remove(c);
    return s;
}

void SetComControlSwitches(transports::SerialControl &control)
{
    for (int value : {4, 6, 8})
        control.setTransferSwitch(value);
}
