#pragma once

#include "platform/automation/ObjectRef.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>

struct LinkOrigin;
class clsSession;
class NetworkClient;
class QWidget;
namespace transports {
class SerialControl;
class TcpListener;
} // namespace transports

// What one part of a session window asks of another. Each port is kept by one part (named
// with it); the window, which owns the parts, hands every part the ports it uses in its
// constructor. This is the only way between parts: SessionCore gives the shared state and
// the document's facts, never another part's commands.

// The error panel and the status pictures (SessionStatus).
class StatusPort
{
public:
    virtual void PostError(const QString &errMsg) = 0;
    virtual void CloseError() = 0;
    virtual void UpdatePictureStatus() = 0;
    // The local echo switch: 0 off, 1 on, 2 toggle; answers the state now in force.
    virtual bool LOCAL_ECHO(qint32 nState) = 0;

protected:
    ~StatusPort() = default;
};

// The session log (SessionLog). Texts are bytes, written to the file as they are.
class LogPort
{
public:
    virtual bool LogFileStart(bool bAppendFileNumber = false) = 0;
    virtual void LogFileEnd() = 0;
    virtual void AppendToLog(const QByteArray &sData, bool forceWriteData = false) = 0;
    virtual void AppendBlankLinesToLog(qint32 Lines) = 0;
    // The log switch: 0 off, 1 on (to sFile when given), 2 toggle; answers the state now in
    // force.
    virtual bool LOG_DATA_TO_FILE(qint32 nState, const QString &sFile = QString()) = 0;

protected:
    ~LogPort() = default;
};

// The display step (SessionDisplay): text shown as if received, the display conversion,
// clearing the views, new-line tracking and the clock of the time stamps.
class DisplayPort
{
public:
    virtual void PostData(const QByteArray &sData) = 0;
    virtual void ConvertForDisplay(QByteArray &sData) = 0;
    // The display conversion mode; answers the mode now in force.
    virtual qint32 DC_SET_CONVERSION(qint32 cmMethod) = 0;
    // Both views and the pending display state are cleared.
    virtual void CLEAR_DATA() = 0;
    virtual void ResumeNewLineTracking() = 0;
    // The display step for one received text or wrapped piece.
    virtual void DisplayReceivedText(QByteArray &sData, const LinkOrigin &origin) = 0;
    virtual double GetMillisecond(qint16 decimalPlaces) const = 0;

protected:
    ~DisplayPort() = default;
};

// The receive path (SessionReceive): bytes a link received, with where they came from.
class ReceivePort
{
public:
    virtual void ReceiveData(const QByteArray &sData, const LinkOrigin &origin) = 0;
    // True while received data is being handled, a box it opened waiting for the user
    // included: the links hold what arrives meanwhile.
    virtual bool handlingReceivedData() const = 0;

protected:
    ~ReceivePort() = default;
};

// The send path (SessionCommandEntry, SessionSend, SessionTransmission), the files sent
// through it (SessionTransfer) and the view's selection sent (SessionEdit).
class SendPort
{
public:
    // A text as the command box sends it: split at the delimiter, internal commands, echo.
    virtual bool SendData(const QString &strDATA, bool ignoreBroadcast = false, bool forceBroadcast = false) = 0;
    // Bytes (one character each) as they are, with broadcast and pacing, no echo.
    virtual bool SendRawData(const QString &strDATA, bool ignoreBroadcast = false) = 0;
    virtual void SendSelectedText(bool direct2sesison) = 0;
    virtual void BreakSignal(qint16 milliseconds = 150) = 0;
    virtual bool txData(const QString &strDATA, bool ignoreBroadcast = false, bool forceBroadcast = false) = 0;
    virtual void SendDataInOnePass(const QString &strDATA) = 0;
    virtual void TransmitToTransport(const QByteArray &data, bool ignoreBroadcast, bool forceBroadcast,
                                     bool noPacing) = 0;
    // Keys typed at the host (in the terminal view, and the special keys its keyboard
    // redirection sends): while the connection is on its way (a reconnect, a connect under
    // way) they are kept, in order, to go once it is up; otherwise as TransmitToTransport.
    virtual void transmitTypedKeys(const QByteArray &keys) = 0;
    // The connection came up or went down, or stopped being on its way: the keys kept go now,
    // or, the connection being down and no longer on its way, they are dropped and the user
    // is told they were not sent.
    virtual void connectionChanged() = 0;
    // Text waiting to be sent is dropped; whether any waits.
    virtual void dropBacklog() = 0;
    virtual bool textWaiting() const = 0;
    virtual void TransmissionTimerChanged() = 0;
    virtual void sleep(int milliseconds) = 0;
    virtual void UpdateCommandWrapper() = 0;
    virtual void TransmitTextFile(const QString &filename, bool autoCloseDialog = true) = 0;
    virtual void TransmitRawFile(const QString &filename, bool autoCloseDialog = true) = 0;

protected:
    ~SendPort() = default;
};

// The connection (SessionConnection): connecting and disconnecting, the transports it holds
// and what it does with them.
class LinkPort
{
public:
    // 0 disconnect, 1 connect, 3 refresh only, 5 toggle; answers the state.
    virtual qint32 CONNECTION_STATE(qint32 cnState) = 0;
    virtual transports::SerialControl &COM() = 0;
    virtual transports::SerialControl &comPass() = 0;
    // The serial link looks at its port now; bytes go out by the pass-through port.
    virtual void pollSerial() = 0;
    virtual void writeToPass(const QByteArray &bytes) = 0;
    // Bytes to the link of the session's connection method (a TCP server's link writes
    // only to a connected client).
    virtual void writeToLink(const QByteArray &bytes) = 0;
    // Before the thread blocks: what was written to the link (and to the pass-through
    // port) goes to the system, by the deadline at the latest (SessionLink::flush).
    virtual void flushLink(QDeadlineTimer deadline) = 0;
    virtual NetworkClient &networkClient() = 0;
    virtual transports::TcpListener *tcpListener() const = 0;
    virtual int TCPServerSocketState() const = 0;
    virtual void ApplyConnectedState() = 0;
    // The connection is up: connected and its transport's connect completed.
    virtual bool linkUp() const = 0;
    // The status bar shows what it shows for this window: its session's summary only while
    // the connection is up.
    virtual void ShowConnectionStatus() = 0;
    virtual void applyColours(bool connected) = 0;
    // Data that waited while incoming data was paused is read.
    virtual void readWaitingData() = 0;
    // The handling of received data has ended: what the links held back meanwhile is read,
    // on a later turn of the event loop.
    virtual void receivedDataHandled() = 0;

protected:
    ~LinkPort() = default;
};

// The two views and the keyboard hook of the terminal mode (SessionTerminalMode).
class TerminalModePort
{
public:
    virtual void AddKeyboardHook() = 0;
    virtual void RemoveKeyHook() = 0;
    virtual void DirectTerminalMode() = 0;
    virtual void StandardTerminalMode() = 0;
    // The line view's highlight and line numbers: 0 off, 1 on, -1 refresh; answers the state.
    virtual bool RT_HIGHLIGHT(qint32 nState) = 0;
    virtual bool RT_LINENUMBER(qint32 nState) = 0;

protected:
    ~TerminalModePort() = default;
};

// The serial and modem methods (SessionSerial): their opening steps, which the connection
// runs for them, and the pass-through settings.
class SerialPort
{
public:
    // Raises, as an automation error, what the control reports for a step that failed.
    virtual void openSerial(const clsSession &s) = 0;
    virtual void PROMPT_PASS_MODE() = 0;

protected:
    ~SerialPort() = default;
};

// The session's colour-syntax template (SessionColorSyntax).
class ColorSyntaxPort
{
public:
    virtual QString COLOR_SYNTAX_SELECTION(const QString &sColorSyntax = QString()) = 0;

protected:
    ~ColorSyntaxPort() = default;
};

// Where panels and status pictures stand in the window (SessionLayout).
class LayoutPort
{
public:
    virtual void placeIcons(bool raise) = 0;
    virtual void centre(QWidget *panel) = 0;

protected:
    ~LayoutPort() = default;
};

// The post-processing script (SessionScripting).
class ScriptPort
{
public:
    virtual void ExecuteScriptStatement(const QString &SCCmd) = 0;

protected:
    ~ScriptPort() = default;
};

// Reconnecting after a drop, on demand and as a reboot cycle (SessionAutomation).
class ReconnectPort
{
public:
    virtual void ApplyAutoReconnect() = 0;
    virtual void InitiateReconnect() = 0;
    virtual void InitiateReboot() = 0;

protected:
    ~ReconnectPort() = default;
};

// The window as a whole (frmSession): the session's settings applied to it, its property
// sheet, closing, and the window as scripts see it (one object for the window's life).
class WindowPort
{
public:
    virtual void ApplySessionToWindow(bool bKeepLogging) = 0;
    virtual void OpenSessionProperties() = 0;
    virtual void ExitSession() = 0;
    virtual automation::ObjectRef automationObject() = 0;

protected:
    ~WindowPort() = default;
};
