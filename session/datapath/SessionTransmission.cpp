/*
 * Carries a session window's outgoing bytes over their last steps. A send first settles whether it
 * is broadcast; if not, it is either queued in m_backlog for the pacing timer or handed to
 * writeByMethod, which gathers it in m_held or writes it to the link. Timer ticks take pieces off
 * the backlog and send them back through TransmitToTransport with pacing and broadcast switched
 * off. Typed keys wait in m_kept, ahead of all this, until the connection settles. Many steps can
 * run other code, so buffers are emptied before their bytes are passed on.
 */
#include "session/datapath/SessionTransmission.h"

#include "session/core/WireBytes.h"

#include "documents/modSessionSend.h"
#include "foundation/clsTimer.h"
#include "model/ConnectionMethods.h"
#include "model/clsSession.h"
#include "platform/transports/SerialControl.h"
#include "platform/ui/Prompts.h"
#include "session/core/SessionSteps.h"

#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

// The text and what ends it as they go to the wire, without joining them first when both
// are bytes only.
QByteArray wireLine(const QString &text, const QString &end)
{
    // When either part does not fit as plain bytes, the partly filled buffer is thrown away and
    // the joined text is converted as a whole, so the result never mixes two conversions.
    QByteArray bytes;
    bytes.reserve(text.size() + end.size());
    if (narrowInto(bytes, text) && narrowInto(bytes, end))
        return bytes;
    return wireBytes(text + end);
}

QDeadlineTimer after(int milliseconds)
{
    // QDeadlineTimer takes -1 as "never expires", so a negative time is raised to 0, which has
    // already expired, and a flush cannot wait for ever.
    return QDeadlineTimer(std::max(milliseconds, 0), Qt::PreciseTimer);
}

} // namespace

SessionTransmission::SessionTransmission(SessionCore &core, LinkPort &link, DisplayPort &display, StatusPort &status)
    : m_core(core)
    , m_link(link)
    , m_display(display)
    , m_status(status)
{
    // QLabel has no click signal, so mouse releases on the label are caught through eventFilter.
    m_core.widgets().lblBuffering->installEventFilter(this);
}

SessionTransmission::~SessionTransmission() = default;

SessionTransmission::Unheld::Unheld(SessionTransmission &transmission)
    : m_transmission(&transmission)
    , m_holding(transmission.m_holding)
{
    // The hold count is saved by the initializer above, then the held bytes go out, then the count
    // drops to 0 so that writeByMethod writes at once. Zeroing without the release would let later
    // bytes overtake the held ones.
    transmission.releaseHeld();
    transmission.m_holding = 0;
}

SessionTransmission::Unheld::~Unheld()
{
    // Code run inside the scope may have destroyed the window; the QPointer is then null and there
    // is nothing to restore. Nested scopes work too: the inner one saves 0 and puts 0 back.
    if (m_transmission)
        m_transmission->m_holding = m_holding;
}

void SessionTransmission::endHold()
{
    // Holds nest, so each hold() needs its own endHold(). After two hold() calls the first
    // endHold() leaves 1 and writes nothing; the second reaches 0 and writes all in one go.
    if (--m_holding == 0)
        releaseHeld();
}

bool SessionTransmission::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_core.widgets().lblBuffering && event->type() == QEvent::MouseButtonRelease)
        lblBuffering_Click();
    // Returning false lets the label still handle the event itself.
    return false;
}

void SessionTransmission::updatePictureStatus()
{
    sessionStep(m_core, [&] { m_status.UpdatePictureStatus(); });
}

bool SessionTransmission::broadcasts(bool ignoreBroadcast, bool forceBroadcast) const
{
    // forceBroadcast wins when both flags are set; ignoreBroadcast only overrides the window's own
    // broadcast setting.
    return forceBroadcast || (!ignoreBroadcast && m_core.state().bBroadcast);
}

void SessionTransmission::TransmitLine(const QString &text, bool ignoreBroadcast, bool forceBroadcast)
{
    if (!m_core.session())
        return;
    if (broadcasts(ignoreBroadcast, forceBroadcast)) {
        const Unheld unheld(*this);
        const QPointer<SessionTransmission> self(this);
        // While this is above 0, a SendLine that comes back to this window leaves sLastCommand
        // alone. Sending to the windows can destroy this object, hence the check of self before
        // counting down.
        ++m_broadcastingLine;
        AllSessionSendLine(text);
        if (self)
            --m_broadcastingLine;
        return;
    }
    TransmitToTransport(wireLine(text, m_core.state().sentLineEnd()), ignoreBroadcast, forceBroadcast, false);
}

bool SessionTransmission::SendLine(const QString &strDATA, bool ignoreBroadcast)
{
    const SessionRef s = m_core.session();
    if (!s || m_core.state().cnConnectionState != 1)
        return false;
    // An empty text counts as ended even with the terminator off, since otherwise nothing at all
    // would be sent for it.
    const bool ended = strDATA.isEmpty() || s->TerminatingCharEnabled;
    if (s->bLocalEcho && !strDATA.isEmpty())
        sessionStep(m_core, [&] { m_display.PostData(wireBytes(ended ? strDATA + QStringLiteral("\r\n") : strDATA)); });
    sessionStep(m_core, [&] { m_display.ResumeNewLineTracking(); });
    // The display steps above may have ended the session, so it is looked up again before the
    // state is changed.
    if (!m_core.session())
        return false;
    if (m_broadcastingLine == 0) {
        SessionWindowState &st = m_core.stateForWrite();
        st.sLastCommand = ended ? strDATA + st.sentLineEnd() : strDATA;
        st.bLastCommandRaw = true;
    }
    if (ended)
        TransmitLine(strDATA, ignoreBroadcast, false);
    else
        TransmitToTransport(wireBytes(strDATA), ignoreBroadcast, false, false);
    return true;
}

void SessionTransmission::TransmitToTransport(const QByteArray &data, bool ignoreBroadcast, bool forceBroadcast,
                                              bool noPacing)
{
    const SessionRef s = m_core.session();
    if (!s)
        return;
    const SessionWindowState &st = m_core.state();
    if (broadcasts(ignoreBroadcast, forceBroadcast)) {
        const Unheld unheld(*this);
        // Latin-1 maps each byte to the character of the same number, so byte 0xE9 becomes U+00E9
        // and is turned back into 0xE9 in the receiving window.
        AllSessionSendRawData(QString::fromLatin1(data));
        return;
    }
    if (!noPacing && s->TransmissionsDelayEnabled
        && (s->TransmissionsLineDelay >= 1 || s->TransmissionsCharacterDelay >= 1) && st.TransmissionTimer) {
        // Makes sure the current timer's ticks arrive here before anything is queued for it; it
        // returns at once when that timer is already known.
        TransmissionTimerChanged();
        // The sent front part is cut off only once it makes up at least half of the buffer, so the
        // remaining bytes are not moved on every send. With 1000 bytes stored, 400 sent ones stay,
        // while 500 are removed and the read position returns to 0.
        if (m_backlogRead > 0 && m_backlogRead * 2 >= m_backlog.size()) {
            m_backlog.remove(0, m_backlogRead);
            m_backlogRead = 0;
        }
        m_backlog.append(data);
        clsTimer &timer = *st.TransmissionTimer;
        // An idle timer gets a 1 ms interval so the first piece leaves almost at once; the tick
        // then sets the real delay. A running timer keeps its interval, so new text cannot shorten
        // the wait in progress.
        if (!timer.Enabled()) {
            timer.setInterval(1);
            timer.setEnabled(true);
            updatePictureStatus();
        }
        return;
    }
    writeByMethod(data);
}

bool SessionTransmission::connectionOnItsWay() const
{
    return m_core.reconnecting() || (m_core.state().cnConnectionState == 1 && !m_link.linkUp());
}

void SessionTransmission::transmitTypedKeys(const QByteArray &keys)
{
    // Kept behind keys that wait already, so that they go in the order typed.
    if (!m_kept.isEmpty() || (!broadcasts(false, false) && !m_link.linkUp() && connectionOnItsWay())) {
        m_kept += keys;
        // Counts calls, not bytes: a key that sends three bytes adds 1, which is the number the
        // message box reports.
        ++m_keptKeys;
        connectionChanged();
        return;
    }
    TransmitToTransport(keys, false, false, false);
}

void SessionTransmission::connectionChanged()
{
    // Several changes in one turn share a single pending check. The timer is bound to this object,
    // so the check does not run after its destruction.
    if (m_keptKeys == 0 || m_settling)
        return;
    m_settling = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before settling, so that a change during settleKeptKeys can queue a further
        // check.
        m_settling = false;
        settleKeptKeys();
    });
}

void SessionTransmission::settleKeptKeys()
{
    if (m_keptKeys == 0)
        return;
    if (m_core.state().bClosing) {
        m_kept.clear();
        m_keptKeys = 0;
        return;
    }
    if (m_link.linkUp()) {
        // The buffer and count are emptied before the send, so code run by the send cannot
        // transmit the same keys twice.
        const QByteArray keys = std::exchange(m_kept, QByteArray());
        m_keptKeys = 0;
        TransmitToTransport(keys, false, false, false);
        return;
    }
    if (connectionOnItsWay())
        return;
    // Emptied before the box opens, so a check that runs while it is showing finds no keys and
    // does not report them again.
    m_kept.clear();
    const qsizetype lost = std::exchange(m_keptKeys, 0);
    ui::prompts().msgBox(lost == 1 ? QStringLiteral("The connection did not come up: the key typed while it was down "
                                                    "was not sent.")
                                   : QStringLiteral("The connection did not come up: the %1 keys typed while it was "
                                                    "down were not sent.")
                                         .arg(lost),
                         ui::vbExclamation, QStringLiteral("Typed Keys Not Sent"));
}

void SessionTransmission::writeByMethod(const QByteArray &bytes)
{
    const SessionRef s = m_core.session();
    // Message links skip the hold because joining two parts would turn two messages into one.
    if (m_holding > 0 && !(s && sendsMessages(s->ConnectionMethod))) {
        m_held += bytes;
        return;
    }
    writeNow(bytes);
}

void SessionTransmission::releaseHeld()
{
    if (m_held.isEmpty())
        return;
    // m_held is emptied before the write, so a release reached from within the write finds nothing
    // to send again.
    const QByteArray bytes = std::exchange(m_held, QByteArray());
    writeNow(bytes);
}

void SessionTransmission::writeNow(const QByteArray &bytes)
{
    sessionStep(m_core, [&] { m_link.writeToLink(bytes); });
}

void SessionTransmission::TransmissionTimerChanged()
{
    clsTimer *timer = m_core.state().TransmissionTimer.get();
    if (timer == m_pacer)
        return;
    m_pacer = timer;
    if (!timer) {
        m_backlog.clear();
        m_backlogRead = 0;
        return;
    }
    // The unique connection keeps a timer that is seen here twice from calling the slot twice per
    // tick.
    connect(timer, &clsTimer::Timer, this, &SessionTransmission::TransmissionTimer_Timer, Qt::UniqueConnection);
    // Text left from an earlier timer needs a start here, as no new send may come to start it.
    if (backlogSize() > 0 && !timer->Enabled()) {
        timer->setInterval(1);
        timer->setEnabled(true);
    }
}

void SessionTransmission::TransmissionTimer_Timer()
{
    clsTimer *timer = m_core.state().TransmissionTimer.get();
    const SessionRef s = m_core.session();
    if (!timer || !s)
        return;
    auto finish = [&] {
        timer->setEnabled(false);
        setBufferingCaption(QStringLiteral("-"));
        updatePictureStatus();
    };
    if (backlogSize() == 0) {
        finish();
        return;
    }
    const qint32 characterDelay = s->TransmissionsCharacterDelay;
    const qint32 lineDelay = s->TransmissionsLineDelay;
    qsizetype take = backlogSize();
    bool last = true;
    // The character delay takes precedence. With 10 ms per character and 200 ms per line, "A\rB"
    // sends A, waits 10 ms, sends the carriage return, waits 200 ms and sends B. The interval set
    // here is the wait after the byte being taken. The tick after the last byte finds the backlog
    // empty and finishes.
    if (characterDelay >= 1) {
        take = 1;
        last = false;
        timer->setInterval(m_backlog.at(m_backlogRead) == '\r' ? lineDelay : characterDelay);
    } else if (lineDelay >= 1) {
        // With a line delay alone, "ab\rcd" has its carriage return at 2, so 3 bytes go first and
        // "cd" follows after the delay. Text without a carriage return goes whole and ends the
        // pacing, as it does when both delays were turned off while text waited.
        const qsizetype cr = m_backlog.indexOf('\r', m_backlogRead);
        if (cr >= 0) {
            take = cr + 1 - m_backlogRead;
            last = false;
            timer->setInterval(lineDelay);
        }
    }
    const QByteArray taken = m_backlog.mid(m_backlogRead, take);
    m_backlogRead += take;
    if (m_backlogRead >= m_backlog.size()) {
        m_backlog.clear();
        m_backlogRead = 0;
    }
    if (last)
        finish();
    setBufferingCaption(QString::number(backlogSize()));
    // Pacing is off here, or the piece would go back to the end of the backlog. Broadcast is
    // ignored because that choice was made when the text was queued; turning broadcast on since
    // then must not spread it.
    if (!taken.isEmpty())
        TransmitToTransport(taken, true, false, true);
}

void SessionTransmission::setBufferingCaption(const QString &caption)
{
    QLabel &label = *m_core.widgets().lblBuffering;
    label.setText(caption);
    QFont font = label.font();
    // Captions of four characters or more, from 1000 waiting bytes up, get the smaller font.
    font.setPointSize(caption.size() > 3 ? 6 : 7);
    label.setFont(font);
}

bool SessionTransmission::textWaiting() const
{
    const clsTimer *timer = m_core.state().TransmissionTimer.get();
    return timer && timer->Enabled() && backlogSize() > 0;
}

void SessionTransmission::lblBuffering_Click()
{
    if (clsTimer *timer = m_core.state().TransmissionTimer.get()) {
        timer->setEnabled(false);
        m_backlog.clear();
        m_backlogRead = 0;
    }
    updatePictureStatus();
}

void SessionTransmission::dropBacklog()
{
    if (clsTimer *timer = m_core.state().TransmissionTimer.get())
        timer->setEnabled(false);
    // Cleared even when no timer exists, unlike a click on the label.
    m_backlog.clear();
    m_backlogRead = 0;
}

bool SessionTransmission::SendRawData(const QString &strDATA, bool ignoreBroadcast)
{
    const SessionRef s = m_core.session();
    const QByteArray bytes = wireBytes(strDATA);
    if (s && s->bLocalEcho)
        sessionStep(m_core, [&] { m_display.PostData(bytes); });
    sessionStep(m_core, [&] { m_display.ResumeNewLineTracking(); });
    SessionWindowState &st = m_core.stateForWrite();
    st.sLastCommand = strDATA;
    st.bLastCommandRaw = true;
    TransmitToTransport(bytes, ignoreBroadcast, false, false);
    return false;
}

void SessionTransmission::SendControlCode(qint16 code)
{
    // Code 3 becomes the single character U+0003 and so one byte on the wire.
    SendRawData(QString(QChar(char16_t(code))), false);
}

void SessionTransmission::BreakSignal(qint16 milliseconds)
{
    const SessionRef s = m_core.session();
    if (!s || !isSerialMethod(s->ConnectionMethod))
        return;
    // What was sent goes before the break, not after it.
    sendBeforeBlocking(after(milliseconds));
    transports::SerialControl &com = m_link.COM();
    // The break lasts from here until it is switched off, with the thread blocked between. The
    // flush before it can take up to the same time again, so a 300 ms break may block for about
    // 600 ms.
    com.setBreakState(true);
    block(milliseconds);
    com.setBreakState(false);
}

void SessionTransmission::setSleeper(std::function<void(int)> sleeper)
{
    m_sleeper = std::move(sleeper);
}

void SessionTransmission::sleep(int milliseconds)
{
    // What was sent goes to the wire first, taking no longer than the sleep itself; then the
    // whole sleep, so the next send follows at least that long after.
    sendBeforeBlocking(after(milliseconds));
    block(milliseconds);
}

void SessionTransmission::sendBeforeBlocking(QDeadlineTimer deadline)
{
    // Held bytes have not reached the link yet, so they must be released before the flush can push
    // them out. The deadline is a fixed point in time that both flushes share, so they do not add
    // up to twice the wait.
    releaseHeld();
    sessionStep(m_core, [&] { m_link.flushLink(deadline); });
    // A broadcast reached the other windows' links too, and the whole program waits.
    sessionStep(m_core, [&] { AllSessionFlushLinks(deadline); });
}

void SessionTransmission::block(int milliseconds)
{
    // The replacement is also called for zero or negative times. The real sleep takes an unsigned
    // number, in which a negative value would become a huge wait, hence the check.
    if (m_sleeper)
        m_sleeper(milliseconds);
    else if (milliseconds > 0)
        QThread::msleep(ulong(milliseconds));
}

