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

// What every part of one session window shares: the window itself, the window as the
// document registry and the bars know it (its session, its number, its sub-window and the
// commands the menus give it), its state, its controls, its timers and its clock. The
// window owns it and hands it to each part; the parts reach each other only through the
// ports of SessionPorts.h. Any part reads the state; writes go through stateForWrite().
class SessionCore
{
public:
    SessionCore(QMainWindow &window, ISessionDocument &document);

    QMainWindow &window() const { return m_window; }
    ISessionDocument &document() const { return m_document; }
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

private:
    QMainWindow &m_window;
    ISessionDocument &m_document;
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
// sent to it): empty once the window is gone.
class SessionHandle
{
public:
    SessionHandle() = default;
    explicit SessionHandle(SessionCore &core);

    explicit operator bool() const { return !m_window.isNull(); }
    SessionCore *operator->() const { return get(); }
    SessionCore *get() const { return m_window ? m_core : nullptr; }

private:
    QPointer<QMainWindow> m_window;
    SessionCore *m_core = nullptr;
};
