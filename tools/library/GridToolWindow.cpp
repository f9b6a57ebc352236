/*
 * Runs a dockable window that shows entries in a grid, with a command bar for editing, clipboard
 * and file work. The constructor builds the widgets and ties grid and bar signals to handlers,
 * many of which end in virtual methods that a derived window supplies. Bar clicks go through
 * ToolClick to a table of actions. EditGrid switches between picking and editing by changing the
 * grid's selection mode, which the other handlers then consult. The file commands combine a
 * dialog, the derived window's reader and writer, and a snapshot of the grid.
 */
#include "tools/library/GridToolWindow.h"

#include "tools/library/GridSnapshot.h"
#include "tools/library/ToolFileDialog.h"
#include "tools/library/ToolListRows.h"
#include "tools/library/ToolDocumentFile.h"

#include "documents/DocumentRegistry.h"
#include "documents/DragSourceTag.h"
#include "foundation/clsFileIO.h"
#include "foundation/modGrid.h"
#include "platform/bars/CommandBand.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/Prompts.h"
#include "preferences/clsProgramPreferences.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QVBoxLayout>

namespace {

const QString kPopup = QStringLiteral("popup");
constexpr int kTwipsPerInch = 1440;
// The grid's design: column widths, the background of every other row (red low).
constexpr int kColumnWidths[] = {330, 1485, 1695};
constexpr quint32 kAlternateRows = 0xF0F0E6;
// The grid stands this far below the tool band and this far from the sides.
constexpr int kGapBelowBand = 40;
constexpr int kSideOffset = 60;

// Adding half an inch's worth of twips before the division rounds to the nearest pixel: at 96 dpi,
// 40 twips give (3840 + 720) / 1440 = 3, where plain division would give 2.
int pixels(const QWidget *widget, int twips)
{
    return (twips * widget->logicalDpiY() + kTwipsPerInch / 2) / kTwipsPerInch;
}

} // namespace

GridToolWindow::GridToolWindow(const GridToolDesign &design, QWidget *parent)
    : QDockWidget(parent)
    , m_design(design)
    , m_body(new QMainWindow)
    , m_grid(new FlexGrid)
{
    setObjectName(m_design.tag + QStringLiteral(".FDPane1"));
    setWindowTitle(m_design.caption);
    setAllowedAreas(Qt::AllDockWidgetAreas);
    setWidget(m_body);
    // A QMainWindow is a top-level window by default; this flag makes it an ordinary child that
    // can sit inside the dock pane.
    m_body->setWindowFlags(Qt::Widget);

    auto *holder = new QWidget;
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(pixels(this, kSideOffset), pixels(this, kGapBelowBand), pixels(this, kSideOffset), 0);
    layout->addWidget(m_grid);
    m_body->setCentralWidget(holder);

    m_grid->setRows(1);
    m_grid->setCols(3);
    m_grid->setText(0, 0, QStringLiteral("#"));
    m_grid->setText(0, 1, m_design.column1);
    m_grid->setText(0, 2, m_design.column2);
    for (int c = 0; c < 3; ++c)
        m_grid->setColumnWidth(c, kColumnWidths[c]);
    m_grid->setBackColorAlternate(kAlternateRows);
    m_grid->setSelectionMode(FlexGrid::SelectionListBox);
    m_grid->setEditable(true); // the before-edit rule decides
    m_grid->setDropsAccepted(true);

    m_bar = new CommandBar(m_body);
    buildBar(*m_bar, m_design.bar);
    objPreferences.ApplyMenuFont(*m_bar);
    connect(m_bar, &CommandBar::toolClicked, this, [this](CommandTool *tool) { ToolClick(tool->key()); });

    // Refuses edits in runtime mode and on the header row, which lets the grid itself stay
    // editable all the time.
    connect(m_grid, &FlexGrid::beforeEdit, this, [this](int row, int, bool *cancel) {
        if (!isEditorMode() || row < 1)
            *cancel = true;
    });
    connect(m_grid, &FlexGrid::afterEdit, this, [this](int row, int col) {
        try {
            const QString text = m_grid->text(row, col);
            // Cleaned before cellChanged is called, so a derived window reads the text that can be
            // stored. The cell is rewritten only if something was dropped.
            const QString kept = ToolDocumentFile::withoutNonXmlCharacters(text);
            if (kept != text)
                m_grid->setText(row, col, kept);
            cellChanged(row, col, true);
        } catch (...) {
        }
        // Stands outside the try block, so the blank last row is kept up even when cellChanged
        // fails.
        CheckAvailableRow();
    });
    // The right button opens the pop-up band in both modes. Other buttons arm a drag in runtime
    // mode only, because in editor mode a press serves to select cells.
    connect(m_grid, &FlexGrid::mousePressed, this, [this](int button, int, int, int) {
        try {
            if (button == Qt::RightButton)
                m_bar->band(kPopup)->popup();
            else if (!isEditorMode() && pressStartsDrag())
                m_grid->armDrag();
        } catch (...) {
        }
    });
    connect(m_grid, &FlexGrid::dragStarting, this, [this](QString *text) {
        const int row = m_grid->rowSel();
        // With the header selected, neither the drag text nor DragSourceTag is touched.
        if (row < 1)
            return;
        DragSourceTag = m_design.tag;
        *text = dragText(row, m_grid->colSel());
    });
    connect(m_grid, &FlexGrid::textDropped, this, [this](const QString &text) {
        try {
            dropText(text);
        } catch (...) {
        }
        DragSourceTag.clear();
    });
    connect(m_grid, &FlexGrid::doubleClicked, this, [this] {
        try {
            gridDoubleClicked();
        } catch (...) {
        }
    });
    connect(m_grid, &FlexGrid::keyPressed, this, [this](int key, int shift, bool *consumed) {
        // If the derived handler throws, consumed keeps the value it came in with.
        try {
            *consumed = gridKeyPressed(key, shift);
        } catch (...) {
        }
    });
    connect(m_grid, &FlexGrid::keyReleased, this, [this](int key, int shift) {
        try {
            gridKeyReleased(key, shift);
        } catch (...) {
        }
    });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        // The new focus widget is null when focus leaves the application, hence the first test.
        if (now && isAncestorOf(now))
            DocumentRegistry.LastActiveDocID = 0;
    });

    // Keys are in lower case to match ToolClick. Mind the names: "edit" is the tool shown in
    // editor mode and its click leaves that mode, while "noedit" enters it. "toolbox" passes the
    // band's present visibility as the hide flag, which makes it a toggle.
    m_tools = {
        {QStringLiteral("copy"), [this] { Copy(); }},
        {QStringLiteral("paste"), [this] { Paste(); }},
        {QStringLiteral("toolbox"), [this] { HideToolbox(m_bar->band(m_design.toolBand)->visible()); }},
        {QStringLiteral("edit"), [this] { EditGrid(false); m_grid->select(0, 0); }},
        {QStringLiteral("noedit"), [this] { EditGrid(true); m_grid->select(0, 0); }},
        {QStringLiteral("new"), [this] { fileNew(); }},
        {QStringLiteral("open"), [this] { fileOpen(); }},
        {QStringLiteral("save"), [this] { fileSave(); }},
        {QStringLiteral("add"), [this] { addRow(); }},
        {QStringLiteral("remove"), [this] { modGrid::DeleteGridRows(*m_grid); }},
        {QStringLiteral("up"), [this] { modGrid::MoveGridRowsUp(*m_grid); }},
        {QStringLiteral("down"), [this] { modGrid::MoveGridRowsDown(*m_grid); }},
    };
}

GridToolWindow::~GridToolWindow() = default;

bool GridToolWindow::isEditorMode() const
{
    return m_grid->selectionMode() == FlexGrid::SelectionFree;
}

bool GridToolWindow::PaneVisible() const
{
    // Asks whether the pane itself was hidden, so it still counts as visible while the main window
    // around it is not on screen.
    return !isHidden();
}

void GridToolWindow::setPaneVisible(bool visible)
{
    setVisible(visible);
}

void GridToolWindow::dockInto(QMainWindow &main)
{
    if (!main.restoreDockWidget(this))
        main.addDockWidget(m_design.firstEdge, this);
}

bool GridToolWindow::event(QEvent *event)
{
    // A docked pane hears its main window's activation too; only a floating pane is a
    // window of its own. Docked, the focus entering it counts (see the constructor).
    if (event->type() == QEvent::WindowActivate && isWindow())
        DocumentRegistry.LastActiveDocID = 0;
    return QDockWidget::event(event);
}

void GridToolWindow::addTool(const QString &key, std::function<void()> action)
{
    // Lower case is needed for the comparison in ToolClick. As the shared tools come first in the
    // table, a key equal to one of theirs would never reach this action.
    m_tools.emplace_back(key.toLower(), std::move(action));
}

void GridToolWindow::setToolVisible(const QString &band, const QString &key, bool visible)
{
    try {
        m_bar->tool(band, key)->setVisible(visible);
    } catch (...) {
    }
}

void GridToolWindow::ToolClick(const QString &key)
{
    const QString name = key.toLower();
    try {
        for (const auto &[toolKey, action] : m_tools) {
            if (toolKey == name) {
                action();
                break;
            }
        }
        // Also reached when no key matched; an action that throws skips it.
        m_bar->recalcLayout();
    } catch (...) {
        // A failed step or a cancelled dialog ends the click silently.
    }
}

void GridToolWindow::CheckAvailableRow()
{
    try {
        // In a grid with nothing but the header, the last row is row 0, whose column 1 holds the
        // header text, so this adds the first blank row as well.
        if (!m_grid->text(m_grid->rows() - 1, 1).isEmpty()) {
            m_grid->addRow();
            modGrid::RenumberGridRows(*m_grid);
        }
    } catch (...) {
    }
}

void GridToolWindow::ClearErroniousRows()
{
    // Goes from the bottom up, because removing a row shifts those below it: going down, the
    // second of two blank neighbours would be skipped.
    for (int r = m_grid->rows() - 1; r >= 1; --r) {
        if (blankCell(m_grid->text(r, 1)) && blankCell(m_grid->text(r, 2)))
            m_grid->removeRow(r);
    }
}

void GridToolWindow::EditGrid(bool bEnabled)
{
    const QString &band = m_design.toolBand;
    setToolVisible(band, QStringLiteral("edit"), bEnabled);
    setToolVisible(band, QStringLiteral("noedit"), !bEnabled);
    // From here on isEditorMode gives the new answer. The rows are adjusted at the end: a blank
    // one is added on entering editor mode, and the blank ones go on leaving it.
    m_grid->setSelectionMode(bEnabled ? FlexGrid::SelectionFree : FlexGrid::SelectionListBox);
    m_grid->setColumn0Hidden(!bEnabled);
    static const char *const rowTools[] = {"add", "remove", "up", "down"};
    for (const char *key : rowTools)
        setToolVisible(band, QLatin1String(key), bEnabled);
    // Copying and the toolbox switch make sense in both modes, so these two do not follow
    // bEnabled.
    setToolVisible(kPopup, QStringLiteral("copy"), true);
    setToolVisible(kPopup, QStringLiteral("toolbox"), true);
    setToolVisible(kPopup, QStringLiteral("paste"), bEnabled);
    setToolVisible(kPopup, QStringLiteral("edit"), bEnabled);
    setToolVisible(kPopup, QStringLiteral("noedit"), !bEnabled);
    for (const char *key : rowTools)
        setToolVisible(kPopup, QLatin1String(key), bEnabled);
    if (bEnabled)
        CheckAvailableRow();
    else
        ClearErroniousRows();
    m_bar->recalcLayout();
}

QString GridToolWindow::runtimeCopyText(int row) const
{
    return m_grid->text(row, 1);
}

QString GridToolWindow::dragText(int row, int) const
{
    return m_grid->text(row, 1);
}

void GridToolWindow::Copy()
{
    // A range of cells is used by its selection-end corner, here as everywhere.
    const int row = m_grid->rowSel();
    const QString text = isEditorMode() ? m_grid->text(row, m_grid->colSel()) : runtimeCopyText(row);
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}

void GridToolWindow::Paste()
{
    if (!isEditorMode())
        return;
    const int row = m_grid->rowSel();
    const int col = m_grid->colSel();
    // The header row and the row numbers are not the user's to change.
    if (row < 1 || col < 1)
        return;
    // Pasted text is cleaned just as typed text is in the afterEdit handler, since it may carry
    // characters the document files cannot hold.
    m_grid->setText(row, col, ToolDocumentFile::withoutNonXmlCharacters(QGuiApplication::clipboard()->text()));
    try {
        cellChanged(row, col, false);
    } catch (...) {
    }
}

void GridToolWindow::HideToolbox(bool bHide)
{
    try {
        // A failure here is swallowed, so the choice below is stored even if the band cannot be
        // changed.
        m_bar->band(m_design.toolBand)->setVisible(!bHide);
    } catch (...) {
    }
    storeToolboxHidden(bHide);
    m_bar->recalcLayout();
}

void GridToolWindow::addRow()
{
    // The header row stays first: with it selected the row goes in at the first data row.
    const int at = std::max(m_grid->rowSel(), 1);
    m_grid->addRow(QString(), at);
    // The rows from the new one on have moved, so the numbers are redone before the new row is
    // selected and opened for typing.
    modGrid::RenumberGridRows(*m_grid);
    m_grid->select(at, 1);
    m_grid->editCell();
}

// A cancelled dialog leaves by an exception that ToolClick catches. The file commands therefore
// need no test for an empty answer, and nothing after their call to this runs.
QString GridToolWindow::askFile(bool save, const QString &title, bool createPrompt)
{
    return askToolFile(save, title, m_design.filter, pathSetting(), createPrompt);
}

void GridToolWindow::saveBeforeSwitching(const QString &chosen)
{
    const QString current = pathSetting();
    // The comparison is on tidied text alone: "lib/./a.zcl" equals "lib/a.zcl", but two different
    // spellings that lead to one file through a link do not match. When the paths agree nothing is
    // written, so opening the current file again reads what is on disk and drops unsaved changes.
    if (!current.isEmpty() && QDir::cleanPath(current) != QDir::cleanPath(chosen))
        writeFile(current);
}

void GridToolWindow::fileNew()
{
    const QString chosen = askFile(true, m_design.newTitle, true);
    // Must run before the path setting changes and the rows are cleared: it writes the grid as it
    // stands to the path still set.
    saveBeforeSwitching(chosen);
    setPathSetting(chosen);
    m_grid->setRows(1);
    m_grid->addRow();
    modGrid::RenumberGridRows(*m_grid);
    // Written at once, so the file exists as soon as it is the current one.
    writeFile(chosen);
}

void GridToolWindow::fileOpen()
{
    const QString chosen = askFile(false, m_design.openTitle, false);
    saveBeforeSwitching(chosen);
    // By now the current file may have been saved, but the grid and the path setting are still
    // untouched, so returning needs no undoing.
    if (!objFileIO.FileExists(chosen)) {
        ui::prompts().msgBox(QStringLiteral("Error! File Not Found!"), ui::vbOKOnly | ui::vbCritical,
                             m_design.missingFileTitle);
        return;
    }
    // A reader may empty the grid before it opens the file, as RecallCommandLibrary does, so the
    // copy has to be made ahead of it.
    const GridSnapshot before(*m_grid);
    // Asked before the read, because triedInstead is to be told the state from before this
    // attempt.
    const bool markedBefore = ToolDocumentFile::lastReadFailed(chosen);
    if (readFile(chosen)) {
        // The setting changes only after a successful read, so the failure path below has just the
        // grid to put back.
        setPathSetting(chosen);
        return;
    }
    before.restore(*m_grid);
    ToolDocumentFile::triedInstead(chosen, pathSetting(), markedBefore);
}

// Asks for a name on every click, so it serves as "save as" too. It does not go through
// saveBeforeSwitching: if another name is chosen, the earlier file keeps its last written content
// and the grid goes to the new one.
void GridToolWindow::fileSave()
{
    const QString chosen = askFile(true, m_design.saveTitle, false);
    setPathSetting(chosen);
    writeFile(chosen);
}
