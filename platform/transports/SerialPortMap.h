#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace transports {

// Serial ports are known to sessions by number ("COM3"). A port number names a device:
//
//   a mapping given by the configuration (port.N.device=/dev/...) wins; any path will do,
//   a pseudo-terminal or a socat link included;
//   else the default numbering:  /dev/ttyS0..31      COM1..COM32
//                                /dev/ttyUSB0..63    COM33..COM96
//                                /dev/ttyACM0..63    COM97..COM160
//                                /dev/ttyAMA0..15    COM161..COM176
//                                /dev/rfcomm0..15    COM177..COM192
class SerialPortMap
{
public:
    struct Port {
        int number = 0;
        QString device;
        bool operator==(const Port &) const = default;
    };

    // Replaces the configured mappings (number -> device path).
    static void setMappings(const QMap<int, QString> &mappings);
    static QMap<int, QString> mappings();

    // The device of a port number; empty when it names none.
    static QString devicePath(int number);
    // The default number of a device path; 0 when it has none.
    static int defaultNumber(const QString &devicePath);
    // The ports this machine has, by number: the serial devices the system lists and the
    // USB, ACM, AMA and rfcomm devices present in the device folder, under their default
    // numbers, then the mapped devices that exist (a mapping replaces the default device of
    // its number).
    static QList<Port> availablePorts(const QString &deviceFolder = QStringLiteral("/dev"));
    // The serial devices a user may give a port number: every ttyS, ttyUSB, ttyACM, ttyAMA
    // and rfcomm device of the device folder (by family, then number), then the stable names
    // under serial/by-id that lead to an existing device (by name).
    static QStringList discoverDevices(const QString &deviceFolder = QStringLiteral("/dev"));
    // Starts reading the system's list of serial devices on a thread of its own; the next
    // availablePorts() takes that list instead of reading it again. The program's start
    // reads it so while it builds its windows.
    static void readSystemListAhead();
};

} // namespace transports
