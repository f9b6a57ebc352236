#pragma once

#include "tools/library/GridToolWindow.h"

#include <QString>

class ToolSessionLinks;

// The command library: commands with their descriptions, sent to the active terminal
// session by Enter or a double-click in runtime mode, dragged onto a session's command bar,
// and added from selected text (each addition saved at once). Column 1 holds the command,
// column 2 the description.
class frmCommandLibrary : public GridToolWindow
{
    Q_OBJECT
public:
    explicit frmCommandLibrary(ToolSessionLinks &links, QWidget *parent = nullptr);
    ~frmCommandLibrary() override;

    // Appends a command unless it is empty or listed already (same characters, same case),
    // then saves the whole library to FileCommandLibrary.
    void AddCommand(const QString &newCommand);
    // The hover tip's text for a data row.
    QString tipText(int row) const;
    // The row of the last hover tip (0 before the first).
    int tipRow() const { return m_tipRow; }
    static const QString &helpText();

protected:
    QString pathSetting() const override;
    void setPathSetting(const QString &path) override;
    bool readFile(const QString &path) override;
    bool writeFile(const QString &path) override;
    void storeToolboxHidden(bool hidden) override;
    void dropText(const QString &text) override;
    void gridDoubleClicked() override;
    bool gridKeyPressed(int key, int shift) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void sendSelected();
    void mouseMoved(int buttons);
    // The tip of the row the pointer was over goes (it left the rows, or is over one with
    // nothing to tell).
    void closeTip();

    ToolSessionLinks &m_links;
    int m_tipRow = 0;
};
