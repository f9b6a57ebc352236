/*
 * Translates between port numbers and device paths and lists the ports that are present.
 * Configured mappings, held in a map behind a mutex, win over a fixed table that gives each device
 * family a block of numbers. The port listing merges the system's list, a scan of the device
 * folder and the mappings into one map keyed by number. The system's list can be fetched
 * beforehand on another thread and is then used up by the next listing.
 */
#include "platform/transports/SerialPortMap.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QSerialPortInfo>

#include <future>
#include <mutex>

namespace transports {

namespace {

struct Family {
    const char *prefix;
    int first;
    int count;
};

// The blocks adjoin without overlapping (1 + 32 = 33, 33 + 64 = 97), so a number belongs to one
// family at most; raising a count means moving every later block.
const Family kFamilies[] = {
    {"/dev/ttyS", 1, 32},    {"/dev/ttyUSB", 33, 64}, {"/dev/ttyACM", 97, 64},
    {"/dev/ttyAMA", 161, 16}, {"/dev/rfcomm", 177, 16},
};

QMutex g_mutex;
QMap<int, QString> g_mappings;

} // namespace

void SerialPortMap::setMappings(const QMap<int, QString> &mappings)
{
    QMutexLocker lock(&g_mutex);
    g_mappings = mappings;
}

QMap<int, QString> SerialPortMap::mappings()
{
    QMutexLocker lock(&g_mutex);
    return g_mappings;
}

QString SerialPortMap::devicePath(int number)
{
    {
        QMutexLocker lock(&g_mutex);
        const auto it = g_mappings.constFind(number);
        if (it != g_mappings.constEnd())
            return *it;
    }
    // Number 40 lies in the block 33 to 96 and gives /dev/ttyUSB7, whether or not that device
    // exists.
    for (const Family &f : kFamilies)
        if (number >= f.first && number < f.first + f.count)
            return QString::fromLatin1(f.prefix) + QString::number(number - f.first);
    return QString();
}

int SerialPortMap::defaultNumber(const QString &devicePath)
{
    for (const Family &f : kFamilies) {
        const QString prefix = QString::fromLatin1(f.prefix);
        if (!devicePath.startsWith(prefix))
            continue;
        bool ok = false;
        const int index = devicePath.mid(prefix.size()).toInt(&ok);
        // Comparing with the number written afresh rejects spellings that toInt() accepts, such as
        // "07", so two paths never share a default number.
        if (ok && index >= 0 && index < f.count && devicePath.mid(prefix.size()) == QString::number(index))
            return f.first + index;
    }
    return 0;
}

QStringList SerialPortMap::discoverDevices(const QString &deviceFolder)
{
    const QDir folder(deviceFolder);
    const QDir::Filters entries = QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot;
    QStringList devices;
    // The folder is read once for every family.
    QStringList names, filters;
    for (const Family &f : kFamilies) {
        const QString prefix = QString::fromLatin1(f.prefix);
        names.append(prefix.mid(prefix.lastIndexOf(QLatin1Char('/')) + 1));
        filters.append(names.last() + QLatin1Char('*'));
    }
    const QStringList found = folder.entryList(filters, entries);
    for (const QString &name : names) {
        // Keyed by index so that ttyUSB2 comes before ttyUSB10, which sorting by name would
        // reverse.
        QMap<int, QString> numbered;
        for (const QString &entry : found) {
            if (!entry.startsWith(name, Qt::CaseInsensitive)) // as the name filter matched
                continue;
            bool ok = false;
            const QString digits = entry.mid(name.size());
            const int index = digits.toInt(&ok);
            if (ok && index >= 0 && digits == QString::number(index))
                numbered.insert(index, folder.filePath(entry));
        }
        devices += numbered.values();
    }
    const QDir byId(folder.filePath(QStringLiteral("serial/by-id")));
    // exists() follows links, so one whose device has gone is left out.
    for (const QString &entry : byId.entryList(entries, QDir::Name))
        if (QFileInfo::exists(byId.filePath(entry)))
            devices.append(byId.filePath(entry));
    return devices;
}

namespace {

std::mutex g_aheadLock;
std::future<QList<QSerialPortInfo>> g_ahead; // the system's list, read ahead

QList<QSerialPortInfo> systemList()
{
    std::future<QList<QSerialPortInfo>> ahead;
    {
        const std::lock_guard<std::mutex> lock(g_aheadLock);
        // Moving the future out leaves g_ahead invalid, so a list is used once; get() then waits
        // without holding the lock.
        ahead = std::move(g_ahead);
    }
    return ahead.valid() ? ahead.get() : QSerialPortInfo::availablePorts();
}

} // namespace

void SerialPortMap::readSystemListAhead()
{
    const std::lock_guard<std::mutex> lock(g_aheadLock);
    // A list not yet collected is kept, however old it is.
    if (!g_ahead.valid())
        g_ahead = std::async(std::launch::async, [] { return QSerialPortInfo::availablePorts(); });
}

QList<SerialPortMap::Port> SerialPortMap::availablePorts(const QString &deviceFolder)
{
    const QMap<int, QString> mapped = mappings();
    QMap<int, QString> ports;
    for (const QSerialPortInfo &info : systemList()) {
        const int n = defaultNumber(info.systemLocation());
        // A mapped number is skipped even when its device is missing, because devicePath() would
        // still return the mapping; the number then goes unlisted.
        if (n > 0 && !mapped.contains(n))
            ports.insert(n, info.systemLocation());
    }
    // The system's list leaves out devices without a driver it knows (rfcomm among them).
    // ttyS nodes exist whether or not a port is behind them: for those the list decides.
    const QString serialPrefix = QDir(deviceFolder).filePath(QStringLiteral("ttyS"));
    for (const QString &device : discoverDevices(deviceFolder)) {
        if (device.startsWith(serialPrefix))
            continue;
        // The default numbers are tied to /dev paths, so the file name is put under /dev to let
        // another folder's devices be numbered too.
        const int n = defaultNumber(QStringLiteral("/dev/") + QFileInfo(device).fileName());
        if (n > 0 && !mapped.contains(n) && !ports.contains(n))
            ports.insert(n, device);
    }
    for (auto it = mapped.constBegin(); it != mapped.constEnd(); ++it)
        if (it.key() > 0 && QFileInfo::exists(it.value()))
            ports.insert(it.key(), it.value());
    QList<Port> out;
    for (auto it = ports.constBegin(); it != ports.constEnd(); ++it)
        out.append({it.key(), it.value()});
    return out;
}

} // namespace transports
