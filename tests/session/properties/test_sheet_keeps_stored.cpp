// The property sheet keeps what is stored: OK on a sheet the user left as it was gives back
// every setting, also one no list entry stands for (a port or modem this computer lacks, a
// script no longer in the folder, a code of another version), and asks for no reconnect; a
// field the user changed is stored, and asks for a reconnect only where the session's method
// uses it. The script panel of a session with a script offers the script's functions, and
// lists the files in the order the file dialogs show them.

#include "tests/session/properties/SheetFixture.h"

#include "model/SessionMemberInfo.h"
#include "model/modSessionFile.h"
#include "platform/automation/Conversions.h"
#include "platform/ui/ScriptedPrompts.h"
#include "preferences/clsProgramPreferences.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopeGuard>

namespace {

using W = SessionPropertiesWindow;

class SheetKeepsStoredTest : public SheetTest
{
protected:
    void SetUp() override
    {
        SheetTest::SetUp();
        ASSERT_TRUE(scripts.isValid());
        objPreferences.ScriptsDirectory = scripts.path();
    }
    void TearDown() override
    {
        objPreferences.ScriptsDirectory.clear();
        SheetTest::TearDown();
    }

    // Loads s on the sheet, lets edit work on it as the user would, and confirms with OK.
    void confirm(clsSession &s, const std::function<void(W &)> &edit = {})
    {
        bool shown = false;
        frmSessionProperties::setShowHook([&](frmSessionProperties &sheet) {
            shown = true;
            if (edit)
                edit(*sheet.window());
            sheet.cmdDone_Click();
        });
        SessionProperties().LoadSession(s, -1);
        EXPECT_TRUE(shown);
    }

    void writeScript(const QString &name, const QByteArray &code = "Function Upper(s)\r\n Upper = UCase(s)\r\nEnd Function\r\n")
    {
        QFile f(scripts.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(code);
    }

    // A session whose lists hold values this computer's lists lack.
    void stranger(clsSession &s, qint16 method) const
    {
        s.sSessionFile = dir.filePath(QStringLiteral("stranger.ztf"));
        s.ConnectionMethod = method;
        s.ComPort = 7;               // ports 1 and 3 here
        s.ComBaud = 250000;          // not among the rates offered
        s.ComParity = 9;             // no such parity
        s.ComFlowControl = 11;       // no such flow control
        s.ModemName = QStringLiteral("Gone");
        s.modemIndex = 4;            // two modems here
        s.TerminalEmulation = 7;     // no such emulation
        s.ProxyType = 9;             // no such proxy
        s.sPostProcessingLanguage = QStringLiteral("PerlScript");
        s.sPostProcessingScript = QStringLiteral("gone.vbs");
        s.sPostProcessingFunction = QStringLiteral("Filter");
        s.UDPRemoteAddress = QStringLiteral(" padded ");
    }

    static QStringList items(QComboBox *box)
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }

    QTemporaryDir scripts;
};

// OK with nothing changed, on each kind of method: every member as stored, the missing port,
// modem and script shown as missing, no reconnect asked, the file holding the stored port.
TEST_F(SheetKeepsStoredTest, OkOnAnUntouchedSheetKeepsWhatNoListEntryStandsFor)
{
    ui::ScriptedPrompts prompts;
    for (const qint16 method : {qint16(10), qint16(1), qint16(14), qint16(15), qint16(0)}) {
        SCOPED_TRACE(method);
        clsSession before, s;
        stranger(before, method);
        stranger(s, method);
        QStringList shown;
        confirm(s, [&](W &w) {
            shown << w.comboPort->currentText() << w.cboModem->currentText() << w.cboScriptFile->currentText()
                  << w.cboScriptFunction->currentText();
        });
        EXPECT_EQ(shown, (QStringList{"COM7 (not present)", "Gone (not present)", "gone.vbs (not present)", "Filter"}));
        // The connection settings and the script's, each as it was.
        static const QStringList members = {
            "ConnectionMethod", "sHost", "lPort", "ComPort", "ComBaud", "ComParity", "ComDataBits", "ComStopBits",
            "ComFlowControl", "ComDTR", "ComRTS", "sUsername", "sPassword", "TerminalEmulation", "TerminalType",
            "ProxyType", "ProxyUsername", "ProxyPassword", "ProxyHostname", "ProxyPort", "sPostProcessingScript",
            "sPostProcessingLanguage", "sPostProcessingFunction", "nKeepAliveTimeout", "ModemTelephoneNumber",
            "ModemName", "modemIndex", "ModemListen", "ModemHayesDial", "UDPRemoteAddress", "UDPRemotePort",
            "UDPLocalAddress", "UDPLocalPort", "UDPIncludeSender", "TCPLocalAddress", "TCPLocalPort",
            "TCPIncludeSender"};
        int compared = 0;
        for (const SessionMemberInfo &m : SessionMemberInfo::all()) {
            if (!members.contains(m.member))
                continue;
            ++compared;
            EXPECT_EQ(automation::CStr(m.value(s)), automation::CStr(m.value(before))) << m.member.toStdString();
        }
        EXPECT_EQ(compared, members.size());
        EXPECT_FALSE(SessionProperties().ReconnectRequired);
        clsSession reread;
        ASSERT_TRUE(ReadSessionFile(reread, before.sSessionFile));
        EXPECT_EQ(reread.ComPort, 7);
        EXPECT_EQ(reread.ModemName, "Gone");
        EXPECT_EQ(reread.sPostProcessingScript, "gone.vbs");
    }
    EXPECT_TRUE(prompts.shown().isEmpty()) << prompts.lastMessage().text.toStdString();
}

// A changed field is stored; it asks for a reconnect where the session's method uses it.
TEST_F(SheetKeepsStoredTest, AChangedFieldAsksForAReconnectOnlyWhereTheMethodUsesIt)
{
    const auto choose = [](QComboBox *list, const QString &text) {
        const int at = list->findText(text);
        ASSERT_GE(at, 0) << text.toStdString();
        list->setCurrentIndex(at);
    };
    const struct {
        const char *name;
        qint16 method;
        std::function<void(W &)> edit;
        std::function<void(const clsSession &)> expect;
        bool reconnect;
        std::function<void(clsSession &)> given = {}; // beyond the stranger's values
    } cases[] = {
        {"SSH, another port", 10, [&](W &w) { choose(w.comboPort, "COM3"); },
         [](const clsSession &s) { EXPECT_EQ(s.ComPort, 3); }, false},
        {"SSH, another host", 10, [](W &w) { w.txtTelnetHost->setText("elsewhere"); },
         [](const clsSession &s) { EXPECT_EQ(s.sHost, "elsewhere"); }, true},
        {"SSH, another proxy type", 10, [](W &w) { w.cboProxy->setCurrentIndex(2); },
         [](const clsSession &s) { EXPECT_EQ(s.ProxyType, 2); }, true},
        {"SSH, another modem", 10, [&](W &w) { choose(w.cboModem, "Modem B"); },
         [](const clsSession &s) { EXPECT_EQ(s.ModemName, "Modem B"); }, false},
        {"RS232, another port", 1, [&](W &w) { choose(w.comboPort, "COM3"); },
         [](const clsSession &s) { EXPECT_EQ(s.ComPort, 3); }, true},
        {"RS232, another baud rate", 1, [](W &w) { w.comboBaud->setEditText("9600"); },
         [](const clsSession &s) { EXPECT_EQ(s.ComBaud, 9600); }, true},
        {"RS232, another host", 1, [](W &w) { w.txtTelnetHost->setText("elsewhere"); },
         [](const clsSession &s) { EXPECT_EQ(s.sHost, "elsewhere"); }, false},
        {"RS232, another user name (the typed logon)", 1, [](W &w) { w.txtLogonUserName->setText("ann"); },
         [](const clsSession &s) { EXPECT_EQ(s.sUsername, "ann"); }, true},
        {"RS232, the missing port chosen again", 1,
         [&](W &w) {
             choose(w.comboPort, "COM1");
             choose(w.comboPort, "COM7 (not present)");
         },
         [](const clsSession &s) { EXPECT_EQ(s.ComPort, 7); }, false},
        {"modem, another modem", 14, [&](W &w) { choose(w.cboModem, "Modem B"); },
         [](const clsSession &s) {
             EXPECT_EQ(s.ModemName, "Modem B");
             EXPECT_EQ(s.modemIndex, 1);
         },
         true},
        {"modem, another port", 14, [&](W &w) { choose(w.comboPort, "COM3"); },
         [](const clsSession &s) { EXPECT_EQ(s.ComPort, 3); }, false},
        {"UDP, another user name", 15, [](W &w) { w.txtLogonUserName->setText("ann"); },
         [](const clsSession &s) { EXPECT_EQ(s.sUsername, "ann"); }, false},
        {"UDP, another remote port", 15, [](W &w) { w.txtUdpPort[0]->setText("5000"); },
         [](const clsSession &s) { EXPECT_EQ(s.UDPRemotePort, 5000); }, true},
        {"UDP, the padded address retyped", 15, [](W &w) { w.txtUdp[0]->setText(" padded  "); },
         [](const clsSession &s) { EXPECT_EQ(s.UDPRemoteAddress, "padded"); }, true},
        {"TELNET, another emulation", 0, [](W &w) { w.cboEmulation->setCurrentIndex(1); },
         [](const clsSession &s) { EXPECT_EQ(s.TerminalEmulation, 1); }, true},
        {"TELNET, changed to RS232", 0,
         [](W &w) { w.cboProtocol->setCurrentIndex(w.cboProtocol->findData(1)); },
         [](const clsSession &s) {
             EXPECT_EQ(s.ConnectionMethod, 1);
             EXPECT_EQ(s.ComPort, 7);
         },
         true},
        {"TELNET without a port, changed to RS232: the port offered is taken", 0,
         [](W &w) { w.cboProtocol->setCurrentIndex(w.cboProtocol->findData(1)); },
         [](const clsSession &s) { EXPECT_EQ(s.ComPort, 1); }, true, [](clsSession &s) { s.ComPort = 0; }},
        {"TELNET without a port or modem, nothing changed: the entries offered are taken", 0, {},
         [](const clsSession &s) {
             EXPECT_EQ(s.ComPort, 1);
             EXPECT_EQ(s.ModemName, "Modem A");
         },
         false,
         [](clsSession &s) {
             s.ComPort = 0;
             s.ModemName.clear();
             s.modemIndex = 0;
         }},
        {"TELNET, another script language", 0,
         [](W &w) {
             w.cboScriptLanguage->setCurrentIndex(1);
             emit w.cboScriptLanguage->activated(1);
         },
         [](const clsSession &s) {
             EXPECT_EQ(s.sPostProcessingLanguage, "JScript");
             EXPECT_EQ(s.sPostProcessingScript, "");
             EXPECT_EQ(s.sPostProcessingFunction, "");
         },
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        clsSession s;
        stranger(s, c.method);
        s.sHost = QStringLiteral("stored-host");
        if (c.given)
            c.given(s);
        confirm(s, c.edit);
        c.expect(s);
        EXPECT_EQ(SessionProperties().ReconnectRequired, c.reconnect);
    }
}

// A session with a script: its functions are offered at once, the stored one shown; a script
// that names the entry point Host_Receive keeps the box on it. The files come in the order of
// the file dialogs: letters whatever their case, numbers by their value.
TEST_F(SheetKeepsStoredTest, TheScriptPanelOffersTheFunctionsAndListsTheFilesInOrder)
{
    for (const char *name : {"b.vbs", "A.vbs", "a10.vbs", "a9.vbs", "C.vbs", "upper.vbs"})
        writeScript(QString::fromLatin1(name));
    writeScript("receive.vbs", "Function Upper(s)\r\n Upper = s\r\nEnd Function\r\n"
                               "Function Host_Receive(s)\r\n Host_Receive = s\r\nEnd Function\r\n");
    // The order of a user's locale (the C locale's collation knows no numbers).
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const auto restore = qScopeGuard([saved] { QLocale::setDefault(saved); });
    clsSession s;
    s.sPostProcessingLanguage = QStringLiteral("VBScript");
    s.sPostProcessingScript = QStringLiteral("upper.vbs");
    s.sPostProcessingFunction = QStringLiteral("Upper");
    onSheet(s, [&](W &w) {
        EXPECT_EQ(items(w.cboScriptFile),
                  (QStringList{"A.vbs", "a9.vbs", "a10.vbs", "b.vbs", "C.vbs", "receive.vbs", "upper.vbs"}));
        EXPECT_EQ(w.cboScriptFile->currentText(), "upper.vbs");
        EXPECT_TRUE(w.cboScriptFunction->isEnabled());
        EXPECT_EQ(items(w.cboScriptFunction), QStringList{"Upper"});
        EXPECT_EQ(w.cboScriptFunction->currentText(), "Upper");
    });
    s.sPostProcessingScript = QStringLiteral("receive.vbs");
    s.sPostProcessingFunction = QStringLiteral("Host_Receive");
    onSheet(s, [&](W &w) {
        EXPECT_EQ(w.cboScriptFunction->currentText(), "Host_Receive");
        EXPECT_FALSE(w.cboScriptFunction->isEnabled()) << "the entry point is the script's own";
    });
    s.sPostProcessingScript.clear();
    s.sPostProcessingFunction.clear();
    onSheet(s, [&](W &w) {
        EXPECT_EQ(w.cboScriptFile->currentIndex(), -1);
        EXPECT_FALSE(w.cboScriptFunction->isEnabled());
    });
}

} // namespace
