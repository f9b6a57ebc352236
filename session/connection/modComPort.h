#pragma once

#include <QString>

#include <array>

// Which serial ports the machine offers. Port numbers 1 to 256; entry n - 1 of the table is
// empty (not found, or no discovery yet), "true" (found and not switched off by the user)
// or "false" (found but switched off in com.ini).
extern std::array<QString, 256> ComPortAvailabilityTable;

// Rebuilds the table from the ports the system has (device names from com.ini first).
void DetectComPorts();

// 1 when port n is available, else 0. With reCheck set and an empty entry, com.ini decides
// and the entry is filled; otherwise the entry alone answers.
qint32 IsComPortAvailable(qint16 n, bool reCheck);

// Hands the device names of com.ini to the serial ports.
void LoadComPortDevices();

// Lets the preferences dialog list the ports and run discovery.
void InstallComPortServices();
