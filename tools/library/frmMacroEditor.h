#pragma once

#include "tools/library/ModalToolWindow.h"

class FlexGrid;

// The macro editor: a modal window over a working copy of MacroTable in a grid ("#",
// "Enabled", "Macro Command", "Name"; the row numbers always show, every cell below the
// header can be edited). The grid goes back into the table and the file FileMacros at new,
// save and every close, and the close rebuilds the macro menu; new and open replace the
// grid without storing it first.
//
// Only rows with both a name and a command are stored, packed from slot 1: a row with a
// name and no command would end the file's list and lose the macros below it. The grid
// never holds more than 50 rows: the blank row stops at 50 and add refuses at 50. An open
// that cannot read its file puts the table back as it was and refills the grid from it, so
// the current file never receives another file's macros.
class frmMacroEditor : public ModalToolWindow
{
    Q_OBJECT
public:
    static constexpr int colEnabled = 1;
    static constexpr int colCommand = 2;
    static constexpr int colName = 3;

    explicit frmMacroEditor(QWidget *parent = nullptr);
    ~frmMacroEditor() override;

    // Appends a blank row while the grid has 1 to 49 rows and its last one is in use.
    void CheckAvailableRow();

    // A click on the tool with this key: new, open, save, add, remove, up, down, close.
    void ToolClick(const QString &key);

    FlexGrid &grid() const { return *m_grid; }

protected:
    void toolClicked(const QString &key) override { ToolClick(key); }
    // SaveFormPosition, the grid into the table and the file, RebuildMacroMenu.
    void closing() override;

private:
    void FillGridFromMacroTable();
    void StoreGridInMacroTable();
    void afterEdit(int row, int col);
    void fileNew();
    void fileOpen();
    void fileSave();
    void addRow();
    QString askFile(bool save, const QString &title, bool createPrompt) const;

    FlexGrid *m_grid = nullptr;
};
