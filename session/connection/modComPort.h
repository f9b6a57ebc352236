#pragma once

#include <QString>
#include <QStringList>

class QComboBox;

// Which serial ports the machine has, and the fixed choice lists of every serial setting.
//
// Ports are numbered as COM1..COM256 (see transports::SerialPortMap for the numbering).
// com.ini in the configuration folder, section "Settings", holds per port:
//   port.N.enabled=true|false   a port the user switched off is not offered
//   port.N.device=/dev/...      the device of port N (any path: a pty or a socat link too)

// 256 entries, entry n-1 for COMn: empty (not present, or not detected yet), "true" or "false".
extern QStringList ComPortAvailabilityTable;

// The configuration file read by discovery. Defaults to <data folder>/Config/com.ini.
QString ComIniPath();
void SetComIniPath(const QString &path);

void DetectComPorts();
int IsComPortAvailable(int port, bool consultPortFlags);
int FillComPortList(QComboBox *combo);

QStringList BaudRateList();
QStringList ParityList();
QStringList DataBitsList();
QStringList StopBitsList();
void FillBaudRateList(QComboBox *combo);
void FillParityList(QComboBox *combo);
void FillDataBitsList(QComboBox *combo);
void FillStopBitsList(QComboBox *combo);
void FillFlowControlList(QComboBox *combo);
void FillTransferProtocolList(QComboBox *combo);
int TransferProtocolCode(const QString &protocolName);
bool IsXmodemFamily(const QString &protocolName);
