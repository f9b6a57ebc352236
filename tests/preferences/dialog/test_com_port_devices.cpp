#include "preferences/frmPreferences.h"

#include "PreferencesFixture.h"

#include "preferences/ComPortDevicesEditor.h"
#include "preferences/ComPortFlags.h"

#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

std::string readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

// The Com Ports page over a private configuration folder, with discovery and the port
// services faked.
class ComPortDevicesTest : public PreferencesFixture
{
protected:
    void SetUp() override
    {
        PreferencesFixture::SetUp();
        PreferencesDialogServices &s = preferencesDialogServices();
        s.availableComPorts = [] { return QList<PreferencesDialogServices::Port>{{1, "/dev/ttyS0"}}; };
        s.serialDevices = [] { return QStringList{"/dev/ttyS0", "/dev/rfcomm0", "/dev/serial/by-id/usb-FTDI-if00"}; };
    }

    static void set(frmPreferences &d, int port, const QString &device)
    {
        d.comDevices->spnPort->setValue(port);
        d.comDevices->cboDevice->setEditText(device);
        d.comDevices->cmdSet->click();
    }
    static QStringList rows(frmPreferences &d)
    {
        QStringList out;
        QTableWidget *t = d.comDevices->tblDevices;
        for (int r = 0; r < t->rowCount(); ++r)
            out << t->item(r, 0)->text() + "=" + t->item(r, 1)->text();
        return out;
    }
};

} // namespace

// Add, change and remove a port number's device on the Com Ports page: OK writes the names
// into com.ini beside what else it holds, and the port lists are rebuilt; the page offers
// the discovered devices.
TEST_F(ComPortDevicesTest, AddChangeAndRemoveAreWrittenOnOk)
{
    QFile ini(ComPortFlags::path());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Other]\r\nkey=value\r\n[Settings]\r\nport.40.device=/tmp/ttyA\r\nbaud=9600\r\n");
    ini.close();
    {
        frmPreferences d;
        ASSERT_NE(d.comDevices, nullptr);
        EXPECT_EQ(d.tabs->tabText(d.tabs->count() - 1), "Com Ports");
        EXPECT_TRUE(d.tabs->widget(d.tabs->count() - 1)->isAncestorOf(d.comDevices));
        EXPECT_EQ(rows(d), QStringList{"COM40=/tmp/ttyA"});
        ASSERT_EQ(d.comDevices->cboDevice->count(), 3);
        EXPECT_EQ(d.comDevices->cboDevice->itemText(2), "/dev/serial/by-id/usb-FTDI-if00");

        set(d, 5, "/dev/serial/by-id/usb-FTDI-if00");
        set(d, 40, "/dev/rfcomm0"); // changes the row
        d.comDevices->tblDevices->selectRow(0);
        EXPECT_EQ(d.comDevices->spnPort->value(), 5) << "choosing a row shows it for editing";
        set(d, 7, "/tmp/pty A");
        d.comDevices->tblDevices->selectRow(1); // COM7
        d.comDevices->cmdRemove->click();
        EXPECT_EQ(rows(d), (QStringList{"COM5=/dev/serial/by-id/usb-FTDI-if00", "COM40=/dev/rfcomm0"}));
        EXPECT_TRUE(prompts.shown().isEmpty());
        d.cmdDone->click();
    }
    EXPECT_EQ(readFile(ComPortFlags::path()),
              "[Other]\r\nkey=value\r\n[Settings]\r\nport.5.device=/dev/serial/by-id/usb-FTDI-if00\r\n"
              "port.40.device=/dev/rfcomm0\r\nbaud=9600\r\n");
    EXPECT_EQ(detected, 1);
    EXPECT_EQ(filled, 1);

    // Reopened: the names as stored; removing them all leaves the rest of the file.
    {
        frmPreferences d;
        EXPECT_EQ(rows(d), (QStringList{"COM5=/dev/serial/by-id/usb-FTDI-if00", "COM40=/dev/rfcomm0"}));
        for (int i = 0; i < 2; ++i) {
            d.comDevices->tblDevices->selectRow(0);
            d.comDevices->cmdRemove->click();
        }
        d.cmdDone->click();
    }
    EXPECT_EQ(readFile(ComPortFlags::path()), "[Other]\r\nkey=value\r\n[Settings]\r\nbaud=9600\r\n");

    // Unchanged names leave the file and the port lists alone.
    {
        frmPreferences d;
        d.cmdDone->click();
    }
    EXPECT_EQ(detected, 2);
}

// A path the file cannot keep is refused with a box; the table stays as it was. A page
// opened without a file writes none.
TEST_F(ComPortDevicesTest, PathsThatCannotBeStoredAreRefused)
{
    const char *const refused[] = {"", "ttyUSB0", "/dev/tty\nUSB0", "/dev/\u4e2d"};
    frmPreferences d;
    for (const char *path : refused) {
        prompts.clear();
        set(d, 3, QString::fromUtf8(path));
        ASSERT_EQ(prompts.shown().size(), 1) << path;
        EXPECT_EQ(prompts.lastMessage().title, "Serial Device Names") << path;
    }
    EXPECT_TRUE(rows(d).isEmpty());
    d.cmdDone->click();
    EXPECT_FALSE(QFile::exists(ComPortFlags::path()));
    EXPECT_EQ(detected, 0);
}
