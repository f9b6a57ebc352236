#pragma once

#include <QMainWindow>

class CommandBar;
class CommandTool;
class QMdiArea;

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

private:
    void toolClicked(CommandTool *tool);

    QMdiArea *m_mdi = nullptr;
    CommandBar *m_abMenu = nullptr;
};
