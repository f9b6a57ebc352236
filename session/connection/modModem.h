#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QComboBox;
namespace transports {
class SerialControl;
struct ModemDefinition;
}

// The modems of this machine and the Hayes dial command of a dial-up session.
//
// The modem list is the configuration file modems.ini in the configuration folder, one
// section per modem, "Modem1", "Modem2", ... in order (the first missing number ends it):
//   [Modem1]
//   Name=USR Sportster 56k
//   Device=/dev/ttyUSB0
//   Init=ATZ                (optional: the control's own initialisation otherwise)
//   Baud=115200             (optional: 57600 otherwise)

// The modem names in the serial control's order (position i + 1 is the control's index i).
extern QStringList ModemNameList;

QString ModemListPath();
void SetModemListPath(const QString &path);
// The modems the file describes, in order (entries without a name or device left out).
QList<transports::ModemDefinition> ReadModemList();

int CountInstalledModems();
// Rebuilds ModemNameList from the main window's serial control, after handing it the
// modem list when the file names at least one real modem.
void BuildModemList(transports::SerialControl &mainWindowControl);
void FillModemList(QComboBox *combo);
// "AT", X4 (wait for dial tone) or X3, "DT," (tone) or "DP," (pulse), the number; blanks,
// "(", ")" and "-" removed from the whole text.
QString BuildDialString(bool waitForDialTone, bool toneDialing, const QString &telephoneNumber);
// Run on a session's serial control just before a file transfer starts: the transfer
// switch is set to 4, then 6, then 8.
void SetComControlSwitches(transports::SerialControl &control);
