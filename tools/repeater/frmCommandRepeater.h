#pragma once

#include "tools/library/IRepeaterImportTarget.h"

#include <QDockWidget>
#include <QString>
#include <QtGlobal>

class clsTimer;
class CommandBar;
class FlexGrid;
class QLabel;
class QMainWindow;
class QTabWidget;
class RepeaterEngine;
class ToolSessionLinks;

// The command repeater tool window: a docking pane (FDPane1, this object) whose body holds
// the command bar abCR, the tab strip tabMain with the command grid grid(0) and the variable
// grid grid(1), the state picture imgTransport and the status line lblStatus. The engine
// (RepeaterEngine) is its part object; the members below forward to it.
//
// Sessions are reached through the links it is given: the registry's figures and the main
// window's send services.
class frmCommandRepeater : public QDockWidget, public IRepeaterImportTarget
{
    Q_OBJECT
public:
    explicit frmCommandRepeater(ToolSessionLinks &links, QWidget *parent = nullptr);
    ~frmCommandRepeater() override;

    static const QString &Tag();

    // Run settings and counters.
    bool SendEntireList() const;
    void setSendEntireList(bool value);
    bool Continuous() const;
    void setContinuous(bool value);
    qint32 Cycles() const;
    void setCycles(qint32 value);
    qint32 Delay() const;
    void setDelay(qint32 value);
    qint32 Current() const;
    qint32 Remaining() const;
    qint32 CmdListPosition() const;
    bool ResetCycleEnabled() const;
    void setResetCycleEnabled(bool value);
    qint32 ResetCycleCount() const;
    void setResetCycleCount(qint32 value);
    qint32 SendCommandOn() const;
    void setSendCommandOn(qint32 value);
    QString DataSendOn() const;
    void setDataSendOn(const QString &value);
    qint32 RepeaterState() const;
    bool SendToAllSessions() const;
    void setSendToAllSessions(bool value);

    void StartRepeater(qint32 n);
    void StopRepeater();
    void PauseRepeater();
    void ProcessRepeaterCommands();
    void ProcessRepeaterCommandsBACK();
    void ProcessRepeaterVariables();
    void ProcessRepeaterVariablesBACK();
    void ResetRepeaterVariables() override;
    void NextCMDRepeaterCMD();
    void PrevCMDRepeaterCMD();
    bool RepeaterSendData(const QString &text);
    bool IsAvailableTerminalSession() const;
    void XportFeedback(qint32 State);
    void UpdateTrackingFeedback();
    qint32 GetVariableCount() const;
    bool ProcessString(QString &sData) const;
    void ReceiveData(const QString &sData);
    void AddCommand(const QString &newCommand);

    // The importers' view of the window.
    FlexGrid &grid(int index) override;
    void EditGrid(bool bEnabled) override;
    int currentTab() const override;
    void setCurrentTab(int tab) override;

    // The controls.
    CommandBar &abCR() const { return *m_bar; }
    QTabWidget &tabMain() const { return *m_tabs; }
    QLabel &imgTransport() const { return *m_picture; }
    QLabel &lblStatus() const { return *m_status; }
    clsTimer &tmrCycle() const { return *m_timer; }
    QMainWindow &body() const { return *m_body; }
    RepeaterEngine &engine() const { return *m_engine; }
    ToolSessionLinks &links() const { return m_links; }

private:
    void buildGrids();

    ToolSessionLinks &m_links;
    QMainWindow *m_body = nullptr;
    CommandBar *m_bar = nullptr;
    QTabWidget *m_tabs = nullptr;
    FlexGrid *m_grids[2] = {};
    QLabel *m_picture = nullptr;
    QLabel *m_status = nullptr;
    clsTimer *m_timer = nullptr;
    RepeaterEngine *m_engine = nullptr;
};
