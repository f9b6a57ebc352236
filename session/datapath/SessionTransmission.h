#pragma once

#include "session/core/SessionCore.h"
#include "session/core/SessionPorts.h"
#include <QByteArray>
#include <QDeadlineTimer>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class clsTimer;

// The last stretch of the send path of a session window: bytes to the wire.
//
// Transmission: TransmitToTransport broadcasts (to every session window), paces or writes
// bytes to the transport of the session's connection method, through the Link port.
// SendRawData sends text as bytes (one character per byte; characters above U+00FF go as
// their UTF-8 bytes) with echo and without the send pipeline's steps; the break signal and
// control codes go this way too. A broadcast raw send reaches every window byte for byte.
//
// Lines: a line that the send pipeline ended goes through TransmitLine, which ends it with
// this window's line end (SessionWindowState::sentLineEnd). Broadcast, the line goes to every
// window without its end (AllSessionSendLine), and each ends it as a line typed there
// (SendLine): its own terminator and line-end rule, its own echo, pacing and link.
//
// Held bytes: while the send pipeline holds (a slice of a line's parts), the bytes gather
// and go to the link in one write when the last hold ends, or before anything that may run
// other code between two parts (an internal command, a script call, the echo, a broadcast):
// see Unheld. A link that sends messages (UDP) is never held: each part stays a message of
// its own.
//
// Pacing: text waits in a byte backlog kept here beside the window's TransmissionTimer,
// which the settings make while pacing is on; without that timer nothing is paced. The
// buffering label shows what waits; a click on it drops that text.
class SessionTransmission : public QObject
{
    Q_OBJECT
public:
    SessionTransmission(SessionCore &core, LinkPort &link, DisplayPort &display, StatusPort &status);
    ~SessionTransmission() override;

    void TransmitToTransport(const QByteArray &data, bool ignoreBroadcast, bool forceBroadcast, bool noPacing);
    // Keys typed at the host. While the connection is on its way (a reconnect cycle runs,
    // or a connect is under way and not yet up) they are kept here, in order, unless they go
    // to every window (broadcast); otherwise they go as TransmitToTransport sends them.
    void transmitTypedKeys(const QByteArray &keys);
    // The connection changed: on the next turn (the connection's own steps done), the keys
    // kept go out once it is up; once it is down and no longer on its way they are dropped,
    // and a box tells the user how many keys were not sent. A closing window drops them.
    void connectionChanged();
    // Keys typed that wait for the connection.
    qsizetype keptKeys() const { return m_keptKeys; }
    // A line the send pipeline processed and ended (its echo done); an empty text is the
    // line end alone. Broadcast, every window ends it by its own rule (SendLine); otherwise
    // the text and this window's line end go on as TransmitToTransport.
    void TransmitLine(const QString &text, bool ignoreBroadcast, bool forceBroadcast);
    // A line that a window's send pipeline processed and ended, ended here as a command typed
    // here ends: only while connected; a text with this window's line end when its
    // terminator is on (echoed followed by CR LF), else as it is; an empty text as the line
    // end alone, unechoed. Echo, pacing and the write by this window's settings. The window
    // remembers the bytes that went as its last command, sent raw; the window whose pipeline
    // broadcast the line keeps the line as it was given to it. True when the line went.
    bool SendLine(const QString &strDATA, bool ignoreBroadcast);
    bool SendRawData(const QString &strDATA, bool ignoreBroadcast);
    void SendControlCode(qint16 code);
    // Serial and modem methods only: what was sent goes out first, then the break holds
    // the line for its length, the thread blocked.
    void BreakSignal(qint16 milliseconds);

    // The settings made a new TransmissionTimer or removed it: a new one carries on with
    // the text that waits, without one that text is dropped.
    void TransmissionTimerChanged();
    void TransmissionTimer_Timer();
    void lblBuffering_Click();
    // Stops pacing and drops what waits (the connection closes).
    void dropBacklog();
    // Text waits for paced sending (status icon 6).
    bool textWaiting() const;
    // Bytes still in the backlog.
    qsizetype backlogSize() const { return m_backlog.size() - m_backlogRead; }

    // Holding: between hold() and the matching endHold() bytes gather (see above).
    void hold() { ++m_holding; }
    void endHold();
    // What runs inside it writes at once, after the bytes held so far; holding resumes
    // after it (unless the window went meanwhile).
    class Unheld
    {
    public:
        explicit Unheld(SessionTransmission &transmission);
        ~Unheld();
        Unheld(const Unheld &) = delete;
        Unheld &operator=(const Unheld &) = delete;

    private:
        QPointer<SessionTransmission> m_transmission;
        int m_holding;
    };

    // Blocks the user-interface thread for a time (":s:", Host.Pause). What was sent
    // before goes to the wire first (the held bytes, then what the links keep; the other
    // windows' links too), waiting for a link that takes it slowly no longer than the time
    // asked; then the thread sleeps the whole time, while the system carries the bytes, so
    // the next send follows at least that long after. Tests put a recorder in place of the
    // thread's sleep; nullptr restores it.
    void setSleeper(std::function<void(int)> sleeper);
    void sleep(int milliseconds);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool broadcasts(bool ignoreBroadcast, bool forceBroadcast) const;
    void writeByMethod(const QByteArray &bytes);
    void writeNow(const QByteArray &bytes);
    void releaseHeld();
    // Before the thread blocks: what was sent goes to the system by the deadline.
    void sendBeforeBlocking(QDeadlineTimer deadline);
    // The thread's sleep (or the test's recorder).
    void block(int milliseconds);
    void setBufferingCaption(const QString &caption);
    void updatePictureStatus();
    bool connectionOnItsWay() const;
    void settleKeptKeys();

    SessionCore &m_core;
    LinkPort &m_link;
    DisplayPort &m_display;
    StatusPort &m_status;
    int m_holding = 0;
    int m_broadcastingLine = 0;    // this window hands a line of its own to every window
    QByteArray m_held;
    QByteArray m_backlog;          // paced text; m_backlogRead bytes of it are sent
    qsizetype m_backlogRead = 0;
    QPointer<clsTimer> m_pacer;    // the TransmissionTimer whose ticks come here
    std::function<void(int)> m_sleeper;
    QByteArray m_kept;             // typed keys waiting for the connection
    qsizetype m_keptKeys = 0;      // how many keys they are
    bool m_settling = false;       // settleKeptKeys is due on a later turn
};
