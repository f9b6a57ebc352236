#pragma once

#include "foundation/modINIFile.h"
#include "session/connection/modComPort.h"
#include "session/connection/modModem.h"
#include "model/clsSession.h"
#include "session/properties/SessionPropertiesWindow.h"
#include "session/properties/frmSessionProperties.h"
#include "platform/transports/SerialPortMap.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

// Ports 1 and 3 mapped in com.ini, two modems listed; the sheet shown through a hook that
// runs the test's checks on the filled window and then cancels.
class SheetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString ini = dir.filePath(QStringLiteral("com.ini"));
        SetComIniPath(ini);
        for (int n : {1, 3}) {
            const QString device = dir.filePath(QStringLiteral("tty%1").arg(n));
            QFile f(device);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            INIWriteKey(QStringLiteral("Settings"), QStringLiteral("port.%1.device").arg(n), device, ini);
        }
        DetectComPorts();
        ModemNameList = {QStringLiteral("Modem A"), QStringLiteral("Modem B")};
    }
    void TearDown() override
    {
        frmSessionProperties::setShowHook({});
        SetComIniPath(QString());
        transports::SerialPortMap::setMappings({});
        ComPortAvailabilityTable = QStringList(256, QString());
        ModemNameList.clear();
    }

    // Loads s on the sheet and runs check on the filled window while it is shown.
    void onSheet(clsSession &s, const std::function<void(SessionPropertiesWindow &)> &check)
    {
        bool shown = false;
        frmSessionProperties::setShowHook([&](frmSessionProperties &sheet) {
            shown = true;
            ASSERT_NE(sheet.window(), nullptr);
            check(*sheet.window());
            sheet.cmdCancel_Click();
        });
        SessionProperties().LoadSession(s, 7);
        EXPECT_TRUE(shown);
        EXPECT_EQ(SessionProperties().window(), nullptr);
        EXPECT_EQ(SessionProperties().objS(), nullptr);
    }

    QTemporaryDir dir;
};
