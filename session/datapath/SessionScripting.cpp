/*
 * Connects the host object that session scripts talk to with the window's ports, and reports
 * script errors. createHost puts the host into the session state and turns its signals into port
 * calls, each run as a session step. A queue handed in by a script is kept in the state, and the
 * send-queue timer is armed from its first entry. Errors go to the logger and, if loaded, the
 * debug window, then to a box or the status line, depending on the tallies in the state's
 * scriptHealth.
 */
#include "session/datapath/SessionScripting.h"

#include "documents/modDocuments.h"
#include "foundation/DocumentFileHeader.h"
#include "foundation/clsLogger.h"
#include "foundation/clsTimer.h"
#include "platform/automation/Conversions.h"
#include "platform/script/ScriptControl.h"
#include "platform/ui/Prompts.h"
#include "session/core/WireBytes.h"
#include "session/datapath/cScriptingHostQueue.h"
#include "session/datapath/frmDebug.h"
#include "session/datapath/clsScriptHost.h"
#include "model/clsSession.h"
#include "session/core/SessionSteps.h"

#include <QPointer>

SessionScripting::SessionScripting(SessionCore &core, SendPort &send, DisplayPort &display, LogPort &log,
                                   WindowPort &window, LinkPort &link)
    : m_core(core)
    , m_send(send)
    , m_display(display)
    , m_log(log)
    , m_windowPort(window)
    , m_link(link)
{
}

SessionScripting::~SessionScripting()
{
    // A script may keep the host beyond the window: its timer ticks no more, and what
    // scripts stored in it goes (the host itself among them, which would keep it for ever).
    if (clsScriptHost *h = host()) {
        h->timer().setEnabled(false);
        h->releaseScriptValues();
    }
}

// Null until createHost has run, and also when the state holds an object of another kind, so
// callers test the result.
clsScriptHost *SessionScripting::host() const
{
    return dynamic_cast<clsScriptHost *>(m_core.state().ScriptHostInterface.get());
}

// A second call changes nothing; connecting again would make each script request act twice.
void SessionScripting::createHost()
{
    if (host())
        return;
    auto *h = new clsScriptHost;
    // The state's reference owns the host from here on; h is only borrowed for the wiring below.
    m_core.stateForWrite().ScriptHostInterface = automation::ObjectRef(h);
    h->setEDIT(m_core.widgets().RT);
    h->setSession(m_windowPort.automationObject());
    h->setOwnerWidget(&m_core.window());
    h->setSleeper([this](int ms) { m_send.sleep(ms); });

    // With this object as the context, Qt drops these connections when it is destroyed, so a host
    // that a script still keeps does not call into it through them.
    connect(h, &clsScriptHost::connectRequested, this, [this] { sessionStep(m_core, [&] { m_link.CONNECTION_STATE(1); }); });
    connect(h, &clsScriptHost::disconnectRequested, this, [this] { sessionStep(m_core, [&] { m_link.CONNECTION_STATE(0); }); });
    connect(h, &clsScriptHost::postRequested, this,
            [this](const QString &DATA) { sessionStep(m_core, [&] { m_display.PostData(wireBytes(DATA)); }); });
    connect(h, &clsScriptHost::sendRequested, this,
            [this](const QString &DATA) { sessionStep(m_core, [&] { m_send.SendData(DATA, false, false); }); });
    // The log setting is read at each request, so switching the log on or off takes effect without
    // wiring the host again.
    connect(h, &clsScriptHost::logRequested, this, [this](const QString &DATA) {
        sessionStep(m_core, [&] {
            if (m_core.session() && m_core.session()->bLogEnabled)
                m_log.AppendToLog(wireBytes(DATA), false);
        });
    });
    connect(h, &clsScriptHost::sendQueueRequested, this, &SessionScripting::sendQueue);
    connect(h, &clsScriptHost::clearQueueRequested, this, &SessionScripting::clearQueue);
    connect(h, &clsScriptHost::clearRequested, this, [this] { sessionStep(m_core, [&] { m_display.CLEAR_DATA(); }); });
    connect(h, &clsScriptHost::timerElapsed, this, &SessionScripting::timerElapsed);
}

// The new queue replaces the stored one even when it is empty; only a queue with entries arms the
// timer.
void SessionScripting::sendQueue(const automation::ObjectRef &queue)
{
    sessionStep(m_core, [&] {
        m_core.stateForWrite().objSendQueue = queue;
        auto *q = dynamic_cast<cScriptingHostQueue *>(queue.get());
        clsTimer *timer = m_core.state().tmrSendQueue.get();
        if (!q || !timer || q->Count() < 1)
            return;
        // Entries count from 1, so this is the delay of the first one. A negative delay such as
        // -50 becomes 0.
        timer->setInterval(std::max<qint32>(q->entry(1).Delay, 0));
        timer->setEnabled(true);
    });
}

// Stops only the timer; the queue object stays in the state until sendQueue replaces it.
void SessionScripting::clearQueue()
{
    sessionStep(m_core, [&] {
        if (clsTimer *timer = m_core.state().tmrSendQueue.get())
            timer->setEnabled(false);
    });
}

void SessionScripting::timerElapsed()
{
    const SessionWindowState &st = m_core.state();
    if (st.PostProcessingScriptHost && st.bHasHostTimer)
        sessionStep(m_core, [&] { runEntryPoint(m_core, QStringLiteral("Host_Timer")); });
}

void SessionScripting::ExecuteScriptStatement(const QString &SCCmd)
{
    const SessionWindowState &st = m_core.state();
    if (st.PostProcessingScriptHost)
        sessionStep(m_core, [&] { st.PostProcessingScriptHost->eval(SCCmd); });
}

QString SessionScripting::postProcessingErrorWhere(const script::ScriptError &error, const QString &scriptFile)
{
    QString place = scriptFile;
    // Text evaluated in the script's engine (a typed statement) has lines of its own.
    if (error.unit == 0)
        place += QStringLiteral(", evaluated statement \"") + error.text + QLatin1Char('"');
    if (error.line > 0)
        place += QStringLiteral(", line ") + QString::number(error.line);
    if (error.source.endsWith(QStringLiteral(" compilation error")))
        place += QStringLiteral(", column ") + QString::number(error.column);
    return place;
}

QString SessionScripting::postProcessingErrorPlace(const script::ScriptError &error, const QString &scriptFile)
{
    return QStringLiteral("Post Processing Script Error: ") + postProcessingErrorWhere(error, scriptFile)
           + QStringLiteral(": ") + error.description + QStringLiteral(" (Error Number: ")
           + QString::number(error.number) + QLatin1Char(')');
}

// The logger and the debug window get the one-line form before the box opens, so the error is on
// record while the box still waits for an answer.
void SessionScripting::ShowPostProcessingScriptError(const script::ScriptError &error, const QString &scriptFile)
{
    const QString place = postProcessingErrorPlace(error, scriptFile);
    objLogger.error(place);
    if (frmDebug *debug = frmDebug::loaded())
        debug->Post(place);
    const QString lineEnds = QStringLiteral("\r\n\r\n");
    script::UserWait wait;
    ui::prompts().msgBox(QStringLiteral("Post Processing Script Error: ") + lineEnds + error.description + lineEnds
                             + QStringLiteral("Error Number: ") + QString::number(error.number) + lineEnds
                             + postProcessingErrorWhere(error, scriptFile),
                         ui::vbCritical, DocumentFileHeader::programTitle);
}

// The first failure of an entry point opens a box; a further one, while its name is still in
// failedLastRun, switches it off and shows a status message instead. Host_Receive failing twice
// thus gives one box, then one status message. An error with no running procedure is never tallied
// and gets a box unless one is open.
void SessionScripting::reportPostProcessingError(SessionCore &core, const script::ScriptError &error,
                                                 const QString &scriptFile)
{
    ScriptEntryPointHealth &health = core.stateForWrite().scriptHealth;
    const QString procedure = health.running;
    // Names are tallied in lower case, so Host_Timer and host_timer count as the same procedure.
    const QString key = procedure.toLower();
    const auto tell = [&](const QString &line) {
        objLogger.error(line);
        if (frmDebug *debug = frmDebug::loaded())
            debug->Post(line);
    };
    // Errors arriving while a box waits are only logged. Returning before the tallies means they
    // neither count as a first failure nor switch a procedure off.
    if (health.errorBoxOpen) {
        tell(postProcessingErrorPlace(error, scriptFile));
        return;
    }
    if (!procedure.isEmpty() && health.failedLastRun.contains(key)) {
        health.off.insert(key);
        const QString off = procedure + QStringLiteral(" failed again and is off until the script is loaded again or "
                                                       "the session connects again");
        tell(postProcessingErrorPlace(error, scriptFile) + QStringLiteral("; ") + off);
        const QString name = core.document().sessionName();
        SetStatusMessage((name.isEmpty() ? QString() : name + QStringLiteral(": "))
                             + QStringLiteral("Post Processing Script Error: ") + off + QStringLiteral(" (")
                             + error.description + QLatin1Char(')'),
                         true);
        return;
    }
    if (!procedure.isEmpty())
        health.failedLastRun.insert(key);
    // The box waits in a loop of its own: the window may begin to close meanwhile (it goes
    // once the box is answered).
    const QPointer<QMainWindow> window(&core.window());
    // Set before the box opens, because its event loop can let scripts run and fail again before
    // ShowPostProcessingScriptError returns.
    health.errorBoxOpen = true;
    ShowPostProcessingScriptError(error, scriptFile);
    // health refers into the window's state, so it is touched again only if the window still
    // exists.
    if (window)
        health.errorBoxOpen = false;
}

// For an engine reported without the tallies: each error opens its own box. The file name is
// captured by value because the connection lasts as long as the engine, well beyond this call.
void SessionScripting::reportErrorsOf(script::ScriptControl &engine, const QString &scriptFile)
{
    QObject::connect(&engine, &script::ScriptControl::errorOccurred, &engine,
                     [scriptFile](const script::ScriptError &error) { ShowPostProcessingScriptError(error, scriptFile); });
}
