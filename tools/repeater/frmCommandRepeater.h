#pragma once

#include "tools/library/IRepeaterImportTarget.h"

#include <QDockWidget>
#include <QPointer>
#include <QString>
#include <QtGlobal>

class clsTimer;
class CommandBar;
class FlexGrid;
class QLabel;
class QMainWindow;
class QTabWidget;
class RepeaterEngine;
class ToolFileImporter;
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
    // True: editor mode (cells edited, a blank last row); False: runtime mode (commands
    // used, empty rows dropped). Shows the tools of each mode.
    void EditGrid(bool bEnabled) override;
    int currentTab() const override;
    void setCurrentTab(int tab) override;
    bool EditMode() const { return m_editMode; }
    bool ControlKeyDown() const { return m_controlKeyDown; }

    // Grid 0 or 1: a blank last row when the last is in use; the empty rows removed.
    void CheckAvailableRow(int index);
    void ClearErroniousRows(int index);
    // Marks every later row of a variable name already used above (any letter case).
    void CheckVarNames();

    void Copy();
    void Paste();
    void HideToolbox(bool bHide);
    // What a click on the tool with this key does; the first step that fails ends it.
    void ToolClick(const QString &key);
    // Places the tab strip, the state picture and the status line.
    void layoutControls();

    // The controls.
    CommandBar &abCR() const { return *m_bar; }
    QTabWidget &tabMain() const { return *m_tabs; }
    QLabel &imgTransport() const { return *m_picture; }
    QLabel &lblStatus() const { return *m_status; }
    clsTimer &tmrCycle() const { return *m_timer; }
    QMainWindow &body() const { return *m_body; }
    RepeaterEngine &engine() const { return *m_engine; }
    ToolSessionLinks &links() const { return m_links; }

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildGrids();
    void wireGrid(int index);
    bool gridKeyPressed(int index, int key, int shift);
    void afterEdit(int index, int row, int col);
    void cellChanged(int row, int col, FlexGrid &grid);
    // The next (or previous) ticked row with a command after the cursor row, sent.
    void sendNeighbour(bool forward);
    void saveBeforeSwitching(const QString &chosen);
    void fileNew();
    void fileOpen();
    void fileImport(bool variables);
    void importVariables(const QString &path);
    void fileSave();
    void addRow();
    void setToolVisible(const QString &band, const QString &key, bool visible);

    ToolSessionLinks &m_links;
    QMainWindow *m_body = nullptr;
    CommandBar *m_bar = nullptr;
    QTabWidget *m_tabs = nullptr;
    FlexGrid *m_grids[2] = {};
    QLabel *m_picture = nullptr;
    QLabel *m_status = nullptr;
    clsTimer *m_timer = nullptr;
    RepeaterEngine *m_engine = nullptr;
    bool m_editMode = false;
    bool m_controlKeyDown = false;
    QPointer<ToolFileImporter> m_import; // a variables file being imported
};
