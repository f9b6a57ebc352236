#pragma once

#include <QMainWindow>

class CommandBar;
class CommandTool;
class frmCommandRepeater;
class frmVariableManager;
class QMdiArea;
class QTimer;

// The program's main window: session and tool windows live in its MDI area; its menus,
// pop-up menus and toolbars are the bands of abMenu.
class frmMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit frmMain(QWidget *parent = nullptr);
    ~frmMain() override;

    QMdiArea *mdiArea() const { return m_mdi; }
    CommandBar *abMenu() const { return m_abMenu; }
    // One-shot re-arrangement after a document unloads (100 ms).
    QTimer *tmrAutoResize() const { return m_tmrAutoResize; }
    // Arranges the document windows: 1 in full-width rows one above the other, 2 in
    // full-height columns side by side, 3 cascaded, 4 the active one maximized.
    void Arrange(qint32 arrangement);
    // The command repeater tool window, made with the main window.
    frmCommandRepeater *commandRepeater() const { return m_commandRepeater; }
    // The variable manager tool window, made with the main window.
    frmVariableManager *variableManager() const { return m_variableManager; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void toolClicked(CommandTool *tool);
    void tmrAutoResize_Timer();

    QMdiArea *m_mdi = nullptr;
    CommandBar *m_abMenu = nullptr;
    QTimer *m_tmrAutoResize = nullptr;
    frmCommandRepeater *m_commandRepeater = nullptr;
    frmVariableManager *m_variableManager = nullptr;
};
