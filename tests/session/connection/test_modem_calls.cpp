#include "ModemSessionFixture.h"

#include "documents/DocumentRegistry.h"
#include "documents/DocumentServices.h"
#include "documents/DocumentWindowArray.h"
#include "documents/modOpen.h"
#include "session/connection/modModem.h"

#include <QLabel>
#include <QPointer>

namespace {

// The long guard time a user's own init string may set: 1.2 s, past the factory second.
const QString kLongGuardInit = QStringLiteral("ATE0V1&D0S12=60");

} // namespace

class ModemCallTest : public SessionModemTest
{
protected:
    frmSession *modemWindow(const QString &number, frmSession *w = nullptr)
    {
        return openWindow(
            [&](clsSession &s) {
                s.ConnectionMethod = 14;
                s.modemIndex = 0;
                s.ModemTelephoneNumber = number;
            },
            w);
    }
    // A window in the document registry, as the shell opens them.
    frmSession *registeredWindow()
    {
        resetDocumentRegistry();
        documentServices().factories.insert(4, [] { return new frmSession; });
        documentServices().mdiArea = &area;
        return dynamic_cast<frmSession *>(DocumentWindows(DocumentRegistry.Add(4)));
    }
    // Connects the window's call; false when the modem never said CONNECT.
    bool connectCall(frmSession *w)
    {
        QSignalSpy events(&part(w).COM(), &SerialControl::modemEvent);
        return w->CONNECTION_STATE(1) == 1 && waitEvent(events, SerialControl::ModemConnected)
               && modem.connected();
    }
    // The last two things the modem was told.
    QStringList lastCommands() const { return modem.commands().mid(modem.commands().size() - 2); }
};

// Ending a call from the menu (both ways of dialling), by closing the window or by closing
// every document (as the program does when it ends) hangs the modem up before the port
// closes: with &D0 (or a line without DTR) nothing else would, and with a long guard time
// the escape waits it out and ATH waits for the modem's OK.
TEST_F(ModemCallTest, EndingACallHangsUpBeforeThePortCloses)
{
    modem.setDialResult("5550100", "CONNECT 9600");
    enum End { Disconnect, CloseWindow, CloseAll };
    struct Case {
        const char *name;
        int method;
        End end;
    };
    const Case cases[] = {
        {"Dial Up (Modem), disconnect", 14, Disconnect},
        {"RS232 with Hayes dialing, disconnect", 1, Disconnect},
        {"Dial Up (Modem), window closed", 14, CloseWindow},
        {"Dial Up (Modem), all documents closed", 14, CloseAll},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        SerialControl::setInstalledModems({{"Test Modem", line.endA(), kLongGuardInit, 57600}});
        frmSession *w = k.end == CloseAll ? modemWindow("5550100", registeredWindow())
                        : k.method == 14  ? modemWindow("5550100")
                                          : dialWindow("5550100");
        w->objSession->ModemHayesInit = kLongGuardInit;
        ASSERT_TRUE(connectCall(w));
        SerialControl &com = part(w).COM();
        bool allClosed = false;
        EXPECT_EQ(com.escapeGuardTime(), 1200);
        QSignalSpy ended(&part(w), &SessionConnection::hangUpEnded);
        QSignalSpy tornDown(w, &frmSession::tornDown);
        const QPointer<frmSession> window(w);
        const int bound = com.hangUpTimeLimit() + 10000;

        if (k.end == Disconnect) {
            EXPECT_EQ(w->CONNECTION_STATE(0), 0);
            EXPECT_EQ(w->widgets().lblDialStatus->text(), "Disconnecting");
        } else if (k.end == CloseWindow) {
            w->CloseMe();
            EXPECT_TRUE(w->state().bClosing);
        } else {
            CloseAllDocuments([&] {
                allClosed = true;
                EXPECT_FALSE(modem.connected()) << "the program would end with the call up";
            });
        }
        EXPECT_TRUE(com.isPortOpen()) << "the port waits for the hang-up";
        EXPECT_TRUE(modem.connected());
        ASSERT_TRUE(ended.wait(bound));
        EXPECT_FALSE(modem.connected()) << "the call still runs";
        EXPECT_EQ(lastCommands(), QStringList({"+++", "ATH"}));
        if (k.end == Disconnect) {
            EXPECT_FALSE(com.isPortOpen());
            EXPECT_FALSE(w->objSession->bConnected);
            EXPECT_EQ(surfaceColours(w), disconnectedColours());
            delete w->subWindow();
        } else {
            ASSERT_TRUE(tornDown.size() == 1 || tornDown.wait(5000));
            ASSERT_TRUE(waitFor([&] { return !window; }));
        }
        if (k.end == CloseAll) {
            ASSERT_TRUE(waitFor([&] { return allClosed; }));
        }
        modem.setStoredS12(50);
    }
}

// The far end hangs up: the modem's NO CARRIER is shown as it comes, no escape follows,
// and the next call shows only its own text.
TEST_F(ModemCallTest, ADroppedCallSaysSoAndLeavesNothingForTheNextOne)
{
    modem.setDialResult("5550100", "CONNECT 9600");
    frmSession *w = modemWindow("5550100");
    record(w);
    ASSERT_TRUE(connectCall(w));
    modem.sendRaw("last words");
    modem.remoteHangUp();
    ASSERT_TRUE(waitFor([&] { return w->state().cnConnectionState == 0; }));
    EXPECT_EQ(receivedJoined(w), "last words\r\nNO CARRIER\r\n");
    EXPECT_FALSE(modem.commands().contains("+++"));
    EXPECT_FALSE(part(w).COM().isPortOpen());

    forget(w);
    ASSERT_TRUE(connectCall(w));
    modem.sendRaw("hello");
    ASSERT_TRUE(waitFor([&] {
        timers->tick(60);
        return receivedJoined(w).size() >= 5;
    }));
    EXPECT_EQ(receivedJoined(w), "hello");
}

// An init string set back to the default (empty in the session, or gone from the modem
// list) is not the one the window sent before: the default goes out.
TEST_F(ModemCallTest, TheDefaultInitAfterAReset)
{
    modem.setDialResult("5550100", "CONNECT 9600");
    const QString custom = QStringLiteral("ATE0V1S12=3");
    struct Case {
        const char *name;
        int method;
        std::function<void(frmSession *, const QString &)> setInit;
    };
    const Case cases[] = {
        {"Hayes dialog reset", 1, [](frmSession *w, const QString &init) { w->objSession->ModemHayesInit = init; }},
        {"Init= removed from the modem list", 14,
         [this](frmSession *, const QString &init) {
             SerialControl::setInstalledModems({{"Test Modem", line.endA(), init, 57600}});
         }},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        frmSession *w = k.method == 14 ? modemWindow("5550100") : dialWindow("5550100");
        k.setInit(w, custom);
        ASSERT_TRUE(connectCall(w));
        EXPECT_TRUE(modem.commands().contains(custom));
        QSignalSpy ended(&part(w), &SessionConnection::hangUpEnded);
        w->CONNECTION_STATE(0);
        ASSERT_TRUE(ended.wait(part(w).COM().hangUpTimeLimit() + 10000));

        k.setInit(w, QString());
        const qsizetype before = modem.commands().size();
        ASSERT_TRUE(connectCall(w));
        EXPECT_EQ(modem.commands().value(before), SerialControl::DefaultInitCommand);
        w->CONNECTION_STATE(0);
        ASSERT_TRUE(ended.wait(part(w).COM().hangUpTimeLimit() + 10000));
        delete w->subWindow();
    }
}

// What cannot be dialled is refused with a message that says why, before anything goes
// to the modem; a refused init string is named.
TEST_F(ModemCallTest, RefusedCallsSayWhy)
{
    struct Case {
        const char *name;
        int method;
        QString number;
        bool modems;
        QString says;
    };
    const QString noNumber = QStringLiteral("No telephone number to dial: enter one in the session's properties.");
    const Case cases[] = {
        {"Hayes dialing without a number", 1, " ( ) - ", true, "Error Number: 5\r\n" + noNumber},
        {"Dial Up (Modem) without a number", 14, "", true, "Connection Error: 5\r\n" + noNumber},
        {"no modem configured", 14, "5550100", false,
         "Connection Error: 8013\r\nNo modem is configured. Modems are listed in " + ModemListPath()
             + " ([Modem1] with Name= and Device=); then Tools > Refresh Modems."},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        if (!k.modems)
            SerialControl::setInstalledModems({});
        frmSession *w = k.method == 14 ? modemWindow(k.number) : dialWindow(k.number);
        EXPECT_EQ(w->CONNECTION_STATE(1), 0);
        EXPECT_EQ(panelText(w), k.says);
        EXPECT_FALSE(part(w).COM().isPortOpen());
        delete w->subWindow();
    }
    EXPECT_TRUE(modem.heard().isEmpty());

    SerialControl::setInstalledModems({{"Test Modem", line.endA(), QString(), 57600}});
    modem.setRefusedCommand("ATE0V1&Q9");
    frmSession *w = dialWindow("5550100");
    w->objSession->ModemHayesInit = "ATE0V1&Q9";
    QSignalSpy events(&part(w).COM(), &SerialControl::modemEvent);
    ASSERT_EQ(w->CONNECTION_STATE(1), 1);
    ASSERT_TRUE(waitEvent(events, SerialControl::ModemDialFailed));
    EXPECT_EQ(panelText(w), "Unable to connect to number: " + part(w).COM().dialCommand()
                                + "\r\nThe modem refused the init string ATE0V1&Q9 (ERROR)");
}
