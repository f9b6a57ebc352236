/*
 * Puts a session's stored settings onto the window's controls, the terminal, the network client
 * and the ports for sending, logging and status. ApplySessionToWindow is the way in and takes them
 * in a fixed order: fonts first, as the terminal's cell size depends on them, then the view and
 * bar settings, the terminal and client, the post-processing script and the pacing of sent text.
 * Each group runs in a sessionStep of its own, so that one setting that fails does not hold back
 * the rest. Some values are also corrected in the session itself, such as rows and columns that
 * are not positive.
 */
#include "session/window/SessionSettings.h"

#include "documents/DocumentServices.h"
#include "documents/modDocuments.h"
#include "dvConverter2/Interpret.h"
#include "foundation/clsFileIO.h"
#include "foundation/clsLogger.h"
#include "foundation/clsTimer.h"
#include "platform/automation/Conversions.h"
#include "platform/bars/CommandBand.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "platform/lineview/LineViewControl.h"
#include "platform/script/ScriptControl.h"
#include "platform/terminal/TerminalViewControl.h"
#include "platform/transports/NetworkClient.h"
#include "platform/transports/SshPrivateKey.h"
#include "platform/ui/InstalledFont.h"
#include "platform/ui/ModalWait.h"
#include "platform/ui/Prompts.h"
#include "preferences/clsProgramPreferences.h"
#include "session/datapath/SessionScripting.h"
#include "session/window/SessionLayout.h"
#include "model/ConnectionMethods.h"
#include "model/LogonMethods.h"
#include "model/TerminalTypes.h"
#include "session/core/SessionSteps.h"
#include "session/core/SessionTwips.h"

#include <QComboBox>

namespace {

// Smaller sizes are ignored and the control keeps its own. The font size row in SessionBinding's
// table uses the same limit, so change both together.
constexpr int kMinimumFontSize = 4;
// Stand in for rows or columns of zero or less.
constexpr int kDefaultRows = 25;
constexpr int kDefaultColumns = 80;

CommandTool *findTool(const CommandBar *bar, const char *band, const char *key)
{
    return bar ? bar->findTool(QString::fromLatin1(band), QString::fromLatin1(key)) : nullptr;
}

// Accepts null, so a bar that lacks the tool is passed over.
void showTool(CommandTool *tool, bool shown)
{
    if (tool)
        tool->setVisible(shown);
}

} // namespace

SessionSettings::SessionSettings(SessionCore &core, LinkPort &link, SendPort &send, StatusPort &status,
                                 ReconnectPort &reconnect, DisplayPort &display, LogPort &log,
                                 TerminalModePort &terminalMode, ColorSyntaxPort &colorSyntax)
    : m_core(core)
    , m_link(link)
    , m_send(send)
    , m_status(status)
    , m_reconnect(reconnect)
    , m_display(display)
    , m_log(log)
    , m_terminalMode(terminalMode)
    , m_colorSyntax(colorSyntax)
{
}

// A setting without quotes at both ends is returned unchanged. In a quoted one every quote is
// removed, inner ones too, and the rest is interpreted as a list parted by commas; if that throws,
// the text itself is used. In that case "A%NULL%B" in quotes becomes the three bytes A, 0, B.
QString SessionSettings::resolveTerminator(const QString &setting)
{
    const QChar quote(QLatin1Char('"'));
    // The empty test has to come first, as front() and back() need at least one character. A lone
    // quote passes as both ends and leaves an empty value.
    if (setting.isEmpty() || setting.front() != quote || setting.back() != quote)
        return setting;
    QString values = setting;
    values.remove(quote);
    values = values.trimmed();
    QByteArray bytes;
    try {
        dvConverter2::Interpret interpret;
        bytes = interpret.InterpretMultiFormat(values.toLatin1(), QByteArrayLiteral(","));
    } catch (...) {
        bytes = values.toLatin1();
    }
    bytes.replace(QByteArrayLiteral("%NULL%"), QByteArray(1, '\0'));
    return QString::fromLatin1(bytes);
}

// Keeps the path built in loadPostProcessingScript directly inside the scripts folder: "start.vbs"
// passes, while "sub/start.vbs", "..\start.vbs" and ".." do not. Both kinds of slash are refused
// whatever the platform.
bool SessionSettings::isBareScriptName(const QString &name)
{
    return !name.isEmpty() && name != QStringLiteral(".") && name != QStringLiteral("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

// Does nothing without a session. Can be run again on a live window, so steps also have to undo
// what an earlier session left behind, such as a private key, a script or a logon name.
void SessionSettings::ApplySessionToWindow(bool bKeepLogging)
{
    const SessionRef session = m_core.session();
    if (!session)
        return;
    clsSession &s = *session;
    SessionWidgets &ws = m_core.widgets();
    LineViewControl &rt = *ws.RT;
    SessionWindowState &st = m_core.stateForWrite();
    CommandBar &bar = *ws.abSession;

    sessionStep(m_core, [&] { m_core.document().setCaption(s.sSessionName); });
    sessionStep(m_core, [&] {
        rt.setFontBold(s.bFontBold);
        rt.setFontItalic(s.bFontItalic);
        if (s.nFontSize >= kMinimumFontSize)
            rt.setFontSize(s.nFontSize);
        rt.setFontName(s.sFontName);
        // The terminal copies its font from what the line view now reports, not from the session,
        // so both views agree even where the line view kept its old size because the stored one
        // was below the minimum.
        QFont font = ws.TelnetDLX->font();
        font.setBold(rt.fontBold());
        font.setItalic(rt.fontItalic());
        if (rt.fontSize() >= kMinimumFontSize)
            font.setPointSize(rt.fontSize());
        font.setFamily(ui::installedFont(rt.fontName()).family());
        ws.TelnetDLX->setFont(font);
    });
    sessionStep(m_core, [&] {
        if (st.cnConnectionState == 1)
            m_link.applyColours(true);
    });
    sessionStep(m_core, [&] { m_terminalMode.RT_HIGHLIGHT(s.bLineHighlight ? 1 : 0); });
    sessionStep(m_core, [&] { m_terminalMode.RT_LINENUMBER(s.bLineNumbering ? 1 : 0); });
    sessionStep(m_core, [&] {
        // Text that is no whole number leaves the first line number as it is: " 10 " gives 10,
        // while "x1" or an empty text changes nothing.
        bool number = false;
        const int start = s.sLineNumberStart.trimmed().toInt(&number);
        if (number)
            rt.setFirstLineNumber(start);
    });
    sessionStep(m_core, [&] { rt.setLineNumberStyle(s.nLineNumberFormat); });
    sessionStep(m_core, [&] { m_display.DC_SET_CONVERSION(s.nConversionFormat); });
    sessionStep(m_core, [&] {
        rt.setWhiteSpaceShown(s.bDisplayWhiteSpace);
        rt.setSmoothScrolling(s.bSmoothScrolling);
        rt.setVerticalScrollBarShown(s.bVScrollVisible);
        rt.setHorizontalScrollBarShown(s.bHScrollVisible);
        rt.setColorHighlighting(s.bColorSyntax);
        rt.setColumnSelection(s.bEnableColumnSel);
        rt.setDragDrop(s.bEnableDragDrop);
        rt.setUndoLimit(s.bUndoLimited ? s.nUndoLimit : -1);
    });
    sessionStep(m_core, [&] {
        bar.band(QStringLiteral("tbS"))
            ->setDockingArea(s.bAttachToolbartoTop ? CommandBand::DockTop : CommandBand::DockBottom);
    });
    sessionStep(m_core, [&] { m_status.LOCAL_ECHO(s.bLocalEcho ? 1 : 0); });
    sessionStep(m_core, [&] {
        showTool(findTool(&bar, "popProperties", "reboot"), s.bRebootEnabled);
        showTool(findTool(&bar, "popMain", "reboot"), s.bRebootEnabled);
    });
    // False also clears the session's own flag, before the port is called; with true, both the
    // flag and a running log are left alone.
    if (!bKeepLogging) {
        sessionStep(m_core, [&] {
            s.bLogEnabled = false;
            m_log.LOG_DATA_TO_FILE(0, QString());
        });
    }
    sessionStep(m_core, [&] {
        m_colorSyntax.COLOR_SYNTAX_SELECTION(s.sSessionColorFile.isEmpty() ? QStringLiteral("NONE") : s.sSessionColorFile);
    });
    // A serial session shows its pass and break tools, and its pass tools whether
    // pass-through is on: on the session bar and on the main window's.
    const auto showSerialTools = [&](CommandBar *owner, const char *band) {
        const bool serial = isSerialMethod(s.ConnectionMethod);
        CommandTool *pass = findTool(owner, band, "pass");
        showTool(pass, serial);
        showTool(findTool(owner, band, "sessionbreak"), serial);
        // bPassMode may still be set from before, so the method is tested too: a session that is
        // not serial gets the tool unchecked as well as hidden.
        if (pass)
            pass->setChecked(serial && st.bPassMode);
    };
    sessionStep(m_core, [&] { showSerialTools(&bar, "popProperties"); });
    sessionStep(m_core, [&] { showSerialTools(&documentServices().mainMenu.bar(), "popSession"); });
    // Not wrapped in a step, since it divides its own work into steps.
    applyTerminal(s);
    sessionStep(m_core, [&] { m_link.ShowConnectionStatus(); });
    sessionStep(m_core, [&] { st.TerminatingCharacter = resolveTerminator(s.TerminatingCharacter); });
    sessionStep(m_core, [&] { loadPostProcessingScript(s); });
    sessionStep(m_core, [&] {
        // With keep-alive off the interval is 0, whatever timeout the session holds.
        m_link.networkClient().setKeepAliveInterval(s.bKeepAlive ? s.nKeepAliveTimeout : 0);
    });
    // Can only switch tracking on. A session that does not force it leaves the current state, and
    // one already tracking skips the change of focus.
    sessionStep(m_core, [&] {
        if (!s.bForceNewLineTracking || st.bNewLineTracking)
            return;
        m_display.ResumeNewLineTracking();
        rt.setFocus();
        m_status.UpdatePictureStatus();
    });
    sessionStep(m_core, [&] { m_core.timers().tmrProcessData.setEnabled(s.bPolledDataReceiveMode); });
    sessionStep(m_core, [&] { applyPacing(s); });
    sessionStep(m_core, [&] { m_send.UpdateCommandWrapper(); });
    sessionStep(m_core, [&] {
        // The old key goes first, so an empty or missing key file leaves no key rather than that
        // of the previous settings. The new one is installed after load has returned; if load
        // throws, there is none.
        st.objPrivateKey.reset();
        if (s.PrivateKeyFile.isEmpty() || !objFileIO.FileExists(s.PrivateKeyFile))
            return;
        // A key that does not load is kept as such: the logon reports it.
        auto key = std::make_unique<SshPrivateKey>();
        key->load(s.PrivateKeyFile, s.PrivateKeyPassphrase);
        st.objPrivateKey = std::move(key);
    });
    sessionStep(m_core, [&] { ws.TelnetDLX->setCursorHeight(s.TerminalCursorHeight); });
    // One layout for the changes above: the toolbar's docking side and the tools shown or hidden.
    sessionStep(m_core, [&] { bar.recalcLayout(); });
    sessionStep(m_core, [&] { m_reconnect.ApplyAutoReconnect(); });
    sessionStep(m_core, [&] { m_status.UpdatePictureStatus(); });
}

// Sets up the terminal view and the network client side by side. The order matters where one value
// is read back from another: proxy host before port, default sizes before the screen size, and the
// terminal's size before the client's.
void SessionSettings::applyTerminal(clsSession &s)
{
    SessionWidgets &ws = m_core.widgets();
    TerminalViewControl &term = *ws.TelnetDLX;
    // Stays null when the link fails to give a client; onClient then skips its changes while the
    // terminal is still set up.
    NetworkClient *client = nullptr;
    sessionStep(m_core, [&] { client = &m_link.networkClient(); });
    const auto onClient = [&](auto &&change) {
        sessionStep(m_core, [&] {
            if (client)
                change(*client);
        });
    };
    // Without automatic logon, empty strings overwrite a name and password the client may still
    // hold from earlier settings.
    onClient([&](NetworkClient &c) {
        c.setPassword(s.bAutoLogon ? s.sPassword : QString());
        c.setLogin(s.bAutoLogon ? s.sUsername : QString());
    });
    onClient([&](NetworkClient &c) {
        // Each method other than lmNtlm is passed on as Password.
        c.setAuthentication(s.SSHAuthenticationMethod == lmNtlm ? NetworkClient::Ntlm : NetworkClient::Password);
    });
    onClient([&](NetworkClient &c) {
        c.setProxyType(s.ProxyType);
        c.setProxyUser(s.ProxyUsername);
        c.setProxyPassword(s.ProxyPassword);
        c.setProxyHost(s.ProxyHostname);
        // Reads the host back from the client, so it must follow setProxyHost. An empty host gives
        // port 0 even if the session holds 1080.
        c.setProxyPort(c.proxyHost().isEmpty() ? 0 : int(s.ProxyPort));
    });
    sessionStep(m_core, [&] {
        term.setEmulation(TerminalEmulation(s.TerminalEmulation));
        term.setTerminalType(s.TerminalType);
    });
    onClient([&](NetworkClient &c) { c.setTerminalType(announcedTerminalType(s.TerminalType)); });
    // Written into the session, so a later save stores them too: 0 rows and 132 columns become 25
    // and 132.
    sessionStep(m_core, [&] {
        if (s.TerminalRows <= 0)
            s.TerminalRows = kDefaultRows;
        if (s.TerminalColumns <= 0)
            s.TerminalColumns = kDefaultColumns;
    });
    sessionStep(m_core, [&] { term.setIgnoreEscapeCodes(s.TerminalIgnoreANSI); });
    sessionStep(m_core, [&] {
        // A fixed number of columns stays when the host switches between 80 and 132.
        term.setHostMayChangeColumns(s.TerminalAutoCols);
    });
    sessionStep(m_core, [&] {
        // Rows and columns change in one step: each change of size rebuilds the screen and
        // tells the server of a connection that is up.
        int rows = s.TerminalAutoRows ? term.rows() : s.TerminalRows;
        // An automatic size begins with the terminal's present one, which stays when no positive
        // fit comes out below, for example while the cell size is 0.
        int columns = s.TerminalAutoCols ? term.columns() : s.TerminalColumns;
        // A view 7200 twips high with cells of 16 pixels at 15 twips per pixel gives 7200 / 240 -
        // 1 = 29 rows.
        if (s.TerminalAutoRows) {
            const int fit = SessionLayout::autoRows(twips::fromPixelsY(&m_core.window(), term.height()), term.cellHeight(),
                                                    twips::perPixelY(&m_core.window()));
            if (fit > 0)
                rows = fit;
        }
        // A view 9600 twips wide with cells of 8 pixels at 15 twips per pixel gives 9600 / 120 =
        // 80, and 77 columns once autoColumns takes off its 3.
        if (s.TerminalAutoCols) {
            const int fit = SessionLayout::autoColumns(twips::fromPixelsX(&m_core.window(), term.width()), term.cellWidth(),
                                                       twips::perPixelX(&m_core.window()));
            if (fit > 0)
                columns = fit;
        }
        term.setScreenSize(rows, columns);
    });
    // Read back from the terminal rather than from the session, so the client gets the size chosen
    // above, automatic or fixed.
    onClient([&](NetworkClient &c) { c.setScreenSize(term.rows(), term.columns()); });
    sessionStep(m_core, [&] {
        if (s.TerminalActive)
            m_terminalMode.DirectTerminalMode();
        else
            m_terminalMode.StandardTerminalMode();
    });
    sessionStep(m_core, [&] { term.setGeometry(ws.RT->geometry()); });
    sessionStep(m_core, [&] {
        term.setBackLogSize(s.TerminalBackLog);
        term.setTimeOut(s.TerminalTimeout);
    });
}

// Clears the handler flags before anything can return, so that a script that is turned off,
// refused or absent leaves none set. Otherwise it builds a new control, loads the code and sets
// the flags from the procedures found in it.
void SessionSettings::loadPostProcessingScript(const clsSession &s)
{
    SessionWindowState &st = m_core.stateForWrite();
    st.bHasHostConnected = false;
    st.bHasHostDisconnected = false;
    st.bHasHostAttemptAutoReconnect = false;
    st.bHasHostConnectionError = false;
    st.bHasHostSend = false;
    st.bHasHostReceive = false;
    st.bHasPPFunction = false;
    st.bHasHostTimer = false;
    st.scriptHealth.takeUpAgain();
    // The previous control goes with its script; one that is running goes once it returns.
    const auto release = [&] {
        // Moved out of the state first, so the state no longer points to the control while it is
        // being destroyed. One that is still running passes to releaseLater, which takes over
        // ownership.
        std::unique_ptr<script::ScriptControl> old = std::move(st.PostProcessingScriptHost);
        if (old && old->isRunning())
            ui::releaseLater(old.release());
    };
    if (!s.bPostProcessing || s.sPostProcessingScript.isEmpty()) {
        release();
        return;
    }
    // Tested before the path is put together. This refusal is logged, while a missing file below
    // ends quietly.
    if (!isBareScriptName(s.sPostProcessingScript)) {
        release();
        objLogger.writeln(QStringLiteral("SESSION - post-processing script refused (not a name in the scripts "
                                         "folder): ")
                          + s.sPostProcessingScript);
        return;
    }
    const QString path = objPreferences.ScriptsDirectory + QLatin1Char('/') + s.sPostProcessingScript;
    if (!objFileIO.FileExists(path)) {
        release();
        return;
    }
    release();
    // Set before any code is loaded, as showScriptError names this file in its report.
    m_postProcessingFile = path;
    auto control = std::make_unique<script::ScriptControl>();
    // Connected before the language is set and the code added, so that errors raised while loading
    // are reported too.
    connect(control.get(), &script::ScriptControl::errorOccurred, this, &SessionSettings::showScriptError);
    // Stays valid after the move below: moving a unique_ptr leaves the object where it is.
    script::ScriptControl &host = *control;
    st.PostProcessingScriptHost = std::move(control);
    sessionStep(m_core, [&] { host.setLanguage(s.sPostProcessingLanguage); });
    host.setAllowUI(true);
    host.setUseSafeSubset(false);
    sessionStep(m_core, [&] { host.reset(); });
    // Added before the code, so that statements that refer to Host while the script loads can find
    // it.
    sessionStep(m_core, [&] {
        if (st.ScriptHostInterface)
            host.addObject(QStringLiteral("Host"), st.ScriptHostInterface, true);
    });
    sessionStep(m_core, [&] { host.addCode(objFileIO.FileLoadScriptText(path, QString(), true)); });
    st.bPPRunLast = false;
    // A script need not define RUN_LAST, so errors from this one evaluation are muted and
    // bPPRunLast stays false when it fails.
    sessionStep(m_core, [&] {
        m_quietErrors = true;
        bool ok = false;
        const automation::Variant value = host.eval(QStringLiteral("RUN_LAST"), &ok);
        m_quietErrors = false;
        if (ok)
            st.bPPRunLast = automation::CBool(value);
    });
    // Needed again here: if the evaluation throws, the step ends before its own reset, and later
    // script errors would go unreported.
    m_quietErrors = false;
    const QList<script::ProcedureInfo> procedures = host.procedures();
    static const struct {
        const char *name;
        bool SessionWindowState::*flag;
    } kFlags[] = {
        {"host_connected", &SessionWindowState::bHasHostConnected},
        {"host_disconnected", &SessionWindowState::bHasHostDisconnected},
        {"host_attemptautoreconnect", &SessionWindowState::bHasHostAttemptAutoReconnect},
        {"host_connectionerror", &SessionWindowState::bHasHostConnectionError},
        {"host_send", &SessionWindowState::bHasHostSend},
        {"host_receive", &SessionWindowState::bHasHostReceive},
        {"host_timer", &SessionWindowState::bHasHostTimer},
    };
    for (const script::ProcedureInfo &procedure : procedures) {
        // Names are compared in lower case, so Host_Send and HOST_SEND both set bHasHostSend.
        // Names in kFlags must therefore be written in lower case.
        const QString name = procedure.name.toLower();
        for (const auto &f : kFlags) {
            if (name == QLatin1String(f.name))
                st.*f.flag = true;
        }
    }
    // The named function counts only when the script has no host_receive. bPPFunctionReturnsValue
    // is written on a match alone, so it has to be read together with bHasPPFunction.
    if (s.sPostProcessingFunction.isEmpty() || st.bHasHostReceive)
        return;
    const QString wanted = s.sPostProcessingFunction.toLower();
    for (const script::ProcedureInfo &procedure : procedures) {
        if (procedure.name.toLower() == wanted) {
            st.bPPFunctionReturnsValue = procedure.hasReturnValue;
            st.bHasPPFunction = true;
            return;
        }
    }
}

// Receives errors from the control made in loadPostProcessingScript and drops those raised while
// RUN_LAST is being evaluated.
void SessionSettings::showScriptError(const script::ScriptError &error)
{
    if (!m_quietErrors)
        SessionScripting::reportPostProcessingError(m_core, error, m_postProcessingFile);
}

// Runs at each apply and replaces the timer even when the pacing settings are the same as before.
void SessionSettings::applyPacing(const clsSession &s)
{
    SessionWindowState &st = m_core.stateForWrite();
    // Needs the switch and at least one delay of 1 or more: with the switch on and both delays 0,
    // text is sent without a timer.
    const bool paced = s.TransmissionsDelayEnabled
                       && (s.TransmissionsLineDelay >= 1 || s.TransmissionsCharacterDelay >= 1);
    // A new timer takes over the text still waiting in the old one, in order; without one
    // that text is dropped.
    if (!paced)
        m_send.dropBacklog();
    st.TransmissionTimer.reset(paced ? new clsTimer : nullptr);
    // The pace is a least gap between characters or lines: never shorter.
    if (st.TransmissionTimer)
        st.TransmissionTimer->setPrecise(true);
    // Told after the exchange, so that the sending side finds the new timer, or null when there is
    // no pacing.
    m_send.TransmissionTimerChanged();
}
