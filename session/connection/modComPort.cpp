/*
 * Works out which of COM1 to COM256 can be offered, and supplies the fixed choices for serial and
 * file transfer settings. Detection clears a shared table, passes the devices named in com.ini to
 * the port map, then has the availability check record "true" or "false" for the ports the map
 * reports. Filling the port list only reads that table, so detection has to come first. The
 * transfer protocol functions match on display names, and one of them relies on their positions in
 * the name table.
 */
#include "session/connection/modComPort.h"

#include "foundation/ProgramLocations.h"
#include "foundation/clsLogger.h"
#include "foundation/modINIFile.h"
#include "platform/transports/SerialPortMap.h"

#include <QComboBox>
#include <QFileInfo>
#include <QMap>

QStringList ComPortAvailabilityTable = QStringList(256, QString());

namespace {

QString g_comIniPath;

// IsXmodemFamily reads entries 9 to 15 by index, so inserting or reordering names means adjusting
// its loop too. TransferProtocolCode compares most of these texts exactly, so a changed spelling
// changes the code it returns.
const char *const kTransferProtocols[] = {
    "ASCII (Send Raw Text File, No Protocol)",
    "XMODEM",
    "XMODEM/CRC",
    "XMODEM 1K",
    "YMODEM",
    "YMODEM-G",
    "ZMODEM",
    "ZMODEM/Save",
    "KERMIT",
    "EXTENDED XMODEM 128",
    "EXTENDED XMODEM 512",
    "EXTENDED XMODEM 1K",
    "EXTENDED XMODEM 2K",
    "EXTENDED XMODEM 8K",
    "EXTENDED XMODEM 32K",
    "EXTENDED XMODEM 64K",
};

// Adds without clearing, so a second fill of the same box repeats the choices. The selection goes
// to entry 0 of the whole box, which is an older entry if there was one.
void appendAndSelectFirst(QComboBox *combo, const QStringList &items)
{
    if (!combo)
        return;
    combo->addItems(items);
    if (combo->count() > 0)
        combo->setCurrentIndex(0);
}

// "true"/"false" as the dialog writes them; numbers as VB reads them (0 false, else true).
bool readsAsTrue(const QString &value, bool *isBoolean)
{
    const QString v = value.trimmed().toLower();
    *isBoolean = true;
    if (v == QLatin1String("true"))
        return true;
    if (v == QLatin1String("false"))
        return false;
    bool ok = false;
    const double n = v.toDouble(&ok);
    if (ok)
        return n != 0;
    *isBoolean = false;
    return true; // anything else counts as enabled
}

// The leading decimal number of text (0 when it has none).
int leadingNumber(const QString &text)
{
    int i = 0;
    // Only blanks are skipped: a sign or a letter before the digits gives 0.
    while (i < text.size() && text[i] == QLatin1Char(' '))
        ++i;
    int value = 0;
    bool any = false;
    // The limit is tested before each step, so value is at most 99999 when it is multiplied and
    // cannot overflow. Longer runs are cut short: "1234567" stops at 123456.
    while (i < text.size() && text[i].isDigit() && value < 100000) {
        value = value * 10 + text[i].digitValue();
        any = true;
        ++i;
    }
    return any ? value : 0;
}

} // namespace

QString ComIniPath()
{
    if (!g_comIniPath.isEmpty())
        return g_comIniPath;
    return ProgramLocations::applicationDataDirectory() + QStringLiteral("/Config/com.ini");
}

void SetComIniPath(const QString &path)
{
    // An empty path brings the default location back. Ports already decided in the table keep
    // their answer until DetectComPorts clears it.
    g_comIniPath = path;
}

void DetectComPorts()
{
    objLogger.trace(QStringLiteral("COM - detecting available serial/COM ports"));
    objLogger.trace(QStringLiteral("COM - resetting COM availability flags"));
    // The old answers must go first: IsComPortAvailable keeps an entry that is already set and
    // would not read com.ini for it again.
    ComPortAvailabilityTable = QStringList(256, QString());
    objLogger.trace(QStringLiteral("COM - completed resetting COM availability flags"));

    // The devices named in com.ini take their numbers before the system's list is read.
    const QString ini = ComIniPath();
    QMap<int, QString> mappings;
    // Without the file (the usual case) every key reads as missing: it is not asked 256 times.
    const int mapped = QFileInfo::exists(ini) ? 256 : 0;
    for (int n = 1; n <= mapped; ++n) {
        const QString device = INIReadKey(QStringLiteral("Settings"),
                                          QStringLiteral("port.%1.device").arg(n), ini,
                                          QStringLiteral("Error"));
        // "Error" is the default asked for above, so it stands for a missing key. Such a number
        // gets no mapping.
        if (!device.isEmpty() && device != QLatin1String("Error"))
            mappings.insert(n, device.trimmed());
    }
    // Handed over even when empty, since com.ini may have lost its devices since the last run.
    transports::SerialPortMap::setMappings(mappings);

    objLogger.trace(QStringLiteral("COM - enumerate com ports from windows registry"));
    const QList<transports::SerialPortMap::Port> ports = transports::SerialPortMap::availablePorts();
    // The table was cleared above, so after this return FillComPortList offers nothing.
    if (ports.isEmpty()) {
        objLogger.warn(QStringLiteral("COM - failed to find HKLM\\HARDWARE\\DEVICEMAP\\SERIALCOMM "
                                      "registry key; no com ports found"));
        return;
    }
    objLogger.trace(QStringLiteral("COM - number of com ports detected in windows registry: %1")
                        .arg(ports.size()));
    for (const transports::SerialPortMap::Port &p : ports) {
        const QString text = QStringLiteral("COM%1").arg(p.number);
        objLogger.trace(QStringLiteral("COM - validating com port from windows registry: ") + text);
        // The number makes a round trip through its text: 12 becomes "COM12", then "12", then 12
        // again. A negative one comes back as 0, because leadingNumber stops at the sign, and is
        // skipped below.
        QString rest = text;
        rest.remove(QStringLiteral("COM"), Qt::CaseSensitive);
        const int n = leadingNumber(rest);
        if (n <= 0)
            continue;
        objLogger.trace(QStringLiteral("COM - testing com port from windows registry: COM%1").arg(n));
        // Passing true is what makes the check read com.ini and record its answer in the table;
        // the result here only picks the log line. A number above 256 is refused and logged as a
        // warning.
        if (IsComPortAvailable(n, true) == 1)
            objLogger.trace(
                QStringLiteral("COM - successfully validated com port from windows registry: COM%1").arg(n));
        else
            objLogger.warn(
                QStringLiteral("COM - failed to validate com port from windows registry: COM%1").arg(n));
    }
}

// Answers 1 for available and 0 otherwise. The first call with consultPortFlags decides an empty
// entry from com.ini, and later calls repeat that answer from the table. Without the flag an
// undecided port answers 0 and stays undecided. The port itself is not opened.
int IsComPortAvailable(int port, bool consultPortFlags)
{
    if (port < 1 || port > 256)
        return 0;
    // A reference, so the assignments to entry below are what update the table. Port 1 is index 0
    // and port 256 is index 255, which needs the table to keep its 256 entries.
    QString &entry = ComPortAvailabilityTable[port - 1];
    if (entry.isEmpty() && consultPortFlags) {
        objLogger.trace(QStringLiteral("COM - : validating serial port communication: COM%1").arg(port));
        const QString answer = INIReadKey(QStringLiteral("Settings"),
                                          QStringLiteral("port.%1.enabled").arg(port), ComIniPath(),
                                          QStringLiteral("Error"));
        // A port without a setting counts as enabled, so com.ini needs lines only for the ports to
        // be switched off.
        if (answer.isEmpty() || answer == QLatin1String("Error")) {
            entry = QStringLiteral("true");
            return 1;
        }
        bool isBoolean = false;
        if (readsAsTrue(answer, &isBoolean)) {
            objLogger.trace(QStringLiteral("COM - : preconfigured serial port is present: COM%1").arg(port));
            entry = QStringLiteral("true");
            return 1;
        }
        objLogger.warn(QStringLiteral("COM - : preconfigured serial port is NOT present: COM%1").arg(port));
        entry = QStringLiteral("false");
        return 0;
    }
    return entry == QLatin1String("true") ? 1 : 0;
}

int FillComPortList(QComboBox *combo)
{
    if (!combo)
        return 0;
    combo->clear();
    int added = 0;
    for (int n = 1; n <= 256; ++n) {
        // False keeps this to a table read. With true, a port that detection never reported would
        // be marked available merely because com.ini has no setting for it.
        if (IsComPortAvailable(n, false) == 1) {
            combo->addItem(QStringLiteral("COM%1").arg(n));
            ++added;
        }
    }
    // Qt selects the first item added to an empty box; this takes that back, so no port is
    // preselected.
    combo->setCurrentIndex(-1);
    return added;
}

QStringList BaudRateList()
{
    return {"75", "110", "134", "150", "300", "600", "1200", "1800", "2400", "4800", "7200", "9600",
            "14400", "19200", "28800", "38400", "57600", "76900", "115200", "128000", "230400",
            "460800", "921600"};
}

QStringList ParityList()
{
    return {"NONE", "EVEN", "ODD", "MARK", "SPACE"};
}

QStringList DataBitsList()
{
    return {"4", "5", "6", "7", "8"};
}

QStringList StopBitsList()
{
    return {"1", "2"};
}

void FillBaudRateList(QComboBox *combo)
{
    // Leaves the box on the first entry, 75, so a caller with a stored rate has to select it
    // afterwards. The other setting lists behave alike: data bits, for example, start at 4.
    appendAndSelectFirst(combo, BaudRateList());
}

void FillParityList(QComboBox *combo)
{
    appendAndSelectFirst(combo, ParityList());
}

void FillDataBitsList(QComboBox *combo)
{
    appendAndSelectFirst(combo, DataBitsList());
}

void FillStopBitsList(QComboBox *combo)
{
    appendAndSelectFirst(combo, StopBitsList());
}

void FillFlowControlList(QComboBox *combo)
{
    appendAndSelectFirst(combo, {"None", "XON/XOFF (Software)", "RTS/CTS (Hardware)",
                                 "RTS/CTS and XON/XOFF", "DTR/DSR", "DTR/DSR and XON/XOFF",
                                 "CTS/DSR", "CTS/DSR and XON/XOFF"});
}

void FillTransferProtocolList(QComboBox *combo)
{
    if (!combo)
        return;
    const int selected = combo->currentIndex(); // adding to an empty box would select the first
    for (const char *name : kTransferProtocols)
        combo->addItem(QString::fromLatin1(name));
    // A box that was empty had index -1 and ends with nothing selected; one with a choice keeps
    // it.
    combo->setCurrentIndex(selected);
}

// Names are matched exactly, case included: "ZMODEM/Save" gives 6, "zmodem" gives 0. The result 0
// means ASCII but also a name without a code, which includes the EXTENDED XMODEM entries.
int TransferProtocolCode(const QString &name)
{
    // Five characters are enough, as the offered ASCII entry carries a long explanation after
    // them.
    if (name.left(5) == QLatin1String("ASCII"))
        return 0;
    // "YMODEM-BATCH" and "ZMODEM/Safe" are accepted as second names for codes 4 and 6, though the
    // choice list does not offer them.
    static const QMap<QString, int> codes = {
        {"XMODEM", 1},      {"XMODEM/CRC", 2},  {"XMODEM 1K", 3},   {"YMODEM", 4},
        {"YMODEM-BATCH", 4}, {"YMODEM-G", 8},   {"ZMODEM", 5},      {"ZMODEM/Save", 6},
        {"ZMODEM/Safe", 6}, {"KERMIT", 9},
    };
    return codes.value(name, 0);
}

// ASCII counts as a member here too, while the YMODEM and ZMODEM names and KERMIT do not.
bool IsXmodemFamily(const QString &name)
{
    if (name.left(5) == QLatin1String("ASCII"))
        return true;
    if (name == QLatin1String("XMODEM") || name == QLatin1String("XMODEM/CRC")
        || name == QLatin1String("XMODEM 1K"))
        return true;
    // Covers the seven EXTENDED XMODEM names at the end of the table; KERMIT, at index 8, stays
    // out.
    for (int i = 9; i < 16; ++i)
        if (name == QLatin1String(kTransferProtocols[i]))
            return true;
    return false;
}
