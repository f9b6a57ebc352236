#include "SerialFixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace serialtest;

namespace {

void touch(const QString &path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
}

} // namespace

// A device that goes away while open: the error keeps its number and says, with the path,
// what happened; the system's words stay behind it.
TEST_F(VanishedDeviceFixture, AVanishedDeviceIsNamedInTheError)
{
    EXPECT_EQ(c.lastError(), SerialControl::DeviceError);
    const QString expected = "The serial device " + pair.endA() + " was removed or stopped answering.";
    EXPECT_TRUE(c.lastErrorText().startsWith(expected)) << c.lastErrorText().toStdString();
    EXPECT_TRUE(c.lastErrorText().contains("(System message: ")) << "the system's words stay behind it";
}

// Discovery in a device folder of files standing in for devices: the five families in
// number order, names that only look alike left out, then the by-id links that lead
// somewhere. The families beyond ttyS are offered under their usual numbers.
TEST(SerialDiscovery, FamiliesAndStableNames)
{
    QTemporaryDir dev;
    ASSERT_TRUE(dev.isValid());
    for (const char *name : {"ttyS10", "ttyS2", "ttyUSB1", "ttyUSB0", "ttyACM0", "ttyAMA3", "rfcomm0",
                             "ttyUSBx", "ttyS", "tty0", "ttyS01", "console"})
        touch(dev.filePath(name));
    ASSERT_TRUE(QDir(dev.path()).mkpath("serial/by-id"));
    const QString byId = dev.filePath("serial/by-id/");
    ASSERT_TRUE(QFile::link("../../ttyUSB1", byId + "usb-FTDI_FT232R_A1B2-if00-port0"));
    ASSERT_TRUE(QFile::link("../../ttyACM0", byId + "usb-Arduino_Uno_7-if00"));
    ASSERT_TRUE(QFile::link("../../ttyUSB9", byId + "usb-gone-if00")); // leads nowhere

    const QString d = dev.path() + "/";
    EXPECT_EQ(SerialPortMap::discoverDevices(dev.path()),
              (QStringList{d + "ttyS2", d + "ttyS10", d + "ttyUSB0", d + "ttyUSB1", d + "ttyACM0", d + "ttyAMA3",
                           d + "rfcomm0", byId + "usb-Arduino_Uno_7-if00",
                           byId + "usb-FTDI_FT232R_A1B2-if00-port0"}));

    SerialPortMap::setMappings({{34, byId + "usb-FTDI_FT232R_A1B2-if00-port0"}});
    QMap<int, QString> offered;
    for (const SerialPortMap::Port &p : SerialPortMap::availablePorts(dev.path()))
        offered.insert(p.number, p.device);
    SerialPortMap::setMappings({});
    EXPECT_EQ(offered.value(33), d + "ttyUSB0");
    EXPECT_EQ(offered.value(34), byId + "usb-FTDI_FT232R_A1B2-if00-port0") << "a mapping wins";
    EXPECT_EQ(offered.value(97), d + "ttyACM0");
    EXPECT_EQ(offered.value(164), d + "ttyAMA3");
    EXPECT_EQ(offered.value(177), d + "rfcomm0");
    EXPECT_NE(offered.value(3), d + "ttyS2") << "a ttyS node alone is no port: the system's list decides";
}
