/*
 * Checks which COM ports are offered, given an ini file that names their devices and switches them
 * on or off. Plain files in a temporary folder play the devices. Discovery fills a global table
 * and the serial port map, and IsComPortAvailable answers from that table or, when asked to,
 * checks again. Both are process-wide, so the fixture clears them around each test.
 */
#include "session/connection/modComPort.h"

#include "platform/transports/SerialPortMap.h"
#include "preferences/ComPortFlags.h"
#include "preferences/PreferencesDialogServices.h"
#include "preferences/clsProgramPreferences.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class ComPortsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        objPreferences.ConfigurationDirectory = dir.path();
        ComPortAvailabilityTable.fill(QString());
    }
    void TearDown() override
    {
        transports::SerialPortMap::setMappings({});
        ComPortAvailabilityTable.fill(QString());
    }
    QString touch(const char *name)
    {
        // Opening for writing creates an empty file, and discovery is content with that: the
        // device path has to exist, not to be a real port.
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return path;
    }
    void writeIni(const QByteArray &text)
    {
        // WriteOnly cuts the old text off, so a second call replaces the ini. The file closes as f
        // goes out of scope, before the caller runs a discovery.
        QFile f(ComPortFlags::path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    QTemporaryDir dir;
};

TEST_F(ComPortsTest, DiscoveryTakesDeviceNamesAndFlagsFromComIni)
{
    const QString a = touch("ttyA"), b = touch("ttyB");
    writeIni(("[Devices]\r\nport.200.device=" + a + "\r\nport.201.device=" + b
              + "\r\nport.202.device=" + dir.filePath("missing") + "\r\n[Settings]\r\nport.201.enabled=False\r\n")
                 .toLatin1());
    DetectComPorts();
    EXPECT_EQ(transports::SerialPortMap::devicePath(200), a);
    // The table counts from zero: port 200 is entry 199, and port 201, switched off in the ini, is
    // entry 200.
    EXPECT_EQ(ComPortAvailabilityTable[199], QStringLiteral("true"));
    EXPECT_EQ(ComPortAvailabilityTable[200], QStringLiteral("false"));
    EXPECT_EQ(ComPortAvailabilityTable[201], QString()); // its device does not exist
    EXPECT_EQ(IsComPortAvailable(200, false), 1);
    EXPECT_EQ(IsComPortAvailable(201, false), 0);
    EXPECT_EQ(IsComPortAvailable(202, false), 0);
    // 0 and 257 are refused even when a re-check is asked for.
    EXPECT_EQ(IsComPortAvailable(0, true), 0);
    EXPECT_EQ(IsComPortAvailable(257, true), 0);

    // A later discovery starts afresh: the port switched on is offered again.
    writeIni(("[Devices]\r\nport.201.device=" + b + "\r\n").toLatin1());
    DetectComPorts();
    EXPECT_EQ(IsComPortAvailable(201, false), 1);
    EXPECT_EQ(IsComPortAvailable(200, false), 0);
}

TEST_F(ComPortsTest, FlagTextsDecideWhenReCheckingAnEmptyEntry)
{
    const struct {
        const char *flag; // nullptr: no key
        qint32 available;
    } cases[] = {
        {nullptr, 1}, {"", 1}, {"True", 1}, {"true", 1}, {"1", 1}, {"yes", 1},
        {"False", 0}, {"FALSE", 0}, {"0", 0},
    };
    for (const auto &c : cases) {
        // Each row needs an empty entry, or the answer stored by the row before would stand in for
        // its own flag.
        ComPortAvailabilityTable.fill(QString());
        writeIni(c.flag ? QByteArray("[Settings]\r\nport.7.enabled=") + c.flag + "\r\n" : QByteArray());
        EXPECT_EQ(IsComPortAvailable(7, false), 0) << (c.flag ? c.flag : "(none)"); // entry alone
        // With true the flag is read and the answer is stored in the table. That is why the same
        // question with false gives 0 before this call and the flag's answer after it: for "yes"
        // the three answers are 0, 1, 1.
        EXPECT_EQ(IsComPortAvailable(7, true), c.available) << (c.flag ? c.flag : "(none)");
        EXPECT_EQ(IsComPortAvailable(7, false), c.available) << (c.flag ? c.flag : "(none)");
    }
}

TEST_F(ComPortsTest, InstalledServicesListTheMappedPorts)
{
    const QString a = touch("ttyA");
    writeIni(("[Devices]\r\nport.250.device=" + a + "\r\n").toLatin1());
    InstallComPortServices();
    // The machine may list ports of its own, so the test looks for port 250 instead of comparing
    // the whole list.
    bool found = false;
    for (const auto &p : preferencesDialogServices().availableComPorts())
        found = found || (p.number == 250 && p.device == a);
    EXPECT_TRUE(found);
    // The services are global too, and the fixture does not reset them.
    preferencesDialogServices() = PreferencesDialogServices();
}

} // namespace
