// A receive folder given with a trailing separator (as the documents folder of the
// preferences is) names each received file once, without a doubled separator.
#include "platform/transfer/TransferProtocol.h"
#include "platform/transports/SerialControl.h"
#include "platform/transports/SerialPortMap.h"
#include "tests/peers/SocatPtyPair.h"
#include "tests/platform/transfer/TransferFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using transfer::TransferProtocol;
using transports::SerialControl;
using transports::SerialPortMap;
using namespace transfer_tests;

namespace {

// The same number goes into the port map and into the control, which is how opening the port
// reaches end A of the pty pair.
constexpr int kPort = 51;

TEST(ReceiveFolderPath, ReceivedFilesAreNamedWithoutADoubledSeparator)
{
    const struct {
        const char *name;
        int protocol;
        const char *farSend;
    } cases[] = {
        {"ZMODEM", TransferProtocol::Zmodem, "sz -b data.bin"},
        {"YMODEM", TransferProtocol::Ymodem, "sb -b data.bin"},
    };
    for (const auto &c : cases) {
        // A fresh folder for each case keeps the first case's data.bin out of the second, where a
        // file already present could change the name the new one gets.
        QTemporaryDir dir;
        ASSERT_TRUE(QDir().mkpath(dir.path() + "/in"));
        ASSERT_TRUE(QDir().mkpath(dir.path() + "/far"));
        writeFile(dir.path() + "/far/data.bin", randomBytes(2000));
        peers::SocatPtyPair pair;
        QString error;
        ASSERT_TRUE(pair.start(&error)) << error.toStdString();
        SerialPortMap::setMappings({{kPort, pair.endA()}});
        SerialControl control;
        control.setPortNumber(kPort);
        ASSERT_TRUE(control.setPortOpen(true)) << control.lastErrorText().toStdString();
        QStringList received;
        bool ended = false;
        // The name is read while the event is delivered and appended each time, so a file reported
        // twice leaves two entries and fails the comparison below.
        QObject::connect(&control, &SerialControl::transferEvent, &control, [&](int code, int) {
            if (code == 6)
                received << control.transferFile();
            // Either code ends the wait and later events cannot reset it; the list of names then
            // decides the result.
            ended = ended || code == 10 || code == 2;
        });
        control.setTransferProtocol(c.protocol);
        // The trailing slash is the point of the test: joined with another one, the path would
        // read "/in//data.bin", which differs as a string from the expected "/in/data.bin".
        control.setReceiveFolder(dir.path() + "/in/");
        ASSERT_TRUE(control.setReceiving(true)) << control.lastErrorText().toStdString();
        peers::PeerProcess far;
        ASSERT_TRUE(startToolAtFarEnd(far, pair.endB(), dir.path() + "/far", c.farSend, dir.path() + "/far.log", &error))
            << error.toStdString();
        ASSERT_TRUE(waitUntil([&] { return ended; }, 30000)) << c.name;
        EXPECT_EQ(received, QStringList{dir.path() + "/in/data.bin"}) << c.name;
        far.stop();
        // The map is set through the class, not the control, so it is emptied before the next
        // case's pair is mapped.
        SerialPortMap::setMappings({});
    }
}

} // namespace
