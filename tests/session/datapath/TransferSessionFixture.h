#pragma once

// A serial session window whose port is one end of a socat pty pair, with lrzsz or gkermit
// at the other end (the tool on pipes through socat's EXEC), and the transfer dialogs driven
// while they are modal.
#include "tests/session/connection/ConnectionFixture.h"

#include "platform/transports/SerialControl.h"
#include "platform/transports/SerialPortMap.h"
#include "session/datapath/frmReceiveFile.h"
#include "session/datapath/frmSendFile.h"
#include "model/ConnectionMethods.h"
#include "tests/documents/UrlRecorder.h"
#include "tests/peers/SocatPtyPair.h"
#include "tests/peers/TestModem.h"
#include "tests/platform/transfer/TransferFiles.h"
#include "tests/session/datapath/ShownMessages.h"

#include <QDesktopServices>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include <unistd.h>

namespace transfer_session_tests {

using transports::SerialControl;
using transports::SerialPortMap;
using namespace transfer_tests;

constexpr int kPort = 43;

// The log lines without their time stamps.
inline QStringList logged(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text().mid(11);
    return out;
}

inline int countOf(const QStringList &lines, const QString &start)
{
    int n = 0;
    for (const QString &l : lines)
        n += l.startsWith(start);
    return n;
}

class TransferSessionTest : public ConnectionFixture
{
protected:
    void SetUp() override
    {
        ConnectionFixture::SetUp();
        QString error;
        ASSERT_TRUE(pair.start(&error)) << error.toStdString();
        SerialPortMap::setMappings({{kPort, pair.endA()}});
        ASSERT_TRUE(QDir().mkpath(in()));
        ASSERT_TRUE(QDir().mkpath(farDir()));
        objPreferences.FileTransferDirectory = in() + "/";
        QDesktopServices::setUrlHandler("file", &launches, "open");
    }
    void TearDown() override
    {
        QDesktopServices::unsetUrlHandler("file");
        far.stop();
        SerialPortMap::setMappings({});
        ConnectionFixture::TearDown();
    }

    QString in() const { return dir.path() + "/in"; }
    QString farDir() const { return dir.path() + "/far"; }

    frmSession *serialWindow(bool connect)
    {
        frmSession *w = openWindow([](clsSession &s) {
            s.ConnectionMethod = 1;
            s.ComPort = kPort;
            s.ComBaud = 115200;
            s.ComParity = 0;
            s.ComDataBits = 8;
            s.ComStopBits = 1;
        });
        if (connect) {
            EXPECT_EQ(w->CONNECTION_STATE(1), 1);
        }
        return w;
    }
    static SerialControl &com(frmSession *w) { return w->connection().COM(); }
    // A Dial Up (Modem) window (the first installed modem) whose call to number is up.
    frmSession *dialledWindow(const peers::TestModem &modem, const QString &number)
    {
        frmSession *w = openWindow([&](clsSession &s) {
            s.ConnectionMethod = cmModem;
            s.modemIndex = 0;
            s.ModemTelephoneNumber = number;
        });
        EXPECT_EQ(w->CONNECTION_STATE(1), 1);
        EXPECT_TRUE(waitUntil([&] { return modem.connected() && w->state().bModemConnected; }, 30000))
            << modem.commands().join(' ').toStdString();
        return w;
    }

    // The far end: the tool on pipes, bridged to the other pty end (flushed first) by socat,
    // run in the far folder; with an ending, it ends as a device does (its marks in marks());
    // held, it holds the rest of its file back after the first bytes until our cancel. The
    // command is built here from our own file names only.
    void startFar(const QString &command, const peers::Ending *ending = nullptr, bool held = false)
    {
        far.stop(); // the last one may still hold its end of the line open
        const int fd = peers::openRawTty(farLine());
        ASSERT_GE(fd, 0);
        peers::flushTty(fd);
        ::close(fd);
        QString error;
        const QString log = dir.path() + "/far.log";
        const bool started = ending ? peers::startToolEndingLikeADevice(far, farLine(), farDir(), command, *ending,
                                                                        marks(), log, &error)
                             : held ? peers::startToolHeldUntilCancel(far, farLine(), farDir(), command, log, &error)
                                    : startToolAtFarEnd(far, farLine(), farDir(), command, log, &error);
        ASSERT_TRUE(started) << error.toStdString();
    }
    QString marks() const { return dir.path() + "/far.marks"; }
    // The tty the far end's tool talks on: the other end of the session's line.
    virtual QString farLine() const { return pair.endB(); }
    // The local paths the desktop was asked to open.
    QStringList opened() const
    {
        QStringList out;
        for (const QUrl &url : launches.opened)
            out << url.toLocalFile();
        return out;
    }
    bool waitFarEnd() { return waitUntil([this] { return !far.isRunning(); }, 15000); }

    // Opens a dialog through the window's member and runs steps while it is modal; a
    // dialog that steps left open is closed (its run stopped first).
    template<class D>
    void drive(frmSession *w, void (frmSession::*open)(), const std::function<void(D &)> &steps)
    {
        bool ran = false;
        QTimer::singleShot(0, w, [&] {
            D *d = w->findChild<D *>();
            ASSERT_NE(d, nullptr);
            ASSERT_EQ(QApplication::activeModalWidget(), d);
            ran = true;
            steps(*d);
            if (d->isVisible()) {
                if (d->COM && d->COM->transferBusy()) {
                    d->COM->setTransferBusy(false);
                    waitUntil([d] { return !d->COM->transferBusy(); }, 5000);
                }
                d->reject();
            }
        });
        (w->*open)();
        EXPECT_TRUE(ran);
        EXPECT_EQ(w->findChild<D *>(), nullptr) << "the dialog is released";
    }
    static bool finished(const ProtocolTransferDialog &d, int ms = 60000)
    {
        return waitUntil([&d] { return d.cmdClose->isEnabled(); }, ms);
    }

    peers::SocatPtyPair pair;
    peers::PeerProcess far;
    UrlRecorder launches;
};

} // namespace transfer_session_tests
