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

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStyle>
#include <QTimer>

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

void frmMain::Arrange(qint32 arrangement)
{
    if (arrangement == 4) {
        if (QMdiSubWindow *active = m_mdi->activeSubWindow())
            active->showMaximized();
        return;
    }
    if (arrangement < 1 || arrangement > 3)
        return;
    // Qt tiles only in a grid, and its cascade gives every window its size hint: rows,
    // columns and the cascade are laid out here.
    QList<QMdiSubWindow *> windows;
    for (QMdiSubWindow *sub : m_mdi->subWindowList(QMdiArea::CreationOrder)) {
        if (sub->isVisible() && !sub->isMinimized())
            windows.append(sub);
    }
    if (windows.isEmpty())
        return;
    for (QMdiSubWindow *sub : windows) {
        if (sub->isMaximized())
            sub->showNormal();
    }
    const QRect area = m_mdi->viewport()->rect();
    if (arrangement == 3) {
        cascade(windows, area);
        return;
    }
    // Each window takes its share of the area, and at least its least size (a session
    // window's keeps rows of its view in sight): windows that the area cannot hold so go on
    // past its end, where the area scrolls to them.
    const int count = int(windows.size());
    int at = 0;
    for (int i = 0; i < count; ++i) {
        QMdiSubWindow *sub = windows.at(i);
        const QSize least = sub->minimumSizeHint();
        QRect cell;
        if (arrangement == 1) {
            const int share = area.height() * (i + 1) / count - area.height() * i / count;
            cell = QRect(0, at, area.width(), share);
        } else {
            const int share = area.width() * (i + 1) / count - area.width() * i / count;
            cell = QRect(at, 0, share, area.height());
        }
        cell.setSize(cell.size().expandedTo(least));
        at += arrangement == 1 ? cell.height() : cell.width();
        sub->setGeometry(cell);
    }
}

// Each window keeps its size and steps one title bar down and right from the one before;
// a window that would leave the area starts the steps again at the top left. A window too
// large to take a step inside the area starts again once its title bar would leave it.
void frmMain::cascade(const QList<QMdiSubWindow *> &windows, const QRect &area)
{
    const int step = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, windows.first());
    QPoint at = area.topLeft();
    for (QMdiSubWindow *sub : windows) {
        const bool roomToStep = area.width() - sub->width() >= step && area.height() - sub->height() >= step;
        const QSize kept = roomToStep ? sub->size() : QSize(2 * step, step);
        if (!area.contains(QRect(at, kept)))
            at = area.topLeft();
        sub->move(at);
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
