#pragma once

#include <QMainWindow>

class QMdiArea;

// The program's main window: session and tool windows live in its MDI area.
class frmMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit frmMain(QWidget *parent = nullptr);
    QMdiArea *mdiArea() const { return m_mdi; }

private:
    QMdiArea *m_mdi = nullptr;
};
