#pragma once

#include "platform/bars/BarDesign.h"

#include <QDockWidget>
#include <QString>

#include <functional>
#include <span>
#include <utility>
#include <vector>

class CommandBar;
class FlexGrid;
class QMainWindow;

// The design that sets a grid tool window apart from the others.
struct GridToolDesign {
    QString tag;      // the window's Tag, which drags carry: "frmCommandLibrary"
    QString caption;  // " Command Library"
    QString toolBand; // the tool band ("mnuCL"); the pop-up band is "popup"
    std::span<const BarDesignRow> bar; // both bands and their tools
    QString column1, column2;          // header texts of the two entry columns
    Qt::DockWidgetArea firstEdge = Qt::LeftDockWidgetArea;
    // The file commands.
    QString newTitle, openTitle, saveTitle;
    QString filter;           // "Zelmor Command Library File (*.zcl)|*.zcl"
    QString missingFileTitle; // the box of open for a file that does not exist
};

// A tool window holding a grid of entries: the docking pane FDPane1 (this object; its
// object name is fixed, "<tag>.FDPane1", for the main window's saved layout), carrying a
// body with the command bar (a tool band and the pop-up band "popup") above the grid.
//
// Row 0 is the header and column 0 the row number ("#"); columns 1 and 2 hold an entry.
// The grid's selection style is the mode, and every handler asks it:
//   - runtime mode (whole rows, list-box style): rows are picked and used, nothing is
//     edited, column 0 is hidden, empty rows are removed on entry;
//   - editor mode (free cells): cells below the header are edited, column 0 is shown and
//     one blank row (empty column 1) always ends the grid.
//
// Tool clicks run the tool table by the clicked tool's lower-case key: the first match
// runs, and the bar is laid out again unless the action failed or a file dialog was
// cancelled (then the click ends silently). Other handlers pass failures over.
//
// The file commands save the current file before switching to another; a file that open
// cannot read leaves the grid (rows, colours, widths) and the path setting as they were.
// Text that the document files cannot hold (control codes) is dropped from typed and
// pasted cells. Activation and focus set DocumentRegistry.LastActiveDocID to 0.
class GridToolWindow : public QDockWidget
{
    Q_OBJECT
public:
    explicit GridToolWindow(const GridToolDesign &design, QWidget *parent = nullptr);
    ~GridToolWindow() override;

    const QString &Tag() const { return m_design.tag; }
    FlexGrid &grid() const { return *m_grid; }
    CommandBar &bar() const { return *m_bar; }
    QMainWindow &body() const { return *m_body; }
    bool isEditorMode() const;

    // The docking pane's visibility.
    bool PaneVisible() const;
    void setPaneVisible(bool visible);
    // Puts the pane into main: where the main window's restored layout has it, else at the
    // window's first edge.
    void dockInto(QMainWindow &main);

    // Keeps one blank row at the end (column 1 of the last row empty).
    void CheckAvailableRow();
    // True: editor mode; False: runtime mode. Sets the tools of both bands to match.
    void EditGrid(bool bEnabled);
    // The selected row's entry text (runtime mode) or the selected cell's text (editor
    // mode) to the clipboard.
    void Copy();
    // In editor mode the clipboard's text into the selected cell.
    void Paste();
    // Hides or shows the tool band and stores the choice.
    void HideToolbox(bool bHide);
    // Removes every row whose columns 1 and 2 hold only blanks (spaces; other white space
    // is text).
    void ClearErroniousRows();

    // What a click on the tool with this key does.
    void ToolClick(const QString &key);

protected:
    // The window's document: its path setting, reader and writer.
    virtual QString pathSetting() const = 0;
    virtual void setPathSetting(const QString &path) = 0;
    virtual bool readFile(const QString &path) = 0;
    virtual bool writeFile(const QString &path) = 0;
    virtual void storeToolboxHidden(bool hidden) = 0;

    // Runtime copy and drag text of a data row; column 1 unless a window says otherwise.
    virtual QString runtimeCopyText(int row) const;
    virtual QString dragText(int row, int col) const;
    // Whether a press (not the right button) in runtime mode may start a drag.
    virtual bool pressStartsDrag() const { return true; }
    // A text dropped on the grid; DragSourceTag is cleared afterwards in every case.
    virtual void dropText(const QString &) {}
    // A cell changed through typing (typed) or pasting, before the blank-row check.
    virtual void cellChanged(int, int, bool) {}
    virtual void gridDoubleClicked() {}
    // True consumes the key.
    virtual bool gridKeyPressed(int, int) { return false; }
    virtual void gridKeyReleased(int, int) {}

    // Adds a tool of the window's own after the shared ones.
    void addTool(const QString &key, std::function<void()> action);
    // Shows or hides a tool of a band; a tool the band lacks is passed over.
    void setToolVisible(const QString &band, const QString &key, bool visible);

    bool event(QEvent *event) override;

private:
    void fileNew();
    void fileOpen();
    void fileSave();
    QString askFile(bool save, const QString &title, bool createPrompt);
    void saveBeforeSwitching(const QString &chosen);
    void addRow();

    GridToolDesign m_design;
    QMainWindow *m_body = nullptr;
    CommandBar *m_bar = nullptr;
    FlexGrid *m_grid = nullptr;
    std::vector<std::pair<QString, std::function<void()>>> m_tools;
};
