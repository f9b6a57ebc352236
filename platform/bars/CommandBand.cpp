#include "platform/bars/CommandBand.h"

#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"

#include <QApplication>
#include <QCursor>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

CommandBand::CommandBand(CommandBar *bar, const QString &name, Kind kind, const QString &caption)
    : QObject(bar)
    , m_bar(bar)
    , m_name(name)
    , m_kind(kind)
    , m_caption(caption)
    , m_tools(this)
{
    QMainWindow *window = bar->window();
    switch (kind) {
    case MenuBar:
        m_menuBar = new QMenuBar(window);
        window->setMenuBar(m_menuBar);
        break;
    case Toolbar:
        m_toolBar = new QToolBar(caption.isEmpty() ? name : caption, window);
        m_toolBar->setObjectName(name);
        window->addToolBar(Qt::TopToolBarArea, m_toolBar);
        break;
    case Popup:
        m_menu = new QMenu(caption, window);
        m_menu->setObjectName(name);
        // Most pop-up menus never open in a session: their entries are made when they do.
        m_menuPending = true;
        connect(m_menu, &QMenu::aboutToShow, this, &CommandBand::fillMenu);
        break;
    case StatusBar:
        m_statusBar = new QStatusBar(window);
        m_statusTools = new QToolBar(m_statusBar);
        m_statusBar->addPermanentWidget(m_statusTools, 1);
        window->setStatusBar(m_statusBar);
        m_statusTools->installEventFilter(this);
        keepStatusHeight();
        break;
    }
}

// The status bar is as high as a line of its text whatever it shows: a message that comes or
// goes (a window's summary, nothing) leaves the area above it, and the windows maximised in
// it, their size.
void CommandBand::keepStatusHeight()
{
    QToolButton line(m_statusTools);
    line.hide();
    line.setToolButtonStyle(m_statusTools->toolButtonStyle());
    line.setText(QStringLiteral("Xg"));
    const int margin = m_statusTools->style()->pixelMetric(QStyle::PM_ToolBarItemMargin, nullptr, m_statusTools)
                       + m_statusTools->style()->pixelMetric(QStyle::PM_ToolBarFrameWidth, nullptr, m_statusTools);
    m_statusTools->setMinimumHeight(line.sizeHint().height() + 2 * margin);
}

bool CommandBand::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_statusTools
        && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange))
        keepStatusHeight();
    return QObject::eventFilter(watched, event);
}

CommandBand::~CommandBand()
{
    m_tools.clear();
    // The widgets belong to the window; a band removed while it lives takes them along.
    delete m_menu;
}

int CommandBand::widthForRows() const
{
    if (!m_toolBar)
        return 0;
    const int own = m_toolBar->sizeHint().width();
    return m_widthForRows ? std::max(own, m_widthForRows()) : own;
}

QMenu *CommandBand::menu() const
{
    const_cast<CommandBand *>(this)->fillMenu();
    return m_menu;
}

void CommandBand::fillMenu()
{
    if (!m_menuPending)
        return;
    m_menuPending = false;
    refresh();
}

QWidget *CommandBand::widget() const
{
    if (m_menu)
        return m_menu;
    if (m_toolBar)
        return m_toolBar;
    if (m_menuBar)
        return m_menuBar;
    return m_statusBar;
}

int CommandBand::dockingArea() const
{
    if (!m_toolBar)
        return m_dockingArea;
    if (m_toolBar->isFloating())
        return DockFloat;
    switch (m_bar->window()->toolBarArea(m_toolBar)) {
    case Qt::TopToolBarArea: return DockTop;
    case Qt::BottomToolBarArea: return DockBottom;
    case Qt::LeftToolBarArea: return DockLeft;
    case Qt::RightToolBarArea: return DockRight;
    default: return m_dockingArea;
    }
}

void CommandBand::setDockingArea(int area)
{
    m_dockingArea = area;
    if (!m_toolBar)
        return;
    Qt::ToolBarArea qtArea = Qt::TopToolBarArea;
    if (area == DockBottom)
        qtArea = Qt::BottomToolBarArea;
    else if (area == DockLeft)
        qtArea = Qt::LeftToolBarArea;
    else if (area == DockRight)
        qtArea = Qt::RightToolBarArea;
    if (m_bar->window()->toolBarArea(m_toolBar) != qtArea)
        m_bar->window()->addToolBar(qtArea, m_toolBar);
}

bool CommandBand::visible() const
{
    if (QWidget *w = widget(); w && m_kind != Popup)
        return !w->isHidden();
    return m_visible;
}

void CommandBand::setVisible(bool on)
{
    m_visible = on;
    if (m_kind != Popup) {
        if (QWidget *w = widget())
            w->setVisible(on);
    }
    for (QToolBar *bar : continuations())
        bar->setVisible(on && !bar->actions().isEmpty());
}

void CommandBand::popup()
{
    if (m_menu)
        m_menu->popup(QCursor::pos());
}

void CommandBand::toolAdded(CommandTool *tool)
{
    // A tool signals only through its action (or combo box): one without is wired when it
    // makes it.
    if (tool->madeAction())
        m_bar->wireTool(tool);
    refresh();
}

void CommandBand::actionMade(CommandTool *tool)
{
    m_bar->wireTool(tool);
    refresh();
}

QWidget *CommandBand::actionContainer() const
{
    if (m_menu)
        return m_menu;
    if (m_toolBar)
        return m_toolBar;
    if (m_menuBar)
        return m_menuBar;
    return m_statusTools;
}

void CommandBand::attachSubMenu(CommandTool *tool)
{
    if (!tool->subBand().isEmpty()) {
        // Setting the menu an action already has still tells every widget showing it.
        if (CommandBand *sub = m_bar->findBand(tool->subBand()); sub && sub->m_menu && tool->action()->menu() != sub->m_menu)
            tool->action()->setMenu(sub->m_menu);
    }
}

void CommandBand::setPopupModes()
{
    if (!m_toolBar)
        return;
    for (int i = 0; i < m_tools.count(); ++i) {
        CommandTool *tool = m_tools.item(i);
        if (!tool->action()->menu())
            continue;
        if (auto *button = qobject_cast<QToolButton *>(widgetFor(tool)))
            button->setPopupMode(tool->menuOnly() ? QToolButton::InstantPopup : QToolButton::MenuButtonPopup);
    }
}

void CommandBand::refresh()
{
    if (m_menuPending) {
        // The menu is filled when it opens; an entry whose action is made before already
        // opens its sub-menu.
        for (int i = 0; i < m_tools.count(); ++i)
            if (m_tools.item(i)->madeAction())
                attachSubMenu(m_tools.item(i));
        return;
    }
    refreshActions();
    setPopupModes();
}

void CommandBand::refreshActions()
{
    QList<QAction *> wanted;
    wanted.reserve(m_tools.count());
    for (int i = 0; i < m_tools.count(); ++i) {
        CommandTool *tool = m_tools.item(i);
        attachSubMenu(tool);
        wanted.append(tool->action());
    }
    if (!m_toolBar) {
        showActions(actionContainer(), wanted);
        return;
    }
    // The band's own toolbar and its continuations, each with its row of the tools. A widget
    // (a hosted box) shows in one place only: the actions leave the toolbars that are not to
    // hold them first.
    QList<QToolBar *> rows{m_toolBar};
    QList<QList<QAction *>> rowActions;
    qsizetype from = 0;
    for (qsizetype r = 0; r <= m_rowStarts.size(); ++r) {
        const qsizetype to = r < m_rowStarts.size() ? std::clamp<qsizetype>(m_rowStarts.at(r), from, wanted.size())
                                                  : wanted.size();
        if (r > 0)
            rows.append(continuation(int(r - 1)));
        rowActions.append(wanted.mid(from, to - from));
        from = to;
    }
    for (qsizetype r = rows.size(); r < m_continuations.size() + 1; ++r) {
        rows.append(m_continuations.at(r - 1));
        rowActions.append(QList<QAction *>());
    }
    for (qsizetype r = 0; r < rows.size(); ++r)
        for (QAction *a : rows.at(r)->actions())
            if (!rowActions.at(r).contains(a))
                rows.at(r)->removeAction(a);
    for (qsizetype r = 0; r < rows.size(); ++r)
        showActions(rows.at(r), rowActions.at(r));
    // A continuation in use shows once the bar has placed it (CommandBar::wrapRows), in the
    // band's font.
    for (qsizetype r = 1; r < rows.size(); ++r) {
        if (rowActions.at(r).isEmpty())
            rows.at(r)->hide();
        else if (rows.at(r)->font() != m_toolBar->font())
            rows.at(r)->setFont(m_toolBar->font());
    }
}

void CommandBand::showActions(QWidget *container, const QList<QAction *> &wanted)
{
    // Nothing changed, or one tool added or its action made anew (as bars are built): that
    // action takes its place among the others, whose widgets stay; taking every widget down
    // and up again made building a bar quadratic.
    const QList<QAction *> shown = container->actions();
    // Compared element by element: QList's own == hands memcmp the null data of an empty list.
    if (std::equal(shown.cbegin(), shown.cend(), wanted.cbegin(), wanted.cend()))
        return;
    if (shown.size() + 1 == wanted.size()) {
        qsizetype at = 0;
        while (at < shown.size() && shown.at(at) == wanted.at(at))
            ++at;
        if (std::equal(shown.begin() + at, shown.end(), wanted.begin() + at + 1)) {
            container->insertAction(at + 1 < wanted.size() ? wanted.at(at + 1) : nullptr, wanted.at(at));
            return;
        }
    }
    for (QAction *a : shown)
        container->removeAction(a);
    container->addActions(wanted);
}

QToolBar *CommandBand::continuation(int row)
{
    while (m_continuations.size() <= row) {
        auto *bar = new QToolBar(m_toolBar->windowTitle(), m_bar->window());
        bar->setObjectName(QStringLiteral("%1~%2").arg(m_name).arg(m_continuations.size() + 1));
        // A row of the band's: it goes where the band goes.
        bar->setMovable(false);
        bar->setFloatable(false);
        bar->hide();
        m_continuations.append(bar);
    }
    return m_continuations.at(row);
}

QList<QToolBar *> CommandBand::continuations() const
{
    return m_continuations.mid(0, m_rowStarts.size());
}

void CommandBand::setRowStarts(const QList<int> &starts)
{
    if (starts == m_rowStarts || !m_toolBar)
        return;
    // A box that has the focus keeps it as it goes over to another row.
    QWidget *focus = QApplication::focusWidget();
    m_rowStarts = starts;
    refreshActions();
    setPopupModes();
    if (focus && !focus->hasFocus() && focus->isVisible())
        focus->setFocus(Qt::OtherFocusReason);
}

int CommandBand::toolWidth(CommandTool *tool) const
{
    const QWidget *widget = tool ? widgetFor(tool) : nullptr;
    if (!widget)
        return 0;
    const int hint = std::max(widget->sizeHint().width(), widget->minimumSizeHint().width());
    const int spacing = m_toolBar->layout() ? m_toolBar->layout()->spacing() : 0;
    return std::clamp(hint, widget->minimumWidth(), widget->maximumWidth()) + spacing;
}

QWidget *CommandBand::widgetFor(CommandTool *tool) const
{
    if (!m_toolBar || !tool->madeAction())
        return nullptr;
    if (QWidget *w = m_toolBar->widgetForAction(tool->action()))
        return w;
    for (QToolBar *bar : m_continuations)
        if (QWidget *w = bar->widgetForAction(tool->action()))
            return w;
    return nullptr;
}
