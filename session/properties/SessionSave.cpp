// Saving the session property sheet: every page back into the session, in a fixed order
// of steps that each stand alone, then the file, then the session window.

#include "documents/DocumentRegistry.h"
#include "documents/DocumentSteps.h"
#include "foundation/BlankText.h"
#include "documents/DocumentWindowArray.h"
#include "documents/ISessionDocument.h"
#include "platform/automation/Conversions.h"
#include "platform/lineview/LineViewControl.h"
#include "model/ConnectionMethods.h"
#include "model/LogonMethods.h"
#include "model/SessionRef.h"
#include "model/clsSession.h"
#include "model/modSessionFile.h"
#include "session/properties/SessionPropertiesWindow.h"
#include "session/properties/frmSessionProperties.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <optional>

namespace {

using W = SessionPropertiesWindow;

// The range a whole-number member holds.
struct Width {
    double low, high;
};
template <typename T>
constexpr Width widthOf()
{
    return {double(std::numeric_limits<T>::min()), double(std::numeric_limits<T>::max())};
}
constexpr Width k16 = widthOf<qint16>();
constexpr Width k32 = widthOf<qint32>();
// Ports are kept whole: a port the session can hold is one a socket can use.
constexpr Width kPort{0, 65535};

// The whole text, blanks around allowed, as a number in the user's locale; nothing for any
// other text, the empty text included.
std::optional<double> strictNumber(const QString &text)
{
    const QString bare = trimBlanks(text);
    if (bare.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = QLocale().toDouble(bare, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The number the text starts with (0 when none); nothing only for a number beyond Double.
std::optional<double> leading(const QString &text)
{
    try {
        return automation::leadingNumber(text);
    } catch (...) {
        return std::nullopt;
    }
}

// value rounded half to even into member; false (member kept) outside width.
template <typename T>
bool storeWhole(std::optional<double> value, T &member, Width width)
{
    if (!value)
        return false;
    const double rounded = automation::roundHalfEven(*value);
    if (!(rounded >= width.low && rounded <= width.high))
        return false;
    member = T(rounded);
    return true;
}

// The links a connection field is read by when the session connects (or by the open link
// itself): changing the field asks for a reconnect only where the session's method has one
// of them.
enum Uses : unsigned {
    uNetwork = 1u << unsigned(MethodLink::NetworkClient),
    uService = 1u << unsigned(MethodLink::Service),
    uUdp = 1u << unsigned(MethodLink::Udp),
    uTcpServer = 1u << unsigned(MethodLink::TcpServer),
    uSerialLine = 1u << unsigned(MethodLink::SerialLine),
    uModem = 1u << unsigned(MethodLink::Modem),
    uAll = uNetwork | uService | uUdp | uTcpServer | uSerialLine | uModem,
    // Host and port name the far end of a client; user name and password also serve the
    // typed logon on a line.
    uClient = uNetwork | uService,
    uLogon = uNetwork | uService | uSerialLine | uModem,
};

// One pass of saving: the window, the session and the sheet's flag.
class Saver
{
public:
    Saver(frmSessionProperties &sheet, W &w, clsSession &s) : sheet(sheet), w(w), s(s) {}

    // Each step stands alone: one that fails is passed over and the next one runs.
    template <typename Step>
    void step(Step &&body)
    {
        documentStep(body);
    }

    // Connection-relevant fields. One the user left as the fill showed it keeps its stored
    // value (also one no entry of its list stands for). Another is stored when it differs,
    // and the difference (or a value that cannot be compared) asks for a reconnect where
    // the session's method uses the field.
    void textA(const QWidget *control, const QString &value, QString &member, unsigned uses)
    {
        step([&] {
            if (sheet.untouched(control) || value == member)
                return;
            member = value;
            changed(uses);
        });
    }
    template <typename T>
    void numberA(const QWidget *control, std::optional<double> value, T &member, Width width, unsigned uses)
    {
        step([&] {
            if (sheet.untouched(control) || (value && *value == double(member)))
                return;
            storeWhole(value, member, width);
            changed(uses);
        });
    }
    void flagA(const QAbstractButton *control, bool &member, unsigned uses)
    {
        step([&] {
            const bool value = control->isChecked();
            if (sheet.untouched(control) || value == member)
                return;
            member = value;
            changed(uses);
        });
    }

    // The other fields, each stored from its controls unless the user left them as the
    // fill showed them: then the member keeps its value, also one the controls cannot show
    // as it is (a back log below the least, a cursor height the box knows no mark for).
    template <typename Step>
    void stepOn(std::initializer_list<const QWidget *> controls, Step &&body)
    {
        step([&] {
            if (!std::all_of(controls.begin(), controls.end(), [&](const QWidget *c) { return sheet.untouched(c); }))
                body();
        });
    }
    void flag(QAbstractButton *box, bool &member)
    {
        stepOn({box}, [&] { member = box->isChecked(); });
    }
    void node(int n, bool &member)
    {
        step([&] {
            QTreeWidgetItem *item = w.settingsNode(n);
            if (item && !sheet.untouchedNode(n))
                member = item->checkState(0) == Qt::Checked;
        });
    }
    void text(QLineEdit *edit, QString &member)
    {
        stepOn({edit}, [&] { member = edit->text(); });
    }
    void listText(const QComboBox *list, QString &member)
    {
        stepOn({list}, [&] { member = list->currentText(); });
    }
    template <typename T>
    void leadingNumber(QLineEdit *edit, T &member, Width width)
    {
        stepOn({edit}, [&] { storeWhole(leading(edit->text()), member, width); });
    }
    template <typename T>
    void strict(QLineEdit *edit, T &member, Width width)
    {
        stepOn({edit}, [&] { storeWhole(strictNumber(edit->text()), member, width); });
    }
    // A setting read from the preview, stored when the preview shows it otherwise than the
    // fill did.
    template <typename Step>
    void preview(frmSessionProperties::PreviewSetting setting, Step &&body)
    {
        step([&] {
            if (!sheet.previewUntouched(setting))
                body();
        });
    }

    frmSessionProperties &sheet;
    W &w;
    clsSession &s;

private:
    // The method is the one the sheet saves (its own step comes first); one outside the
    // table uses every field.
    void changed(unsigned uses)
    {
        const std::optional<MethodLink> link = methodLink(s.ConnectionMethod);
        if (!link || (uses & (1u << unsigned(*link))))
            sheet.ReconnectRequired = true;
    }
};

// The port list's text: every "COM" (upper case only) taken out, then the leading number.
std::optional<double> comPortNumber(const QString &text)
{
    QString bare = text;
    bare.remove(QStringLiteral("COM"));
    return leading(bare);
}

// Start commands as stored: each line of the box after "||".
QString startCommands(const QString &boxText)
{
    QString text = trimBlanks(boxText);
    if (text.isEmpty())
        return QString();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QString joined;
    for (const QString &piece : text.split(QLatin1Char('\n')))
        joined += QStringLiteral("||") + piece;
    return joined;
}

std::optional<qint32> logonCode(const QString &entry)
{
    for (const LogonMethodRow &row : kLogonMethods)
        if (entry == QLatin1String(row.text))
            return row.code;
    return std::nullopt;
}

void saveFields(Saver &v)
{
    W &w = v.w;
    clsSession &s = v.s;
    const auto position = [](QComboBox *list) { return double(list->currentIndex()); };

    // Connection.
    v.step([&] {
        const int selected = w.cboProtocol->currentIndex();
        const double code = selected < 0 ? 0 : w.cboProtocol->itemData(selected).toInt();
        v.numberA(w.cboProtocol, code, s.ConnectionMethod, k16, uAll);
    });
    v.flag(w.chkAutoConnect, s.bAutoConnect);
    v.textA(w.txtTelnetHost, w.txtTelnetHost->text(), s.sHost, uClient);
    v.numberA(w.txtIPPort, strictNumber(w.txtIPPort->text()), s.lPort, k32, uClient);
    v.numberA(w.comboPort, comPortNumber(w.comboPort->currentText()), s.ComPort, k16, uSerialLine);
    v.numberA(w.comboBaud, strictNumber(w.comboBaud->currentText()), s.ComBaud, k32, uSerialLine);
    v.numberA(w.comboParity, position(w.comboParity), s.ComParity, k16, uSerialLine);
    v.numberA(w.comboData, strictNumber(w.comboData->currentText()), s.ComDataBits, k16, uSerialLine);
    v.numberA(w.comboStop, strictNumber(w.comboStop->currentText()), s.ComStopBits, k16, uSerialLine);
    v.numberA(w.comboFlowControl, position(w.comboFlowControl), s.ComFlowControl, k16, uSerialLine);
    v.flagA(w.chkDTR, s.ComDTR, uSerialLine);
    v.flagA(w.chkRTS, s.ComRTS, uSerialLine);
    v.textA(w.txtLogonUserName, w.txtLogonUserName->text(), s.sUsername, uLogon);
    v.textA(w.txtLogonPassword, w.txtLogonPassword->text(), s.sPassword, uLogon);
    v.flag(w.chkWaitforPrompt, s.bAutoLogonWaitForPrompt);
    v.text(w.txtLogonPrompt, s.sAutoLogonPrompt);
    v.text(w.txtLogonCommand, s.sLogonCommand);
    // A logon method the list lacks is shown as missing: its text is no method, and the
    // stored one stays.
    v.stepOn({w.cboAuth}, [&] {
        if (const std::optional<qint32> code = logonCode(w.cboAuth->currentText()))
            s.SSHAuthenticationMethod = *code;
    });
    v.stepOn({w.cboAuth}, [&] { s.bAutoLogon = s.SSHAuthenticationMethod != lmDisabled; });

    // Send commands and settings.
    v.flag(w.chkCustomCommands, s.bUseLocalStartCmd);
    v.flag(w.chkGlobalCommands, s.bUseGlobalStartCmd);
    v.stepOn({w.txtCustomCommands}, [&] {
        s.sLocalStartCommands.clear();
        s.sLocalStartCommands = startCommands(w.txtCustomCommands->toPlainText());
    });
    v.text(w.txtDisconnectCMD, s.sDisconnectCommand);
    v.flag(w.chkDisconnectCMD, s.bSendDisconnectCMD);
    v.node(1, s.bMultiCommandEnabled);
    v.node(2, s.bInternalCommandsEnabled);
    v.node(3, s.bVariableReplacementEnabled);
    v.node(4, s.bAdvancedSendCommandsEnabled);
    v.node(5, s.bAlwaysStartThisSessionMaximized);
    v.node(6, s.bBufferSendCommands);
    v.node(7, s.bRebootEnabled);
    v.node(9, s.bAutoLineWrap);
    v.node(10, s.bPostProcessing);
    v.node(11, s.bKeepAlive);
    v.node(12, s.TransmissionsDelayEnabled);
    v.node(13, s.TimestampEnabled);
    v.leadingNumber(w.txtAutoLineWrapLen, s.lAutoLineWrapLength, k32);
    v.stepOn({w.cboAutoComplete}, [&] {
        const int index = w.cboAutoComplete->currentIndex();
        s.bAutoCompleteEnabled = index == 1 || index == 2;
        s.bAutoCompleteCaseSensitive = index == 2;
    });
    v.flag(w.chkCommandBufferKeepHistory, s.bBufferSendCommandsKeepHistory);
    v.leadingNumber(w.txtCommandBufferHistoryCount, s.nBufferSendCommandHistoryCount, k16);
    v.text(w.txtDelimeter, s.sCommandDelimiter);
    v.text(w.txtReboot, s.sRebootSequence);
    v.flag(w.chkRebootDelay, s.bRebootDelay);
    v.strict(w.txtReconnect[0], s.nRebootReconnectTimer1, k16);
    v.strict(w.txtReconnect[1], s.nRebootReconnectTimer2, k16);
    v.flag(w.chkRebootClearScreen, s.ClearScreenOnReboot);

    // Formatting, read from the preview.
    using P = frmSessionProperties;
    LineViewControl &rt = *w.RT;
    v.preview(P::PreviewBackColor, [&] { s.lBackgroundColor = rt.color(LineViewControl::WindowColor); });
    v.preview(P::PreviewTextColor, [&] { s.lForegroundColor = rt.color(LineViewControl::TextColor); });
    v.preview(P::PreviewFontBold, [&] { s.bFontBold = rt.fontBold(); });
    v.preview(P::PreviewFontItalic, [&] { s.bFontItalic = rt.fontItalic(); });
    v.preview(P::PreviewFontSize, [&] {
        if (rt.fontSize() >= 4)
            storeWhole(double(rt.fontSize()), s.nFontSize, k16);
    });
    v.preview(P::PreviewFontName, [&] { s.sFontName = rt.fontName(); });
    v.flag(w.chkLineNumbering, s.bLineNumbering);
    v.flag(w.chkLineHighlighting, s.bLineHighlight);
    v.preview(P::PreviewLineNumberStyle, [&] { storeWhole(double(rt.lineNumberStyle()), s.nLineNumberFormat, k16); });
    v.preview(P::PreviewFirstLineNumber, [&] { s.sLineNumberStart = QString::number(rt.firstLineNumber()); });
    v.flag(w.chkDisplayWhiteSpace, s.bDisplayWhiteSpace);
    v.flag(w.chkSmoothScrolling, s.bSmoothScrolling);
    v.flag(w.chkShowVScrollbar, s.bVScrollVisible);
    v.flag(w.chkShowHScrollbar, s.bHScrollVisible);
    v.flag(w.chkAllowColorSyntax, s.bColorSyntax);
    v.flag(w.chkAllowColSel, s.bEnableColumnSel);
    v.flag(w.chkAllowDragDrop, s.bEnableDragDrop);
    v.flag(w.chkNewLineTracking, s.bForceNewLineTracking);
    v.flag(w.chkPolledMode, s.bPolledDataReceiveMode);
    v.stepOn({w.optUndoLimited}, [&] { s.bUndoLimited = w.optUndoLimited->isChecked(); });
    v.strict(w.txtUndoLimit, s.nUndoLimit, k16);
    v.flag(w.chkDockToolbarTop, s.bAttachToolbartoTop);

    // Terminal.
    v.numberA(w.cboEmulation, position(w.cboEmulation), s.TerminalEmulation, k16, uNetwork);
    v.textA(w.cboTermType, w.cboTermType->currentText(), s.TerminalType, uNetwork);
    v.leadingNumber(w.txtColumns, s.TerminalColumns, k16);
    v.leadingNumber(w.txtRows, s.TerminalRows, k16);
    v.step([&] {
        if (s.TerminalRows <= 0)
            s.TerminalRows = 25;
        if (s.TerminalColumns <= 0)
            s.TerminalColumns = 80;
    });
    v.stepOn({w.optRows[0]}, [&] { s.TerminalAutoRows = w.optRows[0]->isChecked(); });
    v.stepOn({w.optCols[0]}, [&] { s.TerminalAutoCols = w.optCols[0]->isChecked(); });
    v.flag(w.chkIgnoreANSI, s.TerminalIgnoreANSI);
    v.stepOn({w.txtBacklog}, [&] {
        const std::optional<double> lines = leading(w.txtBacklog->text());
        if (lines)
            storeWhole(std::clamp(*lines, 5.0, 20000.0), s.TerminalBackLog, k16);
    });
    v.flag(w.chkFixReversedCRLF, s.bFixReversedCRLF);

    // Proxy.
    v.numberA(w.cboProxy, position(w.cboProxy), s.ProxyType, k16, uNetwork);
    v.textA(w.txtProxyUsername, w.txtProxyUsername->text(), s.ProxyUsername, uNetwork);
    v.textA(w.txtProxyPassword, w.txtProxyPassword->text(), s.ProxyPassword, uNetwork);
    v.textA(w.txtProxyHostName, w.txtProxyHostName->text(), s.ProxyHostname, uNetwork);
    v.numberA(w.txtProxyPort, leading(w.txtProxyPort->text()), s.ProxyPort, kPort, uNetwork);

    v.node(8, s.TerminatingCharEnabled);
    v.stepOn({w.txtTerminatingChar}, [&] { s.TerminatingCharacter = trimBlanks(w.txtTerminatingChar->text()); });
    // The post-processing script is loaded again as soon as the session is applied to its
    // window: a change asks for no reconnect (the question would take the keys the user
    // goes on typing into the command box).
    // A list left as the fill showed it keeps the stored entry (a script no longer in the
    // folder, a language the list lacks).
    v.listText(w.cboScriptFile, s.sPostProcessingScript);
    v.listText(w.cboScriptLanguage, s.sPostProcessingLanguage);
    v.listText(w.cboScriptFunction, s.sPostProcessingFunction);
    v.numberA(w.txtKeepAlive, leading(w.txtKeepAlive->text()), s.nKeepAliveTimeout, k16, uNetwork);
    v.flag(w.checkActiveTelnetNegotiation, s.bActiveTelnetNegotiation);
    v.flag(w.chkSendDELCmdonBSKeypress, s.bSendDELCmdOnBSKeypress);
    v.leadingNumber(w.txtLineDelay, s.TransmissionsLineDelay, k16);
    v.leadingNumber(w.txtCharacterDelay, s.TransmissionsCharacterDelay, k16);
    v.flag(w.chkAppendLineFeedToLineEnds, s.AppendLineFeedToLineEnds);
    v.flag(w.checkFilterNull, s.FilterNullBytes);
    const auto &delimiters = w.optTimestampLineDelimiter;
    v.stepOn({delimiters[0], delimiters[1], delimiters[2], delimiters[3]}, [&] {
        static const qint32 codes[] = {0, 1, 2, -1};
        for (int i = 0; i < 4; ++i)
            if (delimiters[i]->isChecked())
                s.TimestampLineDelimiter = codes[i];
    });

    // Dial-up.
    v.textA(w.txtTelephone, w.txtTelephone->text(), s.ModemTelephoneNumber, uModem | uSerialLine);
    v.textA(w.cboModem, w.cboModem->currentText(), s.ModemName, uModem);
    v.numberA(w.cboModem, position(w.cboModem), s.modemIndex, k16, uModem);
    v.flagA(w.optModemMode[1], s.ModemListen, uModem);
    v.flagA(w.chkModemHayes, s.ModemHayesDial, uSerialLine);

    v.flag(w.chkShowTerminalEscapeCodes, s.TerminalRevealANSIEscapeCodes);
    v.flag(w.chkPreventKeyboardRedirection, s.TerminalPreventKeyboardRedirection);
    v.stepOn({w.txtPrivateKey}, [&] { s.PrivateKeyFile = trimBlanks(w.txtPrivateKey->text()); });
    // The pass phrase is a secret as typed: blanks at either end belong to it.
    v.text(w.txtPassphrase, s.PrivateKeyPassphrase);
    v.stepOn({w.chkCursorStyle}, [&] { s.TerminalCursorHeight = w.chkCursorStyle->isChecked() ? 2 : 0; });

    // UDP and TCP server.
    v.textA(w.txtUdp[0], trimBlanks(w.txtUdp[0]->text()), s.UDPRemoteAddress, uUdp);
    v.numberA(w.txtUdpPort[0], leading(w.txtUdpPort[0]->text()), s.UDPRemotePort, kPort, uUdp);
    v.textA(w.txtUdp[1], trimBlanks(w.txtUdp[1]->text()), s.UDPLocalAddress, uUdp);
    v.numberA(w.txtUdpPort[1], leading(w.txtUdpPort[1]->text()), s.UDPLocalPort, kPort, uUdp);
    v.flagA(w.chkUdpSender, s.UDPIncludeSender, uUdp);
    v.textA(w.txtTcpServer, trimBlanks(w.txtTcpServer->text()), s.TCPLocalAddress, uTcpServer);
    v.numberA(w.txtTcpServerPort, leading(w.txtTcpServerPort->text()), s.TCPLocalPort, kPort, uTcpServer);
    v.flagA(w.chkTcpServerSender, s.TCPIncludeSender, uTcpServer);
}

} // namespace

void frmSessionProperties::SaveSession()
{
    if (!m_window || !m_objS)
        return;
    clsSession &s = *m_objS;
    Saver saver(*this, *m_window, s);
    saveFields(saver);

    // The writer reports its own failure; the window takes the settings all the same.
    try {
        WriteSessionFile(s);
    } catch (...) {
    }
    if (m_parentIDX < 0)
        return;
    try {
        IDocumentWindow *window = DocumentWindows(m_parentIDX);
        if (ISessionDocument *session = window ? window->asSession() : nullptr)
            session->ApplySessionProperties(SessionRef(&s));
    } catch (...) {
    }
}
