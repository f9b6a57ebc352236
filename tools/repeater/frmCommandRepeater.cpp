/*
 * Builds and runs the dockable command repeater window: a command grid and a variable grid on two
 * tabs, a tool band and a status line. User input enters through the grids' signals and the bar's
 * clicks; sending, cycles and run settings are passed on to the engine, which holds that state.
 * The window itself keeps the edit mode, which decides what can be typed, dropped or sent. Files
 * are loaded, saved and imported straight into the grids. The controls are placed by hand, so a
 * change of the band or the window's size has to end in layoutControls().
 */
#include "tools/repeater/frmCommandRepeater.h"

#include "platform/ui/ModalWait.h"
#include "platform/ui/WindowFit.h"
#include "tools/library/ToolDocumentFile.h"
#include "tools/library/ToolFileDialog.h"
#include "tools/library/ToolListRows.h"
#include "tools/library/ToolFileImport.h"
#include "tools/library/ToolFileImporter.h"
#include "tools/library/VariableNames.h"
#include "tools/library/GridSnapshot.h"
#include "tools/repeater/RepeaterBarDesign.h"
#include "tools/repeater/RepeaterEngine.h"
#include "tools/repeater/RepeaterFile.h"
#include "tools/repeater/frmCommandRepeaterConfig.h"

#include "documents/DocumentRegistry.h"
#include "documents/DragSourceTag.h"
#include "foundation/clsFileIO.h"
#include "foundation/modGeneric.h"
#include "foundation/modGrid.h"
#include "platform/automation/Conversions.h"
#include "platform/ui/Prompts.h"

#include "foundation/ProgramLocations.h"
#include "foundation/clsTimer.h"
#include "platform/bars/CommandBand.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "platform/grid/FlexGrid.h"
#include "preferences/clsProgramPreferences.h"

#include <QTabBar>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QProgressDialog>
#include <QTabWidget>
#include <QToolBar>

#include <cmath>
#include <optional>
#include <tuple>

namespace {

// Serves both as the stem of the dock's object name and as the mark left in DragSourceTag when a
// drag starts here.
const QString kTag = QStringLiteral("frmCommandRepeater");
const QString kToolBand = QStringLiteral("mnuCR");
const QString kPopup = QStringLiteral("popup");
const QString kRepeaterFilter = QStringLiteral("Zelmor Command Repeater File (*.zcr)|*.zcr");
constexpr int kTwipsPerInch = 1440;
// The layout's gaps, in twips.
constexpr int kGapBelowBand = 40;
constexpr int kGapBelowTabs = 20;
constexpr int kLeftMargin = 60;

// A start value as shown: a number with thousands separators and no fraction (rounded half to
// even), nothing for zero; other text as it stands.
QString startDisplay(const QString &text)
{
    // "1234567.5" rounds to the even 1234568 and shows as 1,234,568; "-1234.5" shows as -1,234;
    // "0.5" rounds to 0 and shows as nothing.
    const std::optional<double> n = automation::parseNumber(text);
    if (!n)
        return text;
    const double whole = automation::roundHalfEven(*n);
    if (whole == 0)
        return QString();
    // The commas go in from the right, on digits without a sign. Working on the absolute value
    // keeps a minus from being counted as a digit, which would turn -123456 into -,123,456 at the
    // front.
    QString digits = QString::number(std::fabs(whole), 'f', 0);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(','));
    return whole < 0 ? QLatin1Char('-') + digits : digits;
}

// Converts twips to device pixels, rounded to nearest by adding half an inch's worth of twips
// before the division. At 96 dpi, 40 twips are 2.67 pixels and give 3, and 20 twips are 1.33 and
// give 1. The vertical resolution is used for widths as well. The rounding holds for values from
// zero up.
int pixels(const QWidget *widget, int twips)
{
    return (twips * widget->logicalDpiY() + kTwipsPerInch / 2) / kTwipsPerInch;
}


// Headings and design widths (twips) of the two grids.
struct Column {
    const char *heading;
    int width;
};
const Column kCommandColumns[] = {{"#", 330}, {"Enabled", 700}, {"Command", 2400}, {"Description", 2400}};
// The rest of this code addresses these columns by number: 1 enabled, 2 name, 3 start, 4 operator,
// 5 cyclic, 6 current. Moving one here means changing those numbers and the file's column maps
// too.
const Column kVariableColumns[] = {{"#", 330},       {"Enabled", 700}, {"Variable", 1400}, {"Start", 900},
                                   {"Operator", 800}, {"Cyclic", 800},  {"Current", 900}};

// The column count is taken from the array's own size, so a heading added to a table widens its
// grid without a second number to keep in step.
template <size_t N>
void designGrid(FlexGrid &grid, const Column (&columns)[N])
{
    grid.setCols(int(N));
    grid.setRows(1);
    for (size_t c = 0; c < N; ++c) {
        grid.setText(0, int(c), QString::fromLatin1(columns[c].heading));
        grid.setColumnWidth(int(c), columns[c].width);
    }
    grid.setColumnKind(1, FlexGrid::BooleanColumn);
    grid.setEditable(true); // the before-edit rule decides
    grid.setDropsAccepted(true);
}

} // namespace

frmCommandRepeater::frmCommandRepeater(ToolSessionLinks &links, QWidget *parent)
    : QDockWidget(parent)
    , m_links(links)
    , m_body(new QMainWindow)
{
    setObjectName(kTag + QStringLiteral(".FDPane1"));
    setWindowTitle(QStringLiteral(" Command Repeater"));
    setAllowedAreas(Qt::BottomDockWidgetArea | Qt::TopDockWidgetArea | Qt::RightDockWidgetArea
                    | Qt::LeftDockWidgetArea);
    setWidget(m_body);
    // A main window can hold docked bars around a central widget, which is why one is used as the
    // dock's content. The Widget flag makes it an embedded child instead of a window of its own.
    m_body->setWindowFlags(Qt::Widget);

    // The controls are placed by layoutControls(), as the bar leaves room for them.
    auto *holder = new QWidget;
    m_tabs = new QTabWidget(holder);
    for (int i = 0; i < 2; ++i)
        m_grids[i] = new FlexGrid;
    buildGrids();
    m_tabs->addTab(m_grids[0], QStringLiteral("&Commands"));
    // The tab keeps its text; its mnemonic leaves Alt+V to the main menu's View.
    m_tabs->addTab(m_grids[1], QStringLiteral("Va&riables"));
    m_picture = new QLabel(holder);
    m_picture->setFixedSize(16, 16);
    m_status = new QLabel(QStringLiteral("Ready"), holder);
    // Plain labels have no click signal, so eventFilter() watches both for a mouse press and opens
    // the status popup.
    m_picture->installEventFilter(this);
    m_status->installEventFilter(this);
    // The placed controls need room for a few rows of the lists and the status line.
    holder->setMinimumSize(ui::textColumns(*holder, 30),
                           m_tabs->tabBar()->sizeHint().height() + 4 * fontMetrics().lineSpacing()
                               + std::max(m_picture->height(), m_status->sizeHint().height()) + 16);
    m_body->setCentralWidget(holder);
    // Resizes of the body reach layoutControls() through this filter, as the controls sit in no Qt
    // layout.
    m_body->installEventFilter(this);

    m_bar = new CommandBar(m_body);
    buildBar(*m_bar, RepeaterBarDesign());
    setDesignPictures(*m_bar, RepeaterBarDesign(), ProgramLocations::sharedFilesDirectory() + QStringLiteral("/icons/"));
    for (int i = 0; i < m_bar->bandCount(); ++i)
        m_bar->bandAt(i)->refresh();

    // Has to exist before the grids are wired and before XportFeedback() below, because the
    // window's forwarding members use m_engine without testing it.
    m_engine = new RepeaterEngine(*this);
    connect(m_bar, &CommandBar::toolClicked, this, [this](CommandTool *tool) { ToolClick(tool->key()); });
    connect(m_bar, &CommandBar::layoutChanged, this, &frmCommandRepeater::layoutControls);
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) { grid(index).setFocus(); });
    connect(m_tabs, &QTabWidget::tabBarClicked, this, [this] { grid(currentTab()).setFocus(); });
    // While the pane is docked it is not a window and gets no activation of its own, so focus
    // moving to one of its children is taken as the pane becoming active.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now && isAncestorOf(now))
            DocumentRegistry.LastActiveDocID = 0;
    });
    for (int i = 0; i < 2; ++i)
        wireGrid(i);

    // The load.
    try {
        // The font is cosmetic; a failure here is dropped so that the window still opens.
        objPreferences.ApplyMenuFont(*m_bar);
    } catch (...) {
    }
    m_timer = new clsTimer(this);
    m_timer->setPrecise(true); // a cycle's delay is a least wait for the peer
    // A tick that arrives while a cycle is still running is kept by the engine and not run on top
    // of it, so the timer needs no guard here.
    connect(m_timer, &clsTimer::Timer, m_engine, &RepeaterEngine::RunRepeaterCycle);
    m_tabs->setCurrentIndex(0);
    XportFeedback(1);
    layoutControls();
}

frmCommandRepeater::~frmCommandRepeater() = default;

const QString &frmCommandRepeater::Tag()
{
    return kTag;
}

// Starts the command grid in list selection, which the rest of the window reads as runtime mode.
// The variable grid has free selection in both modes, so tests for list selection apply to the
// command grid alone.
void frmCommandRepeater::buildGrids()
{
    designGrid(*m_grids[0], kCommandColumns);
    designGrid(*m_grids[1], kVariableColumns);
    m_grids[0]->setSelectionMode(FlexGrid::SelectionListBox);
    m_grids[1]->setSelectionMode(FlexGrid::SelectionFree);
    // Only the display is formatted; text() is what the file writer and the engine work from.
    m_grids[1]->setColumnDisplay(3, startDisplay);
    m_grids[1]->setColumnList(4, {QStringLiteral("+"), QStringLiteral("-"), QStringLiteral("*"), QStringLiteral("/")});
}

// The members forward to the engine.
bool frmCommandRepeater::SendEntireList() const { return m_engine->SendEntireList; }
void frmCommandRepeater::setSendEntireList(bool value) { m_engine->SendEntireList = value; }
bool frmCommandRepeater::Continuous() const { return m_engine->Continuous; }
void frmCommandRepeater::setContinuous(bool value) { m_engine->Continuous = value; }
qint32 frmCommandRepeater::Cycles() const { return m_engine->Cycles; }
void frmCommandRepeater::setCycles(qint32 value) { m_engine->Cycles = value; }
qint32 frmCommandRepeater::Delay() const { return m_engine->Delay; }
void frmCommandRepeater::setDelay(qint32 value) { m_engine->Delay = value; }
qint32 frmCommandRepeater::Current() const { return m_engine->Current; }
qint32 frmCommandRepeater::Remaining() const { return m_engine->Remaining; }
qint32 frmCommandRepeater::CmdListPosition() const { return m_engine->CmdListPosition; }
bool frmCommandRepeater::ResetCycleEnabled() const { return m_engine->ResetCycleEnabled; }
void frmCommandRepeater::setResetCycleEnabled(bool value) { m_engine->ResetCycleEnabled = value; }
qint32 frmCommandRepeater::ResetCycleCount() const { return m_engine->ResetCycleCount; }
void frmCommandRepeater::setResetCycleCount(qint32 value) { m_engine->ResetCycleCount = value; }
qint32 frmCommandRepeater::SendCommandOn() const { return m_engine->SendCommandOn; }
void frmCommandRepeater::setSendCommandOn(qint32 value) { m_engine->SendCommandOn = value; }
QString frmCommandRepeater::DataSendOn() const { return m_engine->DataSendOn; }
void frmCommandRepeater::setDataSendOn(const QString &value) { m_engine->DataSendOn = value; }
qint32 frmCommandRepeater::RepeaterState() const { return m_engine->RepeaterState; }
bool frmCommandRepeater::SendToAllSessions() const { return m_engine->SendToAllSessions; }
void frmCommandRepeater::setSendToAllSessions(bool value) { m_engine->SendToAllSessions = value; }

void frmCommandRepeater::StartRepeater(qint32 n) { m_engine->StartRepeater(n); }
void frmCommandRepeater::StopRepeater() { m_engine->StopRepeater(); }
void frmCommandRepeater::PauseRepeater() { m_engine->PauseRepeater(); }
// The engine lets other events run between its steps, so this and the similar calls below can
// return before the work is over. No completion callback is passed.
void frmCommandRepeater::ProcessRepeaterCommands() { m_engine->ProcessRepeaterCommands(); }
void frmCommandRepeater::ProcessRepeaterCommandsBACK() { m_engine->ProcessRepeaterCommandsBACK(); }
void frmCommandRepeater::ProcessRepeaterVariables() { m_engine->ProcessRepeaterVariables(); }
void frmCommandRepeater::ProcessRepeaterVariablesBACK() { m_engine->ProcessRepeaterVariablesBACK(); }
void frmCommandRepeater::ResetRepeaterVariables() { m_engine->ResetRepeaterVariables(); }
void frmCommandRepeater::NextCMDRepeaterCMD() { m_engine->NextCMDRepeaterCMD(); }
void frmCommandRepeater::PrevCMDRepeaterCMD() { m_engine->PrevCMDRepeaterCMD(); }
bool frmCommandRepeater::RepeaterSendData(const QString &text) { return m_engine->RepeaterSendData(text); }
bool frmCommandRepeater::IsAvailableTerminalSession() const { return m_engine->IsAvailableTerminalSession(); }
void frmCommandRepeater::XportFeedback(qint32 State) { m_engine->XportFeedback(State); }
void frmCommandRepeater::UpdateTrackingFeedback() { m_engine->UpdateTrackingFeedback(); }
qint32 frmCommandRepeater::GetVariableCount() const { return m_engine->GetVariableCount(); }
bool frmCommandRepeater::ProcessString(QString &sData) const { return m_engine->ProcessString(sData); }
void frmCommandRepeater::ReceiveData(const QString &sData) { m_engine->ReceiveData(sData); }

// Saves at once when a row was added, to the file named in the preferences. Saving switches the
// window to runtime mode and drops blank rows, so a call made during editing ends the edit mode.
void frmCommandRepeater::AddCommand(const QString &newCommand)
{
    if (m_engine->appendCommand(newCommand))
        SaveCommandRepeaterFile(*this, objPreferences.FileCommandRepeater, grid(0), grid(1));
}

// An index other than 1 gives the command grid, including the -1 a tab widget reports when it has
// no current tab. Callers for which that would be wrong test the index first.
FlexGrid &frmCommandRepeater::grid(int index)
{
    return *m_grids[index == 1 ? 1 : 0];
}

// Errors are swallowed for each tool on its own, so one that cannot be switched does not keep
// EditGrid() from switching the rest.
void frmCommandRepeater::setToolVisible(const QString &band, const QString &key, bool visible)
{
    try {
        m_bar->tool(band, key)->setVisible(visible);
    } catch (...) {
    }
}

// Switches between edit mode and runtime mode. Editing shows the row tools and the row number
// column and gives the command grid free selection; runtime shows start, stop and pause and gives
// it list selection. Other handlers ask either m_editMode or the command grid's selection mode, so
// the two must change together here.
void frmCommandRepeater::EditGrid(bool bEnabled)
{
    static const char *const rowTools[] = {"add", "remove", "up", "down"};
    static const char *const runTools[] = {"start", "stop", "pause"};
    m_editMode = bEnabled;
    // The "edit" tool is the one seen during editing, and clicking it leaves that mode; "noedit"
    // is the reverse. The keys name the state shown, not the action.
    setToolVisible(kToolBand, QStringLiteral("edit"), bEnabled);
    setToolVisible(kToolBand, QStringLiteral("noedit"), !bEnabled);
    m_grids[0]->setSelectionMode(bEnabled ? FlexGrid::SelectionFree : FlexGrid::SelectionListBox);
    for (FlexGrid *g : m_grids)
        g->setColumn0Hidden(!bEnabled);
    for (const char *key : rowTools)
        setToolVisible(kToolBand, QLatin1String(key), bEnabled);
    setToolVisible(kPopup, QStringLiteral("paste"), bEnabled);
    setToolVisible(kPopup, QStringLiteral("edit"), bEnabled);
    setToolVisible(kPopup, QStringLiteral("noedit"), !bEnabled);
    for (const char *key : rowTools)
        setToolVisible(kPopup, QLatin1String(key), bEnabled);
    for (const QString &band : {kToolBand, kPopup}) {
        for (const char *key : runTools)
            setToolVisible(band, QLatin1String(key), !bEnabled);
    }
    // Editing starts with a blank row at the bottom to type into; leaving it removes the rows that
    // were not filled in.
    for (int i = 0; i < 2; ++i)
        bEnabled ? CheckAvailableRow(i) : ClearErroniousRows(i);
}

// Keeps a blank row at the bottom of a list. Only the last row's column 2 is tested, so once that
// row is blank further calls add nothing.
void frmCommandRepeater::CheckAvailableRow(int index)
{
    // Without this test grid() would turn a wrong index into the command grid and a row would be
    // added there.
    if (index != 0 && index != 1)
        return;
    FlexGrid &g = grid(index);
    // The header's caption counts as in use: a grid of its header alone gets a blank row.
    if (g.rows() < 1 || g.text(g.rows() - 1, 2).isEmpty())
        return;
    const int row = g.rows();
    if (index == 0) {
        g.addRow(QStringLiteral("new"));
    } else {
        // The row count before the insertion is the new row's own index: with the header and two
        // variables, rows() is 3 and the new row is number 3.
        g.addRow(QString::number(row));
        const char *values[] = {"0", "+", "0", "0"};
        for (int c = 3; c <= 6; ++c)
            g.setText(row, c, QLatin1String(values[c - 3]));
    }
    modGrid::RenumberGridRows(g);
}

// Drops rows that hold nothing to run. A command row counts as empty without a command, even if it
// has a description; a variable row is dropped only when both its name and its start value are
// blank.
void frmCommandRepeater::ClearErroniousRows(int index)
{
    if (index != 0 && index != 1)
        return;
    FlexGrid &g = grid(index);
    // Runs from the bottom up, since removing a row shifts only those below it, which have been
    // checked already. The header in row 0 is never reached.
    for (int r = g.rows() - 1; r >= 1; --r) {
        const bool empty = blankCell(g.text(r, 2)) && (index != 0 || blankCell(g.text(r, 3)));
        if (empty)
            g.removeRow(r);
    }
}

int frmCommandRepeater::currentTab() const
{
    return m_tabs->currentIndex();
}

void frmCommandRepeater::setCurrentTab(int tab)
{
    m_tabs->setCurrentIndex(tab);
}

void frmCommandRepeater::CheckVarNames()
{
    variableNames::markRepeated(grid(1), 2, 3);
}

// Connects one grid's signals to the window. The handlers that can raise catch everything, because
// an exception must not travel through Qt's signal delivery.
void frmCommandRepeater::wireGrid(int index)
{
    FlexGrid &g = grid(index);
    connect(&g, &FlexGrid::keyPressed, this, [this, index](int key, int shift, bool *consumed) {
        try {
            *consumed = gridKeyPressed(index, key, shift);
        } catch (...) {
        }
    });
    connect(&g, &FlexGrid::keyReleased, this, [this](int key, int) {
        if (key == Qt::Key_Control)
            m_controlKeyDown = false;
    });
    connect(&g, &FlexGrid::doubleClicked, this, [this, &g] {
        try {
            // In edit mode a double click belongs to cell editing, so a command is sent only in
            // list selection and only from a data row.
            if (&g == m_grids[0] && g.selectionMode() == FlexGrid::SelectionListBox && g.row() >= 1)
                RepeaterSendData(g.text(g.row(), 2));
        } catch (...) {
        }
    });
    connect(&g, &FlexGrid::mousePressed, this, [this, &g](int button, int, int, int) {
        try {
            if (button == Qt::RightButton)
                m_bar->band(kPopup)->popup();
            else if (g.selectionMode() == FlexGrid::SelectionListBox && g.row() >= 1)
                g.armDrag();
        } catch (...) {
        }
    });
    // Guards the header in both grids. Commands and descriptions can be typed only in edit mode,
    // while the Enabled box can still be ticked at runtime, and variable cells can be edited in
    // either mode.
    connect(&g, &FlexGrid::beforeEdit, this, [index, &g](int row, int col, bool *cancel) {
        if (row < 1 || (index == 0 && (col == 2 || col == 3) && g.selectionMode() != FlexGrid::SelectionFree))
            *cancel = true;
    });
    // Keys that FilterNumericKey() turns into 0 are dropped in the variable columns from Start to
    // Current; names and the command grid take every key.
    connect(&g, &FlexGrid::keyPressEdit, this, [index](int, int col, int keyAscii, bool *drop) {
        if (index == 1 && col >= 3 && col <= 6)
            *drop = FilterNumericKey(std::int16_t(keyAscii), QString()) == 0;
    });
    connect(&g, &FlexGrid::afterEdit, this, [this, index](int row, int col) {
        try {
            afterEdit(index, row, col);
        } catch (...) {
        }
    });
    connect(&g, &FlexGrid::cellChanged, this, [this, &g](int row, int col) { cellChanged(row, col, g); });
    connect(&g, &FlexGrid::dragStarting, this, [index, &g](QString *text) {
        const int row = g.rowSel();
        if (row < 1)
            return;
        DragSourceTag = kTag;
        // A variable is dragged as its bracketed token, so one called speed arrives as [speed]. A
        // command is dragged as plain text, and only from its own column; from others the text is
        // left unset.
        if (index == 1)
            *text = QLatin1Char('[') + g.text(row, 2) + QLatin1Char(']');
        else if (g.colSel() == 2)
            *text = g.text(row, 2);
    });
    connect(&g, &FlexGrid::textDropped, this, [this, &g](const QString &dropped) {
        // Drops are taken in edit mode only and go to the selected cell, not into the header or
        // the number column. One pair of outer brackets is removed, so [speed] is stored as speed.
        if (m_editMode && g.rowSel() >= 1 && g.colSel() >= 1) {
            QString text = dropped;
            if (text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']')) && text.size() >= 2)
                text = text.mid(1, text.size() - 2);
            g.setText(g.rowSel(), g.colSel(), ToolDocumentFile::withoutNonXmlCharacters(text));
        }
        // Cleared whether or not the drop was taken, so the mark of this drag does not stay behind
        // for the next one.
        DragSourceTag.clear();
    });
}

// The keys of the grids; true consumes the key.
bool frmCommandRepeater::gridKeyPressed(int index, int key, int shift)
{
    FlexGrid &g = grid(index);
    if (key == Qt::Key_Control) {
        m_controlKeyDown = true;
        return false;
    }
    // Control counts when either the remembered key press or the event's modifier says so. Copy
    // and paste are handled before the mode test, so they work in edit mode too.
    if (m_controlKeyDown || (shift & Qt::ControlModifier)) {
        if (key == Qt::Key_C) {
            Copy();
            return true;
        }
        if (key == Qt::Key_V) {
            Paste();
            return true;
        }
    }
    // In edit mode, and in the variable grid, the remaining keys are left to the grid for typing
    // and moving about.
    if (g.selectionMode() != FlexGrid::SelectionListBox)
        return false;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (g.row() >= 1)
            RepeaterSendData(g.text(g.row(), 2));
        // Consumed on the header as well, where nothing is sent.
        return true;
    case Qt::Key_Space:
        // Toggles the Enabled box with the texts -1 and 0; a non-zero number reads as enabled.
        if (g.row() >= 1 && g.col() > 0)
            g.setText(g.row(), 1, g.cellChecked(g.row(), 1) == FlexGrid::Checked ? QStringLiteral("0")
                                                                                : QStringLiteral("-1"));
        return true;
    case Qt::Key_Plus:
        // In state 2 plus and minus go to the engine's own stepping. In other states
        // sendNeighbour() just sends the next or previous enabled command and moves the selection,
        // without stepping variables itself.
        if (RepeaterState() == 2)
            NextCMDRepeaterCMD();
        else
            sendNeighbour(true);
        return true;
    case Qt::Key_Minus:
        if (RepeaterState() == 2)
            PrevCMDRepeaterCMD();
        else
            sendNeighbour(false);
        return true;
    default:
        return false;
    }
}

// Sends the nearest enabled, non-empty command after or before the current row and selects it, so
// the next key press goes on from there. With rows 1, 4 and 5 enabled and row 1 current, forward
// sends row 4, then row 5. The search does not wrap: past either end nothing is sent and the
// selection stays.
void frmCommandRepeater::sendNeighbour(bool forward)
{
    FlexGrid &g = grid(0);
    const int from = g.row();
    for (int r = forward ? from + 1 : from - 1; forward ? r < g.rows() : r >= 1; r += forward ? 1 : -1) {
        if (g.cellChecked(r, 1) == FlexGrid::Checked && !g.text(r, 2).isEmpty()) {
            RepeaterSendData(g.text(r, 2));
            g.select(r, 1);
            return;
        }
    }
}

// Tidies a cell after typing and keeps the blank bottom row in place. The unsupported characters
// are removed first, so a variable name is cleaned from text the file can hold, and the check for
// repeated names runs last, when the cleaned name is in the grid.
void frmCommandRepeater::afterEdit(int index, int row, int col)
{
    FlexGrid &g = grid(index);
    // Text the file cannot hold is dropped from typed cells.
    const QString typed = g.text(row, col);
    const QString kept = ToolDocumentFile::withoutNonXmlCharacters(typed);
    if (kept != typed)
        g.setText(row, col, kept);
    if (index == 1 && col == 2) {
        g.setText(row, col, variableNames::cleaned(kept));
        CheckVarNames();
    }
    // Ticking Enabled at runtime also ends up here, and must not add a blank row to the command
    // list.
    if (index == 0 && (col == 2 || col == 3))
        CheckAvailableRow(0);
    if (index == 1)
        CheckAvailableRow(1);
}

// A command or a name the user changed is ticked.
void frmCommandRepeater::cellChanged(int row, int col, FlexGrid &g)
{
    // Writing the tick changes column 1, which this test ignores, so a change reported for that
    // write goes no further.
    if (col == 2 && row >= 1)
        g.setText(row, 1, QStringLiteral("-1"));
}

// Copies a bracketed text from the variable grid or from the command list at runtime, always from
// column 2 of the current row whichever column is selected. In edit mode the command grid gives
// the selected cell as it stands.
void frmCommandRepeater::Copy()
{
    const int tab = currentTab();
    if (tab != 0 && tab != 1)
        return;
    FlexGrid &g = grid(tab);
    const bool bracketed = tab == 1 || g.selectionMode() == FlexGrid::SelectionListBox;
    const QString text = bracketed ? QLatin1Char('[') + g.text(g.row(), 2) + QLatin1Char(']')
                                   : g.text(g.rowSel(), g.colSel());
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}

// Pastes into the selected cell. The command grid refuses this at runtime, while the variable grid
// accepts it in both modes.
void frmCommandRepeater::Paste()
{
    const int tab = currentTab();
    if (tab != 0 && tab != 1)
        return;
    FlexGrid &g = grid(tab);
    if (tab == 0 && g.selectionMode() == FlexGrid::SelectionListBox)
        return;
    const int row = g.rowSel();
    const int col = g.colSel();
    // The header row and the row numbers are not the user's to change.
    if (row < 1 || col < 1)
        return;
    const QString before = g.text(row, col);
    g.setText(row, col, ToolDocumentFile::withoutNonXmlCharacters(QGuiApplication::clipboard()->text()));
    // Calls the change rule directly, so a pasted command or name gets its tick like a typed one;
    // pasting the same text again leaves the tick as it was.
    if (g.text(row, col) != before)
        cellChanged(row, col, g);
    CheckAvailableRow(tab);
}

// Shows or hides the tool band and remembers the choice in the preferences. The controls are
// placed last, because the tabs start at the band's bottom edge.
void frmCommandRepeater::HideToolbox(bool bHide)
{
    try {
        m_bar->band(kToolBand)->setVisible(!bHide);
    } catch (...) {
    }
    m_bar->recalcLayout();
    objPreferences.CommandRepeaterToolboxHidden = bHide;
    m_bar->recalcLayout();
    layoutControls();
}

// Places the tabs and the status line by hand. Heights are worked out in the body's coordinates,
// but the controls are children of the central widget, so its top is subtracted from each vertical
// position. At 96 dpi with a body 300 high, a band ending at 28 and a 16 pixel status line, the
// tabs start at 31 and are 252 high, and the status line runs from 284 to 300.
void frmCommandRepeater::layoutControls()
{
    QWidget *holder = m_body->centralWidget();
    if (!holder)
        return;
    // The band's bottom edge in the body; 0 while the band is hidden.
    int bandBottom = 0;
    if (CommandBand *band = m_bar->findBand(kToolBand); band && band->visible() && band->toolBar())
        bandBottom = band->toolBar()->geometry().bottom() + 1;
    const int offset = holder->geometry().top();
    const int width = m_body->width();
    const int height = m_body->height();
    const int left = pixels(this, kLeftMargin);
    const int top = bandBottom + pixels(this, kGapBelowBand);
    // The status line below the tabs: the picture and the label beside it, centred on a
    // line as high as the taller of them (a tall font makes the label the taller).
    const int labelHeight = m_status->sizeHint().height();
    const int statusHeight = std::max(m_picture->height(), labelHeight);
    // A pane too small for everything gives the tabs no height instead of a negative one.
    const int tabHeight = std::max(0, height - top - statusHeight - pixels(this, kGapBelowTabs));
    m_tabs->setGeometry(left, top - offset, std::max(0, width - 2 * left), tabHeight);
    const int statusTop = top + tabHeight + pixels(this, kGapBelowTabs) - offset;
    m_picture->move(left, statusTop + (statusHeight - m_picture->height()) / 2);
    const int labelLeft = m_picture->width() + pixels(this, kGapBelowTabs) + left;
    m_status->setGeometry(labelLeft, statusTop + (statusHeight - labelHeight) / 2, std::max(0, width - labelLeft),
                          labelHeight);
}

bool frmCommandRepeater::event(QEvent *event)
{
    // Docked, the focus entering the pane counts (see the constructor).
    if (event->type() == QEvent::WindowActivate && isWindow())
        DocumentRegistry.LastActiveDocID = 0;
    return QDockWidget::event(event);
}

// Only looks on: the result comes from the base class, so the watched widgets still get their
// events. The body already has its new size when the resize event arrives, so layoutControls() can
// read it directly.
bool frmCommandRepeater::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_body && event->type() == QEvent::Resize)
        layoutControls();
    if ((watched == m_picture || watched == m_status) && event->type() == QEvent::MouseButtonPress) {
        try {
            m_bar->band(QStringLiteral("popXport"))->popup();
        } catch (...) {
        }
    }
    return QDockWidget::eventFilter(watched, event);
}

// Finds the action for a tool key, in any letter case, and runs it. Errors end the click without a
// message, and the file actions rely on this: a cancelled file dialog leaves by an exception, so
// the code after the question runs only with a chosen file.
void frmCommandRepeater::ToolClick(const QString &key)
{
    using Action = std::function<void()>;
    const std::pair<const char *, Action> tools[] = {
        {"copy", [this] { Copy(); }},
        {"paste", [this] { Paste(); }},
        {"format", [] {}},
        {"toolbox", [this] { HideToolbox(m_bar->band(kToolBand)->visible()); }},
        {"edit", [this] { EditGrid(false); m_grids[0]->select(0, 0); m_grids[1]->select(0, 0); }},
        {"noedit", [this] { EditGrid(true); m_grids[0]->select(0, 0); m_grids[1]->select(0, 0); }},
        {"configrepeater", [this] {
             frmCommandRepeaterConfig dialog(*this, this);
             ui::execModal(dialog);
         }},
        {"new", [this] { fileNew(); }},
        {"open", [this] { fileOpen(); }},
        {"import", [this] { fileImport(false); }},
        {"importvar", [this] { fileImport(true); }},
        {"save", [this] { fileSave(); }},
        {"add", [this] { addRow(); }},
        {"remove", [this] { modGrid::DeleteGridRows(grid(currentTab())); }},
        {"up", [this] { modGrid::MoveGridRowsUp(grid(currentTab())); }},
        {"down", [this] { modGrid::MoveGridRowsDown(grid(currentTab())); }},
        {"start", [this] { StartRepeater(Current()); }},
        {"stop", [this] { StopRepeater(); }},
        {"pause", [this] { PauseRepeater(); }},
    };
    const QString name = key.toLower();
    try {
        for (const auto &[toolKey, action] : tools) {
            if (name == QLatin1String(toolKey)) {
                action();
                break;
            }
        }
        // An action may have shown or hidden tools or the whole band, so the bar is laid out again
        // first and the controls after it, from the band's new size.
        m_bar->recalcLayout();
        layoutControls();
    } catch (...) {
        // A failed step or a cancelled dialog ends the click silently.
    }
}

// Saves the lists to the file in use before another one takes its place. Paths are compared as
// cleaned text, so a/./b.zcr and a/b.zcr count as the same file. For the same file nothing is
// saved, so opening it again reads back what is on disk.
void frmCommandRepeater::saveBeforeSwitching(const QString &chosen)
{
    const QString current = objPreferences.FileCommandRepeater;
    if (!current.isEmpty() && QDir::cleanPath(current) != QDir::cleanPath(chosen))
        SaveCommandRepeaterFile(*this, current, grid(0), grid(1));
}

// Starts a new, empty list under the chosen name. The run settings are not reset, so the new file
// takes over those of the old one.
void frmCommandRepeater::fileNew()
{
    const QString chosen = askToolFile(true, QStringLiteral("Enter NEW Command Repeater File:"), kRepeaterFilter,
                                   objPreferences.FileCommandRepeater, true);
    // Must come before the preference changes and the grids are emptied, since it reads the old
    // file name and writes the old rows.
    saveBeforeSwitching(chosen);
    objPreferences.FileCommandRepeater = chosen;
    grid(0).setRows(1);
    grid(0).addRow(QStringLiteral("new"));
    modGrid::RenumberGridRows(grid(0));
    grid(1).setRows(1);
    grid(1).addRow(QStringLiteral("new"));
    SaveCommandRepeaterFile(*this, chosen, grid(0), grid(1));
    grid(0).update();
    grid(0).setFocus();
}

// Opens another file, or puts everything back if it cannot be read. RecallCommandRepeater() fills
// the grids and settings as it goes, so the old state is copied beforehand.
void frmCommandRepeater::fileOpen()
{
    const QString chosen = askToolFile(false, QStringLiteral("Enter Command Repeater File to OPEN:"), kRepeaterFilter,
                                   objPreferences.FileCommandRepeater, false);
    saveBeforeSwitching(chosen);
    // Tested here because the recall treats a missing file as an empty list and shows no box.
    if (objFileIO.FileExists(chosen)) {
        // A file that cannot be read leaves the lists and the settings as they were.
        const GridSnapshot commands(grid(0)), variables(grid(1));
        const RepeaterEngine &e = *m_engine;
        // The tuple holds copies, not references, so the recall cannot change them.
        const auto settings = std::tuple(e.SendEntireList, e.Continuous, e.Cycles, e.Delay, e.ResetCycleEnabled,
                                         e.ResetCycleCount, e.SendCommandOn, e.DataSendOn, e.SendToAllSessions);
        // Read before the recall, which can change this mark for the file.
        const bool markedBefore = ToolDocumentFile::lastReadFailed(chosen);
        if (RecallCommandRepeater(*this, chosen, grid(0), grid(1))) {
            // The name changes only after a whole read. After a failed one, later saves still go
            // to the file whose lists are shown.
            objPreferences.FileCommandRepeater = chosen;
        } else {
            ToolDocumentFile::triedInstead(chosen, objPreferences.FileCommandRepeater, markedBefore);
            commands.restore(grid(0));
            variables.restore(grid(1));
            RepeaterEngine &r = *m_engine;
            // The order must match the tuple built above. Several neighbours share a type, so
            // swapping two of them would still compile and put the values in the wrong settings.
            std::tie(r.SendEntireList, r.Continuous, r.Cycles, r.Delay, r.ResetCycleEnabled, r.ResetCycleCount,
                     r.SendCommandOn, r.DataSendOn, r.SendToAllSessions) = settings;
        }
    } else {
        ui::prompts().msgBox(QStringLiteral("Error! File Not Found!"), ui::vbOKOnly | ui::vbCritical,
                             QStringLiteral("OPEN Command Repeater File"));
    }
    grid(0).update();
    grid(0).setFocus();
}

// Reads a command library or a variable manager file into the matching grid. The chosen file is
// not made the repeater's own: the rows reach the repeater file with its next save.
void frmCommandRepeater::fileImport(bool variables)
{
    const QString chosen =
        variables ? askToolFile(false, QStringLiteral("Enter Variable Manager File to IMPORT:"),
                            QStringLiteral("Zelmor Variable Manager File (*.zvm)|*.zvm"),
                            objPreferences.FileVariableManager, false)
                  : askToolFile(false, QStringLiteral("Enter Command Library File to IMPORT:"),
                            QStringLiteral("Zelmor Command Library File (*.zcl)|*.zcl"),
                            objPreferences.FileCommandLibrary, false);
    FlexGrid &g = grid(variables ? 1 : 0);
    if (!objFileIO.FileExists(chosen)) {
        ui::prompts().msgBox(QStringLiteral("Error! File Not Found!"), ui::vbOKOnly | ui::vbCritical,
                             variables ? QStringLiteral("IMPORT Variable Library File")
                                       : QStringLiteral("IMPORT Command Library File"));
    } else if (variables) {
        // Returns early because the import goes on after this call; its finished handler refreshes
        // the grid and sets the focus.
        importVariables(chosen);
        return;
    } else {
        ImportCommandLibraryFile(chosen, g, *this);
    }
    g.update();
    g.setFocus();
}

// A variables file may hold hundreds of thousands of them: it is read a part at a time on
// turns of the event loop, the progress shown, and the window's lists wait meanwhile.
void frmCommandRepeater::importVariables(const QString &path)
{
    // One import at a time; the pointer is cleared when the running one finishes.
    if (m_import)
        return;
    auto *importer = new ToolFileImporter(ToolFileImporter::VariableManager, path, grid(1), *this, this);
    m_import = importer;
    auto *progress = new QProgressDialog(QStringLiteral("Importing ") + QFileInfo(path).fileName(), QString(), 0, 100,
                                         this);
    progress->setWindowTitle(QStringLiteral("IMPORT Variable Library File"));
    // Not modal: a modal one turns the event loop inside each step of its value.
    progress->setWindowModality(Qt::NonModal);
    // Without a button the import runs to its end once started.
    progress->setCancelButton(nullptr);
    // By default the dialog resets and hides itself at its maximum. Both are off so that it stays
    // until the importer reports the end, even if 100 is reached earlier.
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    progress->setMinimumDuration(500);
    // Disables the grids and the bar together, so no row can be edited, moved or saved while the
    // importer adds to the list.
    m_body->setEnabled(false);
    connect(importer, &ToolFileImporter::progressed, progress, &QProgressDialog::setValue);
    connect(importer, &ToolFileImporter::finished, this, [this, importer, progress] {
        progress->hide();
        // The importer is still emitting its signal at this point, so it is released later and not
        // deleted inside its own call.
        ui::releaseLater(progress);
        ui::releaseLater(importer);
        m_import = nullptr;
        m_body->setEnabled(true);
        grid(1).update();
        grid(1).setFocus();
    });
    // Started last, when both signals are connected, so that no progress or end can be missed.
    importer->start();
}

// Saves under the chosen name and goes on using it. Unlike new and open, it does not save to the
// former file first, so that file keeps its last saved contents.
void frmCommandRepeater::fileSave()
{
    const QString chosen = askToolFile(true, QStringLiteral("Enter Command Repeater File to SAVE:"), kRepeaterFilter,
                                   objPreferences.FileCommandRepeater, false);
    objPreferences.FileCommandRepeater = chosen;
    SaveCommandRepeaterFile(*this, chosen, grid(0), grid(1));
    ClearErroniousRows(0);
    ClearErroniousRows(1);
    grid(0).update();
    grid(0).setFocus();
}

// Inserts a row at the selected one, which moves down: with row 3 selected the new row becomes 3
// and the old one 4. The Enabled cell of the new row is then opened for editing. Without a
// selection nothing happens.
void frmCommandRepeater::addRow()
{
    const int tab = currentTab();
    FlexGrid &g = grid(tab);
    if (g.rowSel() < 0)
        return;
    // The header stays first: with it selected the row goes in at the first data row.
    const int at = std::max(g.rowSel(), 1);
    g.addRow(QStringLiteral("new"), at);
    if (tab == 0)
        modGrid::RenumberGridRows(g);
    g.select(at, 1);
    g.editCell();
}
