#include "session/datapath/SessionReceive.h"

#include "documents/DocumentRegistry.h"
#include "platform/automation/Conversions.h"
#include "platform/lineview/LineViewControl.h"
#include "platform/script/ScriptControl.h"
#include "platform/terminal/TerminalViewControl.h"
#include "session/connection/SerialLink.h"
#include "session/connection/SessionConnection.h"
#include "session/display/SessionDisplay.h"
#include "model/clsSession.h"
#include "session/window/SessionLog.h"
#include "session/window/SessionSteps.h"
#include "session/window/SessionWindowServices.h"
#include "session/window/frmSession.h"

#include <QPointer>

namespace {

constexpr qint64 kPromptTail = 5;

} // namespace

SessionReceive::SessionReceive(frmSession &window)
    : m_window(window)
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
}

bool SessionReceive::process(QByteArray text, const LinkOrigin &origin)
{
    const QPointer<frmSession> window(&m_window);
    const SessionRef session = m_window.objSession;
    if (!session)
        return true;
    const clsSession &s = *session;
    const SessionWindowState &st = m_window.state();

    // The raw log: the text as it arrived.
    if (s.bLogEnabled && !st.bPauseIncomingData && s.LOGRaw)
        sessionStep(m_window, [&] { m_window.log().AppendToLog(text, false); });
    if (!window)
        return false;

    if (s.AppendLineFeedToLineEnds)
        text.replace("\r", "\r\n");

    if (!runScripts(text))
        return false;

    sessionStep(m_window, [&] { m_window.widgets().TelnetDLX->feed(text); });

    // The command repeater, only from the window that is the current document.
    sessionStep(m_window, [&] {
        const SessionWindowServices &services = sessionWindowServices();
        if (!services.RepeaterState || !services.RepeaterSendCommandOn || !services.RepeaterReceiveData)
            return;
        if (services.RepeaterState() == 0 && services.RepeaterSendCommandOn() == 1
            && DocumentRegistry.CurrentDocID == m_window.DocumentID)
            services.RepeaterReceiveData(QString::fromLatin1(text));
    });
    if (!window)
        return false;

    // The pass-through port, never with what came from it.
    sessionStep(m_window, [&] {
        if (origin.source != LinkOrigin::PassThrough)
            m_window.connection().serialLink().writeToPass(text);
    });

    sessionStep(m_window, [&] { watchLogonPrompt(text); });

    // Paused, the display step shows nothing: the display is left out altogether, so that
    // the wrap never waits for a line that does not grow.
    if (!m_window.state().bPauseIncomingData)
        display(std::move(text), origin);
    return bool(window);
}

// Host_Receive, or else the user function when it does not run after the conversion. A
// call that fails leaves the text as it was.
bool SessionReceive::runScripts(QByteArray &text)
{
    const QPointer<frmSession> window(&m_window);
    const SessionWindowState &st = m_window.state();
    script::ScriptControl *host = st.PostProcessingScriptHost.get();
    if (!host)
        return true;
    QString procedure;
    bool takeResult = true;
    if (st.bHasHostReceive) {
        procedure = QStringLiteral("Host_Receive");
    } else if (st.bHasPPFunction && !st.bPPRunLast && m_window.objSession) {
        procedure = m_window.objSession->sPostProcessingFunction;
        takeResult = st.bPPFunctionReturnsValue;
    } else {
        return true;
    }
    bool ok = false;
    automation::Variant result;
    sessionStep(m_window, [&] {
        result = host->run(procedure, {automation::Variant(QString::fromLatin1(text))}, &ok);
    });
    if (!window)
        return false;
    if (ok && takeResult)
        sessionStep(m_window, [&] { text = automation::CStr(result).toLatin1(); });
    return true;
}

// The user function when it runs after the conversion, on each piece the display step
// shows. A call that fails leaves the piece as it was.
void SessionReceive::runLastFunction(QByteArray &text)
{
    const SessionWindowState &st = m_window.state();
    if (!st.PostProcessingScriptHost || !st.bHasPPFunction || !st.bPPRunLast || !m_window.objSession)
        return;
    bool ok = false;
    const automation::Variant value = st.PostProcessingScriptHost->run(
        m_window.objSession->sPostProcessingFunction, {automation::Variant(QString::fromLatin1(text))}, &ok);
    if (ok && st.bPPFunctionReturnsValue)
        text = automation::CStr(value).toLatin1();
}

void SessionReceive::watchLogonPrompt(const QByteArray &text)
{
    const clsSession *s = m_window.objSession.get();
    const SessionWindowState &st = m_window.state();
    if (!s || s->SSHAuthenticationMethod != 2 || st.bAutoLogonDone || !s->bAutoLogonWaitForPrompt)
        return;
    const QByteArray tail = m_window.widgets().RT->tailText(kPromptTail);
    const QString seen = QString::fromLatin1(tail + text).toLower();
    if (!seen.contains(s->sAutoLogonPrompt.toLower()))
        return;
    clsTimer &logon = m_window.timers().tmrAutoLogon;
    if (logon.Enabled())
        return; // started by an earlier text; its steps are under way
    logon.setTag(automation::Variant(QStringLiteral("username")));
    logon.setEnabled(true);
}

int SessionReceive::lastLineLength() const
{
    const LineViewControl &rt = *m_window.widgets().RT;
    return rt.lineLength(rt.lineCount() - 1);
}

void SessionReceive::show(const QByteArray &piece, const LinkOrigin &origin)
{
    QByteArray shown = piece;
    sessionStep(m_window, [&] { displayPiece(shown, origin); });
}

void SessionReceive::displayPiece(QByteArray &sData, const LinkOrigin &origin)
{
    if (m_window.state().bPauseIncomingData)
        return;
    sessionStep(m_window, [&] { runLastFunction(sData); });
    m_window.displayPart().DisplayReceivedText(sData, origin);
}

// The display conversion, then the display step once, or once per piece so that no line
// of the line view grows beyond the wrap length through received text.
void SessionReceive::display(QByteArray text, const LinkOrigin &origin)
{
    const QPointer<frmSession> window(&m_window);
    sessionStep(m_window, [&] { m_window.displayPart().ConvertForDisplay(text); });
    const clsSession *s = m_window.objSession.get();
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
