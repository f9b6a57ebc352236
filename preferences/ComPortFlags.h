#pragma once

#include <QMap>
#include <QSet>
#include <QString>

// The serial-port file com.ini of the configuration folder, section "Settings": the user's
// own choice of ports, one key "port.N.enabled" per port number with "True" or "False"
// (without those keys port discovery offers every port it finds), and the device a port
// number stands for, "port.N.device=/dev/ttyUSB0". The choice of ports is written and
// removed without touching the device names or anything else in the file.
class ComPortFlags
{
public:
    static constexpr int kHighestPort = 255;

    static QString path();

    // True when the file holds port flags.
    static bool hasSelection();
    // The ports whose flag reads as true, 1 to kHighestPort.
    static QSet<int> enabledPorts();
    // Writes a flag for every port 1 to kHighestPort, True for the ports in enabled, in
    // place of the old flags. False when the file was not written.
    static bool writeSelection(const QSet<int> &enabled);
    // Drops the flags; the file goes when nothing else is left in it.
    static bool clearSelection();

    // The device names, port number -> device path.
    static QMap<int, QString> deviceMappings();
    // Writes the device names in place of the old ones, leaving the port flags and the rest of
    // the file as they are; the file goes when nothing is left in it. False when the file was
    // not written.
    static bool writeDeviceMappings(const QMap<int, QString> &mappings);

    // How a flag text reads: "true" in any case, or a non-zero number.
    static bool flagIsTrue(const QString &text);
};
