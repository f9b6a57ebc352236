#pragma once

#include "session/window/SessionClock.h"
#include "session/window/SessionTimers.h"
#include "session/window/SessionWidgets.h"
#include "session/window/SessionWindowState.h"

#include <QMainWindow>
#include <QPointer>

#include <memory>

class CommandTool;
class QMdiArea;
class QMdiSubWindow;
class SessionBinding;
class SessionLayout;

// The window of one open session inside the main window. Its constructor is the load;
// the registry puts it in an MDI sub-window and gives it its document number. It owns the
// window state, the controls, the timers and one part object per concern, runs the window's
// life (activation, focus, close teardown, unload) and hands every other public member to
// the part that owns it.
class frmSession : public QMainWindow
{
    Q_OBJECT
public:
    explicit frmSession(QWidget *parent = nullptr);
    ~frmSession() override;

    // What the parts share. Any part reads the state; writes go through stateForWrite().
    const SessionWindowState &state() const { return m_state; }
    SessionWindowState &stateForWrite() { return m_state; }
    SessionWidgets &widgets() { return m_widgets; }
    const SessionWidgets &widgets() const { return m_widgets; }
    SessionTimers &timers() { return m_timers; }
    SessionClock &clock() { return m_clock; }
    SessionLayout &layoutPart() { return *m_layout; }
    SessionBinding &binding() { return *m_binding; }

    // The MDI sub-window holding this window and its MDI area; nullptr while it stands alone.
    QMdiSubWindow *subWindow() const;
    QMdiArea *mdiArea() const;
    // The window's caption (the sub-window's title).
    void setCaption(const QString &caption);
    QString caption() const;
    // The window as scripts and calls by name see it (one object for the window's life).
    automation::ObjectRef automationObject();

    // Life of the window.
    void Form_Activate();
    void DeactivateFocus();
    void ActivateFocus();
    void abSession_ToolClick(CommandTool *tool);
    // Runs on every close request; the first one starts the teardown, whose last steps
    // follow a few queued turns later, after which the window closes for good.
    void CloseTeardown();
    // Deregistration, once the close has gone through.
    void Form_Unload();
    QVariant CloseMe();
    void ExitSession();
    // Emitted when the teardown has finished and the window is about to close for good.
    bool isTornDown() const { return m_state.bTornDown; }

    // Binding and saving.
    bool OpenSessionFile(const QString &sFile);
    bool OpenSessionObject(const SessionRef &oSess);
    void ApplySessionProperties(const SessionRef &objSess);
    void OpenSessionProperties();
    bool SaveSessionFile(const QString &sFile = QString());

    // Members of later parts.
    void InitiateReconnect();

signals:
    // The close teardown finished; the window closes right after.
    void tornDown();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void Form_Load();
    void finishTeardown();
    void activateInRegistry();
    void unloadFromRegistry();
    int activeTerminalSession() const;
    void watchSubWindow();

    SessionWindowState m_state;
    SessionTimers m_timers;
    SessionClock m_clock;
    SessionWidgets m_widgets;
    std::unique_ptr<SessionLayout> m_layout;
    std::unique_ptr<SessionBinding> m_binding;
    QPointer<QMdiSubWindow> m_watched;
    automation::ObjectRef m_object;
};
