#pragma once

#include "documents/ISessionDocument.h"
#include "session/core/SessionClock.h"
#include "session/core/SessionSteps.h"
#include "session/core/SessionTimers.h"
#include "session/core/SessionWidgets.h"
#include "session/core/SessionWindowState.h"

#include <QMainWindow>
#include <QPointer>

class QMdiArea;
class QMdiSubWindow;

// The window as the main window's document registry knows it: its number, its MDI
// sub-window (and that sub-window's state), its caption, and the session file and name it
// shows. Facts only: the window's commands are reached through the ports.
class SessionDocumentFacts
{
public:
    explicit SessionDocumentFacts(IDocumentWindow &document)
        : m_document(document)
    {
    }

    // The number in the registry; 0 for a window never registered.
    qint32 number() const { return m_document.DocumentID; }
    // nullptr while the window stands alone.
    QMdiSubWindow *subWindow() const { return m_document.subWindow(); }
    // 0 normal, 1 minimized, 2 maximized.
    void setWindowState(qint32 state) const { m_document.setWindowState(state); }
    void setCaption(const QString &caption) const { m_document.setCaption(caption); }
    QString sessionName() const { return m_document.SessionName; }
    // The session file shown and the session's name, as the registry finds the window by them.
    void setSessionFile(const QString &file, const QString &name) const
    {
        m_document.sessionFile = file;
        m_document.SessionName = name;
    }

private:
    IDocumentWindow &m_document;
};

// What every part of one session window shares: the window itself, its document's facts
// and bound session, its state, its controls, its timers and its clock. The window owns it
// and hands it to each part; the parts reach each other only through the ports of
// SessionPorts.h. Any part reads the state; writes go through stateForWrite().
class SessionCore
{
public:
    SessionCore(QMainWindow &window, ISessionDocument &document);

    QMainWindow &window() const { return m_window; }
    const SessionDocumentFacts &document() const { return m_facts; }
    // The bound settings; empty until bound, released at unload.
    SessionRef &session() const { return m_document.objSession; }
    // The MDI area holding the window; nullptr while it stands alone.
    QMdiArea *mdiArea() const;

    const SessionWindowState &state() const { return m_state; }
    SessionWindowState &stateForWrite() { return m_state; }
    SessionWidgets &widgets() { return m_widgets; }
    const SessionWidgets &widgets() const { return m_widgets; }
    SessionTimers &timers() { return m_timers; }
    SessionClock &clock() { return m_clock; }
    const SessionClock &clock() const { return m_clock; }
    // A reconnect (or reboot) cycle runs: the connection goes down and is made again without
    // the user, who may go on typing meanwhile.
    bool reconnecting() const { return m_timers.tmrRC.Enabled(); }

private:
    QMainWindow &m_window;
    ISessionDocument &m_document;
    SessionDocumentFacts m_facts;
    SessionWindowState m_state;
    SessionTimers m_timers;
    SessionClock m_clock;
    SessionWidgets m_widgets;
};

// A step of a part of the window: see sessionStep in SessionSteps.h.
template<typename F>
void sessionStep(const SessionCore &core, F &&step, const char *file = __builtin_FILE(),
                 const char *function = __builtin_FUNCTION(), int line = __builtin_LINE()) noexcept
{
    sessionStep(core.window(), std::forward<F>(step), file, function, line);
}

// A session window held by something that may outlive it (a dialog it opened, a file being
// sent to it): empty once the window has begun to close (it stays until a box or dialog
// that waits for the user is answered, but takes nothing more) and once it is gone.
class SessionHandle
{
public:
    SessionHandle() = default;
    explicit SessionHandle(SessionCore &core);

    explicit operator bool() const { return get() != nullptr; }
    SessionCore *operator->() const { return get(); }
    SessionCore *get() const { return m_window && !m_core->state().bClosing ? m_core : nullptr; }

private:
    QPointer<QMainWindow> m_window;
    SessionCore *m_core = nullptr;
};

// One port of a session window, held by something that may outlive the window (a dialog it
// opened, a file being sent to it): empty, as a SessionHandle is, once the window has begun
// to close.
template<class Port>
class SessionPortHandle
{
public:
    SessionPortHandle() = default;
    SessionPortHandle(SessionCore &core, Port &port)
        : m_window(&core.window())
        , m_core(&core)
        , m_port(&port)
    {
    }

    explicit operator bool() const { return core() != nullptr; }
    Port *operator->() const { return core() ? m_port : nullptr; }
    // The window's core, for its state.
    SessionCore *core() const { return m_window && !m_core->state().bClosing ? m_core : nullptr; }

private:
    QPointer<QMainWindow> m_window;
    SessionCore *m_core = nullptr;
    Port *m_port = nullptr;
};
