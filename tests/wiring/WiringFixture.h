/*
 * Runs the whole program inside a test, against an echoing peer on the loopback address, with the
 * desktop, the printer and the view's questions answered by recorders. SetUp prepares the peer,
 * the URL handlers and the global tables; a test then calls startProgram and, after it,
 * openSession, which returns a session window only once both ends are connected. Modal windows
 * block the code that opens them, so ModalCloser works from a timer, which the window's own event
 * loop keeps running. TearDown closes the program first, while the recorders it may still call
 * exist.
 */
#pragma once

#include "tests/shell/StartupFixture.h"

#include "documents/DocumentRegistry.h"
#include "documents/DocumentServices.h"
#include "documents/DocumentWindowArray.h"
#include "documents/IDocumentWindow.h"
#include "documents/modOpen.h"
#include "documents/ToolServices.h"
#include "platform/bars/CommandBand.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "platform/lineview/LineViewControl.h"
#include "platform/lineview/LineViewPrompts.h"
#include "platform/transports/NetworkClient.h"
#include "platform/ui/ScriptedPrompts.h"
#include "preferences/MainWindowLinks.h"
#include "session/connection/SessionConnection.h"
#include "session/datapath/FileSenderDialog.h"
#include "session/datapath/frmSendRawFile.h"
#include "model/modDefaultSession.h"
#include "model/modSessionFile.h"
#include "session/window/frmSession.h"
#include "shell/frmMain.h"
#include "tests/documents/UrlRecorder.h"
#include "tests/peers/RecordingPeer.h"
#include "tools/library/MacroTableArray.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QProgressBar>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <functional>

// The printer and the line view's own questions, answered "cancel" and recorded.
class RecordingViewPrompts : public LineViewPrompts
{
public:
    QStringList calls;
    bool askFindText(QWidget *, QByteArray &, bool &) override { return record("askFindText"); }
    bool askReplaceText(QWidget *, QByteArray &, bool &) override { return record("askReplaceText"); }
    bool askLineNumber(QWidget *, int, int &) override { return record("askLineNumber"); }
    void showNotFound(QWidget *, const QByteArray &) override { record("showNotFound"); }
    bool setUpPrinter(QWidget *, QPrinter &, bool) override { return record("setUpPrinter"); }
    bool setUpPage(QWidget *, QPrinter &) override { return record("setUpPage"); }

private:
    // The false returned here is what makes each question count as cancelled; the output arguments
    // are left untouched.
    bool record(const char *call)
    {
        calls.append(QLatin1String(call));
        return false;
    }
};

// Closes every modal window the walk opens once it has shown what it is for, and records
// its class: the file senders when their file went out, the raw dump after its Start.
class ModalCloser : public QObject
{
public:
    // The peer is kept by reference, so it has to outlive the closer.
    explicit ModalCloser(const peers::RecordingPeer &peer)
        : m_peer(peer)
    {
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
        m_timer.start();
    }

    // Hands the names over and forgets them, so each window is reported to one caller only.
    QStringList takeShown()
    {
        QStringList shown = m_shown;
        m_shown.clear();
        return shown;
    }

private:
    void tick()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        // The guarded pointer turns null when a window is deleted, so a later window that happens
        // to get the same address is still taken as a new one.
        if (modal != m_current) {
            m_current = modal;
            m_clock.start();
            // Later growth of this count shows that the window's file has started to reach the
            // peer.
            m_peerBefore = m_peer.bytes().size();
            m_shown.append(QLatin1String(modal->metaObject()->className()));
        }
        // After 8 seconds a sender that has not finished is closed all the same: at 7980 ms it is
        // still waited for, at 8000 ms no longer.
        const bool patient = m_clock.elapsed() < 8000;
        if (auto *sender = qobject_cast<FileSenderDialog *>(modal)) {
            if (patient && !sender->completeBanner()->isVisible())
                return;
        } else if (auto *dump = qobject_cast<frmSendRawFile *>(modal)) {
            if (dump->cmdStart->isEnabled() && m_peer.bytes().size() == m_peerBefore) {
                // The click only begins the transfer; a later tick judges whether bytes arrived.
                dump->cmdStart->click();
                return;
            }
            if (patient && m_peer.bytes().size() == m_peerBefore)
                return;
            // A dump still running is stopped before its window is closed.
            if (dump->cmdStop->isEnabled())
                dump->cmdStop->click();
        }
        // Forgotten before the close, so a window that stays open is treated as new on the next
        // tick, with a fresh clock.
        m_current = nullptr;
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
    }

    const peers::RecordingPeer &m_peer;
    QTimer m_timer;
    QPointer<QWidget> m_current;
    QElapsedTimer m_clock;
    qsizetype m_peerBefore = 0;
    QStringList m_shown;
};

// The program started as its start-up starts it, in folders of its own, with the prompts,
// the browser and the printer answered by recorders.
class WiringFixture : public StartupFixture
{
protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        QString error;
        ASSERT_TRUE(peer.start(&error)) << error.toStdString();
        // With the echo on, whatever a command sends also comes back as received data.
        peer.setEcho(true);
        for (const char *scheme : {"http", "https", "mailto", "file"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), &urls, "open");
        resetDocumentRegistry();
        // The bound is inclusive: slot 0 is emptied as well as slots 1 to kSlots.
        for (int slot = 0; slot <= MacroTableArray::kSlots; ++slot)
            MacroTable[slot] = MacroEntry();
    }

    void TearDown() override
    {
        exitProgram();
        for (const char *scheme : {"http", "https", "mailto", "file"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
        resetDocumentRegistry();
        StartupFixture::TearDown();
    }

    // Start-up, then the main window's load.
    void startProgram()
    {
        ASSERT_FALSE(Main().has_value());
        // Main returns before the window's load has finished, so the event loop runs here until
        // the load reports itself done and the window is linked.
        ASSERT_TRUE(QTest::qWaitFor([] { return MainLoaded && mainWindowLinks().mainWindow; }, 15000));
        main = qobject_cast<frmMain *>(mainWindowLinks().mainWindow.data());
        ASSERT_NE(main, nullptr);
    }

    // The main window's exit, waited for until the window is gone.
    void exitProgram()
    {
        // Makes a second call harmless, as when TearDown follows a test that has already closed
        // the program.
        if (!main)
            return;
        main->close();
        (void)QTest::qWaitFor(
            [this] {
                // No top-level event loop is running in a test, so deletions asked for with
                // deleteLater could stay queued; they are carried out here.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return main.isNull();
            },
            15000);
        EXPECT_TRUE(main.isNull());
        // Cleared so that a second startProgram in the same process waits for a load of its own.
        MainLoaded = false;
        ResetProgramInstance();
    }

    // A session file of the session folder on the echo peer, opened as the user opens it,
    // connected.
    frmSession *openSession(const QString &name = QStringLiteral("Echo"))
    {
        SessionRef session = SessionRef::create();
        LoadDefaultSession(session);
        session->ConnectionMethod = 8;
        session->sHost = QStringLiteral("127.0.0.1");
        session->lPort = peer.port();
        session->bAutoConnect = true;
        session->sSessionName = name;
        session->sSessionFile = objPreferences.SessionDirectory + QLatin1Char('/') + name + QStringLiteral(".ztf");
        if (!WriteSessionFile(*session))
            return nullptr;
        // Counted before the file is opened, because the session connects by itself; with one
        // session already open, the wait below is for the second client.
        const int clients = peer.clients();
        OpenDocumentFile(session->sSessionFile);
        auto *w = dynamic_cast<frmSession *>(DocumentWindows(DocumentRegistry.CurrentDocID));
        // The peer may accept the connection before the window has noted it, so both ends are
        // waited for; if either takes more than 10 seconds the caller gets null.
        if (!w || !QTest::qWaitFor([&] { return peer.clients() > clients; }, 10000)
            || !QTest::qWaitFor([&] { return w->state().cnConnectionState == 1; }, 10000))
            return nullptr;
        // The view keeps a pointer to a member of the fixture, which holds good because TearDown
        // closes the window before the fixture goes.
        w->RT()->setPrompts(&viewPrompts);
        return w;
    }

    peers::RecordingPeer peer;
    UrlRecorder urls;
    RecordingViewPrompts viewPrompts;
    // Turns null by itself when the window is deleted, which is how exitProgram and the walk learn
    // that the program is gone.
    QPointer<frmMain> main;
};
