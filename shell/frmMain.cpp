#include "shell/frmMain.h"

#include "documents/DocumentRegistry.h"
#include "documents/DocumentServices.h"
#include "documents/DocumentSubWindow.h"
#include "documents/ProgramInfo.h"
#include "documents/IDocumentWindow.h"
#include "foundation/ProgramLocations.h"
#include "documents/modFindText.h"
#include "documents/modFormPosition.h"
#include "documents/modOpen.h"
#include "documents/ToolServices.h"
#include "manager/modQuickConnect.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "preferences/MainWindowLinks.h"
#include "preferences/clsProgramPreferences.h"
#include "session/core/SessionWindowServices.h"
#include "session/window/frmSession.h"
#include "shell/CommandDispatcher.h"
#include "shell/MainBarDesign.h"
#include "shell/MainLoadServices.h"
#include "shell/RecentSessionList.h"
#include "shell/modRuntimeMenus.h"
#include "shell/frmASCIIChart.h"
#include "shell/frmAbout.h"
#include "tools/library/ToolSessionLinks.h"
#include "tools/library/frmVariableManager.h"
#include "tools/repeater/frmCommandRepeater.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <map>
#include <utility>

frmMain::frmMain(QWidget *parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral(" Zelmor Terminal Emulator"));
    setWindowIcon(ProgramIcon());
    m_mdi = new QMdiArea(this);
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_mdi);
    resize(1024, 720);

    m_dispatcher = std::make_unique<CommandDispatcher>(*this);
    m_abMenu = new CommandBar(this);
    // A window narrower than its toolbars shows them whole over more rows (quick connect's
    // fields and its Connect button among them).
    m_abMenu->setRowsWrap(true);
    buildBar(*m_abMenu, MainBarDesign());
    setDesignPictures(*m_abMenu, MainBarDesign(), ProgramLocations::sharedFilesDirectory() + QStringLiteral("/icons/"));
    m_abMenu->tool(QStringLiteral("StatusBar"), QStringLiteral("erroricon"))
        ->setPicture(0, style()->standardIcon(QStyle::SP_MessageBoxWarning));
    connect(m_abMenu, &CommandBar::toolClicked, this, &frmMain::toolClicked);

    MainWindowLinks &links = mainWindowLinks();
    links.mainWindow = this;
    links.menu = m_abMenu;
    links.selectQuickConnectMethod = [](qint32 &method) { SelectQuickConnectMethod(method); };
    links.selectedQuickConnectMethod = []() { return SelectedQuickConnectMethod; };
    // The documents and the session windows reach the bar through their own registry.
    documentServices().mainMenu.install(m_abMenu);
    setQuickConnectBar(m_abMenu);

    m_tmrAutoResize = new QTimer(this);
    m_tmrAutoResize->setInterval(100);
    m_tmrAutoResize->setSingleShot(true);
    connect(m_tmrAutoResize, &QTimer::timeout, this, &frmMain::tmrAutoResize_Timer);

    // Documents open in the MDI area; their activation and unload follow its sub-windows.
    DocumentArea &area = connectDocumentArea(*m_mdi);
    // The recent-session box names the session of the active window (also the one that
    // stays active when another closes), and nothing once no session window is active.
    connect(&area, &DocumentArea::activeDocumentChanged, this, [this](QMdiSubWindow *sub) {
        IDocumentWindow *doc = documentOf(sub);
        if (doc && doc->asSession())
            ShowActiveInRecentList(*m_abMenu, doc->sessionFile, doc->SessionName);
        else
            ShowActiveInRecentList(*m_abMenu, QString(), QString());
    });
    DocumentServices &services = documentServices();
    services.mdiArea = m_mdi;
    services.startAutoResizeTimer = [timer = QPointer<QTimer>(m_tmrAutoResize)] {
        if (timer)
            timer->start();
    };
    services.factories[4] = [] { return new frmSession; };
    services.factories[5] = [] { return new frmSession; };
    services.factories[6] = [] { return new frmASCIIChart; };
    services.applyAutoResize = [](qint32 id) { ApplyAutoResize(id); };
    services.arrange = [self = QPointer<frmMain>(this)](qint32 arrangement) {
        if (self)
            self->Arrange(arrangement);
    };
    services.showAbout = [] { ShowAboutBox(); };

    SessionWindowServices &session = sessionWindowServices();
    session.GlobalMenuSelect = [self = QPointer<frmMain>(this)](CommandTool *tool) {
        if (self)
            self->toolClicked(tool);
    };
    session.CloseMainWindow = [self = QPointer<frmMain>(this)] {
        if (self)
            self->close();
    };

    m_commandRepeater = new frmCommandRepeater(programSessionLinks(), this);
    m_commandRepeater->hide();
    const QPointer<frmCommandRepeater> repeater = m_commandRepeater;
    session.RepeaterState = [repeater] { return repeater ? repeater->RepeaterState() : 1; };
    session.RepeaterSendCommandOn = [repeater] { return repeater ? repeater->SendCommandOn() : 0; };
    session.RepeaterReceiveData = [repeater](const QString &sData) {
        if (repeater)
            repeater->ReceiveData(sData);
    };
    session.RepeaterGetVariableCount = [repeater] { return repeater ? repeater->GetVariableCount() : 0; };
    session.RepeaterProcessString = [repeater](QString &sData) { return repeater && repeater->ProcessString(sData); };

    m_variableManager = new frmVariableManager(programSessionLinks(), this);
    m_variableManager->hide();
    const QPointer<frmVariableManager> variables = m_variableManager;
    session.VariableManagerGetVariableCount = [variables] { return variables ? variables->GetVariableCount() : 0; };
    session.VariableManagerProcessString = [variables](QString &sData) {
        return variables && variables->ProcessString(sData);
    };
    installToolWindows();

    setUpLoadAndShutDown();

    // The tool editors keep their place, and the colour-syntax editor rebuilds the menus.
    DocumentServices &documents = documentServices();
    documents.saveFormPosition = [](QWidget *window) { if (window) SaveFormPosition(*window); };
    documents.restoreFormPosition = [](QWidget *window) { if (window) RestoreFormPosition(*window); };
    documents.rebuildAllColorSyntaxMenus = [](const QString &file) { RebuildAllColorSyntaxMenus(file); };

    // The menus built from the template folder and the macro table.
    documents.rebuildColorSyntaxMenu = [](CommandBand &band) { RebuildColorSyntaxMenu(band); };
    const auto rebuildMacros = [self = QPointer<frmMain>(this)] {
        if (self)
            RebuildMacroMenu(*self->abMenu());
    };
    documents.rebuildMacroMenu = rebuildMacros;
}

frmMain::~frmMain()
{
    // The bar is a child, destroyed after this object is no longer a frmMain: what it
    // signals while it goes (a tool losing focus) must not reach our slots.
    m_abMenu->disconnect(this);
    tearDownLoadAndShutDown();
    removeToolWindowServices();
    MainWindowLinks &links = mainWindowLinks();
    if (links.mainWindow == this) {
        links.mainWindow = nullptr;
        links.menu = nullptr;
    }
    DocumentServices &services = documentServices();
    services.mainMenu.uninstall(m_abMenu);
    if (services.mdiArea == m_mdi) {
        services.mdiArea = nullptr;
        services.startAutoResizeTimer = nullptr;
        services.arrange = nullptr;
    }
    sessionWindowServices() = SessionWindowServices();
}

namespace {

// The least size of a document window at a width: a session window's bar goes over more rows
// the narrower it is, so its least height grows. The window is made that wide to measure it.
class LeastSizes
{
public:
    // Below its least width a window is not measured (its tools would go behind its bar's
    // extension button, and the keyboard with them): the least size at its width now is.
    QSize at(QMdiSubWindow *sub, int width)
    {
        const QSize now = sub->minimumSizeHint().expandedTo(sub->minimumSize());
        if (width < now.width())
            return now;
        const auto key = std::make_pair(sub, width);
        if (const auto found = m_sizes.find(key); found != m_sizes.end())
            return found->second;
        if (sub->width() != width)
            sub->resize(width, sub->height());
        const QSize least = sub->minimumSizeHint().expandedTo(sub->minimumSize());
        m_sizes.emplace(key, least);
        return least;
    }
    bool fits(QMdiSubWindow *sub, const QSize &cell)
    {
        const QSize need = at(sub, cell.width());
        return need.width() <= cell.width() && need.height() <= cell.height();
    }

private:
    std::map<std::pair<QMdiSubWindow *, int>, QSize> m_sizes;
};

// Where the windows go in a line arrangement: lines lines across the area (columns of windows
// one above the other for rows, rows of windows side by side for columns), the windows in
// their order, as many in each line as in the others or one more, sharing the line.
QList<QRect> lineCells(int count, int lines, bool rows, const QSize &area)
{
    QList<QRect> cells;
    const int span = rows ? area.width() : area.height();
    const int length = rows ? area.height() : area.width();
    for (int line = 0; line < lines; ++line) {
        const int inLine = count / lines + (line < count % lines ? 1 : 0);
        const int from = span * line / lines, to = span * (line + 1) / lines;
        for (int i = 0; i < inLine; ++i) {
            const int start = length * i / inLine, end = length * (i + 1) / inLine;
            cells << (rows ? QRect(from, start, to - from, end - start) : QRect(start, from, end - start, to - from));
        }
    }
    return cells;
}

// Rows (one above the other) or columns (side by side): in one line where the area holds the
// windows so at their least sizes, else in as few such lines side by side (or one above the
// other) as hold them, inside the area without a scroll bar. Where no such grid holds them,
// they stand in a grid that goes on below the area's end, where the area scrolls: as many
// columns as leave the window the user works in its least size, that window first, at the
// top left in sight, each row of the grid as high as its highest window needs.
void tile(QMdiArea &mdi, QList<QMdiSubWindow *> windows, QMdiSubWindow *current, bool rows)
{
    const int count = int(windows.size());
    const QSize area = mdi.maximumViewportSize();
    LeastSizes least;
    for (int lines = 1; lines <= count; ++lines) {
        const QList<QRect> cells = lineCells(count, lines, rows, area);
        bool held = true;
        for (int i = 0; i < count && held; ++i)
            held = least.fits(windows.at(i), cells.at(i).size());
        if (held) {
            for (int i = 0; i < count; ++i)
                windows.at(i)->setGeometry(cells.at(i));
            return;
        }
    }
    if (current) {
        windows.removeOne(current);
        windows.prepend(current);
    }
    // The vertical scroll bar takes its room beside the grid.
    const int width = std::max(1, area.width() - mdi.verticalScrollBar()->sizeHint().width());
    int columns = count;
    const auto left = [&](int column) { return width * column / columns; };
    const auto cellWidth = [&](int i) { return left(i % columns + 1) - left(i % columns); };
    for (; columns > 1; --columns) {
        bool held = true;
        for (int i = 0; i < count && held; ++i) {
            const QSize need = least.at(windows.at(i), cellWidth(i));
            held = need.width() <= cellWidth(i) && (windows.at(i) != current || need.height() <= area.height());
        }
        if (held)
            break;
    }
    int top = 0;
    for (int first = 0; first < count; first += columns) {
        const int end = std::min(count, first + columns);
        int height = 0;
        for (int i = first; i < end; ++i)
            height = std::max(height, least.at(windows.at(i), cellWidth(i)).height());
        for (int i = first; i < end; ++i) {
            // The window the user works in no higher than the area where its least size lets it.
            const int own = windows.at(i) != current
                                ? height
                                : std::max(least.at(current, cellWidth(i)).height(), std::min(height, area.height()));
            windows.at(i)->setGeometry(QRect(left(i % columns), top, cellWidth(i), own));
        }
        top += height;
    }
}

} // namespace

void frmMain::Arrange(qint32 arrangement)
{
    if (arrangement == 4) {
        if (QMdiSubWindow *active = m_mdi->activeSubWindow())
            active->showMaximized();
        return;
    }
    if (arrangement < 1 || arrangement > 3)
        return;
    // Rows, columns and the cascade are laid out here: the toolkit's tiling knows neither
    // rows nor columns, and its cascade gives every window its size hint.
    QList<QMdiSubWindow *> windows;
    for (QMdiSubWindow *sub : m_mdi->subWindowList(QMdiArea::CreationOrder)) {
        if (sub->isVisible() && !sub->isMinimized())
            windows.append(sub);
    }
    if (windows.isEmpty())
        return;
    // The window the user works in (the one that keeps it while the program is not the
    // active one).
    QMdiSubWindow *current = m_mdi->currentSubWindow();
    if (!windows.contains(current))
        current = nullptr;
    for (QMdiSubWindow *sub : windows) {
        if (sub->isMaximized())
            sub->showNormal();
    }
    // The windows are placed in the area as it shows unscrolled.
    for (QScrollBar *bar : {m_mdi->horizontalScrollBar(), m_mdi->verticalScrollBar()})
        bar->setValue(0);
    // The keyboard stays where it is, whatever the windows' new sizes show or hide.
    const QPointer<QWidget> focus = QApplication::focusWidget();
    if (arrangement == 3) {
        // The window the user works in is the front one.
        if (current) {
            windows.removeOne(current);
            windows.append(current);
        }
        cascade(windows, QRect(QPoint(0, 0), m_mdi->maximumViewportSize()));
    } else {
        tile(*m_mdi, windows, current, arrangement == 1);
    }
    if (current) {
        current->raise();
        if (m_mdi->activeSubWindow() && m_mdi->activeSubWindow() != current)
            m_mdi->setActiveSubWindow(current);
    }
    if (focus && focus->isVisible() && QApplication::focusWidget() != focus)
        focus->setFocus(Qt::OtherFocusReason);
}

// Each window steps one title bar down and right from the one before, the window the user
// works in last and in front. A window keeps its size where that lies inside the area from
// its place, and is made smaller (down to its least size) where it does not. Where a step
// would take a window's least size past the area's right (or bottom) edge, the steps start
// again at the left (or top): in an area too low for a step the windows step only to the
// right.
void frmMain::cascade(const QList<QMdiSubWindow *> &windows, const QRect &area)
{
    const int step = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, windows.first());
    QPoint at = area.topLeft();
    for (QMdiSubWindow *sub : windows) {
        const QSize least = sub->minimumSizeHint().expandedTo(sub->minimumSize());
        if (at.x() + least.width() > area.right() + 1)
            at.setX(area.left());
        if (at.y() + least.height() > area.bottom() + 1)
            at.setY(area.top());
        const QSize room(area.right() + 1 - at.x(), area.bottom() + 1 - at.y());
        sub->setGeometry(QRect(at, sub->size().boundedTo(room).expandedTo(least)));
        sub->raise();
        at += QPoint(step, step);
    }
}

void frmMain::tmrAutoResize_Timer()
{
    if (objPreferences.AutoResize >= 1) {
        if (const auto &apply = documentServices().applyAutoResize)
            apply(DocumentRegistry.CurrentDocID);
    }
}

void frmMain::toolClicked(CommandTool *tool)
{
    m_dispatcher->GlobalMenuSelect(tool);
}
