#pragma once

// The real main window, a folder of the test's own, a socat that serves a file, and session
// windows opened from session files as a user opens them.
#include "documents/DocumentWindowArray.h"
#include "documents/modOpen.h"
#include "platform/ui/ScriptedPrompts.h"
#include "model/modSessionFile.h"
#include "session/window/frmSession.h"
#include "tests/main/Instrumented.h"
#include "tests/peers/PeerProcess.h"
#include "tests/session/window/MainWindowFixture.h"
#include "tests/shell/UiProbe.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

// A flood that stopped: nothing more arrived for this long. A flood that a loaded machine
// slows down goes on arriving, however long it takes in all.
constexpr qint64 kFloodStalledMs = instrumented::ms(30000);

// Turns the event loop until done() holds; false once progress() has not changed for
// kFloodStalledMs.
inline bool waitWhileFlowing(const std::function<bool()> &done, const std::function<qint64()> &progress)
{
    qint64 last = progress();
    QElapsedTimer still;
    still.start();
    while (!QTest::qWaitFor(done, 100)) {
        const qint64 now = progress();
        if (now != last) {
            last = now;
            still.restart();
        } else if (still.elapsed() > kFloodStalledMs) {
            return done();
        }
    }
    return true;
}

inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class FloodFixture : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        MainWindowFixture::SetUp();
    }

    // A TCP peer that sends a file to each client, then ends its side of the connection and
    // closes once the client has closed too. (By default socat would close half a second after
    // the file's end: the kernel then still holds what a slow client had not yet taken, and
    // may give up on it.)
    quint16 startFileServer(const QString &file)
    {
        QString error;
        const quint16 port = peers::freeLoopbackPort();
        EXPECT_TRUE(server.start("socat", {"-t", "600", QString("TCP-LISTEN:%1,bind=127.0.0.1,reuseaddr,fork").arg(port),
                                           "EXEC:cat " + file},
                                 dir.path() + "/socat.log", &error)
                    && server.waitForPort(port, 5000, &error))
            << error.toStdString();
        return port;
    }

    frmSession *openSession(const std::function<void(clsSession &)> &edit)
    {
        SessionRef s = SessionRef::create();
        s->sSessionFile = dir.path() + "/flood.ztf";
        s->sHost = "127.0.0.1";
        s->LOGHeader = false;
        s->LOGFooter = false;
        s->LOGTimeStampFormat = "hh:nn:ss";
        edit(*s);
        EXPECT_TRUE(WriteSessionFile(*s));
        OpenDocumentFile(s->sSessionFile);
        return dynamic_cast<frmSession *>(DocumentWindows(SessionWindowOfFile(s->sSessionFile)));
    }

    QTemporaryDir dir;
    peers::PeerProcess server;
    ui::ScriptedPrompts prompts;
};
