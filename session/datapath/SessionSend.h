#pragma once

#include "session/core/SessionCore.h"
#include "session/core/SessionPorts.h"
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

class SessionTransmission;

// The send path of a session window, from the command line to the wire, is one part in
// three classes: SessionCommandEntry (what the user types), this send pipeline, and
// SessionTransmission (bytes to the wire). The Send port reaches all three.
//
// Send pipeline: SendData takes a whole line (Host_Send, splitting at the delimiter,
// internal commands, "cls"), txData one command (variables, quoted byte text, byte escapes,
// script calls, terminator, echo) and hands its bytes to the transmission.
//
// Text is carried as a QString of one character per byte; characters above U+00FF go to
// the wire as their UTF-8 bytes. The parts of a split line are handed over back to back for
// at most a time slice (about 4 ms), the transmission holding their bytes meanwhile; the
// rest follows on later turns of the event loop, a slice per turn, in order, so received
// data, timers, other sends and the user's input run between slices. A part that waits
// (":s:", Host.Pause, a dialog), an internal command and a part after which the connection
// or the session is another end the slice. A window that closes meanwhile ends the line.
// While the disconnect command is sent (SendDataInOnePass) every part is handled at once.
class SessionSend : public QObject
{
    Q_OBJECT
public:
    // send: the window's send port, for what internal commands send again through the whole
    // path (a macro, a script call's result).
    SessionSend(SessionCore &core, SessionTransmission &transmission, SendPort &send, LinkPort &link,
                DisplayPort &display, StatusPort &status, ScriptPort &script, WindowPort &window, LogPort &log,
                ReconnectPort &reconnect);
    ~SessionSend() override;

    // The window's load made its timers: the send queue's ticks come here from now on.
    void timersCreated();

    bool SendData(const QString &strDATA, bool ignoreBroadcast, bool forceBroadcast);
    // SendData handing every part of the line over before it returns.
    void SendDataInOnePass(const QString &strDATA);
    bool txData(const QString &strDATA, bool ignoreBroadcast, bool forceBroadcast);
    // The last command again, as it went (SendData, or raw through the transmission).
    void ResendLastCommand();
    // Rewrites the first byte escape "<<" value ":" base width ">>" of the text.
    static QString ReformatByte(const QString &sData);
    // The time a line may spend handing parts over before the event loop gets a turn (tests
    // shorten it so that a line runs in many slices).
    void setSlice(std::chrono::nanoseconds slice);

    // The ticks of the window's send timers.
    void tmrPauseCommands_Timer();
    void tmrSendQueue_Timer();

private:
    struct Line;
    bool sendLine(const QString &strDATA, bool ignoreBroadcast, bool forceBroadcast, bool resumed);
    // How a part ended: the rest is parked (a pause), the next part may follow in this
    // slice, or only on a later turn.
    enum class PartEnd { Parked, Next, NextTurn };
    void runParts(const std::shared_ptr<Line> &line);
    bool runSlice(Line &line);
    PartEnd runPart(Line &line);
    bool connected() const;

    SessionCore &m_core;
    SessionTransmission &m_transmission;
    SendPort &m_sendPort;
    LinkPort &m_link;
    DisplayPort &m_display;
    StatusPort &m_status;
    ScriptPort &m_scriptPort;
    WindowPort &m_windowPort;
    LogPort &m_log;
    ReconnectPort &m_reconnect;
    int m_hostSendDepth = 0;       // Host_Send of this window is running
    int m_onePass = 0;             // the disconnect command is being handed over
    qint64 m_sliceNsecs = 4'000'000; // a line's parts per turn of the event loop
};
