/*
 * Turns a command line into bytes for the wire. SendData passes through sendLine, where the
 * script's Host_Send may rewrite the line, into a shared Line that runParts works off slice by
 * slice; runPart sends each part to an internal command, the screen clear or txData. txData
 * applies its replacements in a fixed order, so a later stage sees what an earlier one produced.
 * Any part may run script code, wait in a nested event loop or close the window, so the window is
 * tested again after each part before members are touched. Two timers feed lines back in: one
 * resumes a paused line, one works off the script's queue.
 */
#include "session/datapath/SessionSend.h"

#include "session/core/WireBytes.h"

#include "dvConverter2/Interpret.h"
#include "foundation/ByteConvert.h"
#include "foundation/clsTimer.h"
#include "platform/automation/AutomationError.h"
#include "platform/automation/Conversions.h"
#include "platform/script/ScriptControl.h"
#include "platform/script/UserWait.h"
#include "platform/ui/Prompts.h"
#include "preferences/clsProgramPreferences.h"
#include "session/datapath/SessionTransmission.h"
#include "session/datapath/cScriptingHostQueue.h"
#include "session/datapath/clsScriptMgr.h"
#include "session/datapath/modInternalCMD.h"
#include "model/clsSession.h"
#include "session/core/SessionSteps.h"
#include "session/core/SessionWindowServices.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <cmath>
#include <memory>

namespace {

// Bounds the replacement loops below: a value that brings in another call or escape is resolved
// again, but one that keeps producing new ones stops after six rounds.
constexpr int kPasses = 6;
const QString kVariableManagerTag = QStringLiteral("frmVariableManager");

// A variable "[" name "]" may follow: there is a "[", and the first "]" of the text lies
// at least two places after it.
bool variableMayFollow(const QString &text)
{
    // For "x[a]" the bracket opens at 1 and closes at 3, which passes; "[]" closes at 1, below the
    // needed 2. Without a "]" the search gives -1, which fails the same comparison.
    const qsizetype open = text.indexOf(QLatin1Char('['));
    if (open < 0)
        return false;
    return text.indexOf(QLatin1Char(']')) >= open + 2;
}

// Up to six passes over the calls that open with opener and close with "]": each is
// replaced by what evaluate gives for its text. minInner: the fewest characters the call
// needs between its brackets. The passes end when a pass leaves the text as it was first.
QString replaceCalls(QString text, const QString &opener, qsizetype minInner,
                     const std::function<QString(const QString &)> &evaluate)
{
    // Compared with the text as it came in, not with the previous pass, so a replacement that
    // leads back to the start ends the loop; other endless chains run into kPasses.
    const QString before = text;
    for (int pass = 0; pass < kPasses; ++pass) {
        const qsizetype at = text.indexOf(opener);
        if (at < 0)
            break;
        const qsizetype close = text.indexOf(QLatin1Char(']'), at + opener.size());
        // Also catches a missing "]" (-1). With "[@" and minInner 1, "[@]" closes at 2, below 3,
        // and ends the passes; with "[=" and minInner 0, "[=]" is evaluated with empty text.
        if (close < at + opener.size() + minInner)
            break;
        const QString inner = text.mid(at + opener.size(), close - at - opener.size());
        // The next pass searches from the start again, so a result that itself holds the opener is
        // evaluated too and uses up one of the passes.
        text = text.left(at) + evaluate(inner) + text.mid(close + 1);
        if (text == before)
            break;
    }
    return text;
}

} // namespace

// A line being handed over: its parts are cut from the text one at a time, so that a long
// paste is not copied into a list of parts first.
struct SessionSend::Line {
    QString text;
    QString delimiter;
    qsizetype next = 0; // where the next part starts; -1 once every part is taken
    // Set only when the delimiter is not empty and occurs in the text; findDelimiter relies on
    // that when it takes the delimiter's first character.
    bool split = false;
    bool onePass = false;
    bool ignoreBroadcast = false;
    bool forceBroadcast = false;

    bool done() const { return next < 0; }
    QString takePart()
    {
        // With ";" the text "a;b" gives "a" and sets next to 2, then gives "b" and sets next to
        // -1. A trailing delimiter, as in "a;", leaves next at 2, so one last empty part follows.
        const qsizetype end = split ? findDelimiter() : -1;
        const qsizetype start = next;
        next = end < 0 ? -1 : end + delimiter.size();
        // A line in one piece is returned as the shared string itself, without a cut.
        if (start == 0 && end < 0)
            return text;
        return text.mid(start, end < 0 ? -1 : end - start);
    }
    // The next delimiter from where the next part starts: a search for its first character,
    // which is quick, then a look at the rest of it.
    qsizetype findDelimiter() const
    {
        const QStringView all(text);
        const QChar first = delimiter.front();
        for (qsizetype at = next;; ++at) {
            at = all.indexOf(first, at);
            // Ends the search when the first character is not found or too little text is left to
            // hold the whole delimiter, which also keeps sliced within its bounds.
            if (at < 0 || all.size() - at < delimiter.size())
                return -1;
            // A false start moves on by one character: for "&&" in "a&b&&c", position 1 fails on
            // "&b" and position 3 matches.
            if (all.sliced(at, delimiter.size()) == delimiter)
                return at;
        }
    }
    // The parts not yet taken, joined by the delimiter as they stood in the line.
    QString rest() const { return done() ? QString() : text.mid(next); }
};

SessionSend::SessionSend(SessionCore &core, SessionTransmission &transmission, SendPort &send, LinkPort &link,
                         DisplayPort &display, StatusPort &status, ScriptPort &script, WindowPort &window, LogPort &log,
                         ReconnectPort &reconnect)
    : m_core(core)
    , m_transmission(transmission)
    , m_sendPort(send)
    , m_link(link)
    , m_display(display)
    , m_status(status)
    , m_scriptPort(script)
    , m_windowPort(window)
    , m_log(log)
    , m_reconnect(reconnect)
{
    connect(&m_core.timers().tmrPauseCommands, &clsTimer::Timer, this, &SessionSend::tmrPauseCommands_Timer);
}

SessionSend::~SessionSend() = default;

void SessionSend::timersCreated()
{
    // The queue timer may not exist yet when the constructor runs, hence this separate step. The
    // unique connection keeps a repeated call from handling each tick twice.
    if (clsTimer *queue = m_core.state().tmrSendQueue.get())
        connect(queue, &clsTimer::Timer, this, &SessionSend::tmrSendQueue_Timer, Qt::UniqueConnection);
}

bool SessionSend::connected() const
{
    return m_core.state().cnConnectionState == 1;
}

bool SessionSend::SendData(const QString &strDATA, bool ignoreBroadcast, bool forceBroadcast)
{
    // sendLine returns false on every path, so the result does not tell whether anything was sent.
    return sendLine(strDATA, ignoreBroadcast, forceBroadcast, false);
}

// resumed: the rest of a line that a pause parked, which goes on with the line the user sent;
// the last command stays that line, so that repeating it sends it all again, pauses included.
bool SessionSend::sendLine(const QString &strDATA, bool ignoreBroadcast, bool forceBroadcast, bool resumed)
{
    QString line = strDATA;
    SessionWindowState &st = m_core.stateForWrite();
    sessionStep(m_core, [&] { m_display.ResumeNewLineTracking(); });
    if (!resumed) {
        // Stored before Host_Send runs, so a resend starts from the line as entered and passes
        // through the script again.
        st.sLastCommand = line;
        st.bLastCommandRaw = false;
    }
    // A Host_Send that sends again through this window sends its line as given.
    if (st.bHasHostSend && st.PostProcessingScriptHost && m_hostSendDepth == 0) {
        // Raised while the script runs, so a send made from inside Host_Send skips this block
        // instead of calling Host_Send without end.
        ++m_hostSendDepth;
        sessionStep(m_core, [&] {
            bool ok = false;
            const automation::Variant result =
                runEntryPoint(m_core, QStringLiteral("Host_Send"), {automation::Variant(line)}, &ok);
            // Without ok the line stays as it was and is still sent.
            if (ok)
                line = automation::CStr(result);
        });
        --m_hostSendDepth;
        // This is how a script swallows a line: an empty result ends the send here. Where
        // Host_Send is not run, an empty line goes on and txData transmits it as such.
        if (line.isEmpty())
            return false;
    }
    // Read after Host_Send, so the delimiter and switches below come from the session that is
    // current once the script is done.
    const SessionRef s = m_core.session();
    if (!s)
        return false;
    // Shared because a line that outlasts its slice is kept alive by the queued call in runParts
    // after this method has returned.
    auto run = std::make_shared<Line>();
    run->ignoreBroadcast = ignoreBroadcast;
    run->forceBroadcast = forceBroadcast;
    // Copied into the line, so that later changes of the counter do not affect a line already
    // under way.
    run->onePass = m_onePass > 0;
    run->delimiter = s->sCommandDelimiter;
    run->split = s->bMultiCommandEnabled && !run->delimiter.isEmpty() && line.contains(run->delimiter);
    run->text = line;
    runParts(run);
    return false;
}

void SessionSend::SendDataInOnePass(const QString &strDATA)
{
    // A counter, not a flag: a nested call that ends leaves the mode on for the outer one.
    ++m_onePass;
    sessionStep(m_core, [&] { SendData(strDATA, false, false); });
    --m_onePass;
}

void SessionSend::setSlice(std::chrono::nanoseconds slice)
{
    m_sliceNsecs = slice.count();
}

void SessionSend::runParts(const std::shared_ptr<Line> &line)
{
    const QPointer<QMainWindow> window(&m_core.window());
    // The hold covers one slice and is ended before the next is queued, so bytes do not stay held
    // between turns.
    m_transmission.hold();
    const bool later = runSlice(*line);
    // If the window went away during the slice, nothing of this object may be touched any more,
    // not even to end the hold.
    if (!window)
        return;
    m_transmission.endHold();
    if (!later)
        return;
    // The slice is used up: received data, timers, other sends and the user's input run
    // before the rest of the line.
    QTimer::singleShot(0, this, [this, window, line] {
        // Having this object as context drops the call if the object is destroyed first; the test
        // covers a window that is gone or already closing.
        if (window && !m_core.state().bClosing)
            runParts(line);
    });
}

// Hands the line's parts over for a slice; true when the rest waits for a later turn.
bool SessionSend::runSlice(Line &line)
{
    const QPointer<QMainWindow> window(&m_core.window());
    QElapsedTimer slice;
    slice.start();
    while (!line.done()) {
        const PartEnd end = runPart(line);
        // False means nothing is to be queued: a parked rest comes back through the pause timer,
        // and a closed window ends the line.
        if (end == PartEnd::Parked || !window)
            return false;
        // After the last part the loop ends with false, so no empty turn is queued. A one-pass
        // line ignores both the clock and NextTurn.
        if (line.done() || line.onePass)
            continue;
        // The clock is read after a part, so each slice handles at least one; with a slice of zero
        // every part gets its own turn.
        if (end == PartEnd::Next && slice.nsecsElapsed() < m_sliceNsecs)
            continue;
        return true;
    }
    return false;
}

// Handles the line's next part. A part that waited or changed the session ends the slice.
SessionSend::PartEnd SessionSend::runPart(Line &line)
{
    const QString part = line.takePart();
    const SessionRef s = m_core.session();
    // Without a session, Parked is returned with nothing stored, which drops the rest of the line.
    if (!s)
        return PartEnd::Parked;
    const QPointer<QMainWindow> window(&m_core.window());
    // Taken before the part runs, together with the connection state, to compare at the end and
    // see whether the part waited or changed the connection.
    const quint64 waits = script::UserWait::begun();
    const auto state = m_core.state().cnConnectionState;
    bool internal = false;
    if (s->bInternalCommandsEnabled && part.startsWith(QLatin1Char(':'))) {
        internal = true;
        bool pause = false;
        {
            const SessionTransmission::Unheld unheld(m_transmission);
            const InternalCommandPorts ports{m_core,       m_sendPort, m_link,   m_display, m_scriptPort,
                                             m_windowPort, m_log,      m_status, m_reconnect};
            // The pause flag is offered only for a split line, since an unsplit one has no rest to
            // park.
            sessionStep(m_core, [&] { ExecuteInternalCommand(ports, part, line.split ? &pause : nullptr); });
        }
        if (!window)
            return PartEnd::Parked;
        if (pause) {
            // takePart has already moved past this command, so if the second part of a four-part
            // line pauses, the tag gets parts three and four with their delimiter. A pause in last
            // place leaves the tag alone.
            if (!line.done())
                m_core.timers().tmrPauseCommands.setTag(automation::Variant(line.rest()));
            return PartEnd::Parked;
        }
    } else if (s->bInternalCommandsEnabled && part.compare(QStringLiteral("cls"), Qt::CaseInsensitive) == 0) {
        const SessionTransmission::Unheld unheld(m_transmission);
        sessionStep(m_core, [&] { m_display.CLEAR_DATA(); });
    } else {
        sessionStep(m_core, [&] { txData(part, line.ignoreBroadcast, line.forceBroadcast); });
    }
    if (!window)
        return PartEnd::Parked;
    const bool changed = internal || script::UserWait::begun() != waits || m_core.session() != s
                         || m_core.state().cnConnectionState != state;
    return changed ? PartEnd::NextTurn : PartEnd::Next;
}

bool SessionSend::txData(const QString &strDATA, bool ignoreBroadcast, bool forceBroadcast)
{
    QString text = strDATA;
    const SessionWindowState &st = m_core.state();
    const SessionRef s = m_core.session();
    // An empty command is still transmitted while connected; offline or without a session the text
    // is dropped. Both cases return false.
    if (text.isEmpty() || !connected() || !s) {
        if (text.isEmpty() && connected())
            m_transmission.TransmitLine(QString(), ignoreBroadcast, forceBroadcast);
        return false;
    }
    const SessionWindowServices &services = sessionWindowServices();
    sessionStep(m_core, [&] {
        // The services are optional callbacks, so each is tested before it is called, here and for
        // the repeater.
        if (!objPreferences.VariableManagerEnabled || !s->bVariableReplacementEnabled
            || !services.VariableManagerGetVariableCount || !services.VariableManagerProcessString
            || services.VariableManagerGetVariableCount() <= 0)
            return;
        for (int pass = 0; pass < kPasses && variableMayFollow(text); ++pass)
            services.VariableManagerProcessString(text);
    });
    sessionStep(m_core, [&] {
        if (s->bVariableReplacementEnabled && services.RepeaterGetVariableCount
            && services.RepeaterProcessString && services.RepeaterGetVariableCount() > 0
            && variableMayFollow(text))
            services.RepeaterProcessString(text);
    });
    bool quoted = false;
    if (s->bAdvancedSendCommandsEnabled) {
        const QString trimmed = text.trimmed();
        if (trimmed.startsWith(QLatin1Char('"')) && trimmed.endsWith(QLatin1Char('"'))) {
            quoted = true;
            sessionStep(m_core, [&] {
                QString rest = text;
                // Removes every quote in the text, not just the outer pair.
                rest.remove(QLatin1Char('"'));
                dvConverter2::Interpret interpret;
                QByteArray bytes = interpret.InterpretMultiFormat(wireBytes(rest.trimmed()), QByteArrayLiteral(","));
                bytes.replace(QByteArrayLiteral("%NULL%"), QByteArray(1, '\0'));
                // Latin-1 maps each byte to one character, zero bytes included, which keeps the
                // text in its one-character-per-byte form.
                text = QString::fromLatin1(bytes);
            });
        }
        const QString before = text;
        for (int pass = 0; pass < kPasses; ++pass) {
            const qsizetype open = text.indexOf(QStringLiteral("<<"));
            // Starting at open + 3 demands at least one character inside, so "<<>>" stays as
            // typed. Each pass rewrites one escape; if the first cannot be read, the text is
            // unchanged and the loop ends.
            if (open < 0 || text.indexOf(QStringLiteral(">>"), open + 3) < 0)
                break;
            text = ReformatByte(text);
            if (text == before)
                break;
        }
    }
    // Script calls open with "[".
    if (text.contains(QLatin1Char('['))) {
        const automation::ObjectRef host = st.ScriptHostInterface;
        // Runs after the byte escapes, so "<<" in a script's result is left alone. "[@" goes
        // before "[=", so a function's result may contain a statement to evaluate, but not the
        // reverse.
        text = replaceCalls(text, QStringLiteral("[@"), 1, [&](const QString &name) {
            const SessionTransmission::Unheld unheld(m_transmission);
            return objScriptMgr().FunctionCall(name, host);
        });
        text = replaceCalls(text, QStringLiteral("[="), 0, [&](const QString &code) {
            const SessionTransmission::Unheld unheld(m_transmission);
            return objScriptMgr().ExecuteStatement(code, host);
        });
    }

    // Quoted text spells out its exact bytes and therefore goes without a terminator, whatever the
    // session's setting.
    const bool terminated = s->TerminatingCharEnabled && !quoted;
    if (s->bLocalEcho) {
        const SessionTransmission::Unheld unheld(m_transmission);
        sessionStep(m_core, [&] { m_display.PostData(wireBytes(terminated ? text + QStringLiteral("\r\n") : text)); });
    }
    if (terminated)
        m_transmission.TransmitLine(text, ignoreBroadcast, forceBroadcast);
    else
        m_transmission.TransmitToTransport(wireBytes(text), ignoreBroadcast, forceBroadcast, false);
    return true;
}

QString SessionSend::ReformatByte(const QString &sData)
{
    try {
        const qsizetype open = sData.indexOf(QStringLiteral("<<"));
        if (open < 0)
            return sData;
        const qsizetype close = sData.indexOf(QStringLiteral(">>"), open + 2);
        if (close < 0)
            return sData;
        const QString inner = sData.mid(open + 2, close - open - 2);
        const qsizetype n = inner.size();
        // The last three characters must be ":", base and width: "<<7:d3>>" has the inner text
        // "7:d3", value "7", base "d" and width 3, and becomes "007".
        if (inner.trimmed().isEmpty() || n < 3 || inner.at(n - 3) != QLatin1Char(':'))
            return sData;
        const QChar base = inner.at(n - 2).toLower();
        const QChar widthChar = inner.at(n - 1);
        // isDigit also accepts digits of other scripts; the second test leaves only 0 to 9, which
        // the subtraction below needs.
        if (!widthChar.isDigit() || widthChar.unicode() > '9')
            return sData;
        const int width = widthChar.unicode() - '0';
        const QString valueText = inner.left(n - 3);
        QString result;
        if (base == QLatin1Char('x')) {
            // The value is taken as written and may be empty: "<<:x2>>" gives "00".
            result = valueText;
        } else {
            const double value = automation::leadingNumber(valueText);
            const QString number = automation::numberToString(value);
            ByteConvert convert;
            switch (base.unicode()) {
            case 'h':
                result = automation::CStr(convert.convDecimal(automation::Variant(number), ByteNotationHexadecimal));
                break;
            case 'o':
                result = automation::CStr(convert.convDecimal(automation::Variant(number), ByteNotationOctal));
                break;
            case 'b':
                result = automation::CStr(convert.convDecimal(automation::Variant(number), ByteNotationBinary));
                break;
            case 'd':
                result = number;
                break;
            case 'a': {
                // Rounded first, then held to one byte; outside 0 to 255 the escape stays in the
                // text as typed.
                const double code = std::nearbyint(value);
                if (code < 0 || code > 255)
                    return sData;
                result = QString(QChar(char16_t(code)));
                break;
            }
            default:
                return sData;
            }
            if (result.isEmpty())
                return sData;
        }
        // The width is a minimum: longer results are not cut, and 0 adds nothing.
        if (result.size() < width)
            result = QString(width - result.size(), QLatin1Char('0')) + result;
        return sData.left(open) + result + sData.mid(close + 2);
    } catch (...) {
        return sData;
    }
}

void SessionSend::ResendLastCommand()
{
    const SessionWindowState &st = m_core.state();
    // Copied, because SendData writes sLastCommand again while the command is in use.
    const QString command = st.sLastCommand;
    if (st.bLastCommandRaw)
        m_transmission.SendRawData(command, false);
    else
        SendData(command, false, false);
}

void SessionSend::tmrPauseCommands_Timer()
{
    clsTimer &timer = m_core.timers().tmrPauseCommands;
    QString rest;
    sessionStep(m_core, [&] { rest = automation::CStr(timer.Tag()); });
    // Cleared and stopped before sending, because the rest may contain another pause that parks
    // its own remainder in this same tag.
    timer.setTag(automation::Variant(QString()));
    timer.setEnabled(false);
    sendLine(rest, false, false, true);
}

void SessionSend::tmrSendQueue_Timer()
{
    clsTimer *timer = m_core.state().tmrSendQueue.get();
    if (!timer)
        return;
    try {
        // Returns with the queue timer still enabled, so queued commands wait behind a paused line
        // and are tried again on a later tick.
        if (m_core.timers().tmrPauseCommands.Enabled())
            return;
        // Off while the command is sent, since a send can wait in a nested event loop where
        // another tick would start the next item too early. An error below leaves it off.
        timer->setEnabled(false);
        const automation::ObjectRef held = m_core.state().objSendQueue;
        auto *queue = dynamic_cast<cScriptingHostQueue *>(held.get());
        if (!queue)
            automation::raiseError(automation::Errors::ObjectVariableNotSet);
        const QString command = queue->entry(1).Command;
        // Entries count from 1. The item is removed before it is sent, so script code run by the
        // send finds only what is still to come.
        queue->Remove(1);
        if (!command.isEmpty())
            SendData(command, false, false);
        if (queue->Count() > 0) {
            const qint32 delay = queue->entry(1).Delay;
            // The wait is that of the item now in front: a Delay of 200 waits 200, while 0 or a
            // negative one becomes 50.
            timer->setInterval(delay > 0 ? delay : 50);
            timer->setEnabled(true);
        }
    } catch (const automation::AutomationError &e) {
        ui::prompts().msgBox(QStringLiteral("Send Queue Timer Error: ") + e.description(), ui::vbCritical);
    }
}
