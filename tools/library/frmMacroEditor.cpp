/*
 * Edits the program's macros in a grid. MacroTable is the shared list: it is copied into the grid
 * on opening, and edits stay in the grid until New, Save or closing the window copies them back
 * and writes the file named in objPreferences.FileMacros. That path must therefore be set before
 * the grid is stored. Whatever changes the grid also tries to keep to the table's fixed number of
 * slots.
 */
#include "tools/library/frmMacroEditor.h"

#include "tools/library/MacroTableArray.h"
#include "tools/library/modXMLMacros.h"

#include "documents/DocumentServices.h"
#include "foundation/clsFileIO.h"
#include "foundation/modGrid.h"
#include "platform/bars/CommandBand.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/Prompts.h"
#include "preferences/clsProgramPreferences.h"

#include <QFileInfo>

namespace {

constexpr int kToolbar = CommandBand::Toolbar;

// The keys are the words ToolClick compares with; a tool added here does nothing until it has a
// branch there.
const BarDesignRow kBar[] = {
    {.band = "mnuME", .kind = kToolbar, .caption = "Macro Editor"},
    {.band = "mnuME", .key = "new", .caption = "New"},
    {.band = "mnuME", .key = "open", .caption = "Open"},
    {.band = "mnuME", .key = "save", .caption = "Save"},
    {.band = "mnuME", .key = "add", .caption = "Add"},
    {.band = "mnuME", .key = "remove", .caption = "Remove"},
    {.band = "mnuME", .key = "up", .caption = "Up"},
    {.band = "mnuME", .key = "down", .caption = "Down"},
    {.band = "mnuME", .key = "close", .caption = "Close"},
};

const QString kFilter = QStringLiteral("Zelmor Macro File (*.zmf)|*.zmf");

} // namespace

frmMacroEditor::frmMacroEditor(QWidget *parent)
    : ModalToolWindow(QStringLiteral("frmMacroEditor"), kBar, parent)
    , m_grid(new FlexGrid)
{
    setWindowTitle(QStringLiteral("Macro Editor"));
    setCentralWidget(m_grid);
    bar().setObjectName(QStringLiteral("ActiveBar21"));
    resize(420, 360);

    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setCols(4);
    m_grid->setRows(1);
    const char *headers[] = {"#", "Enabled", "Macro Command", "Name"};
    const int widths[] = {360, 705, 2805, 1530};
    for (int c = 0; c < 4; ++c) {
        m_grid->setText(0, c, QString::fromLatin1(headers[c]));
        m_grid->setColumnWidth(c, widths[c]);
    }
    m_grid->setColumnKind(colEnabled, FlexGrid::BooleanColumn);
    m_grid->setSelectionMode(FlexGrid::SelectionFree);
    m_grid->setEditable(true);

    // The heading row is part of the grid, so editing it has to be cancelled here.
    connect(m_grid, &FlexGrid::beforeEdit, this, [](int row, int, bool *cancel) {
        if (row < 1)
            *cancel = true;
    });
    connect(m_grid, &FlexGrid::afterEdit, this, [this](int row, int col) { afterEdit(row, col); });

    // The position service is optional and is tested before it is called.
    passOver([this] {
        if (documentServices().restoreFormPosition)
            documentServices().restoreFormPosition(this);
    });
    passOver([this] { FillGridFromMacroTable(); });
}

frmMacroEditor::~frmMacroEditor() = default;

void frmMacroEditor::FillGridFromMacroTable()
{
    m_grid->setRows(1);
    for (int n = 1; n <= MacroTableArray::kSlots; ++n) {
        // The row is added before its slot is looked at, so the first incomplete slot ends the
        // list but leaves a blank row for typing. Two macros give rows 1 and 2 filled and row 3
        // blank; a full table gives no blank row.
        m_grid->addRow(QString::number(n));
        const MacroEntry &entry = MacroTable[n];
        if (entry.name.isEmpty() || entry.command.isEmpty())
            break;
        m_grid->setText(n, colEnabled, entry.enabled ? QStringLiteral("1") : QStringLiteral("0"));
        m_grid->setText(n, colName, entry.name);
        m_grid->setText(n, colCommand, entry.command);
    }
}

void frmMacroEditor::StoreGridInMacroTable()
{
    // Counts the macros stored, not the rows passed: with rows 1 and 3 filled and row 2 blank, row
    // 3 goes into slot 2, and no gap ends the list early.
    int n = 0;
    for (int row = 1; row < m_grid->rows(); ++row) {
        const QString name = m_grid->text(row, colName);
        const QString command = m_grid->text(row, colCommand);
        // A named row without a command would end the file's list before the rows below.
        if (name.isEmpty() || command.isEmpty())
            continue;
        // When the slots run out, n is left at kSlots + 1 and the clearing loop below has nothing
        // to do.
        if (++n > MacroTableArray::kSlots)
            break;
        MacroTable[n] = {name, command, FlexGrid::isTrueText(m_grid->text(row, colEnabled))};
    }
    // Slots behind the last macro are emptied, or macros removed from the grid would live on in
    // the table and be saved again.
    for (int slot = n + 1; slot <= MacroTableArray::kSlots; ++slot)
        MacroTable[slot] = {};
    SaveMacroFile(objPreferences.FileMacros);
}

void frmMacroEditor::afterEdit(int row, int col)
{
    passOver([&] {
        // Ticking the box must not be overruled by the rule below. This leaves only the lambda, so
        // the check for a free row still runs.
        if (col == colEnabled)
            return;
        // Filling a name or command enables the macro and emptying one disables it. Typing "show
        // ver" as the command of a blank row sets "1" and makes "show ver" its name too.
        m_grid->setText(row, colEnabled, m_grid->text(row, col).isEmpty() ? QStringLiteral("0") : QStringLiteral("1"));
        if (col == colCommand && m_grid->text(row, colName).isEmpty())
            m_grid->setText(row, colName, m_grid->text(row, colCommand));
        else if (col == colName && m_grid->text(row, colCommand).isEmpty())
            m_grid->setText(row, colCommand, m_grid->text(row, colName));
    });
    passOver([this] { CheckAvailableRow(); });
}

void frmMacroEditor::CheckAvailableRow()
{
    const int count = m_grid->rows() - 1;
    // The count leaves out the heading. One slot must still be free, since the row added below
    // would otherwise have no place in the table.
    if (count < 1 || count > MacroTableArray::kSlots - 1)
        return;
    const int last = m_grid->rows() - 1;
    // A last row with neither name nor command already serves as the free one.
    if (m_grid->text(last, colName).isEmpty() && m_grid->text(last, colCommand).isEmpty())
        return;
    m_grid->addRow(QStringLiteral("new"));
    modGrid::RenumberGridRows(*m_grid);
}

void frmMacroEditor::ToolClick(const QString &key)
{
    const QString name = key.toLower();
    // Whatever a step throws ends that step here and does not reach the caller. An unknown key
    // does nothing.
    try {
        if (name == u"new")
            fileNew();
        else if (name == u"open")
            fileOpen();
        else if (name == u"save")
            fileSave();
        else if (name == u"add")
            addRow();
        else if (name == u"remove")
            modGrid::DeleteGridRows(*m_grid);
        else if (name == u"up")
            modGrid::MoveGridRowsUp(*m_grid);
        else if (name == u"down")
            modGrid::MoveGridRowsDown(*m_grid);
        else if (name == u"close")
            close();
    } catch (...) {
    }
}

QString frmMacroEditor::askFile(bool save, const QString &title, bool createPrompt) const
{
    // The dialog starts in the folder of the current macro file, with its name filled in.
    return ModalToolWindow::askFile(save, title, objFileIO.ExtractDirectoryPath(objPreferences.FileMacros),
                                    QFileInfo(objPreferences.FileMacros).fileName(), kFilter, createPrompt);
}

void frmMacroEditor::fileNew()
{
    const QString chosen = askFile(true, QStringLiteral("Enter NEW Macros File:"), true);
    // The new path comes before the store below; the other way round, the old file would be
    // overwritten with the empty list.
    objPreferences.FileMacros = chosen;
    m_grid->setRows(1);
    // One blank row is left for typing. The store skips it, so every slot of MacroTable is
    // cleared.
    m_grid->addRow(QStringLiteral("new"));
    modGrid::RenumberGridRows(*m_grid);
    StoreGridInMacroTable();
}

void frmMacroEditor::fileOpen()
{
    const QString chosen = askFile(false, QStringLiteral("Enter Macros File to OPEN:"), false);
    if (!objFileIO.FileExists(chosen)) {
        ui::prompts().msgBox(QStringLiteral("Error! File Not Found!"), ui::vbOKOnly | ui::vbCritical,
                             QStringLiteral("OPEN Macro File"));
        return;
    }
    // A file that cannot be read leaves none of its macros behind: the close would write
    // them into the current file.
    const MacroTableArray before = MacroTable;
    // RecallMacros is given a copy, so the preference takes the path exactly as it was chosen.
    QString path = chosen;
    if (RecallMacros(path))
        objPreferences.FileMacros = chosen;
    else
        MacroTable = before;
    // The grid is filled again in either case and so agrees with the table, whether newly read or
    // put back.
    FillGridFromMacroTable();
}

void frmMacroEditor::fileSave()
{
    objPreferences.FileMacros = askFile(true, QStringLiteral("Enter Macros File to SAVE:"), false);
    StoreGridInMacroTable();
}

void frmMacroEditor::addRow()
{
    const int row = m_grid->row();
    // The grid never holds more rows than the table has slots.
    if (row < 1 || m_grid->rows() - 1 >= MacroTableArray::kSlots)
        return;
    // The new row takes the selected row's index, so selecting that index next opens the new row's
    // name for editing.
    m_grid->addRow(QStringLiteral("new"), row);
    modGrid::RenumberGridRows(*m_grid);
    m_grid->select(row, colName);
    m_grid->editCell();
}

void frmMacroEditor::closing()
{
    passOver([this] {
        if (documentServices().saveFormPosition)
            documentServices().saveFormPosition(this);
    });
    // The store comes before the menu is rebuilt, so that MacroTable already holds the grid's
    // macros by then.
    passOver([this] { StoreGridInMacroTable(); });
    passOver([] { RebuildMacroMenu(); });
}
