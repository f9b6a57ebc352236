/*
 * Turns the fields of the quick-connect bar, or a link from the command line, into a session and
 * opens its window. OpenQuickConnectSession picks a path by method; the host, serial and modem
 * paths each start from the template session, overwrite the settings the toolbar governs, apply
 * the terminal choice and open the window last. The Web path builds no session and passes an
 * address on instead. Toolbar fields are read through helpers that put up with a missing bar or
 * tool, so the template's value often stays in force.
 */
#include "manager/modQuickConnect.h"

#include "documents/DocumentServices.h"
#include "documents/modInterface.h"
#include "documents/modOpen.h"
#include "platform/automation/Conversions.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "platform/ui/Prompts.h"
#include "preferences/clsProgramPreferences.h"
#include "model/ConnectionMethods.h"
#include "model/LogonMethods.h"
#include "model/modDefaultSession.h"
#include "model/modSessionFile.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>
#include <optional>

namespace {

// Null when no bar is set or the lookup throws; callers then skip the setting and keep what the
// template holds.
CommandTool *qcTool(const char *key)
{
    CommandBar *bar = quickConnectBar();
    if (!bar)
        return nullptr;
    try {
        return bar->tool(QStringLiteral("tbQuickConnect"), QLatin1String(key));
    } catch (...) {
        return nullptr;
    }
}

QString toolText(const char *key)
{
    CommandTool *tool = qcTool(key);
    return tool ? tool->text() : QString();
}

// The rounded leading number of text when it fits [low, high]; none otherwise.
std::optional<qint64> roundedNumber(const QString &text, double low, double high)
{
    try {
        // Halves go to the even neighbour, so 2.5 gives 2. The range is tested before the cast,
        // since converting a double that does not fit an integer type is undefined.
        const double value = automation::roundHalfEven(automation::leadingNumber(text));
        if (!std::isfinite(value) || value < low || value > high)
            return std::nullopt;
        return qint64(value);
    } catch (...) {
        return std::nullopt;
    }
}

// Leaves member untouched when text gives no number that fits T: for a 16-bit signed member "9600"
// is stored, while "40000" exceeds 32767 and the template's value stays.
template <typename T>
void setNumber(T &member, const QString &text)
{
    if (const auto v = roundedNumber(text, double(std::numeric_limits<T>::min()), double(std::numeric_limits<T>::max())))
        member = T(*v);
}

// Puts label at the top of the list of tool, after at most ten earlier entries that are
// not empty and not label (compared trimmed, ignoring case), and selects it.
void updateRecentList(const char *key, const QString &label)
{
    CommandTool *tool = qcTool(key);
    if (!tool)
        return;
    // The entries are copied out before clearList drops them. With label "b", the list "a", "B",
    // "c" becomes "b", "a", "c"; at most eleven entries result.
    const int n = qMin(tool->listCount(), 10);
    QStringList kept;
    for (int i = 0; i < n; ++i)
        kept.append(tool->listText(i));
    tool->clearList();
    tool->addItem(label);
    for (const QString &entry : kept) {
        if (entry.isEmpty() || entry.trimmed().compare(label, Qt::CaseInsensitive) == 0)
            continue;
        tool->addItem(entry);
    }
    tool->setListIndex(0);
}

QString templatePath()
{
    return objPreferences.ConfigurationDirectory + QStringLiteral("/QuickConnect.xml");
}

// A new session from the template, else from the default session.
SessionRef templateSession()
{
    SessionRef session = SessionRef::create();
    if (!ReadSessionFile(*session, templatePath()))
        LoadDefaultSession(session);
    return session;
}

void applyTerminal(clsSession &s)
{
    if (CommandTool *tool = qcTool("QCTerminalEmulation")) {
        // The position in the fixed emulation list is itself the stored number; the first entry,
        // 0, leaves the terminal inactive.
        s.TerminalEmulation = qint16(tool->listIndex());
        s.TerminalType = tool->text().toLower();
    }
    s.TerminalActive = s.TerminalEmulation > 0;
}

// Gives for example "<QC> C3,9600,N,8,1". All but the parity letter comes from s, so the serial
// fields must be set before the call.
QString serialName(const clsSession &s)
{
    return QStringLiteral("<QC> C%1,%2,%3,%4,%5")
        .arg(s.ComPort)
        .arg(s.ComBaud)
        .arg(toolText("QCComParity").left(1))
        .arg(s.ComDataBits)
        .arg(s.ComStopBits);
}

bool blank(const QString &text)
{
    return text.trimmed().isEmpty();
}

// Takes the text apart from the left: "ssh:user:pw@host:2222" loses its prefix, splits at "@" into
// "user:pw" and "host:2222", and these split into user, password, host and port. Blank input ends
// the call before the recent list or a session is touched.
void openHost(qint32 method, const QString &target)
{
    const bool ssh = method == qcSSH;
    const QString prefix = ssh ? QStringLiteral("ssh:") : QStringLiteral("telnet:");
    QString work = target.isEmpty() ? toolText(ssh ? "QCSSH" : "QCTelnet").trimmed() : target;
    if (blank(work))
        return;
    QString user, password;
    // Credentials before the host: after the first "@" of a link, or, typed for SSH as ssh
    // takes them, before the last "@" (a user name may hold one).
    qsizetype at = -1;
    if (work.toLower().startsWith(prefix)) {
        work.remove(0, prefix.size());
        work.remove(QLatin1Char('/'));
        work.remove(QLatin1Char('\\'));
        at = work.indexOf(QLatin1Char('@'));
    } else if (ssh) {
        at = work.lastIndexOf(QLatin1Char('@'));
    }
    if (at >= 0) {
        const QString credentials = work.left(at);
        work = work.mid(at + 1);
        // Only the first colon separates, so a password may contain colons itself: "a:b:c" is user
        // "a" with password "b:c".
        const qsizetype colon = credentials.indexOf(QLatin1Char(':'));
        user = colon >= 0 ? credentials.left(colon) : credentials;
        password = colon >= 0 ? credentials.mid(colon + 1) : QString();
    }
    QString host = work, portText;
    const qsizetype colon = work.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        host = work.left(colon);
        portText = work.mid(colon + 1);
    }
    // Taken after the credentials were cut off, because the label is shown in the recent list and
    // in the session name; the port stays in it.
    const QString label = work;
    updateRecentList(ssh ? "QCSSH" : "QCTelnet", label);

    SessionRef session = templateSession();
    clsSession &s = *session;
    s.ConnectionMethod = ssh ? cmSSHAuto : cmTelnet;
    // The template's password belongs to the template's host: never send it elsewhere.
    const bool sameHost = s.sHost.compare(host, Qt::CaseInsensitive) == 0;
    // Must follow the comparison above, which needs the template's host.
    s.sHost = host;
    if (!blank(user)) {
        s.sUsername = user;
        s.bAutoLogon = true;
        s.SSHAuthenticationMethod = lmPasswordAtConnection;
        // A typed password wins. Without one, the template's password survives only when the host
        // is the template's own.
        if (!blank(password))
            s.sPassword = password;
        else if (!sameHost)
            s.sPassword.clear();
    } else {
        // With no user given, the template's logon is switched off as a whole, even for the same
        // host.
        s.sUsername.clear();
        s.sPassword.clear();
        s.bAutoLogon = false;
        s.SSHAuthenticationMethod = lmDisabled;
    }
    double port = 0;
    try {
        port = automation::leadingNumber(portText);
    } catch (...) {
    }
    // A missing, zero, negative or unreadable port selects the standard one, 22 for SSH and 23 for
    // Telnet.
    if (port > 0)
        setNumber(s.lPort, portText);
    else
        s.lPort = ssh ? 22 : 23;
    s.sSessionFile = templatePath();
    s.sSessionName = QStringLiteral("<QC> ") + label;
    applyTerminal(s);
    OpenSessionWindow(session);
}

void openSerial(qint32 method)
{
    SessionRef session = templateSession();
    clsSession &s = *session;
    QString port = toolText("QCComPort");
    // "COM3" becomes "3", the number setNumber can read.
    port.remove(QStringLiteral("COM"));
    s.ConnectionMethod = method == qcRS232 ? cmRS232 : method == qcRS422 ? cmRS422 : cmRS485;
    setNumber(s.ComPort, port);
    setNumber(s.ComBaud, toolText("QCComBaud"));
    if (CommandTool *parity = qcTool("QCComParity"))
        s.ComParity = qint16(parity->listIndex());
    setNumber(s.ComDataBits, toolText("QCComData"));
    setNumber(s.ComStopBits, toolText("QCComStop"));
    // The toolbar has no field for flow control here, so the template's setting is replaced by 0.
    s.ComFlowControl = 0;
    s.sSessionFile = templatePath();
    s.sSessionName = serialName(s);
    applyTerminal(s);
    OpenSessionWindow(session);
}

// The serial fields are not set here, so the session name shows the template's port, speed and
// bits beside the toolbar's parity letter.
void openModem()
{
    SessionRef session = templateSession();
    clsSession &s = *session;
    s.ConnectionMethod = cmModem;
    if (CommandTool *modem = qcTool("QCModemSelect")) {
        s.modemIndex = qint16(modem->listIndex());
        s.ModemName = modem->text();
    }
    s.ModemTelephoneNumber = toolText("QCModemDial");
    s.ModemToneDialing = true;
    s.ModemWaitForDialTone = true;
    // With no number to dial, the session waits for an incoming call instead.
    s.ModemListen = blank(s.ModemTelephoneNumber);
    s.sSessionFile = templatePath();
    s.sSessionName = serialName(s);
    applyTerminal(s);
    OpenSessionWindow(session);
}

void openWeb()
{
    const QString text = toolText("QCWeb").trimmed();
    if (text.isEmpty())
        return;
    // The list keeps the text as typed, without the prefix added below.
    updateRecentList("QCWeb", text);
    // A text without a scheme is taken as a browser takes it: an http address.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    // A scheme counts only with "://" behind it, so "host:8080" is still given the http prefix.
    OpenWebAddress(scheme.match(text).hasMatch() ? text : QStringLiteral("http://") + text);
}

} // namespace

// A step that throws ends the call quietly; the recent list may already hold the new label by
// then.
void OpenQuickConnectSession(qint32 method, const QString &target)
{
    try {
        switch (method) {
        case qcTelnet:
        case qcSSH:
            openHost(method, target);
            break;
        case qcRS232:
        case qcRS422:
        case qcRS485:
            openSerial(method);
            break;
        case qcModem:
            openModem();
            break;
        case qcWeb:
            openWeb();
            break;
        case qcFTP:
            ui::prompts().msgBox(QStringLiteral("FTP Quick Connect has not yet been implemented!"), ui::vbExclamation);
            break;
        default:
            break;
        }
    } catch (...) {
    }
}

void InstallQuickConnectSession()
{
    // The function looks nothing up until it is called, so it can be installed before the bar
    // exists.
    documentServices().openQuickConnectSession = [](qint32 method, const QString &target) {
        OpenQuickConnectSession(method, target);
    };
}
