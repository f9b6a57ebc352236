#pragma once

#include "platform/hooks/IWindowsHook.h"

#include <QMainWindow>
#include <QPointer>

#include <memory>

class CommandBar;
class CommandDispatcher;
class CommandTool;
class frmCommandLibrary;
class frmDataConvert;
class frmCommandRepeater;
class QDockWidget;
class frmVariableManager;
class QMdiArea;
class QMdiSubWindow;
class QTimer;
class frmManager;
namespace transports {
class SerialControl;
}

// The main window's load sequence has run in this process (it runs once).
extern bool MainLoaded;
// The command line held "nohook": the main window installs no hooks and session windows no
// keyboard hook.
extern bool NoKeyboardHook;

// The program's main window: session and tool windows live in its MDI area; its menus,
// pop-up menus and toolbars are the bands of abMenu.
class frmMain : public QMainWindow, public IWindowsHook
{
    Q_OBJECT
public:
    explicit frmMain(QWidget *parent = nullptr);
    ~frmMain() override;

    QMdiArea *mdiArea() const { return m_mdi; }
    CommandBar *abMenu() const { return m_abMenu; }
    // One-shot re-arrangement after a document unloads (100 ms).
    QTimer *tmrAutoResize() const { return m_tmrAutoResize; }
    // Arranges the document windows: 1 in rows one above the other, 2 in columns side by
    // side (in a grid of such lines where one line cannot hold them at their least sizes),
    // 3 cascaded within the area, 4 the active one maximized. The window the user works in
    // stays the active one, in front and in sight, with the keyboard where it was.
    void Arrange(qint32 arrangement);
    // GlobalMenuSelect: runs the command of a clicked tool of this bar or a session window's.
    CommandDispatcher &dispatcher() const { return *m_dispatcher; }
    // The tool windows made with the main window (none once the shut-down has unloaded them).
    frmCommandRepeater *commandRepeater() const;
    frmVariableManager *variableManager() const;
    frmCommandLibrary *commandLibrary() const;

    // ---- Load and shut-down (frmMainLoad.cpp) ----
    // The program is the active application (True from the start of the load).
    bool ApplicationHasFocus = false;
    // The shut-down has begun; it never returns to False.
    bool ProgramExiting = false;
    // The serial control the modem list asks for the installed modems.
    transports::SerialControl &COM() const { return *m_COM; }
    // The window whose dock areas hold the tool windows; its state is the docking layout.
    QMainWindow &DockFrame1() { return *this; }
    QTimer *tmrError() const { return m_tmrError; }
    QTimer *tmrFocus() const { return m_tmrFocus; }
    QTimer *tmrOpenDelay() const { return m_tmrOpenDelay; }
    QTimer *tmrLoad() const { return m_tmrLoad; }
    QTimer *tmrEnd() const { return m_tmrEnd; }
    // The session manager pane made by the load, while it exists.
    frmManager *managerWindow() const;
    // The docked tool windows the load made, by object name.
    QDockWidget *pane(const QString &objectName) const;

    // Whether showing a main window runs its load sequence. The program's start-up turns it
    // on; main windows made on their own (by the tests of other parts) only show.
    static void setLoadOnShow(bool on);

    // The load sequence: hooks, telephony check, ports, preferences, position, bars, docking
    // layout, tool windows and their files, then the documents of the command line, the last
    // session and the start-up sessions; one TRACE line before each step. The first showing
    // runs it; once it has run in the process a load writes its first line only.
    void MDIForm_Load();
    // The close: the hooks go (unless NoKeyboardHook), every document closes, then
    // ExitProgram(False) unless it already ran. Documents close over queued turns, so the
    // window goes after close() has returned; a close while this runs does nothing.
    void MDIForm_QueryUnload();
    void MDIForm_Unload();
    // Closes the documents, saves the position, the three tool files (not one whose read
    // failed at load), the docking layout, unloads the tool windows and dialogs that exist,
    // saves the preferences; unless doNotClose, closes the debug log, arms tmrEnd and closes
    // the window. Runs once at a time; the steps after the documents run once they are gone.
    void ExitProgram(bool doNotClose);
    // The recent-session list: the path heads it (when not empty), and popRecent and cbRecent
    // are rebuilt.
    void UpdateRecentSessionList(const QString &path);

    // ---- Hooks, focus, timers and toolbar controls (frmMainHooks.cpp) ----
    // The window-message hook (4): the application's activation; the program's focus moves
    // to the document that had it. The keyboard hook (2): Ctrl+Break sends a break on the
    // current document; Tab in a session window's terminal view is sent as a tab character.
    // Every other key returns at once. Always 0.
    int IWindowsHook_HookProc(int eType, const HookKeyInfo &key, bool &bConsume) override;
    void tmrError_Timer();
    void tmrFocus_Timer();
    void tmrOpenDelay_Timer();
    // Takes every queued hand-off of a second start, in arrival order: the window comes to
    // the front and a command that is not blank goes to OpenCommandLineItem, untrimmed.
    void tmrLoad_Timer();
    // The notifications of abMenu (the tool click goes to the dispatcher).
    void abMenu_GotFocus();
    void abMenu_ToolGotFocus(CommandTool *tool);
    void abMenu_ToolLostFocus(CommandTool *tool);
    // Answers the key code that goes on (0 drops the key).
    int abMenu_ToolKeyPress(CommandTool *tool, int keyAscii);
    void abMenu_ToolKeyDown(CommandTool *tool, int keyCode, Qt::KeyboardModifiers shift);
    // The user chose an entry of a combo: "groupbytes" sets the active session's grouping.
    void abMenu_ComboSelChange(CommandTool *tool);
    void abMenu_BandsChanged();
    // ---- end of hooks, focus, timers and toolbar controls ----

    void setVisible(bool visible) override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void setUpLoadAndShutDown();
    void tearDownLoadAndShutDown();
    void loadToolboxStates();
    QDockWidget *placePane(QDockWidget *dock, Qt::DockWidgetArea area);
    void arrangeFirstStartPanes();
    void panesFitTheScreen();
    void cascade(const QList<QMdiSubWindow *> &windows, const QRect &area);
    void finishExit(bool doNotClose);
    void connectBarNotifications();
    void unloadToolWindows();
    void saveToolboxStates();

    transports::SerialControl *m_COM = nullptr;
    QTimer *m_tmrError = nullptr;
    QTimer *m_tmrFocus = nullptr;
    QTimer *m_tmrOpenDelay = nullptr;
    QTimer *m_tmrLoad = nullptr;
    QTimer *m_tmrEnd = nullptr;
    QList<QPointer<QDockWidget>> m_panes;
    bool m_loadRan = false;
    bool m_layoutRestored = false;
    // The stored layout as read: put back once more when every pane exists.
    QByteArray m_storedLayout;
    bool m_closing = false;
    bool m_exitRunning = false;
    bool m_closeAccepted = false;
    // ---- end of load and shut-down ----

    void toolClicked(CommandTool *tool);
    void tmrAutoResize_Timer();

    QMdiArea *m_mdi = nullptr;
    CommandBar *m_abMenu = nullptr;
    QTimer *m_tmrAutoResize = nullptr;
    std::unique_ptr<CommandDispatcher> m_dispatcher;
    // The shut-down unloads the tool windows: these go with them.
    QPointer<frmCommandRepeater> m_commandRepeater;
    QPointer<frmVariableManager> m_variableManager;
    // ---- Tool windows (frmMainTools.cpp) ----
    // Makes the command library and installs the load, shut-down and command services of
    // the three grid tool windows; an entry installed already (by a test) is left alone.
    void installToolWindows();
    void removeToolWindowServices();
    QPointer<frmCommandLibrary> m_commandLibrary;
    QPointer<frmDataConvert> m_dataConverter;
};
