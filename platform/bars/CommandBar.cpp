#include "platform/bars/CommandBar.h"

#include "platform/automation/AutomationError.h"
#include "platform/bars/CommandBand.h"
#include "platform/bars/CommandTool.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScopedValueRollback>
#include <QStatusBar>
#include <QToolBar>

#include <algorithm>
#include <vector>

using automation::AutomationError;

namespace {

struct StartingMenuFont {
    bool set = false;
    QFont font;
    int selector = 0;
};

StartingMenuFont &startingMenuFont()
{
    static StartingMenuFont starting;
    return starting;
}

} // namespace

CommandBar::CommandBar(QMainWindow *window)
    : QObject(window)
    , m_window(window)
    , m_font(startingMenuFont().set ? startingMenuFont().font : QApplication::font())
    , m_menuFontSelector(startingMenuFont().set ? startingMenuFont().selector : 0)
{
    qRegisterMetaType<CommandTool *>();
    window->installEventFilter(this);
}

CommandBar::~CommandBar()
{
    if (m_window)
        m_window->removeEventFilter(this);
}

CommandBand *CommandBar::addBand(const QString &name, int kind, const QString &caption)
{
    if (findBand(name))
        throw AutomationError(automation::Errors::InvalidProcedureCall,
                              QStringLiteral("Band \"%1\" exists already").arg(name));
    m_bands.push_back(std::make_unique<CommandBand>(this, name, CommandBand::Kind(kind), caption));
    CommandBand *band = m_bands.back().get();
    if (auto *menu = qobject_cast<QMenu *>(band->widget()))
        connect(menu, &QMenu::aboutToShow, this, &CommandBar::gotFocus);
    if (QToolBar *toolBar = band->toolBar()) {
        connect(toolBar, &QToolBar::topLevelChanged, this, &CommandBar::bandsChanged);
        connect(toolBar, &QToolBar::orientationChanged, this, &CommandBar::bandsChanged);
    }
    if (QWidget *w = band->widget())
        applyFont(w, effectiveFont());
    return band;
}

CommandBand *CommandBar::findBand(const QString &name) const
{
    // Names that match leaving case aside are as long as each other: the length sorts out
    // most bands before the comparison.
    for (const auto &band : m_bands) {
        if (band->name().size() == name.size() && band->name().compare(name, Qt::CaseInsensitive) == 0)
            return band.get();
    }
    return nullptr;
}

CommandBand *CommandBar::band(const QString &name) const
{
    if (CommandBand *b = findBand(name))
        return b;
    throw AutomationError(automation::Errors::InvalidProcedureCall,
                          QStringLiteral("Band \"%1\" not found").arg(name));
}

CommandBand *CommandBar::bandAt(int position) const
{
    if (position < 0 || position >= bandCount())
        throw AutomationError(automation::Errors::InvalidProcedureCall);
    return m_bands[size_t(position)].get();
}

CommandTool *CommandBar::tool(const QString &bandName, const QString &key) const
{
    return band(bandName)->tool(key);
}

CommandTool *CommandBar::findTool(const QString &bandName, const QString &key) const
{
    const CommandBand *b = findBand(bandName);
    return b ? b->tools().find(key) : nullptr;
}

void CommandBar::wireTool(CommandTool *tool)
{
    connect(tool, &CommandTool::clicked, this, &CommandBar::toolClicked, Qt::UniqueConnection);
    connect(tool, &CommandTool::comboChosen, this, &CommandBar::comboChosen, Qt::UniqueConnection);
    connect(tool, &CommandTool::gotFocus, this, &CommandBar::toolGotFocus, Qt::UniqueConnection);
    connect(tool, &CommandTool::lostFocus, this, &CommandBar::toolLostFocus, Qt::UniqueConnection);
    connect(tool, &CommandTool::keyDown, this, &CommandBar::toolKeyDown, Qt::UniqueConnection);
}

void CommandBar::recalcLayout()
{
    // Toolbars of each docked area, row by row and, within a row, by offset; bands keep
    // their order of creation where line and offset are equal.
    std::vector<Placed> placed;
    for (int area : {int(CommandBand::DockTop), int(CommandBand::DockBottom)}) {
        std::vector<CommandBand *> row;
        for (const auto &band : m_bands) {
            if (band->toolBar() && !band->toolBar()->isFloating() && band->dockingArea() == area)
                row.push_back(band.get());
        }
        std::stable_sort(row.begin(), row.end(), [](CommandBand *a, CommandBand *b) {
            if (a->dockLine() != b->dockLine())
                return a->dockLine() < b->dockLine();
            return a->dockingOffset() < b->dockingOffset();
        });
        const Qt::ToolBarArea qtArea = area == CommandBand::DockTop ? Qt::TopToolBarArea
                                                                    : Qt::BottomToolBarArea;
        for (size_t i = 0; i < row.size(); ++i)
            placed.push_back({row[i]->toolBar(), qtArea, i > 0 && row[i]->dockLine() != row[i - 1]->dockLine()});
    }
    // A band's further rows of tools stand on rows of their own: at the bottom its own
    // toolbar starts a row below them, at the top the toolbar after it does.
    const auto hasFurtherRows = [&](const QToolBar *toolBar) {
        for (const auto &band : m_bands)
            if (band->toolBar() == toolBar)
                return !band->continuations().isEmpty();
        return false;
    };
    const auto startsRow = [&](size_t i) {
        const Placed &p = placed[i];
        if (p.rowStart || m_wrapped.contains(p.toolBar))
            return true;
        if (p.area == Qt::BottomToolBarArea)
            return hasFurtherRows(p.toolBar);
        return i > 0 && placed[i - 1].area == p.area && hasFurtherRows(placed[i - 1].toolBar);
    };
    // Re-adding a toolbar costs the window a full layout (and takes the keyboard from a box on
    // a further row, whose row is hidden meanwhile); the rows are put in again only when they
    // changed, here or in the window (a band moved to another area on its own).
    bool unchanged = placed == m_placed;
    for (size_t i = 0; unchanged && i < placed.size(); ++i) {
        unchanged = m_window->toolBarArea(placed[i].toolBar) == placed[i].area
                    && m_window->toolBarBreak(placed[i].toolBar) == startsRow(i);
    }
    if (!unchanged) {
        m_wrapped.clear();
        for (const Placed &p : placed)
            m_window->removeToolBarBreak(p.toolBar);
        for (const Placed &p : placed) {
            const bool wasHidden = p.toolBar->isHidden();
            if (p.rowStart)
                m_window->addToolBarBreak(p.area);
            m_window->addToolBar(p.area, p.toolBar);
            p.toolBar->setHidden(wasHidden);
        }
        m_placed = std::move(placed);
        // A band's further rows of tools go with it.
        for (const auto &band : m_bands) {
            for (QToolBar *row : band->continuations())
                row->hide();
            if (band->toolBar())
                placeContinuations(*band);
        }
    }
    // Rows put in again take their places now. Otherwise the window lays itself out when the
    // toolkit next turns to it, once however many bars and tools changed before: laying a
    // main window out anew costs as much as building a toolbar.
    if (!unchanged && m_window->layout())
        m_window->layout()->activate();
    wrapRows();
    emit layoutChanged();
}

void CommandBar::setRowsWrap(bool on)
{
    m_rowsWrap = on;
    wrapRows();
}

void CommandBar::setToolsWrap(bool on)
{
    m_toolsWrap = on;
    if (!on)
        for (const auto &band : m_bands)
            band->setRowStarts({});
    wrapRows();
}

QByteArray CommandBar::windowStateUnwrapped()
{
    for (const QPointer<QToolBar> &bar : std::as_const(m_wrapped))
        if (bar)
            m_window->removeToolBarBreak(bar);
    const QByteArray state = m_window->saveState();
    for (const QPointer<QToolBar> &bar : std::as_const(m_wrapped))
        if (bar)
            m_window->insertToolBarBreak(bar);
    return state;
}

void CommandBar::rowsRestored()
{
    m_wrapped.clear();
    wrapRows();
}

// Done at once as the window's width changes or its layout is to be done again (a
// toolbar's size changed): what lies in the window's area below the bars (a document
// window opened next, say) is placed in the area as it is then.
void CommandBar::wrapRows()
{
    if (m_wrapping || !m_window->layout() || (!m_rowsWrap && !m_toolsWrap && m_wrapped.isEmpty()))
        return;
    const QScopedValueRollback<bool> wrapping(m_wrapping, true);
    m_window->layout()->activate();
    if (m_toolsWrap && wrapTools(m_window->contentsRect().width()))
        m_window->layout()->activate();
    // A row as its dock lines make it, breaks of ours left aside, filled from its start with
    // whole toolbars, a break of ours before each toolbar that the room left cannot hold.
    const int room = m_window->contentsRect().width();
    QList<QToolBar *> wanted;
    for (Qt::ToolBarArea area : {Qt::TopToolBarArea, Qt::BottomToolBarArea}) {
        QList<QToolBar *> bars;
        for (QToolBar *bar : m_window->findChildren<QToolBar *>(Qt::FindDirectChildrenOnly))
            if (!bar->isHidden() && !bar->isFloating() && m_window->toolBarArea(bar) == area)
                bars.append(bar);
        std::stable_sort(bars.begin(), bars.end(), [](const QToolBar *a, const QToolBar *b) {
            return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
        });
        // A toolbar whose width changes with what it shows (quick connect's fields for each
        // method) goes on a row that holds it at its widest, and what follows it on its row
        // stays there as long as the row holds that at its least beside it: a change of what
        // it shows moves no toolbar to another row, and the rows keep their height. When it
        // shows its widest, the toolbars after it give way (the toolkit gives each toolbar on
        // a row its room in their order, and a toolbar pressed shows the tools it cannot hold
        // behind its extension button).
        int used = 0;
        bool growsBefore = false;
        for (QToolBar *bar : std::as_const(bars)) {
            if (m_window->toolBarBreak(bar) && !m_wrapped.contains(bar)) {
                used = 0;
                growsBefore = false;
            }
            int width = growsBefore ? leastWidth(bar) : widthForRows(bar);
            if (m_rowsWrap && used > 0 && used + width > room) {
                wanted.append(bar);
                used = 0;
                growsBefore = false;
                width = widthForRows(bar);
            }
            used += width;
            growsBefore = growsBefore || widthChanges(bar);
        }
    }
    bool changed = false;
    for (const QPointer<QToolBar> &bar : std::as_const(m_wrapped)) {
        if (bar && !wanted.contains(bar.data()) && m_window->toolBarBreak(bar)) {
            m_window->removeToolBarBreak(bar);
            changed = true;
        }
    }
    QList<QPointer<QToolBar>> wrapped;
    for (QToolBar *bar : std::as_const(wanted)) {
        if (m_wrapped.contains(bar) || !m_window->toolBarBreak(bar)) {
            if (!m_window->toolBarBreak(bar)) {
                m_window->insertToolBarBreak(bar);
                changed = true;
            }
            wrapped.append(bar);
        }
    }
    m_wrapped = wrapped;
    // The rows take their places now, and the area below them its size.
    if (changed)
        m_window->layout()->activate();
}

bool CommandBar::wrapTools(int room)
{
    bool changed = false;
    for (const auto &band : m_bands) {
        QToolBar *toolBar = band->toolBar();
        if (!toolBar)
            continue;
        const Qt::ToolBarArea area = m_window->toolBarArea(toolBar);
        const bool wraps = !toolBar->isHidden() && !toolBar->isFloating()
                           && (area == Qt::TopToolBarArea || area == Qt::BottomToolBarArea);
        // Each row holds the toolbar's own margins and handle besides its tools: what the
        // toolbar asks for beyond the tools it shows now.
        const CommandTools &tools = band->tools();
        std::vector<int> widths(size_t(tools.count()), 0);
        int onFirstRow = 0;
        const int firstRowEnd = band->rowStarts().isEmpty() ? tools.count() : band->rowStarts().first();
        for (int i = 0; i < tools.count(); ++i) {
            CommandTool *tool = tools.item(i);
            widths[size_t(i)] = tool->visible() ? band->toolWidth(tool) : 0;
            if (i < firstRowEnd)
                onFirstRow += widths[size_t(i)];
        }
        const int frame = std::max(0, toolBar->sizeHint().width() - onFirstRow);
        QList<int> starts;
        int used = frame;
        bool rowHasTools = false;
        for (int i = 0; wraps && i < tools.count(); ++i) {
            const int width = widths[size_t(i)];
            if (width == 0)
                continue;
            if (rowHasTools && used + width > room) {
                starts.append(i);
                used = frame;
            }
            used += width;
            rowHasTools = true;
        }
        if (starts != band->rowStarts()) {
            band->setRowStarts(starts);
            changed = true;
        }
        placeContinuations(*band);
    }
    return changed;
}

void CommandBar::placeContinuations(CommandBand &band)
{
    QToolBar *toolBar = band.toolBar();
    const Qt::ToolBarArea area = m_window->toolBarArea(toolBar);
    const QList<QToolBar *> rows = band.continuations();
    const bool placed = std::all_of(rows.begin(), rows.end(), [&](QToolBar *row) {
        return m_window->toolBarArea(row) == area && m_window->toolBarBreak(row) && !row->isHidden();
    });
    if (placed)
        return;
    // The rows read from the top down in the order of the tools: below the toolbar at the
    // top, and at the bottom (whose rows the window stacks upwards) before it, the last
    // row first.
    if (area == Qt::BottomToolBarArea) {
        QToolBar *before = toolBar;
        for (QToolBar *row : rows) {
            m_window->insertToolBar(before, row);
            m_window->insertToolBarBreak(before);
            m_window->insertToolBarBreak(row);
            before = row;
        }
    } else {
        // Before the next toolbar of the area in the order the bars were placed, or at the
        // end of the area.
        QToolBar *next = nullptr;
        bool passed = false;
        for (const Placed &p : m_placed) {
            if (passed && p.area == area) {
                next = p.toolBar;
                break;
            }
            passed = passed || p.toolBar == toolBar;
        }
        for (QToolBar *row : rows) {
            if (next)
                m_window->insertToolBar(next, row);
            else
                m_window->addToolBar(area, row);
            m_window->insertToolBarBreak(row);
        }
        if (next)
            m_window->insertToolBarBreak(next);
    }
    for (QToolBar *row : rows)
        row->setVisible(!toolBar->isHidden());
}

bool CommandBar::widthChanges(QToolBar *toolBar) const
{
    for (const auto &band : m_bands)
        if (band->toolBar() == toolBar)
            return band->widthChangesWithContent();
    return false;
}

int CommandBar::leastWidth(QToolBar *toolBar)
{
    return toolBar->minimumWidth() > 0 ? toolBar->minimumWidth() : toolBar->minimumSizeHint().width();
}

int CommandBar::widthForRows(QToolBar *toolBar) const
{
    for (const auto &band : m_bands)
        if (band->toolBar() == toolBar)
            return band->widthForRows();
    return toolBar->sizeHint().width();
}

void CommandBar::repaint()
{
    m_window->update();
}

QWidget *CommandBar::clientControl() const
{
    return m_window->centralWidget();
}

void CommandBar::setClientControl(QWidget *widget)
{
    m_window->setCentralWidget(widget);
}

void CommandBar::setFont(const QFont &font)
{
    m_font = font;
    applyFont();
}

void CommandBar::setMenuFontSelector(int selector)
{
    m_menuFontSelector = selector;
    applyFont();
}

void CommandBar::setMenuFont(const QFont &font, int selector)
{
    m_font = font;
    m_menuFontSelector = selector;
    applyFont();
}

void CommandBar::setStartingMenuFont(const QFont &font, int selector)
{
    startingMenuFont() = {true, font, selector};
}

QFont CommandBar::effectiveFont() const
{
    return m_menuFontSelector == 0 ? QApplication::font("QMenu") : m_font;
}

void CommandBar::applyFont()
{
    const QFont font = effectiveFont();
    for (const auto &band : m_bands) {
        if (QWidget *w = band->widget())
            applyFont(w, font);
        for (QToolBar *row : band->continuations())
            applyFont(row, font);
    }
}

// A band that has the font already is left alone: setting a font again tells every widget
// in it, and a combo box told so makes its drop-down list there and then.
void CommandBar::applyFont(QWidget *widget, const QFont &font) const
{
    if (widget->testAttribute(Qt::WA_SetFont) && widget->font() == font)
        return;
    widget->setFont(font);
}

bool CommandBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Close)
        emit windowClosing();
    // The window's width changed, or a toolbar's size: its layout asks to be done again.
    if (watched == m_window && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        wrapRows();
    return QObject::eventFilter(watched, event);
}
