#pragma once

#include "tests/session/connection/ConnectionFixture.h"

#include "platform/transports/NetworkClient.h"
#include "platform/transports/SerialControl.h"
#include "platform/transports/SerialPortMap.h"
#include "session/datapath/SessionSend.h"
#include "session/datapath/SessionTransmission.h"
#include "tests/peers/RecordingPeer.h"
#include "tests/peers/SocatPtyPair.h"

#include <QFile>

#include <unistd.h>

#include <QTest>

// A session window on a RAW-TCP session to a recording peer, connected, its terminator CR
// LF, the window timers ticked by hand and the thread sleep replaced by a recorder.
class SendFixture : public ConnectionFixture
{
protected:
    void SetUp() override
    {
        ConnectionFixture::SetUp();
        QString error;
        ASSERT_TRUE(peer.start(&error)) << error.toStdString();
        w = connectedWindow(peer, {});
        ASSERT_NE(w, nullptr);
    }

    void TearDown() override
    {
        transports::SerialPortMap::setMappings({});
        sessionWindowServices() = SessionWindowServices();
        ConnectionFixture::TearDown();
    }

    // A window (a new one unless given) connected over raw TCP to recorder, its session
    // edited first.
    frmSession *connectedWindow(peers::RecordingPeer &recorder, const std::function<void(clsSession &)> &edit,
                                frmSession *given = nullptr)
    {
        frmSession *window = openWindow(
            [&](clsSession &s) {
                s.ConnectionMethod = 8;
                s.lPort = recorder.port();
                if (edit)
                    edit(s);
            },
            given);
        const int before = recorder.clients();
        if (window->CONNECTION_STATE(1) != 1 || !QTest::qWaitFor([&] { return recorder.clients() > before; }, 5000)
            || !QTest::qWaitFor([&] { return window->connection().networkClient().state() == NetworkClient::Connected; },
                                5000))
            return nullptr;
        window->stateForWrite().TerminatingCharacter = QStringLiteral("\r\n");
        window->transmission().setSleeper([this](int ms) { slept.append(ms); });
        return window;
    }

    clsSession &session() { return *w->objSession; }
    SessionSend &send() { return w->sendPart(); }
    SessionTransmission &transmission() { return w->transmission(); }

    // What the peer received after a marker line is sent behind the text under test: all
    // of it arrived, and nothing the test did not ask for is missed.
    QByteArray sentBefore(peers::RecordingPeer &recorder, frmSession *window)
    {
        // The later parts of split lines go first.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        const QByteArray marker = "#END#";
        window->transmission().TransmitToTransport(marker, true, false, true);
        EXPECT_TRUE(QTest::qWaitFor([&] { return recorder.bytes().endsWith(marker); }, 5000))
            << recorder.bytes().toStdString();
        QByteArray got = recorder.bytes();
        got.chop(marker.size());
        recorder.clear();
        return got;
    }
    QByteArray sent() { return sentBefore(peer, w); }

    // Pacing: a TransmissionTimer made as the settings make it.
    void pace(int characterDelay, int lineDelay)
    {
        session().TransmissionsDelayEnabled = true;
        session().TransmissionsCharacterDelay = std::int16_t(characterDelay);
        session().TransmissionsLineDelay = std::int16_t(lineDelay);
        w->stateForWrite().TransmissionTimer = std::make_unique<clsTimer>();
        transmission().TransmissionTimerChanged();
    }

    // A serial session on end A of pair as COM port, its port opened here (the serial part
    // opens it in the program) with lines, when given, as its line signals.
    frmSession *serialWindow(peers::SocatPtyPair &pair, int port, const std::function<void(clsSession &)> &edit,
                             std::unique_ptr<transports::SerialLines> lines = {})
    {
        transports::SerialPortMap::setMappings({{port, pair.endA()}});
        frmSession *window = openWindow([&](clsSession &s) {
            s.ConnectionMethod = 1;
            s.ComPort = std::int16_t(port);
            if (edit)
                edit(s);
        });
        transports::SerialControl &com = window->connection().COM();
        if (lines)
            com.setLineSignals(std::move(lines));
        com.setPortNumber(port);
        if (!com.setPortOpen(true))
            return nullptr;
        window->stateForWrite().cnConnectionState = 1;
        // Up, as the serial part's open says once the port is open.
        window->ApplyConnectedState();
        return window;
    }

    // What arrives on a tty up to and including marker (bounded).
    static QByteArray readUntil(int fd, char marker)
    {
        QByteArray got;
        (void)QTest::qWaitFor(
            [&] {
                char buffer[256];
                const ssize_t n = ::read(fd, buffer, sizeof buffer);
                if (n > 0)
                    got.append(buffer, n);
                return got.endsWith(marker);
            },
            5000);
        return got;
    }

    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.path() + "/" + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    peers::RecordingPeer peer;
    frmSession *w = nullptr;
    QList<int> slept;
};
