#pragma once

#include "session/core/SessionCore.h"
#include "session/core/SessionPorts.h"
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>

class clsTimer;
class QKeyEvent;

// The send path of a session window, from the command line to the wire.
//
// Command entry: the command box cbCMD (its list the history, newest first), the prefix and
// suffix boxes, their keys, focus, clicks and drops, and the prefix and suffix switches.
// The prefix and suffix texts are the session's CommandPrefix and CommandSuffix as they are
// edited. Several lines pasted into the command box go out as one command each, as if each
// were typed and sent with Enter (on the next turn of the event loop); the text after the
// last line break stays in the box.
// Send pipeline: SendData takes a whole line (Host_Send, splitting at the delimiter,
// internal commands, "cls"), txData one command (variables, quoted byte text, byte escapes,
// script calls, terminator, echo). Transmission: TransmitToTransport broadcasts, paces or
// writes bytes to the transport of the session's connection method.
//
// Text is carried as a QString of one character per byte; characters above U+00FF go to
// the wire as their UTF-8 bytes. The parts of a split line are handed over back to back for
// at most a time slice (about 4 ms); the rest follows on later turns of the event loop, a
// slice per turn, in order, so received data, timers, other sends and the user's input run
// between slices. A part that waits (":s:", Host.Pause, a dialog), an internal command and
// a part after which the connection or the session is another end the slice. A window that
// closes meanwhile ends the line. While the disconnect command is sent (SendDataInOnePass)
// every part is handled at once.
//
// Pacing: text waits in a byte backlog kept here beside the window's TransmissionTimer,
// which the settings make while pacing is on; without that timer nothing is paced.
class SessionSend : public QObject
{
    Q_OBJECT
public:
    // send: the window's send port, for what internal commands send again through the whole
    // path (a macro, a script call's result).
    SessionSend(SessionCore &core, SendPort &send, LinkPort &link, DisplayPort &display, StatusPort &status,
                TerminalModePort &terminalMode, ScriptPort &script, WindowPort &window, LogPort &log,
                ReconnectPort &reconnect);
    ~SessionSend() override;

    // The window's load made its timers: their ticks come here from now on.
    void timersCreated();
    // The settings made a new TransmissionTimer or removed it: a new one carries on with
    // the text that waits, without one that text is dropped.
    void TransmissionTimerChanged();

    // Command entry.
    void SendCommandData(bool clearCommandBar, bool sendToAll);
    void CLEAR_BUFFER();
    void CommandPrefixAndSuffixEnabled(bool Enabled);
    void CommandPrefixToggle();
    void CommandSuffixToggle();
    void CommandPrefixEnabled(bool Enabled);
    void CommandSuffixEnabled(bool Enabled);
    void UpdateCommandWrapper();

    // Send pipeline.
    bool SendData(const QString &strDATA, bool ignoreBroadcast, bool forceBroadcast);
    // SendData handing every part of the line over before it returns.
    void SendDataInOnePass(const QString &strDATA);
    bool txData(const QString &strDATA, bool ignoreBroadcast, bool forceBroadcast);
    // Rewrites the first byte escape "<<" value ":" base width ">>" of the text.
    static QString ReformatByte(const QString &sData);
    // The time a line may spend handing parts over before the event loop gets a turn (tests
    // shorten it so that a line runs in many slices).
    void setSlice(std::chrono::nanoseconds slice);

    // Transmission.
    void TransmitToTransport(const QByteArray &data, bool ignoreBroadcast, bool forceBroadcast, bool noPacing);
    bool SendRawData(const QString &strDATA, bool ignoreBroadcast);
    void SendControlCode(qint16 code);
    void BreakSignal(qint16 milliseconds);
    void ResendLastCommand();
    void lblBuffering_Click();
    // Stops pacing and drops what waits (the connection closes).
    void dropBacklog();
    // Text waits for paced sending (status icon 6).
    bool textWaiting() const;
    // Bytes still in the backlog.
    qsizetype backlogSize() const { return m_backlog.size() - m_backlogRead; }

    // The ticks of the window's send timers.
    void TransmissionTimer_Timer();
    void tmrPauseCommands_Timer();
    void tmrSendQueue_Timer();

    // Blocks the user-interface thread for a time (the break, ":s:", Host.Pause). Tests
    // put a recorder in its place; nullptr restores the thread sleep.
    void setSleeper(std::function<void(int)> sleeper);
    void sleep(int milliseconds);


protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Line;
    // How a part ended: the rest is parked (a pause), the next part may follow in this
    // slice, or only on a later turn.
    enum class PartEnd { Parked, Next, NextTurn };
    class Unheld;
    void runParts(const std::shared_ptr<Line> &line);
    bool runSlice(Line &line);
    PartEnd runPart(Line &line);
    bool connected() const;
    void writeByMethod(const QByteArray &bytes);
    void writeNow(const QByteArray &bytes);
    void releaseHeld();
    void setBufferingCaption(const QString &caption);
    void updatePictureStatus();

    bool commandBoxKey(QKeyEvent *event);
    bool commandBoxKeyRelease(QKeyEvent *event);
    bool wrapperBoxKey(int index, QKeyEvent *event);
    void commandBoxFocus(bool gained);
    void commandBoxClick();
    bool commandBoxDrop(QEvent *event);
    void commandBoxEdited(const QString &text);
    void sendPastedLines();
    void sendCommand(const QString &typed, bool clearCommandBar, bool sendToAll);
    void historyStep(int step);
    void autoComplete(const QString &typed);

    SessionCore &m_core;
    SendPort &m_sendPort;
    LinkPort &m_link;
    DisplayPort &m_display;
    StatusPort &m_status;
    TerminalModePort &m_terminalMode;
    ScriptPort &m_scriptPort;
    WindowPort &m_windowPort;
    LogPort &m_log;
    ReconnectPort &m_reconnect;
    bool m_shiftDown = false;      // bShiftDown
    int m_hostSendDepth = 0;       // Host_Send of this window is running
    int m_onePass = 0;             // the disconnect command is being handed over
    qint64 m_sliceNsecs = 4'000'000; // a line's parts per turn of the event loop
    // While a slice runs, the bytes of its parts gather in m_held and go to the connection in
    // one write when the slice ends, or before anything that may run other code between two
    // parts (an internal command, a script call, the echo, a broadcast): see Unheld. A link
    // that sends messages (UDP) is never held: each part stays a message of its own.
    int m_holding = 0;
    QByteArray m_held;
    QString m_singleLineCommand;   // the command box's last text without a line break
    bool m_pastePending = false;   // lines pasted into the command box wait to be sent
    QByteArray m_backlog;          // paced text; m_backlogRead bytes of it are sent
    qsizetype m_backlogRead = 0;
    QPointer<clsTimer> m_pacer;    // the TransmissionTimer whose ticks come here
    std::function<void(int)> m_sleeper;
};
