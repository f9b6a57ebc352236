/*
 * Checks how serial ports are found and listed, how serial settings and transfer protocols map to
 * list entries and codes, and how the modem list is read from a file. The port test writes
 * mappings into a temporary com.ini, runs DetectComPorts and reads the result through
 * FillComPortList, so an edit of the file shows only after another detection. Mappings, the
 * availability table, modem names and the logger belong to the process, not to a test, which is
 * why paths and tables are put back at the end.
 */
#include "session/connection/modComPort.h"
#include "session/connection/modModem.h"

#include "foundation/clsLogger.h"
#include "foundation/modINIFile.h"
#include "platform/transports/SerialControl.h"
#include "platform/transports/SerialPortMap.h"

#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Two links standing in for serial devices, mapped in com.ini, and a private debug log.
class DiscoveryFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ini = dir.path() + "/com.ini";
        SetComIniPath(ini);
        // Plain empty files are enough for a port to count as present; the device of port 9 is
        // left uncreated on purpose.
        for (const char *name : {"ttyA", "ttyB"}) {
            QFile f(dir.path() + '/' + name);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        INIWriteKey("Settings", "port.1.device", dir.path() + "/ttyA", ini);
        INIWriteKey("Settings", "port.4.device", dir.path() + "/ttyB", ini);
        INIWriteKey("Settings", "port.9.device", dir.path() + "/missing", ini);
        objLogger.setLogFilePath(dir.path() + "/debug.log");
        objLogger.EnableLogging();
    }
    void TearDown() override
    {
        objLogger.DisableLogging();
        SetComIniPath(QString());
        transports::SerialPortMap::setMappings({});
        // The availability table outlives the fixture; 256 empty entries wipe COM1 and COM4 so
        // that a later test does not find them.
        ComPortAvailabilityTable = QStringList(256, QString());
    }
    QStringList listed()
    {
        QComboBox combo;
        FillComPortList(&combo);
        QStringList items;
        for (int i = 0; i < combo.count(); ++i)
            items << combo.itemText(i);
        return items;
    }
    QString log()
    {
        QFile f(dir.path() + "/debug.log");
        f.open(QIODevice::ReadOnly);
        return QString::fromLatin1(f.readAll());
    }

    QTemporaryDir dir;
    QString ini;
};

} // namespace

TEST_F(DiscoveryFixture, MappedPortsAreListedUnlessSwitchedOff)
{
    DetectComPorts();
    QStringList ports = listed();
    EXPECT_TRUE(ports.contains("COM1"));
    EXPECT_TRUE(ports.contains("COM4"));
    EXPECT_FALSE(ports.contains("COM9")); // mapped to a device that does not exist
    // indexOf gives -1 for a missing entry, which would pass here as well, so the contains checks
    // above are needed too.
    EXPECT_LT(ports.indexOf("COM1"), ports.indexOf("COM4"));

    INIWriteKey("Settings", "port.4.enabled", "false", ini);
    // Takes effect at the next discovery only.
    EXPECT_TRUE(listed().contains("COM4"));
    DetectComPorts();
    ports = listed();
    EXPECT_TRUE(ports.contains("COM1"));
    EXPECT_FALSE(ports.contains("COM4"));
    // ttyB still exists at this point, so the port is reported as not present because of its
    // enabled key, not because its device is gone.
    EXPECT_TRUE(log().contains("COM - : preconfigured serial port is NOT present: COM4"));
    EXPECT_TRUE(log().contains("COM - failed to validate com port from windows registry: COM4"));
    EXPECT_EQ(IsComPortAvailable(4, false), 0);
    // 300 lies past the 256 entries of the table; the answer has to be 0, not a read beyond the
    // end.
    EXPECT_EQ(IsComPortAvailable(300, true), 0);
}

TEST(SerialOptionLists, ListsCodesAndFamilies)
{
    EXPECT_EQ(BaudRateList().size(), 23);
    EXPECT_EQ(BaudRateList().at(17), "76900");
    QComboBox combo;
    combo.addItem("kept");
    FillBaudRateList(&combo);
    // The 23 rates go in after the entry already there, 1 + 23 = 24, and the selection stays on
    // that entry.
    EXPECT_EQ(combo.count(), 24);
    EXPECT_EQ(combo.currentIndex(), 0);
    QComboBox flow;
    FillFlowControlList(&flow);
    EXPECT_EQ(flow.itemText(7), "CTS/DSR and XON/XOFF");
    QComboBox protocols;
    FillTransferProtocolList(&protocols);
    EXPECT_EQ(protocols.count(), 16);
    // QComboBox selects the first item added to an empty list by itself, so the fill has to undo
    // that to end at -1.
    EXPECT_EQ(protocols.currentIndex(), -1);

    struct Case { const char *name; int code; bool xmodem; };
    // Code 0 is both the raw text choice and the answer for an unmatched name: "zmodem" in lower
    // case and the empty name get it. "EXTENDED XMODEM 64K" also has code 0 but belongs to the
    // family, so the family cannot be derived from the code.
    const Case cases[] = {
        {"ASCII (Send Raw Text File, No Protocol)", 0, true}, {"XMODEM", 1, true},
        {"XMODEM/CRC", 2, true}, {"XMODEM 1K", 3, true}, {"YMODEM", 4, false},
        {"YMODEM-BATCH", 4, false}, {"YMODEM-G", 8, false}, {"ZMODEM", 5, false},
        {"ZMODEM/Save", 6, false}, {"ZMODEM/Safe", 6, false}, {"KERMIT", 9, false},
        {"EXTENDED XMODEM 64K", 0, true}, {"zmodem", 0, false}, {"", 0, false},
    };
    for (const Case &k : cases) {
        EXPECT_EQ(TransferProtocolCode(k.name), k.code) << k.name;
        EXPECT_EQ(IsXmodemFamily(k.name), k.xmodem) << k.name;
    }
}

TEST(ModemList, DialStringsAndTheListFromTheFile)
{
    // Brackets, blanks and hyphens are dropped and commas kept: "(555) 010 -0 100" becomes
    // 5550100100 and "9,555-0100" becomes 9,5550100. The first flag goes with X4 or X3, the second
    // with DT or DP.
    EXPECT_EQ(BuildDialString(true, true, "(555) 010 -0 100"), "ATX4DT,5550100100");
    EXPECT_EQ(BuildDialString(false, false, "9,555-0100"), "ATX3DP,9,5550100");

    QTemporaryDir dir;
    SetModemListPath(dir.path() + "/modems.ini");
    transports::SerialControl control;
    BuildModemList(control);
    EXPECT_TRUE(ModemNameList.isEmpty()); // no file: no modem, the control is not asked

    INIWriteKey("Modem1", "Name", "IP Virtual Modem", dir.path() + "/modems.ini");
    INIWriteKey("Modem1", "Device", "/dev/null", dir.path() + "/modems.ini");
    // The IP Virtual Modem entry is not counted, and alone it leaves the list empty; once Test
    // Modem is there too, the count is 1 but the list holds both names.
    EXPECT_EQ(CountInstalledModems(), 0);
    BuildModemList(control);
    EXPECT_TRUE(ModemNameList.isEmpty());

    INIWriteKey("Modem2", "Name", "Test Modem", dir.path() + "/modems.ini");
    INIWriteKey("Modem2", "Device", "/dev/null", dir.path() + "/modems.ini");
    INIWriteKey("Modem2", "Baud", "115200", dir.path() + "/modems.ini");
    EXPECT_EQ(CountInstalledModems(), 1);
    BuildModemList(control);
    BuildModemList(control); // rebuilt from empty: each name once
    EXPECT_EQ(ModemNameList, QStringList({"IP Virtual Modem", "Test Modem"}));
    EXPECT_EQ(ReadModemList().at(1).baudRate, 115200);
    QComboBox combo;
    FillModemList(&combo);
    EXPECT_EQ(combo.count(), 2);
    SetModemListPath(QString());
    transports::SerialControl::setInstalledModems({});
}
