#pragma once

#include "documents/IDocumentWindow.h"
#include "tests/peers/RecordingPeer.h"
#include "tests/session/window/MainWindowFixture.h"
#include "tests/tools/library/ToolTestKit.h"

#include "documents/DocumentRegistry.h"
#include "documents/DocumentWindowArray.h"
#include "platform/transports/NetworkClient.h"
#include "platform/ui/ScriptedPrompts.h"
#include "preferences/clsProgramPreferences.h"
#include "session/connection/SessionConnection.h"
#include "session/datapath/SessionTransmission.h"
#include "model/clsSession.h"
#include "session/window/frmSession.h"
#include "tools/library/ToolDocumentFile.h"

#include <QTemporaryDir>
#include <QTest>

// The real main window with its tool windows and one session window connected over raw TCP
// to a recording peer on loopback: the session window is the active and current document,
// its line terminator CR LF, its variable replacement switched on. The tool files live in
// the test's own folder.
class ToolPeerFixture : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        objPreferences = clsProgramPreferences();
        objPreferences.FileCommandLibrary = dir.filePath("My Command Library.zcl");
        objPreferences.FileVariableManager = dir.filePath("My Variables.zvm");
        objPreferences.FileCommandRepeater = dir.filePath("My Command Repeater.zcr");
        ToolDocumentFile::forgetFailedReads();
        MainWindowFixture::SetUp();
        QString error;
        ASSERT_TRUE(peer.start(&error)) << error.toStdString();
        w = openSession();
        ASSERT_NE(w, nullptr);
    }

    void TearDown() override
    {
        MainWindowFixture::TearDown();
        ToolDocumentFile::forgetFailedReads();
        objPreferences = clsProgramPreferences();
    }

    frmSession *openSession()
    {
        auto *window = dynamic_cast<frmSession *>(DocumentWindows(DocumentRegistry.Add(4)));
        if (!window)
            return nullptr;
        SessionRef s = SessionRef::create();
        s->sHost = QStringLiteral("127.0.0.1");
        s->ConnectionMethod = 8;
        s->lPort = peer.port();
        s->bVariableReplacementEnabled = true;
        window->OpenSessionObject(s);
        const int before = peer.clients();
        if (window->CONNECTION_STATE(1) != 1 || !QTest::qWaitFor([&] { return peer.clients() > before; }, 5000)
            || !QTest::qWaitFor(
                [&] { return window->connection().networkClient().state() == NetworkClient::Connected; }, 5000))
            return nullptr;
        window->stateForWrite().TerminatingCharacter = QStringLiteral("\r\n");
        return window;
    }

    // What the peer received since the last call, all of it: a marker sent behind it
    // arrived too.
    QByteArray sent()
    {
        const QByteArray marker = "#END#";
        w->transmission().TransmitToTransport(marker, true, false, true);
        EXPECT_TRUE(QTest::qWaitFor([&] { return peer.bytes().endsWith(marker); }, 5000)) << peer.bytes().toStdString();
        QByteArray got = peer.bytes();
        got.chop(marker.size());
        peer.clear();
        return got;
    }

    QTemporaryDir dir;
    ui::ScriptedPrompts prompts;
    peers::RecordingPeer peer;
    frmSession *w = nullptr;
};
