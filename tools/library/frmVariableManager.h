#pragma once

#include "tools/library/GridToolWindow.h"

#include <QString>
#include <QtGlobal>

class ToolSessionLinks;

// The variable manager: named values whose tokens ("[" + name + "]") the session windows
// replace in the commands they send while substitution is switched on
// (VariableManagerEnabled). Column 1 holds the name, column 2 the value.
class frmVariableManager : public GridToolWindow
{
    Q_OBJECT
public:
    explicit frmVariableManager(ToolSessionLinks &links, QWidget *parent = nullptr);
    ~frmVariableManager() override;

    // The data rows, a blank last row included.
    qint32 GetVariableCount() const;
    // Replaces the first token of each named row, in row order, by its value as stored;
    // true when one was replaced. Nothing while substitution is switched off.
    bool ProcessString(QString &sData) const;
    // Marks every later row of a name already used above (any letter case).
    void CheckVarNames();
    // Switches substitution on or off and shows the tool that switches it back.
    void setReplacementEnabled(bool enabled);
    // Shows the Enabled or the Disabled tool as VariableManagerEnabled says (the window is
    // made before the preferences are read; the load shows it again after).
    void ShowReplacementState();
    bool ControlKeyDown() const { return m_controlKeyDown; }

protected:
    QString pathSetting() const override;
    void setPathSetting(const QString &path) override;
    bool readFile(const QString &path) override;
    bool writeFile(const QString &path) override;
    void storeToolboxHidden(bool hidden) override;
    QString runtimeCopyText(int row) const override;
    QString dragText(int row, int col) const override;
    void cellChanged(int row, int col, bool typed) override;
    void gridDoubleClicked() override;
    bool gridKeyPressed(int key, int shift) override;
    void gridKeyReleased(int key, int shift) override;

private:
    ToolSessionLinks &m_links;
    bool m_controlKeyDown = false;
};
