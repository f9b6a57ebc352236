#pragma once

#include "tools/library/ModalToolWindow.h"

#include "platform/automation/Variant.h"

#include <QString>

class FlexGrid;

// The custom data format editor: a modal window over CustomDataFormatTable, one grid row
// per byte value 1 to 255 and one column per notation ("DEC", "HEX", "OCT", "BIN",
// "ASCII", "CUSTOM" for the codes 0 to 5). Choosing a cell (double-click, Enter or Space,
// or a click released on a cell) gives the selected rows the code of the current column;
// the custom texts are typed into the last column, the only one that can be edited. Edits
// are in the table at once; every close writes the table to FileCustomData.
//
// The grid's hidden fixed column 0 stands before the six notation columns, so the column of
// code c is gridColumn(c) = c + 1.
//
// A file that open cannot read leaves the table, the grid and FileCustomData as they were.
class frmCustomDataEditor : public ModalToolWindow
{
    Q_OBJECT
public:
    explicit frmCustomDataEditor(QWidget *parent = nullptr);
    ~frmCustomDataEditor() override;

    static constexpr int gridColumn(int code) { return code + 1; }
    // The title for the current FileCustomData.
    static QString titleText();

    // The ASCII column's text of byte value n: the control names of 0 to 32, otherwise the
    // character of that code.
    static QString GetAsciiName(qint16 n);
    // Gives the selected rows the code of the current column (ASCII only up to row 127).
    void ApplySelectedFormat();
    // Gives every byte 1 to 255 the code (ASCII only up to 127).
    void SetAllFormats(qint16 code);
    // Paints every row's marking and fills the custom column from the table.
    void ShowFormats();

    // A click on the tool with this key: new, open, save, close.
    void ToolClick(const QString &key);

    FlexGrid &grid() const { return *m_grid; }

    // Colours of the marking (red in the low byte).
    static constexpr quint32 kMarked = 0x80FF80;
    static constexpr quint32 kAlternateRows = 0xF0F0E6;
    static constexpr quint32 kGreyText = 0x80000011;
    static constexpr quint32 kWhite = 0xFFFFFF;

protected:
    void toolClicked(const QString &key) override { ToolClick(key); }
    // SaveFormPosition, then the table to FileCustomData.
    void closing() override;

private:
    void load();
    void paintRow(int n);
    void fileNew();
    void fileOpen();
    void fileSave();
    QString askFile(bool save, const QString &title, const QString &path, bool createPrompt) const;

    FlexGrid *m_grid = nullptr;
};

// value in binary, at least eight digits. A value with a fraction gives the box "Only Whole
// Numbers can be converted", any other failure the box "Error!"; both give an empty text.
QString WholeNumberToBinary(const automation::Variant &value);
