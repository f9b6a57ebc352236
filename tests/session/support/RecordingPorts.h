/*
 * Stands in for all the ports at once and keeps what it is told in memory. Calls that carry a
 * command or a state go through note() into one list shared by all the ports, while byte payloads
 * go to a list per kind and leave no line there. Answers come from the public fields, from the
 * argument itself or from fixed values. Some overrides do nothing at all, so a test cannot tell
 * whether they were called.
 */
#pragma once

#include "platform/transports/SerialControl.h"
#include "session/core/SessionPorts.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

// Every port a part of a session window may take, as one object that records what it is
// asked: each call a line in calls ("CONNECTION_STATE 1"), the bytes it is handed in the
// list for their kind. A part under test takes it for each of its ports, as it takes the
// window. Answers are fields a test sets. The network client is no port a part test uses:
// asking for it fails the test.
class RecordingPorts : public StatusPort,
                       public LogPort,
                       public DisplayPort,
                       public ReceivePort,
                       public SendPort,
                       public LinkPort,
                       public TerminalModePort,
                       public SerialPort,
                       public ColorSyntaxPort,
                       public LayoutPort,
                       public ScriptPort,
                       public ReconnectPort,
                       public WindowPort
{
public:
    // One list for all ports keeps the order of calls across them, so a test can check that one
    // port was asked before another. Nothing here empties it; a test interested in later calls
    // only must clear it first.
    QStringList calls;
    // The order within a list is kept, but not the order between lists or against calls.
    QList<QByteArray> logged, shown, displayed, received, sent, written, passed;
    bool waiting = false;  // textWaiting()'s answer
    bool up = true;        // linkUp()'s answer
    // Unlike the two answers above, this one is also changed by the part under test, through
    // LOCAL_ECHO().
    bool echo = false;     // LOCAL_ECHO's state
    // Runs after each text the display step is handed has been recorded.
    std::function<void(const QByteArray &)> onDisplayed;

    // Status.
    void PostError(const QString &errMsg) override { note("PostError " + errMsg); }
    void CloseError() override { note("CloseError"); }
    void UpdatePictureStatus() override { note("UpdatePictureStatus"); }
    bool LOCAL_ECHO(qint32 nState) override
    {
        // The line holds the state asked for, not the one that results: two toggles give
        // "LOCAL_ECHO 2" twice.
        note("LOCAL_ECHO " + QString::number(nState));
        // 0 and 1 set the state and 2 flips it; any other value leaves it alone, so the call then
        // only reads it. From false, 2 returns true, a second 2 returns false, and -1 after that
        // still returns false.
        if (nState == 0 || nState == 1)
            echo = nState == 1;
        else if (nState == 2)
            echo = !echo;
        return echo;
    }
    // Log.
    bool LogFileStart(bool) override { return note("LogFileStart"), true; }
    void LogFileEnd() override { note("LogFileEnd"); }
    void AppendToLog(const QByteArray &sData, bool) override { logged.append(sData); }
    void AppendBlankLinesToLog(qint32 Lines) override { note("AppendBlankLinesToLog " + QString::number(Lines)); }
    bool LOG_DATA_TO_FILE(qint32 nState, const QString &sFile) override
    {
        // Trimming drops the space left by an empty file name, so state 0 with no file is noted as
        // "LOG_DATA_TO_FILE 0". The comma runs note() first and then yields the answer, true for
        // state 1 only.
        return note(QStringLiteral("LOG_DATA_TO_FILE %1 %2").arg(nState).arg(sFile).trimmed()), nState == 1;
    }
    // Display.
    void PostData(const QByteArray &sData) override { shown.append(sData); }
    // The bytes stay as they came, so a test can compare what is shown with what it fed in.
    void ConvertForDisplay(QByteArray &) override {}
    // Answers with the method asked for, as if every change were accepted.
    qint32 DC_SET_CONVERSION(qint32 cmMethod) override { return note("DC_SET_CONVERSION " + QString::number(cmMethod)), cmMethod; }
    void CLEAR_DATA() override { note("CLEAR_DATA"); }
    void ResumeNewLineTracking() override { note("ResumeNewLineTracking"); }
    void DisplayReceivedText(QByteArray &sData, const LinkOrigin &) override
    {
        // Recorded before the callback runs, so the callback finds this text last in displayed,
        // and any text it causes to be displayed lands after it.
        displayed.append(sData);
        // Calling an empty std::function throws, hence the check for tests that set none.
        if (onDisplayed)
            onDisplayed(sData);
    }
    double GetMillisecond(qint16) const override { return 0; }
    // Receive.
    void ReceiveData(const QByteArray &sData, const LinkOrigin &) override { received.append(sData); }
    // Stays false even while onDisplayed runs inside a display call.
    bool handlingReceivedData() const override { return false; }
    // Send.
    bool SendData(const QString &strDATA, bool, bool) override { return note("SendData " + strDATA), true; }
    bool SendRawData(const QString &strDATA, bool) override { return note("SendRawData " + strDATA), true; }
    void SendSelectedText(bool) override { note("SendSelectedText"); }
    void BreakSignal(qint16 milliseconds) override { note("BreakSignal " + QString::number(milliseconds)); }
    bool txData(const QString &strDATA, bool, bool) override { return note("txData " + strDATA), true; }
    void SendDataInOnePass(const QString &strDATA) override { note("SendDataInOnePass " + strDATA); }
    // Shares sent with transmitTypedKeys() and drops the flags, so the list shows what was sent
    // but not by which of the two ways.
    void TransmitToTransport(const QByteArray &data, bool, bool, bool) override { sent.append(data); }
    void transmitTypedKeys(const QByteArray &keys) override { sent.append(keys); }
    void connectionChanged() override { note("connectionChanged"); }
    void dropBacklog() override { note("dropBacklog"); }
    bool textWaiting() const override { return waiting; }
    void TransmissionTimerChanged() override {}
    // Returns at once; the requested wait can be checked from its line without slowing the test.
    void sleep(int milliseconds) override { note("sleep " + QString::number(milliseconds)); }
    void UpdateCommandWrapper() override {}
    void TransmitTextFile(const QString &filename, bool) override { note("TransmitTextFile " + filename); }
    void TransmitRawFile(const QString &filename, bool) override { note("TransmitRawFile " + filename); }
    // Link.
    qint32 CONNECTION_STATE(qint32 cnState) override { return note("CONNECTION_STATE " + QString::number(cnState)), 0; }
    // The same object on each call, separate from comPass(), and valid only as long as this
    // recorder lives.
    transports::SerialControl &COM() override { return m_com; }
    transports::SerialControl &comPass() override { return m_comPass; }
    void pollSerial() override { note("pollSerial"); }
    void writeToPass(const QByteArray &bytes) override { passed.append(bytes); }
    void writeToLink(const QByteArray &bytes) override { written.append(bytes); }
    void flushLink(QDeadlineTimer) override { note("flushLink"); }
    // A reference return has no null to hand back, so the refusal has to be an exception.
    NetworkClient &networkClient() override { throw std::logic_error("no network client in a part test"); }
    transports::TcpListener *tcpListener() const override { return nullptr; }
    int TCPServerSocketState() const override { return 0; }
    void ApplyConnectedState() override { note("ApplyConnectedState"); }
    // Does not follow CONNECTION_STATE(): after "CONNECTION_STATE 0" is noted the link still
    // counts as up until the test sets the field.
    bool linkUp() const override { return up; }
    void ShowConnectionStatus() override { note("ShowConnectionStatus"); }
    void applyColours(bool) override {}
    void readWaitingData() override { note("readWaitingData"); }
    void receivedDataHandled() override {}
    // Terminal mode.
    void AddKeyboardHook() override { note("AddKeyboardHook"); }
    void RemoveKeyHook() override { note("RemoveKeyHook"); }
    void DirectTerminalMode() override { note("DirectTerminalMode"); }
    void StandardTerminalMode() override { note("StandardTerminalMode"); }
    bool RT_HIGHLIGHT(qint32) override { return false; }
    bool RT_LINENUMBER(qint32) override { return false; }
    // Serial, colour syntax, layout, script, reconnect, window.
    void openSerial(const clsSession &) override { note("openSerial"); }
    void PROMPT_PASS_MODE() override { note("PROMPT_PASS_MODE"); }
    QString COLOR_SYNTAX_SELECTION(const QString &sColorSyntax) override { return sColorSyntax; }
    void placeIcons(bool) override {}
    void centre(QWidget *) override {}
    void ExecuteScriptStatement(const QString &SCCmd) override { note("ExecuteScriptStatement " + SCCmd); }
    // Leaves no line, so its absence from calls proves nothing.
    void ApplyAutoReconnect() override {}
    void InitiateReconnect() override { note("InitiateReconnect"); }
    void InitiateReboot() override { note("InitiateReboot"); }
    void ApplySessionToWindow(bool) override {}
    void OpenSessionProperties() override { note("OpenSessionProperties"); }
    void ExitSession() override { note("ExitSession"); }
    automation::ObjectRef automationObject() override { return {}; }

private:
    // Tests match these lines as exact text, so changing the wording or spacing of one breaks the
    // tests that expect it.
    void note(const QString &line) { calls.append(line); }

    transports::SerialControl m_com;
    transports::SerialControl m_comPass;
};
