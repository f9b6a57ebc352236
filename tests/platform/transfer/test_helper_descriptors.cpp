#include "platform/transfer/TransferProtocol.h"
#include "platform/transports/NetworkClient.h"
#include "platform/transports/SerialControl.h"
#include "platform/transports/SerialPortMap.h"
#include "platform/transports/ServiceClient.h"
#include "platform/transports/TcpListener.h"
#include "platform/transports/UdpSocket.h"
#include "tests/peers/SocatPtyPair.h"
#include "tests/peers/XinetdPeer.h"
#include "tests/platform/transfer/TransferFiles.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using transports::SerialControl;
using transports::SerialPortMap;
using transports::ServiceClient;
using namespace transfer_tests;

namespace {

QSet<int> openDescriptors(const QString &pid)
{
    QSet<int> fds;
    for (const QString &name : QDir(QStringLiteral("/proc/%1/fd").arg(pid)).entryList(QDir::Files | QDir::System))
        fds.insert(name.toInt());
    return fds;
}

// A transfer helper started while the program holds connections of every kind (a service
// connection, a network client connection, a datagram socket, a listening socket, a serial
// line) gets its standard streams and nothing else of ours; and every descriptor those
// connections opened is closed when a program is started.
TEST(HelperDescriptors, AHelperGetsOnlyItsStandardStreams)
{
    const QSet<int> before = openDescriptors("self");

    peers::XinetdPeer xinetd;
    xinetd.add(peers::XinetdPeer::internalService("echo", false));
    QString error;
    ASSERT_TRUE(xinetd.start(&error)) << error.toStdString();
    peers::SocatPtyPair pair;
    ASSERT_TRUE(pair.start(&error)) << error.toStdString();
    const QSet<int> peersOpen = openDescriptors("self");

    ServiceClient service;
    ASSERT_TRUE(service.connectToHost("127.0.0.1", xinetd.port("echo-tcp")));
    ASSERT_TRUE(waitUntil([&] { return service.state() == ServiceClient::Connected; }, 5000));
    NetworkClient client;
    client.setProtocol(NetworkClient::RawTcp);
    client.connectToHost(QStringLiteral("127.0.0.1"), xinetd.port("echo-tcp"));
    ASSERT_TRUE(waitUntil([&] { return client.state() == NetworkClient::Connected; }, 5000));
    transports::UdpSocket udp;
    udp.setLocalAddress("127.0.0.1");
    udp.setRemoteAddress("127.0.0.1");
    udp.setRemotePort(9);
    ASSERT_TRUE(udp.open());
    transports::TcpListener listener;
    listener.setLocalPort(peers::freeLoopbackPort());
    ASSERT_TRUE(listener.listen());

    QTemporaryDir dir;
    SerialPortMap::setMappings({{43, pair.endA()}});
    SerialControl control;
    control.setPortNumber(43);
    ASSERT_TRUE(control.setPortOpen(true)) << control.lastErrorText().toStdString();
    control.setTransferProtocol(transfer::TransferProtocol::Zmodem);
    control.setReceiveFolder(dir.path());
    ASSERT_TRUE(control.setReceiving(true)) << control.lastErrorText().toStdString();
    QList<int> helpers;
    ASSERT_TRUE(waitUntil([&] { return !(helpers = childrenRunning("rz")).isEmpty(); }, 5000));
    // rz waits for a sender with the descriptors it was started with. While it starts it may
    // hold a file of its own open for a moment (a locale table), which it closes again; one
    // it inherited stays for good.
    const QString helper = QString::number(helpers.first());
    const bool onlyStandard = waitUntil([&] { return openDescriptors(helper) == QSet<int>({0, 1, 2}); }, 10000);
    if (!onlyStandard) {
        for (int fd : openDescriptors(helper) - QSet<int>({0, 1, 2}))
            ADD_FAILURE() << "the helper holds descriptor " << fd << " -> "
                          << QFile::symLinkTarget(QStringLiteral("/proc/%1/fd/%2").arg(helper).arg(fd)).toStdString();
    }

    for (int fd : openDescriptors("self") - peersOpen - before) {
        const int flags = ::fcntl(fd, F_GETFD);
        if (flags < 0)
            continue; // the listing's own descriptor, gone by now
        EXPECT_TRUE(flags & FD_CLOEXEC) << "descriptor " << fd << " -> "
                                        << QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(fd)).toStdString();
    }
    control.setReceiving(false);
    EXPECT_TRUE(waitUntil([&] { return !control.transferBusy(); }, 5000));
    SerialPortMap::setMappings({});
}

} // namespace
