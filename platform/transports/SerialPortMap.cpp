#include "platform/transports/SerialPortMap.h"

#include <QFileInfo>
#include <QMutex>
#include <QSerialPortInfo>

namespace transports {

namespace {

struct Family {
    const char *prefix;
    int first;
    int count;
};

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
        if (ok && index >= 0 && index < f.count && devicePath.mid(prefix.size()) == QString::number(index))
            return f.first + index;
    }
    return 0;
}

QList<SerialPortMap::Port> SerialPortMap::availablePorts()
{
    const QMap<int, QString> mapped = mappings();
    QMap<int, QString> ports;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
        const int n = defaultNumber(info.systemLocation());
        if (n > 0 && !mapped.contains(n))
            ports.insert(n, info.systemLocation());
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
