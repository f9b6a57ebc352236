// The connection page of the session property sheet: which frame, captions, default port
// and logon methods a connection method offers, and the page's smaller conveniences.

#include "documents/DocumentSteps.h"
#include "documents/modConnectionMethods.h"
#include "platform/ui/Prompts.h"
#include "model/ConnectionMethods.h"
#include "model/LogonMethods.h"
#include "model/clsSession.h"
#include "session/properties/SessionFieldMap.h"
#include "session/properties/SessionPropertiesWindow.h"
#include "session/properties/frmModemHayesSettings.h"
#include "session/properties/frmSessionProperties.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <optional>

namespace {

// These texts are both the entries of the logon list and the keys that cboAuth_Click compares. A
// stored method is looked up by its logonMethod text, letter case included, so a spelling here
// that differs from that table makes the method show as missing.
const QString kDisabled = QStringLiteral("-DISABLED-");
const QString kPasswordConnection = QStringLiteral("Password (connection)");
const QString kPasswordManual = QStringLiteral("Password (manual)");
const QString kPrivateKey = QStringLiteral("Private Key");
const QString kPrivateKeyPassword = QStringLiteral("Private Key & Password");
const QString kNtlm = QStringLiteral("NTLM");

enum class Frame { Telnet, Serial, DialUp, Udp, TcpServer };

// The flags stand in the parameter order of UpdateTCPAuthentication and are filled by position:
// {true, false, true, false, true} means login, password and command, without optional login or
// prompt.
struct AuthFlags {
    bool login, optional, password, prompt, command;
};

// One row of the method rule.
struct MethodRule {
    Frame frame;
    // When false, UpdateTCPProtocol is not called and the TCP captions and port field keep their
    // contents.
    bool updateProtocol;
    // Reaches the page only through UpdateTCPProtocol, so it has no effect while updateProtocol is
    // false.
    bool activeNegotiation;
    // Empty skips UpdateTCPAuthentication, which leaves the authentication controls as visible as
    // the previous method made them; kNoLogin, in contrast, hides them.
    std::optional<AuthFlags> auth;
    // Added to the list behind "-DISABLED-". An empty list leaves that single entry in a disabled
    // box.
    QStringList entries;
    // Methods that always take the password at the connection show a stored manual logon as
    // that entry (the sheet still keeps the stored code unless the user chooses another).
    bool manualAtConnection = false;
};

constexpr AuthFlags kNoLogin{false, false, false, false, false};

// Maps a method code to what the page shows for it. A code without a rule gives nothing, and
// cboProtocol_Click then stops with the frames unchanged and the logon list already reset to
// "-DISABLED-".
std::optional<MethodRule> methodRule(qint32 code)
{
    switch (code) {
    case cmTelnet:
        return MethodRule{Frame::Telnet,
                          true,
                          true,
                          AuthFlags{true, true, true, true, false},
                          {kPasswordConnection, kPasswordManual}};
    case cmSSH1:
    case cmSSH2:
    case cmSSHAuto:
        return MethodRule{Frame::Telnet,
                          true,
                          false,
                          AuthFlags{true, false, true, false, false},
                          {kPasswordConnection, kPrivateKey, kPrivateKeyPassword},
                          true};
    case cmREXEC:
        return MethodRule{Frame::Telnet,       true, false, AuthFlags{true, false, true, false, true},
                          {kPasswordConnection}, true};
    case cmRSH:
    case cmRLogin:
        return MethodRule{Frame::Telnet,       true, false, AuthFlags{true, false, false, false, true},
                          {kPasswordConnection}, true};
    case cmEcho:
    case cmDaytime:
    case cmChargen:
    case cmRawTcpClient:
        return MethodRule{Frame::Telnet, true, false, kNoLogin, {}};
    case cmRS232:
    case cmRS422:
    case cmRS485:
        return MethodRule{Frame::Serial,
                          false,
                          false,
                          AuthFlags{true, true, true, true, false},
                          {kPasswordManual}};
    case cmModem:
        return MethodRule{Frame::DialUp, false, false, std::nullopt, {}};
    case cmRawUdp:
        return MethodRule{Frame::Udp, false, false, kNoLogin, {}};
    case cmRawTcpServer:
        return MethodRule{Frame::TcpServer, true, false, kNoLogin, {}};
    default:
        return std::nullopt;
    }
}

QGroupBox *frameOf(SessionPropertiesWindow &w, Frame frame)
{
    switch (frame) {
    case Frame::Telnet: return w.frameTelnet;
    case Frame::Serial: return w.frameSERIAL;
    case Frame::DialUp: return w.frameDialUp;
    case Frame::Udp: return w.frameUDP;
    case Frame::TcpServer: return w.frameTCPServer;
    }
    return nullptr;
}

// Selects the entry of exactly this text (case counts); none leaves the selection.
void selectExact(QComboBox *list, const QString &text)
{
    const int index = list->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        list->setCurrentIndex(index);
}

// Background of a login field: white while it can be used, light grey while not.
void colourByState(QLineEdit *field)
{
    // Reads the state at the time of the call, so it has to run after the field was enabled or
    // disabled. isEnabled() is also false when a parent widget is disabled, and the field then
    // turns grey too.
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, field->isEnabled() ? QColor(0xFF, 0xFF, 0xFF) : QColor(0xE0, 0xE0, 0xE0));
    field->setPalette(palette);
}

} // namespace

void frmSessionProperties::connectConnectionPage()
{
    SessionPropertiesWindow *w = m_window;
    connect(w->cboAuth, &QComboBox::currentIndexChanged, this, [this] { cboAuth_Click(); });
    // A QLabel has no clicked signal, so its mouse releases are picked up in eventFilter.
    w->lblDefaultPort->installEventFilter(this);
    connect(w->chkModemHayes, &QCheckBox::toggled, this, [this] { chkModemHayes_Click(); });
    for (int i = 0; i < 2; ++i)
        connect(w->optModemMode[i], &QRadioButton::toggled, this, [this, i](bool on) {
            // Switching the pair raises toggled for both buttons; only the one turned on is
            // handled, so the handler runs once per switch.
            if (on)
                optModemMode_Click(i);
        });
    connect(w->txtModemHayesNumber, &QLineEdit::textChanged, this, [this] { txtModemHayesNumber_Change(); });
    connect(w->txtTelephone, &QLineEdit::textChanged, this, [this] { txtTelephone_Change(); });
    connect(w->cmdHayesSettings, &QPushButton::clicked, this, [this] { cmdHayesSettings_Click(); });
    connect(w->cmdPrivateKey, &QPushButton::clicked, this, [this] { cmdPrivateKey_Click(); });
}

bool frmSessionProperties::eventFilter(QObject *watched, QEvent *event)
{
    if (m_window && watched == m_window->lblDefaultPort && event->type() == QEvent::MouseButtonRelease)
        lblDefaultPort_Click();
    // The event is passed on even after the label's click was handled, so the label still gets its
    // own mouse release.
    return QObject::eventFilter(watched, event);
}

// Rebuilds the page for the chosen method in a fixed order: reset the logon list, show the frame,
// write captions and default port, set the logon controls, fill the list, and last select the
// stored logon method. The selection has to come last because it needs the filled list and decides
// which fields are enabled.
void frmSessionProperties::cboProtocol_Click()
{
    if (!m_window)
        return;
    SessionPropertiesWindow &w = *m_window;
    documentStep([&] {
        // Clearing and refilling would raise currentIndexChanged for half-built lists. The blocker
        // ends with this step, so cboAuth_Click is called by hand once below, and the later
        // selection of the stored method reaches it through the signal again.
        const QSignalBlocker quiet(w.cboAuth);
        w.cboAuth->clear();
        w.cboAuth->setEnabled(false);
        w.cboAuth->addItem(kDisabled);
        w.cboAuth->setCurrentIndex(0);
    });
    cboAuth_Click();

    const int selected = w.cboProtocol->currentIndex();
    if (selected < 0)
        return;
    // The method code is kept as the item's data, so the order of the rows in the list does not
    // matter.
    const qint32 code = w.cboProtocol->itemData(selected).toInt();
    const std::optional<MethodRule> rule = methodRule(code);
    if (!rule)
        return;

    QGroupBox *shown = frameOf(w, rule->frame);
    for (QGroupBox *frame : {w.frameTelnet, w.frameSERIAL, w.frameDialUp, w.frameTCPServer, w.frameUDP})
        frame->setVisible(frame == shown);
    if (rule->frame == Frame::DialUp)
        shown->raise();
    // This also overwrites the port field with the method's default, so a stored port has to be
    // written after this method has run.
    if (rule->updateProtocol)
        UpdateTCPProtocol(w.cboProtocol->itemText(selected), DefaultPortForMethod(code), rule->activeNegotiation);
    // Runs while the list still holds only "-DISABLED-". Its closing cboAuth_Click therefore
    // disables the login fields; they become usable when an entry is selected below. The
    // visibility it sets remains.
    if (rule->auth)
        UpdateTCPAuthentication(rule->auth->login, rule->auth->optional, rule->auth->password, rule->auth->prompt,
                                rule->auth->command);
    if (!rule->entries.isEmpty()) {
        w.cboAuth->setEnabled(true);
        // The current row stays on "-DISABLED-" while entries are added, so nothing is signalled
        // until the stored method is selected.
        w.cboAuth->addItems(rule->entries);
    }
    // The choice always comes from the stored session, not from what was on screen. A
    // stored method the list lacks is shown as missing rather than as another one, so that
    // the sheet keeps it unless the user chooses.
    const qint32 stored = m_objS ? m_objS->SSHAuthenticationMethod : 0;
    const LogonMethodRow *method = logonMethod(stored);
    if (!method)
        return;
    // For SSH, a stored lmPasswordAsText looks for "Password (connection)", as its list has no
    // manual entry. For Telnet the same code looks for its own text from the table.
    const QString own = stored == lmPasswordAsText && rule->manualAtConnection ? kPasswordConnection
                                                                               : QString::fromLatin1(method->text);
    selectExact(w.cboAuth, own);
    // selectExact gives no result, so the shown text tells whether the entry was found. On a
    // serial method the list is "-DISABLED-" and "Password (manual)"; a stored "Private Key" is
    // not found there, the texts differ, and a missing entry is added and selected.
    if (w.cboAuth->currentText() == own)
        return;
    w.cboAuth->addItem(MissingEntry(own));
    w.cboAuth->setCurrentIndex(w.cboAuth->count() - 1);
}

// Writes the method's name into the captions and its default port into both the label and the port
// field. With "Telnet" and 23 the frame reads "Telnet Settings" and the label "(default is 23)".
void frmSessionProperties::UpdateTCPProtocol(const QString &Name, qint32 port, bool SupportsActiveNegotiation)
{
    if (!m_window)
        return;
    SessionPropertiesWindow &w = *m_window;
    w.frameTelnet->setTitle(Name + QStringLiteral(" Settings"));
    w.lblHost->setText(Name + QStringLiteral(" Host"));
    w.lblPort->setText(Name + QStringLiteral(" Port"));
    // lblDefaultPort_Click reads the port back out of this text by collecting its digits, so the
    // wording must contain no digits other than the port.
    w.lblDefaultPort->setText(QStringLiteral("(default is %1)").arg(port));
    w.txtIPPort->setText(QString::number(port));
    w.checkActiveTelnetNegotiation->setVisible(SupportsActiveNegotiation);
}

// Sets what the method as a whole allows: login and command controls are shown or hidden, while
// password and prompt controls stay visible and are only enabled or disabled.
void frmSessionProperties::UpdateTCPAuthentication(bool RequireLogin, bool OptionalLogin, bool RequirePassword,
                                                   bool RequirePrompt, bool RequireCommand)
{
    Q_UNUSED(OptionalLogin) // the page offers nothing for an optional login
    if (!m_window)
        return;
    SessionPropertiesWindow &w = *m_window;
    w.frameAuthentication->setVisible(RequireLogin);
    w.lblUsername->setVisible(RequireLogin);
    w.txtLogonUserName->setVisible(RequireLogin);
    w.lblPassword->setEnabled(RequirePassword);
    w.txtLogonPassword->setEnabled(RequirePassword);
    w.chkWaitforPrompt->setEnabled(RequirePrompt);
    w.txtLogonPrompt->setEnabled(RequirePrompt);
    w.txtLogonCommand->setVisible(RequireCommand);
    w.lblCommand->setVisible(RequireCommand);
    // The selected logon entry has the last word: for a known entry, cboAuth_Click replaces the
    // enabled states just set, and in any case it recolours the fields.
    cboAuth_Click();
}

// Enables the login fields that the selected logon entry uses. It works from the shown text rather
// than the row, because the rows differ from method to method.
void frmSessionProperties::cboAuth_Click()
{
    if (!m_window)
        return;
    SessionPropertiesWindow &w = *m_window;
    const QString method = w.cboAuth->currentText();
    struct Enabled {
        bool user, password, prompt, key;
    };
    // Stays empty for a text that is none of the known entries; the enabled states are then left
    // as they stand.
    std::optional<Enabled> on;
    if (method == kDisabled)
        on = Enabled{false, false, false, false};
    else if (method == kPasswordConnection || method == kNtlm)
        on = Enabled{true, true, false, false};
    else if (method == kPasswordManual)
        on = Enabled{true, true, true, false};
    else if (method == kPrivateKey)
        on = Enabled{true, false, false, true};
    else if (method == kPrivateKeyPassword)
        on = Enabled{true, true, false, true};
    if (on) {
        w.lblUsername->setEnabled(on->user);
        w.txtLogonUserName->setEnabled(on->user);
        w.lblPassword->setEnabled(on->password);
        w.txtLogonPassword->setEnabled(on->password);
        w.txtLogonPrompt->setEnabled(on->prompt);
        w.chkWaitforPrompt->setEnabled(on->prompt);
        // The casts give the list one element type; pointers to different widget classes would not
        // form a list the loop can deduce.
        for (QWidget *control : {static_cast<QWidget *>(w.lblPrivateKey), static_cast<QWidget *>(w.txtPrivateKey),
                                 static_cast<QWidget *>(w.cmdPrivateKey), static_cast<QWidget *>(w.txtPassphrase),
                                 static_cast<QWidget *>(w.lblPassphrase)})
            control->setEnabled(on->key);
    }
    // Done for unknown entries too, since UpdateTCPAuthentication may have changed the enabled
    // states just before.
    for (QLineEdit *field : {w.txtLogonUserName, w.txtLogonPassword, w.txtLogonPrompt, w.txtPrivateKey, w.txtPassphrase})
        colourByState(field);
}

void frmSessionProperties::lblDefaultPort_Click()
{
    if (!m_window)
        return;
    QString digits;
    for (const QChar c : m_window->lblDefaultPort->text())
        if (c.unicode() >= '0' && c.unicode() <= '9')
            digits += c;
    // Leading zeros go, but the last digit stays: "0080" becomes "80" and "00" becomes "0". A
    // label without digits gives "0" below.
    while (digits.size() > 1 && digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    m_window->txtIPPort->setText(digits.isEmpty() ? QStringLiteral("0") : digits);
}

void frmSessionProperties::chkModemHayes_Click()
{
    if (!m_window)
        return;
    // The number field, its caption and the settings button follow the box together. toggled is
    // raised only when the state changes, so setting the box to the state it already has does not
    // run this.
    const bool on = m_window->chkModemHayes->isChecked();
    m_window->txtModemHayesNumber->setEnabled(on);
    m_window->cmdHayesSettings->setEnabled(on);
    m_window->lbHayeslTelCaption->setEnabled(on);
}

void frmSessionProperties::optModemMode_Click(int index)
{
    Q_UNUSED(index) // either option decides the same way
    if (m_window)
        m_window->txtTelephone->setEnabled(m_window->optModemMode[0]->isChecked());
}

void frmSessionProperties::txtModemHayesNumber_Change()
{
    // The same text again raises no change, so the two fields stop after one copy.
    if (m_window && m_window->txtTelephone->text() != m_window->txtModemHayesNumber->text())
        m_window->txtTelephone->setText(m_window->txtModemHayesNumber->text());
}

// Counterpart of txtModemHayesNumber_Change: both fields hold the same number whichever one is
// edited, even while the other is disabled. The comparison ends the exchange when the copy signals
// its own change.
void frmSessionProperties::txtTelephone_Change()
{
    if (m_window && m_window->txtModemHayesNumber->text() != m_window->txtTelephone->text())
        m_window->txtModemHayesNumber->setText(m_window->txtTelephone->text());
}

void frmSessionProperties::cmdHayesSettings_Click()
{
    if (!m_window || !m_objS)
        return;
    frmModemHayesSettings dialog(m_window);
    // The session is handed over before Show, so that the dialog has it when it opens.
    dialog.Session = m_objS;
    dialog.Show();
}

void frmSessionProperties::cmdPrivateKey_Click()
{
    if (!m_window)
        return;
    ui::FileDialogRequest request;
    request.title = QStringLiteral("Please Select Private Key:");
    request.filter = QStringLiteral("Putty Private Key File (*.ppk)|*.ppk|All Files (*.*)|*.*");
    // Asks the dialog to accept only a file that exists. Cancelling returns below and leaves the
    // key path as it was.
    request.mustExist = true;
    QString path;
    if (!ui::prompts().openFile(request, &path))
        return;
    // Checked again because the window may have gone while the file dialog was open.
    if (m_window)
        m_window->txtPrivateKey->setText(path);
}
