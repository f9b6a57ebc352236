#include "session/datapath/SessionReceive.h"

#include "documents/DocumentRegistry.h"
#include "platform/automation/Conversions.h"
#include "platform/lineview/LineViewControl.h"
#include "platform/script/ScriptControl.h"
#include "platform/terminal/TerminalViewControl.h"
#include "model/LogonMethods.h"
#include "model/clsSession.h"
#include "session/datapath/SecretPrompt.h"
#include "session/core/SessionSteps.h"
#include "session/core/SessionWindowServices.h"

#include <QPointer>

namespace {

constexpr qint64 kPromptTail = 5;

} // namespace

SessionReceive::SessionReceive(SessionCore &core, LinkPort &link, DisplayPort &display, LogPort &log)
    : m_core(core)
    , m_link(link)
    , m_display(display)
    , m_log(log)
{
}

void SessionReceive::ReceiveData(const QByteArray &sData, const LinkOrigin &origin)
{
    if (m_running) {
        m_waiting.append({sData, origin});
        return;
    }
    m_running = true;
    if (!process(sData, origin))
        return; // the window and this part are gone
    while (!m_waiting.isEmpty()) {
        const QPair<QByteArray, LinkOrigin> next = m_waiting.takeFirst();
        if (!process(next.first, next.second))
            return;
    }
    m_running = false;
    sessionStep(m_core, [&] { m_link.receivedDataHandled(); });
}

bool SessionReceive::process(QByteArray text, const LinkOrigin &origin)
{
    const QPointer<QMainWindow> window(&m_core.window());
    const SessionRef session = m_core.session();
    if (!session)
        return true;
    const clsSession &s = *session;
    const SessionWindowState &st = m_core.state();
    SecretPrompt::follow(m_core.stateForWrite().sReceivedLineTail, text);

    // The raw log: the text as it arrived.
    if (s.bLogEnabled && !st.bPauseIncomingData && s.LOGRaw)
        sessionStep(m_core, [&] { m_log.AppendToLog(text, false); });
    if (!window)
        return false;

    if (s.AppendLineFeedToLineEnds)
        text.replace("\r", "\r\n");

    if (!runScripts(text))
        return false;

    sessionStep(m_core, [&] { m_core.widgets().TelnetDLX->feed(text); });

    // The command repeater, only from the window that is the current document.
    sessionStep(m_core, [&] {
        const SessionWindowServices &services = sessionWindowServices();
        if (!services.RepeaterState || !services.RepeaterSendCommandOn || !services.RepeaterReceiveData)
            return;
        if (services.RepeaterState() == 0 && services.RepeaterSendCommandOn() == 1
            && DocumentRegistry.CurrentDocID == m_core.document().number())
            services.RepeaterReceiveData(QString::fromLatin1(text));
    });
    if (!window)
        return false;

    // The pass-through port, never with what came from it.
    sessionStep(m_core, [&] {
        if (origin.source != LinkOrigin::PassThrough)
            m_link.writeToPass(text);
    });

    sessionStep(m_core, [&] { watchLogonPrompt(text); });

    // Paused, the display step shows nothing: the display is left out altogether, so that
    // the wrap never waits for a line that does not grow.
    if (!m_core.state().bPauseIncomingData)
        display(std::move(text), origin);
    return bool(window);
}

// Host_Receive, or else the user function when it does not run after the conversion. A
// call that fails leaves the text as it was.
bool SessionReceive::runScripts(QByteArray &text)
{
    const QPointer<QMainWindow> window(&m_core.window());
    const SessionWindowState &st = m_core.state();
    if (!st.PostProcessingScriptHost)
        return true;
    QString procedure;
    bool takeResult = true;
    if (st.bHasHostReceive) {
        procedure = QStringLiteral("Host_Receive");
    } else if (st.bHasPPFunction && !st.bPPRunLast && m_core.session()) {
        procedure = m_core.session()->sPostProcessingFunction;
        takeResult = st.bPPFunctionReturnsValue;
    } else {
        return true;
    }
    bool ok = false;
    automation::Variant result;
    sessionStep(m_core, [&] {
        result = runEntryPoint(m_core, procedure, {automation::Variant(QString::fromLatin1(text))}, &ok);
    });
    if (!window)
        return false;
    if (ok && takeResult)
        sessionStep(m_core, [&] { text = automation::CStr(result).toLatin1(); });
    return true;
}

// The user function when it runs after the conversion, on each piece the display step
// shows. A call that fails leaves the piece as it was.
void SessionReceive::runLastFunction(QByteArray &text)
{
    const SessionWindowState &st = m_core.state();
    if (!st.PostProcessingScriptHost || !st.bHasPPFunction || !st.bPPRunLast || !m_core.session())
        return;
    bool ok = false;
    const automation::Variant value = runEntryPoint(m_core, m_core.session()->sPostProcessingFunction,
                                                    {automation::Variant(QString::fromLatin1(text))}, &ok);
    if (ok && st.bPPFunctionReturnsValue)
        text = automation::CStr(value).toLatin1();
}

void SessionReceive::watchLogonPrompt(const QByteArray &text)
{
    const clsSession *s = m_core.session().get();
    const SessionWindowState &st = m_core.state();
    if (!s || !typedLogon(s->SSHAuthenticationMethod) || st.bAutoLogonDone || !s->bAutoLogonWaitForPrompt)
        return;
    const QByteArray tail = m_core.widgets().RT->tailText(kPromptTail);
    const QString seen = QString::fromLatin1(tail + text).toLower();
    if (!seen.contains(s->sAutoLogonPrompt.toLower()))
        return;
    clsTimer &logon = m_core.timers().tmrAutoLogon;
    if (logon.Enabled())
        return; // started by an earlier text; its steps are under way
    logon.setTag(automation::Variant(QStringLiteral("username")));
    logon.setEnabled(true);
}

int SessionReceive::lastLineLength() const
{
    const LineViewControl &rt = *m_core.widgets().RT;
    return rt.lineLength(rt.lineCount() - 1);
}

void SessionReceive::show(const QByteArray &piece, const LinkOrigin &origin)
{
    QByteArray shown = piece;
    sessionStep(m_core, [&] { displayPiece(shown, origin); });
}

void SessionReceive::displayPiece(QByteArray &sData, const LinkOrigin &origin)
{
    if (m_core.state().bPauseIncomingData)
        return;
    sessionStep(m_core, [&] { runLastFunction(sData); });
    m_display.DisplayReceivedText(sData, origin);
}

// The display conversion, then the display step once, or once per piece so that no line
// of the line view grows beyond the wrap length through received text.
void SessionReceive::display(QByteArray text, const LinkOrigin &origin)
{
    const QPointer<QMainWindow> window(&m_core.window());
    sessionStep(m_core, [&] { m_display.ConvertForDisplay(text); });
    const clsSession *s = m_core.session().get();
    const int width = s && s->bAutoLineWrap ? s->lAutoLineWrapLength : 0;
    if (width < 1) {
        show(text, origin);
        return;
    }
    // The text is walked by position: a long text is not moved once per piece.
    qsizetype from = 0;
    while (from < text.size() && window) {
        const int used = lastLineLength();
        if (used >= width) {
            show("\r\n", origin);
            // A break that leaves the last line as long (a display step that did not
            // show it) would repeat for ever: the rest goes whole.
            if (window && lastLineLength() >= width) {
                show(text.mid(from), origin);
                return;
            }
            continue;
        }
        if (text.size() - from + used <= width) {
            show(text.mid(from), origin);
            return;
        }
        QByteArray piece = text.mid(from, width - used);
        const qsizetype cr = piece.indexOf('\r');
        if (cr >= 0) {
            piece = piece.left(cr + 2);
            from += piece.size();
            show(piece, origin);
        } else {
            from += piece.size();
            show(piece + "\r\n", origin);
        }
    }
}
