// The connection page: what each connection method shows, which logon fields each logon
// method enables, and the Hayes modem settings dialog.

#include "tests/session/properties/SheetFixture.h"

#include "platform/ui/ScriptedPrompts.h"
#include "session/properties/frmModemHayesSettings.h"
#include "model/LogonMethods.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Logon entries are compared as text, so these must match the list's wording exactly, down to the
// ampersand.
const QString D = QStringLiteral("-DISABLED-");
const QString PC = QStringLiteral("Password (connection)");
const QString PM = QStringLiteral("Password (manual)");
const QString PK = QStringLiteral("Private Key");
const QString PKP = QStringLiteral("Private Key & Password");

// Joins the names of all frames that are not hidden, so a second frame left open gives
// "telnet,serial" and fails the comparison. isHidden() reads the frame's own flag and does not
// depend on whether its parent is on screen.
QString shownFrame(SessionPropertiesWindow &w)
{
    QStringList shown;
    const std::pair<const char *, QGroupBox *> frames[] = {{"telnet", w.frameTelnet},
                                                           {"serial", w.frameSERIAL},
                                                           {"dialup", w.frameDialUp},
                                                           {"tcpserver", w.frameTCPServer},
                                                           {"udp", w.frameUDP}};
    for (const auto &[name, frame] : frames)
        if (!frame->isHidden())
            shown << QString::fromLatin1(name);
    return shown.join(QLatin1Char(','));
}

// Keeps the list's order, so comparing the result checks the sequence of the entries as well as
// their presence.
QStringList entries(QComboBox *list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->itemText(i);
    return items;
}

// Looks the method up by its stored code, since the position in the list need not equal the code.
// An unknown code gives -1, which would clear the selection.
int protocolIndex(SessionPropertiesWindow &w, qint32 code)
{
    return w.cboProtocol->findData(code);
}

// Enabled state of the eleven login controls as a word: user name pair, password pair,
// prompt pair, key group; and each text field's background (W white, G grey).
QString loginState(SessionPropertiesWindow &w)
{
    QString state;
    // One letter stands for two controls, so both must agree first; otherwise the word would hide
    // a label left enabled beside a disabled field.
    const auto bit = [](QWidget *a, QWidget *b) {
        EXPECT_EQ(a->isEnabled(), b->isEnabled());
        return a->isEnabled() ? QLatin1Char('Y') : QLatin1Char('N');
    };
    state += bit(w.lblUsername, w.txtLogonUserName);
    state += bit(w.lblPassword, w.txtLogonPassword);
    state += bit(w.txtLogonPrompt, w.chkWaitforPrompt);
    state += bit(w.lblPrivateKey, w.txtPrivateKey);
    // The key group has five controls but one letter: the button, the passphrase and its label are
    // held against the key field instead.
    EXPECT_EQ(w.cmdPrivateKey->isEnabled(), w.txtPrivateKey->isEnabled());
    EXPECT_EQ(w.txtPassphrase->isEnabled(), w.txtPrivateKey->isEnabled());
    EXPECT_EQ(w.lblPassphrase->isEnabled(), w.txtPrivateKey->isEnabled());
    state += QLatin1Char(' ');
    // Order of the colour letters: user name, password, prompt, key, passphrase. Any other colour
    // becomes "?", which no expected word contains, so the comparison fails and shows which field
    // it was.
    for (QLineEdit *field : {w.txtLogonUserName, w.txtLogonPassword, w.txtLogonPrompt, w.txtPrivateKey, w.txtPassphrase}) {
        const QColor c = field->palette().color(QPalette::Base);
        state += c == QColor(0xFF, 0xFF, 0xFF) ? QLatin1Char('W') : c == QColor(0xE0, 0xE0, 0xE0) ? QLatin1Char('G')
                                                                                                  : QLatin1Char('?');
    }
    return state;
}

// The word loginState should give for an entry. For a manual password it is "YYYN WWWGG": name,
// password and prompt enabled, the key group off, and only the last two fields grey. Anything not
// listed, "-DISABLED-" included, falls through to all off.
QString expectedLogin(const QString &entry)
{
    if (entry == PC)
        return QStringLiteral("YYNN WWGGG");
    if (entry == PM)
        return QStringLiteral("YYYN WWWGG");
    if (entry == PK)
        return QStringLiteral("YNNY WGGWW");
    if (entry == PKP)
        return QStringLiteral("YYNY WWGWW");
    return QStringLiteral("NNNN GGGGG");
}

// One connection method and what the page must show for it. An empty title or port skips that
// check; it does not demand an empty field.
struct MethodCase {
    qint32 code;
    QString frame;
    QString title;        // frameTelnet's caption, empty where the TCP frame is not set
    QString port;         // txtIPPort, empty where not set
    // Visibility of the authentication frame, of the logon command with its label, and of the
    // Telnet negotiation box.
    bool authVisible, commandVisible, negotiationVisible;
    QStringList logons;   // cboAuth's entries after "-DISABLED-"
};

class ConnectionPageTest : public SheetTest
{
protected:
    void TearDown() override
    {
        // The hook is static and its lambda holds references to a test's locals, so it must not
        // outlive the test. The base class clears the sheet's own hook in the same way.
        frmModemHayesSettings::setShowHook({});
        SheetTest::TearDown();
    }
};

// Crosses every row of the table with every known logon method and opens a new sheet for each
// pair, so no pair inherits the page state of another.
TEST_F(ConnectionPageTest, EachMethodShowsItsFrameCaptionsPortAndLogonMethods)
{
    // Code 14, dial-up, has no row: its authentication frame depends on the method selected before
    // it, which the next test covers.
    const QList<MethodCase> cases = {
        {0, "telnet", "TELNET Settings", "23", true, false, true, {PC, PM}},
        {9, "telnet", "SSH 1 Settings", "22", true, false, false, {PC, PK, PKP}},
        {10, "telnet", "SSH 2 Settings", "22", true, false, false, {PC, PK, PKP}},
        {11, "telnet", "SSH Auto Settings", "22", true, false, false, {PC, PK, PKP}},
        {2, "telnet", "REXEC Settings", "512", true, true, false, {PC}},
        {3, "telnet", "RSH Settings", "514", true, true, false, {PC}},
        {4, "telnet", "RLOGIN Settings", "513", true, true, false, {PC}},
        {5, "telnet", "ECHO Settings", "7", false, false, false, {}},
        {6, "telnet", "DAYTIME Settings", "13", false, false, false, {}},
        {7, "telnet", "CHARGEN Settings", "19", false, false, false, {}},
        {8, "telnet", "RAW-TCP-Client Settings", "0", false, false, false, {}},
        {1, "serial", "", "", true, false, false, {PM}},
        {12, "serial", "", "", true, false, false, {PM}},
        {13, "serial", "", "", true, false, false, {PM}},
        {15, "udp", "", "", false, false, false, {}},
        {16, "tcpserver", "", "8081", false, false, false, {}},
    };
    for (const MethodCase &c : cases) {
        for (const LogonMethodRow &logon : kLogonMethods) {
            const qint32 stored = logon.code;
            SCOPED_TRACE(QStringLiteral("method %1, stored logon %2").arg(c.code).arg(logon.text).toStdString());
            clsSession s;
            s.ConnectionMethod = qint16(c.code);
            s.SSHAuthenticationMethod = stored;
            s.lPort = 0;
            onSheet(s, [&](SessionPropertiesWindow &w) {
                // The page as the method rule leaves it, before the fill sets the port.
                w.cboProtocol->setCurrentIndex(protocolIndex(w, c.code == 5 ? 6 : 5));
                // A combo box signals only a changed index, so the method is left and chosen again
                // to make the rule run. The detour goes through 5, or through 6 when 5 itself is
                // under test.
                w.cboProtocol->setCurrentIndex(protocolIndex(w, c.code));
                EXPECT_EQ(shownFrame(w), c.frame);
                if (!c.title.isEmpty()) {
                    EXPECT_EQ(w.frameTelnet->title(), c.title);
                    // Cuts the nine characters of " Settings": "SSH 2 Settings" leaves "SSH 2",
                    // and the labels must read "SSH 2 Host" and "SSH 2 Port".
                    const QString name = c.title.chopped(int(qstrlen(" Settings")));
                    EXPECT_EQ(w.lblHost->text(), name + QStringLiteral(" Host"));
                    EXPECT_EQ(w.lblPort->text(), name + QStringLiteral(" Port"));
                }
                // Also covers the TCP server, whose row has no title but does set a port.
                if (!c.port.isEmpty()) {
                    EXPECT_EQ(w.txtIPPort->text(), c.port);
                    EXPECT_EQ(w.lblDefaultPort->text(), QStringLiteral("(default is %1)").arg(c.port));
                }
                EXPECT_EQ(!w.frameAuthentication->isHidden(), c.authVisible);
                EXPECT_EQ(!w.txtLogonCommand->isHidden(), c.commandVisible);
                EXPECT_EQ(!w.lblCommand->isHidden(), c.commandVisible);
                EXPECT_EQ(!w.checkActiveTelnetNegotiation->isHidden(), c.negotiationVisible);
                // The stored method's own entry; one the list lacks is shown as missing, with
                // every login field off. Methods that take the password at the connection only
                // show a manual logon as that.
                const QString stored = QString::fromLatin1(logon.text);
                // REXEC offers only the connection password, so a stored manual one appears as
                // that. Telnet offers both and keeps it manual. Serial offers only the manual one,
                // so there a stored connection password counts as missing; the replacement works
                // in one direction.
                const bool atConnection = stored == PM && c.logons.contains(PC) && !c.logons.contains(PM);
                const QString own = atConnection ? PC : stored;
                const bool offered = own == D || c.logons.contains(own);
                const QString missing = own + QStringLiteral(" (not present)");
                // The missing entry comes last, after the method's own. ECHO with a stored private
                // key lists "-DISABLED-" and "Private Key (not present)".
                EXPECT_EQ(entries(w.cboAuth), QStringList{D} + c.logons + (offered ? QStringList() : QStringList{missing}));
                // Depends on the method's own logons alone: a missing entry does not enable the
                // list.
                EXPECT_EQ(w.cboAuth->isEnabled(), !c.logons.isEmpty());
                EXPECT_EQ(w.cboAuth->currentText(), offered ? own : missing);
                EXPECT_EQ(loginState(w), expectedLogin(offered ? own : D));
            });
        }
    }
}

// Dial-up neither shows nor hides the authentication frame, so the result depends on the way
// there: visible coming from Telnet (0), hidden coming from ECHO (5).
TEST_F(ConnectionPageTest, DialUpKeepsTheAuthenticationFrameAsThePreviousMethodLeftIt)
{
    for (const auto &[previous, visible] : {std::pair{0, true}, std::pair{5, false}}) {
        SCOPED_TRACE(previous);
        clsSession s;
        s.ConnectionMethod = qint16(previous);
        s.SSHAuthenticationMethod = lmPasswordAtConnection;
        // The explicit copy is needed because C++17 does not let a lambda capture a structured
        // binding by default.
        onSheet(s, [&, visible = visible](SessionPropertiesWindow &w) {
            w.cboProtocol->setCurrentIndex(protocolIndex(w, 14));
            EXPECT_EQ(shownFrame(w), QStringLiteral("dialup"));
            EXPECT_EQ(!w.frameAuthentication->isHidden(), visible);
            EXPECT_FALSE(w.cboAuth->isEnabled());
            // Dial-up offers no logon methods, so even the common connection password turns into a
            // missing entry and the login fields go off.
            EXPECT_EQ(w.cboAuth->currentText(), PC + QStringLiteral(" (not present)"));
            EXPECT_EQ(loginState(w), expectedLogin(D));
        });
    }
}

TEST_F(ConnectionPageTest, SerialAndUdpLeaveTheTcpFrameAsItWasAndTheServerSetsItsPortInTheHiddenFrame)
{
    clsSession s;
    s.ConnectionMethod = 2; // REXEC
    s.lPort = 4242;
    onSheet(s, [&](SessionPropertiesWindow &w) {
        // The three are selected one after another without going back to REXEC, so the stored port
        // and the REXEC caption must survive each change.
        for (qint32 code : {1, 14, 15}) {
            w.cboProtocol->setCurrentIndex(protocolIndex(w, code));
            EXPECT_EQ(w.txtIPPort->text(), QStringLiteral("4242"));
            EXPECT_EQ(w.lblHost->text(), QStringLiteral("REXEC Host"));
        }
        // The server shares the port field of the TCP frame: 4242 is overwritten with 8081
        // although that frame stays hidden.
        w.cboProtocol->setCurrentIndex(protocolIndex(w, 16));
        EXPECT_TRUE(w.frameTelnet->isHidden());
        EXPECT_EQ(w.txtIPPort->text(), QStringLiteral("8081"));
        EXPECT_EQ(w.lblDefaultPort->text(), QStringLiteral("(default is 8081)"));
    });
}

// The list is refilled from the session's stored logon, not from what was picked on the page. The
// connection password is picked under SSH 2, and Telnet does offer it, yet after the change the
// stored private key shows as not present; back on SSH 2 it is selected again.
TEST_F(ConnectionPageTest, TheStoredLogonComesBackOnEveryMethodChange)
{
    clsSession s;
    s.ConnectionMethod = 10;
    s.SSHAuthenticationMethod = lmPrivateKey;
    onSheet(s, [&](SessionPropertiesWindow &w) {
        EXPECT_EQ(w.cboAuth->currentText(), PK);
        w.cboAuth->setCurrentText(PC);
        EXPECT_EQ(loginState(w), expectedLogin(PC));
        w.cboProtocol->setCurrentIndex(protocolIndex(w, 0));
        EXPECT_EQ(w.cboAuth->currentText(), PK + QStringLiteral(" (not present)"));
        w.cboProtocol->setCurrentIndex(protocolIndex(w, 10));
        EXPECT_EQ(w.cboAuth->currentText(), PK);
        EXPECT_EQ(loginState(w), expectedLogin(PK));
    });
}

TEST_F(ConnectionPageTest, DefaultPortLinkDialOptionsAndTheMirroredTelephoneFields)
{
    clsSession s;
    s.ConnectionMethod = 8; // RAW-TCP-Client: (default is 0)
    s.lPort = 5000;
    onSheet(s, [&](SessionPropertiesWindow &w) {
        // Sends a press and a release straight to the label, in its own coordinates. sendEvent
        // delivers them before it returns, so the port can be read on the next line.
        const auto clickLabel = [&] {
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier);
            QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton,
                                Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(w.lblDefaultPort, &press);
            QCoreApplication::sendEvent(w.lblDefaultPort, &release);
        };
        // The stored port wins over the method's default when the sheet is filled; only the click
        // brings the default 0.
        EXPECT_EQ(w.txtIPPort->text(), QStringLiteral("5000"));
        clickLabel();
        EXPECT_EQ(w.txtIPPort->text(), QStringLiteral("0"));
        w.cboProtocol->setCurrentIndex(protocolIndex(w, 16));
        // Selecting the server already set 8081, so another value is typed first to make the
        // click's effect visible.
        w.txtIPPort->setText(QStringLiteral("1"));
        clickLabel();
        EXPECT_EQ(w.txtIPPort->text(), QStringLiteral("8081"));

        // The second mode switches the telephone field off, while the Hayes number follows its own
        // check box whatever its state is here.
        w.optModemMode[1]->click();
        EXPECT_FALSE(w.txtTelephone->isEnabled());
        EXPECT_EQ(w.txtModemHayesNumber->isEnabled(), w.chkModemHayes->isChecked());
        w.optModemMode[0]->click();
        EXPECT_TRUE(w.txtTelephone->isEnabled());

        w.chkModemHayes->setChecked(true);
        // The casts give the list one element type, as the three pointers are of different widget
        // classes.
        for (QWidget *c : {static_cast<QWidget *>(w.txtModemHayesNumber), static_cast<QWidget *>(w.cmdHayesSettings),
                           static_cast<QWidget *>(w.lbHayeslTelCaption)})
            EXPECT_TRUE(c->isEnabled());
        w.chkModemHayes->setChecked(false);
        EXPECT_FALSE(w.cmdHayesSettings->isEnabled());

        // The two number fields mirror each other in both directions. They are set from code here,
        // so the mirroring must react to that as well as to typing, and clearing one must empty
        // the other.
        w.txtTelephone->setText(QStringLiteral("555-1234"));
        EXPECT_EQ(w.txtModemHayesNumber->text(), QStringLiteral("555-1234"));
        w.txtModemHayesNumber->setText(QStringLiteral("911"));
        EXPECT_EQ(w.txtTelephone->text(), QStringLiteral("911"));
        w.txtModemHayesNumber->clear();
        EXPECT_EQ(w.txtTelephone->text(), QString());
    });
}

TEST_F(ConnectionPageTest, PrivateKeyPickerTakesTheChosenFileAndCancelKeepsTheField)
{
    // Takes the place of the file dialog for both clicks: it records each prompt and counts one
    // without a prepared answer as cancelled.
    ui::ScriptedPrompts prompts;
    clsSession s;
    s.ConnectionMethod = 10;
    s.SSHAuthenticationMethod = lmPrivateKey;
    s.PrivateKeyFile = QStringLiteral("/old/key");
    onSheet(s, [&](SessionPropertiesWindow &w) {
        w.cmdPrivateKey->click(); // no answer: cancelled
        EXPECT_EQ(w.txtPrivateKey->text(), QStringLiteral("/old/key"));
        // Asserted, because first() on an empty list is not allowed.
        ASSERT_EQ(prompts.shown().size(), 1);
        EXPECT_EQ(prompts.shown().first().kind, QStringLiteral("open"));
        EXPECT_EQ(prompts.shown().first().title, QStringLiteral("Please Select Private Key:"));
        prompts.answerFile(QStringLiteral("/home/u/.ssh/id.ppk"));
        w.cmdPrivateKey->click();
        EXPECT_EQ(w.txtPrivateKey->text(), QStringLiteral("/home/u/.ssh/id.ppk"));
    });
    EXPECT_EQ(s.PrivateKeyFile, QStringLiteral("/old/key")); // the sheet was cancelled
}

// One use of the Hayes dialog from the sheet's button: the values it shows, an edit, and
// the button that closes it.
struct HayesCase {
    const char *name;
    QString init, answer; // stored before
    // Differs from the stored text only where that is empty: the dialog then shows the default.
    QString shownInit, shownAnswer;
    std::function<void(frmModemHayesSettings &)> edit;
    // True closes the dialog with Done, false with Cancel.
    bool ok;
    QString storedInit, storedAnswer;
};

// An empty stored string means the default, both when the dialog reads the session and when it
// writes back. Done writes to the session at once, without waiting for the sheet's own OK.
TEST_F(ConnectionPageTest, HayesDialogShowsDefaultsStoresThemEmptyAndWritesStraightIntoTheSession)
{
    const QString init = frmModemHayesSettings::DefaultInit;
    const auto none = [](frmModemHayesSettings &) {};
    const QList<HayesCase> cases = {
        {"defaults stay empty", {}, {}, init, "ATA", none, true, {}, {}},
        {"lower case is kept as typed", {}, {}, init, "ATA",
         [](auto &d) { d.txtInit->setText(QStringLiteral("atE0L1M0Q0V1&C1&D2&S1")); }, true,
         "atE0L1M0Q0V1&C1&D2&S1", {}},
        {"emptied answer is stored empty", "ATZ", "ATS0=1", "ATZ", "ATS0=1", [](auto &d) { d.txtAnswer->clear(); },
         true, "ATZ", {}},
        {"reset then OK stores the default as empty", "ATZ", "ATS0=1", "ATZ", "ATS0=1",
         [](auto &d) {
             // Both fields start from other commands, so the checks after the reset prove that the
             // defaults were put in. Done must then store them as empty strings.
             d.linkResetInit_Click();
             d.lblResetAnswer_Click();
             EXPECT_EQ(d.txtInit->text(), frmModemHayesSettings::DefaultInit);
             EXPECT_EQ(d.txtAnswer->text(), QStringLiteral("ATA"));
         },
         true, {}, {}},
        {"reset then Cancel changes nothing", "ATZ", "ATS0=1", "ATZ", "ATS0=1",
         [](auto &d) {
             // A reset changes only the text in the fields; after Cancel the session still holds
             // "ATZ" and "ATS0=1".
             d.linkResetInit_Click();
             d.lblResetAnswer_Click();
         },
         false, "ATZ", "ATS0=1"},
    };
    for (const HayesCase &c : cases) {
        SCOPED_TRACE(c.name);
        clsSession s;
        s.ConnectionMethod = 1;
        s.ModemHayesDial = true;
        s.ModemHayesInit = c.init;
        s.ModemHayesAnswer = c.answer;
        // Both flags start opposite to what the Done branch selects, so each of them must flip
        // when the values are written.
        s.ModemToneDialing = true;
        s.ModemWaitForDialTone = false;
        // The checks in the hook would be skipped unnoticed if the dialog never opened, hence the
        // count.
        int opened = 0;
        frmModemHayesSettings::setShowHook([&](frmModemHayesSettings &d) {
            ++opened;
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Hayes Compatible Modem Settings"));
            EXPECT_EQ(d.txtInit->text(), c.shownInit);
            EXPECT_EQ(d.txtAnswer->text(), c.shownAnswer);
            // With tone dialling stored as true, the first option is the one for tone; choosing
            // the second must turn the flag off.
            EXPECT_TRUE(d.optDial[0]->isChecked());
            EXPECT_FALSE(d.chkWaitForDialTone->isChecked());
            c.edit(d);
            if (c.ok) {
                d.optDial[1]->setChecked(true);
                d.chkWaitForDialTone->setChecked(true);
                d.cmdDone_Click();
            } else {
                d.cmdCancel_Click();
            }
        });
        // The sheet is cancelled: what the dialog stored stays all the same.
        onSheet(s, [](SessionPropertiesWindow &w) { w.cmdHayesSettings->click(); });
        EXPECT_EQ(opened, 1);
        EXPECT_EQ(s.ModemHayesInit, c.storedInit);
        EXPECT_EQ(s.ModemHayesAnswer, c.storedAnswer);
        // After Done tone dialling is false and waiting for the dial tone true; after Cancel both
        // keep their starting values, true and false.
        EXPECT_EQ(s.ModemToneDialing, !c.ok);
        EXPECT_EQ(s.ModemWaitForDialTone, c.ok);
    }
}

} // namespace

// A tool-window border without minimise and maximise buttons, wide enough for its caption
// in the title bar's bold face.
TEST(HayesDialogWindow, ToolBorderAndWholeCaption)
{
    frmModemHayesSettings d;
    const Qt::WindowFlags flags = d.windowFlags();
    // Compared for equality under the mask, since Qt::Tool shares its bits with the dialog and
    // popup types and a plain bit test would accept those too.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    // With CustomizeWindowHint Qt adds no default title bar buttons, so the close button has to be
    // requested by its own flag.
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    // Measures the title in the bold form of the dialog's font. The minimum width must exceed it,
    // not just the current width, so that shrinking the window cannot cut the caption off.
    QFont bold = d.font();
    bold.setBold(true);
    const int caption = QFontMetrics(bold).horizontalAdvance(d.windowTitle());
    EXPECT_GT(d.minimumWidth(), caption);
    EXPECT_GE(d.width(), d.minimumWidth());
}
