// The main window's load sequence and its shut-down.

#include "shell/frmMain.h"
#include "foundation/OwnerOnlyFiles.h"

#include "documents/DocumentServices.h"
#include "documents/modFormPosition.h"
#include "documents/modOpen.h"
#include "foundation/clsFileIO.h"
#include "foundation/clsLogger.h"
#include "foundation/ServiceEntries.h"
#include "foundation/XmlNode.h"
#include "foundation/modService.h"
#include "manager/frmManager.h"
#include "platform/bars/CommandBand.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "platform/hooks/WindowsHook.h"
#include "platform/transports/SerialControl.h"
#include "platform/ui/ScreenFit.h"
#include "preferences/clsProgramPreferences.h"
#include "preferences/modFormSlot.h"
#include "session/connection/modComPort.h"
#include "session/connection/modModem.h"
#include "session/core/SessionWindowServices.h"
#include "shell/MainBarDesign.h"
#include "shell/MainLoadServices.h"
#include "shell/RecentSessionList.h"
#include "shell/modStartup.h"
#include "tools/library/ToolDocumentFile.h"
#include "platform/files/SaveFile.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QFile>
#include <QImage>
#include <QLayout>
#include <QMdiArea>
#include <QTimer>
#include <QToolBar>

#include <map>

#include <unistd.h>

bool MainLoaded = false;
bool NoKeyboardHook = false;

MainLoadServices &mainLoadServices()
{
    static MainLoadServices services;
    return services;
}

QStringList MainLoadServices::emptyEntries() const
{
    return emptyServiceEntries({
        SERVICE_ENTRY(queryServiceState), SERVICE_ENTRY(InitializeQuickConnect), SERVICE_ENTRY(frmCommandLibrary),
        SERVICE_ENTRY(frmDataConvert), SERVICE_ENTRY(frmCommandRepeater), SERVICE_ENTRY(frmVariableManager),
        SERVICE_ENTRY(RecallMacros), SERVICE_ENTRY(RecallCustomDataFormatFile), SERVICE_ENTRY(RecallVariable),
        SERVICE_ENTRY(RecallCommandLibrary), SERVICE_ENTRY(RecallCommandRepeater),
        SERVICE_ENTRY(hideVariableManagerToolbox), SERVICE_ENTRY(hideCommandLibraryToolbox),
        SERVICE_ENTRY(hideCommandRepeaterToolbox), SERVICE_ENTRY(SetDataConverterEnabled),
        SERVICE_ENTRY(SetDataConverterConversion), SERVICE_ENTRY(LoadManagerPreferences),
        SERVICE_ENTRY(SaveVariableManagerFile),
        SERVICE_ENTRY(SaveCommandLibraryFile), SERVICE_ENTRY(SaveCommandRepeaterFile), SERVICE_ENTRY(endProcess),
    });
}

namespace {

bool g_loadOnShow = false;

void trace(const QString &line)
{
    objLogger.trace(line);
}

// A step of the load or the shut-down: a failure is dropped (with a debug-log line) and the
// next step runs.
template <typename Step>
void step(const char *what, Step &&run)
{
    try {
        run();
    } catch (const std::exception &e) {
        objLogger.error(QStringLiteral("MAIN - ") + QLatin1String(what) + QStringLiteral(" failed: ")
                        + QString::fromLocal8Bit(e.what()));
    }
}

template <typename Service, typename... Args>
void call(const Service &service, Args &&...args)
{
    if (service)
        service(std::forward<Args>(args)...);
}

const QString kTapiMessage = QStringLiteral(
    "The Windows Telephony NT Service (TapiSrv) could not be accessed.\r\n"
    "Modem/Dial-Up functionality in Zelmor may not function properly.\r\n\r\n"
    "Error Code: ");

const QString kManagerPane = QStringLiteral("frmManager.FDPane1");

// The windows the shut-down unloads, in its order, when they exist.
const char *const kUnloadOrder[] = {"frmAbout",          "frmSplash",       "frmManager",
                                    "frmCommandLibrary", "frmCommandRepeater", "frmVariableManager",
                                    "frmDataConvert",    "frmDirectory",    "frmDebug",
                                    "frmNewWebSession",  "frmNewSession",   "frmSessionProperties"};

} // namespace

void frmMain::setLoadOnShow(bool on)
{
    g_loadOnShow = on;
}

void frmMain::setUpLoadAndShutDown()
{
    setObjectName(QStringLiteral("frmMain"));
    m_COM = new transports::SerialControl(this);
    const auto timer = [this](int interval, bool singleShot) {
        auto *t = new QTimer(this);
        t->setInterval(interval);
        t->setSingleShot(singleShot);
        return t;
    };
    m_tmrError = timer(2500, true);
    m_tmrFocus = timer(100, true);
    m_tmrOpenDelay = timer(200, true);
    m_tmrLoad = timer(500, false);
    m_tmrEnd = timer(5000, true);
    connect(m_tmrError, &QTimer::timeout, this, &frmMain::tmrError_Timer);
    connect(m_tmrFocus, &QTimer::timeout, this, &frmMain::tmrFocus_Timer);
    connect(m_tmrOpenDelay, &QTimer::timeout, this, &frmMain::tmrOpenDelay_Timer);
    connect(m_tmrLoad, &QTimer::timeout, this, &frmMain::tmrLoad_Timer);
    connectBarNotifications();
    connect(m_tmrEnd, &QTimer::timeout, this, [] {
        if (const auto &end = mainLoadServices().endProcess)
            end();
        else
            ::_exit(0);
    });

    sessionWindowServices().NoKeyboardHook = [] { return NoKeyboardHook; };
    documentServices().updateRecentSessionList = [self = QPointer<frmMain>(this)](const QString &path) {
        if (self)
            self->UpdateRecentSessionList(path);
    };
}

void frmMain::tearDownLoadAndShutDown()
{
    // A hook client that goes takes its hooks with it.
    objWindowsHook().RemoveHook(WindowsHook::Keyboard, this);
    objWindowsHook().RemoveHook(WindowsHook::WindowMessage, this);
    documentServices().updateRecentSessionList = nullptr;
}

frmManager *frmMain::managerWindow() const
{
    QDockWidget *dock = pane(kManagerPane);
    return dock ? qobject_cast<frmManager *>(dock->widget()) : nullptr;
}

QDockWidget *frmMain::pane(const QString &objectName) const
{
    for (const QPointer<QDockWidget> &dock : m_panes) {
        if (dock && dock->objectName() == objectName)
            return dock;
    }
    return nullptr;
}

void frmMain::setVisible(bool visible)
{
    if (visible && g_loadOnShow && !m_loadRan) {
        m_loadRan = true;
        MDIForm_Load();
    }
    QMainWindow::setVisible(visible);
}

void frmMain::UpdateRecentSessionList(const QString &path)
{
    ::UpdateRecentSessionList(*abMenu(), path);
}

void frmMain::MDIForm_Load()
{
    trace(QStringLiteral("MAIN - loading application main form"));
    if (MainLoaded)
        return;
    ApplicationHasFocus = true;

    if (StartupCommandLine.toLower().contains(QLatin1String("nohook"))) {
        trace(QStringLiteral("MAIN - do not hook keyboard events"));
        NoKeyboardHook = true;
        // What remains names a file or a host: the blanks the word leaves are not part of it.
        StartupCommandLine = StartupCommandLine.remove(QStringLiteral("nohook"), Qt::CaseInsensitive).trimmed();
    } else {
        trace(QStringLiteral("MAIN - hook keyboard events"));
        NoKeyboardHook = false;
        objWindowsHook().InstallHook(WindowsHook::WindowMessage, this);
        objWindowsHook().InstallHook(WindowsHook::Keyboard, this);
    }
    MainLoaded = true;

    setEnabled(true);
    QMainWindow::setVisible(true);

    MainLoadServices &services = mainLoadServices();
    trace(QStringLiteral("MAIN - detecting tapisrv NT service state"));
    step("telephony check", [&] {
        const auto &query = services.queryServiceState;
        const int state = query ? query(QStringLiteral("TapiSrv"), QStringLiteral(".")) :
                                  QueryServiceState(QStringLiteral("TapiSrv"), QStringLiteral("."));
        if (state == -1) {
            m_tmrError->setProperty("Tag", kTapiMessage + ServiceStateText(-1));
            m_tmrError->start();
        } else {
            trace(QStringLiteral("MAIN - enumerating TAPI modems"));
            BuildModemList(*m_COM);
        }
    });
    trace(QStringLiteral("MAIN - detect available serial/COM ports"));
    step("port discovery", [] { DetectComPorts(); });
    trace(QStringLiteral("MAIN - initialize quick connect toolbar"));
    step("quick connect", [&] { call(services.InitializeQuickConnect); });
    trace(QStringLiteral("MAIN - load application preferences"));
    step("preferences", [] { objPreferences.Load(); });
    // The session files the load opens at its end are read and parsed meanwhile.
    step("session files ahead", [] {
        QStringList files = objPreferences.LoadSessionsOnStartup;
        if (objPreferences.OpenLast >= 1)
            files.prepend(objPreferences.LastSessionFile);
        XmlNode::readAhead(files);
    });
    trace(QStringLiteral("MAIN - apply menu fonts"));
    step("menu fonts", [this] { objPreferences.ApplyMenuFont(*abMenu()); });
    trace(QStringLiteral("MAIN - recall last known form state"));
    step("form state", [this] { RestoreFormPosition(*this); });
    trace(QStringLiteral("MAIN - apply background image if a background image file is detected"));
    step("background", [this] {
        const QString file = objPreferences.ConfigurationDirectory + QStringLiteral("/background.jpg");
        QImage picture;
        if (objFileIO.FileExists(file) && picture.load(file))
            mdiArea()->setBackground(QBrush(picture));
    });
    step("main toolbar", [this] {
        const bool shown = !objPreferences.ToolboxInvisible;
        abMenu()->band(QStringLiteral("menuWL"))->setVisible(shown);
        abMenu()->tool(QStringLiteral("popView"), QStringLiteral("toolbox"))->setChecked(shown);
    });
    step("status bar", [this] {
        const bool shown = !objPreferences.StatusBarInvisible;
        abMenu()->band(QStringLiteral("StatusBar"))->setVisible(shown);
        abMenu()->tool(QStringLiteral("popView"), QStringLiteral("statusbar"))->setChecked(shown);
    });
    trace(QStringLiteral("MAIN - update recent session list"));
    step("recent sessions", [this] { UpdateRecentSessionList(QString()); });
    trace(QStringLiteral("MAIN - re-calculate form layout"));
    step("form layout", [this] { abMenu()->recalcLayout(); });
    trace(QStringLiteral("MAIN - load toolbox states"));
    step("toolbox states", [this] { loadToolboxStates(); });
    step("toolbar checks", [this] {
        // The View menu's toolbar entries are checked while their bars show, however the
        // bars come to show or hide.
        for (const ViewToolbarEntry &e : ViewToolbarEntries()) {
            CommandBand *band = abMenu()->band(QLatin1String(e.band));
            CommandTool *entry = abMenu()->tool(QStringLiteral("popView"), QLatin1String(e.key));
            entry->setChecked(band->visible());
            connect(band->toolBar(), &QToolBar::visibilityChanged, entry, [entry](bool shown) { entry->setChecked(shown); });
        }
    });

    trace(QStringLiteral("MAIN - load the session manager"));
    step("session manager", [this] {
        auto *dock = new QDockWidget(QStringLiteral(" Session Manager"), this);
        dock->setObjectName(kManagerPane);
        auto *manager = new frmManager(dock);
        // The pane's title bar is the one shown: the manager inside keeps none of its own,
        // so nothing closes the manager apart from the pane.
        manager->setTitleBarWidget(new QWidget(manager));
        manager->setFeatures(QDockWidget::NoDockWidgetFeatures);
        dock->setWidget(manager);
        placePane(dock, Qt::LeftDockWidgetArea);
    });
    // Each pane first docks at its own edge; the stored layout puts it back where it was.
    const struct {
        const char *line;
        const MainLoadServices::PaneFactory &factory;
        Qt::DockWidgetArea firstEdge;
    } panes[] = {
        {"MAIN - load the command library", services.frmCommandLibrary, Qt::LeftDockWidgetArea},
        {"MAIN - load the data converter", services.frmDataConvert, Qt::RightDockWidgetArea},
        {"MAIN - load the command repeater", services.frmCommandRepeater, Qt::BottomDockWidgetArea},
        {"MAIN - load the variable manager", services.frmVariableManager, Qt::RightDockWidgetArea},
    };
    for (const auto &p : panes) {
        trace(QLatin1String(p.line));
        step(p.line, [&] {
            if (p.factory)
                placePane(p.factory(*this), p.firstEdge);
        });
    }

    if (m_layoutRestored) {
        // Panes made after the layout was restored went back to their places one by one,
        // which leaves the panes that shared a place as tabs stacked one over another: the
        // layout is put back once more now that every pane exists.
        step("stored layout", [this] {
            if (restoreState(m_storedLayout))
                abMenu()->rowsRestored();
            panesFitTheScreen();
        });
    } else {
        step("first start layout", [this] { arrangeFirstStartPanes(); });
    }

    trace(QStringLiteral("MAIN - rebuild all macros"));
    step("macros", [&] { call(services.RecallMacros, objPreferences.FileMacros); });
    trace(QStringLiteral("MAIN - load custom data formatting files"));
    step("custom data formats", [&] { call(services.RecallCustomDataFormatFile, objPreferences.FileCustomData); });
    trace(QStringLiteral("MAIN - recall variable manager listing"));
    step("variable manager", [&] {
        call(services.RecallVariable, objPreferences.FileVariableManager);
        call(services.hideVariableManagerToolbox, objPreferences.VariableManagerToolboxHidden);
    });
    trace(QStringLiteral("MAIN - recall command library listing"));
    step("command library", [&] {
        call(services.RecallCommandLibrary, objPreferences.FileCommandLibrary);
        call(services.hideCommandLibraryToolbox, objPreferences.CommandLibraryToolboxHidden);
    });
    trace(QStringLiteral("MAIN - recall data converter settings"));
    step("data converter", [&] {
        call(services.SetDataConverterEnabled, objPreferences.DataConverterEnabled);
        call(services.SetDataConverterConversion, objPreferences.DataConverterFormat,
             objPreferences.DataConverterGroupBytes);
    });
    trace(QStringLiteral("MAIN - recall command repeater file"));
    step("command repeater", [&] {
        call(services.RecallCommandRepeater, objPreferences.FileCommandRepeater);
        call(services.hideCommandRepeaterToolbox, objPreferences.CommandRepeaterToolboxHidden);
    });
    trace(QStringLiteral("MAIN - recall form slot settings"));
    step("form slots", [this] { RecallFormSlotNames(this); });
    trace(QStringLiteral("MAIN - load application preferences"));
    step("session manager preferences", [&] {
        if (frmManager *manager = managerWindow())
            call(services.LoadManagerPreferences, *manager);
    });
    trace(QStringLiteral("MAIN - rebuild color syntax menu"));
    step("color syntax menu", [&] {
        if (const auto &rebuild = documentServices().rebuildColorSyntaxMenu)
            rebuild(*abMenu()->band(QStringLiteral("popSyntaxColor")));
    });

    bool opened = false;
    if (!StartupCommandLine.isEmpty()) {
        trace(QStringLiteral("MAIN - process command line: ") + StartupCommandLine);
        step("command line", [&] {
            QString item = StartupCommandLine;
            opened = OpenCommandLineItem(item);
        });
    }
    if (objPreferences.OpenLast >= 1 && !opened && objFileIO.FileExists(objPreferences.LastSessionFile)) {
        const QString last = objPreferences.LastSessionFile;
        trace(QStringLiteral("MAIN - open last session: ") + last);
        step("last session", [&] { OpenDocumentFile(last); });
        opened = true;
    }
    const QStringList startup = objPreferences.LoadSessionsOnStartup;
    for (const QString &path : startup) {
        if (objFileIO.FileExists(path)) {
            trace(QStringLiteral("MAIN - open starting session: ") + path);
            step("starting session", [&] { OpenDocumentFile(path); });
        } else {
            objPreferences.RemoveSessionLoadOnStartup(path);
        }
    }

    // What was read ahead and not opened is dropped.
    XmlNode::readAhead({});

    trace(QStringLiteral("MAIN - rebuild macro menu"));
    step("macro menu", [&] { call(documentServices().rebuildMacroMenu); });
    trace(QStringLiteral("MAIN - re-calculate application layout"));
    step("application layout", [this] {
        abMenu()->recalcLayout();
        // The window takes its final layout before it is drawn.
        layout()->activate();
        abMenu()->repaint();
    });
    m_tmrLoad->start();
}

// The docking layout: the state of the main window's docks and toolbars, written whole.
// A file that does not restore leaves the default layout and is kept as "<file>.bad".
void frmMain::loadToolboxStates()
{
    const QString file = objPreferences.LayoutFile();
    QFile in(file);
    if (!objFileIO.FileExists(file) || !in.open(QIODevice::ReadOnly))
        return;
    const QByteArray state = in.readAll();
    in.close();
    if (restoreState(state)) {
        abMenu()->rowsRestored();
        m_layoutRestored = true;
        m_storedLayout = state;
        return;
    }
    const QString bad = file + QStringLiteral(".bad");
    QFile::remove(bad);
    if (QFile::copy(file, bad))
        objLogger.warn(QStringLiteral("MAIN - the toolbox states do not restore; default layout, file kept as ") + bad);
    else
        objLogger.warn(QStringLiteral("MAIN - the toolbox states do not restore; default layout"));
}

QDockWidget *frmMain::placePane(QDockWidget *dock, Qt::DockWidgetArea area)
{
    if (!dock)
        return nullptr;
    if (dock->parent() != this)
        dock->setParent(this);
    m_panes.append(dock);
    // A pane the stored layout knows goes back where it was, shown or hidden as it was.
    if (!restoreDockWidget(dock)) {
        addDockWidget(area, dock);
        dock->show();
    }
    return dock;
}

// Without a stored layout the panes share at most a third of the width, a side column a
// seventh each, and the documents take the rest; the bottom pane shows a few lines.
void frmMain::arrangeFirstStartPanes()
{
    QList<QDockWidget *> columns, rows;
    for (const QPointer<QDockWidget> &dock : m_panes) {
        if (!dock || dock->isFloating() || dock->isHidden())
            continue;
        const Qt::DockWidgetArea area = dockWidgetArea(dock);
        if (area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea)
            columns.append(dock);
        else if (area == Qt::TopDockWidgetArea || area == Qt::BottomDockWidgetArea)
            rows.append(dock);
    }
    panesFitTheScreen();
    if (!columns.isEmpty())
        resizeDocks(columns, QList<int>(columns.size(), width() / 7), Qt::Horizontal);
    if (!rows.isEmpty())
        resizeDocks(rows, QList<int>(rows.size(), height() / 5), Qt::Vertical);
}

// On a screen too low for the panes stacked in a side column (a first start, or a layout
// stored on a larger screen), the panes of each side share it as tabs, the one shown in
// front of each side first.
void frmMain::panesFitTheScreen()
{
    const QMargins frame = ui::frameAllowance(*this);
    if (minimumSizeHint().height() + frame.top() + frame.bottom() <= ui::availableArea(*this).height())
        return;
    std::map<Qt::DockWidgetArea, QDockWidget *> first;
    for (const QPointer<QDockWidget> &dock : m_panes) {
        if (!dock || dock->isFloating() || dock->isHidden())
            continue;
        const Qt::DockWidgetArea area = dockWidgetArea(dock);
        if (area != Qt::LeftDockWidgetArea && area != Qt::RightDockWidgetArea)
            continue;
        QDockWidget *&side = first[area];
        if (!side)
            side = dock;
        else if (!tabifiedDockWidgets(side).contains(dock))
            tabifyDockWidget(side, dock);
    }
    for (const auto &[side, dock] : first)
        dock->raise();
    layout()->activate();
    if (!isMaximized()) {
        ui::fitToScreen(*this);
        return;
    }
    // A window asked to be maximised (a stored state) while its panes asked for more than
    // the screen is not maximised by the window manager: it is asked again, now that it fits.
    setWindowState(windowState() & ~Qt::WindowMaximized);
    setWindowState(windowState() | Qt::WindowMaximized);
}

void frmMain::saveToolboxStates()
{
    SaveFile out(objPreferences.LayoutFile());
    if (out.open(QIODevice::WriteOnly))
        OwnerOnlyFiles::protectNew(out);
    if (!out.isOpen() || out.write(abMenu()->windowStateUnwrapped()) < 0 || !out.commit())
        objLogger.error(QStringLiteral("MAIN - the toolbox states could not be written to ") + objPreferences.LayoutFile());
}

void frmMain::closeEvent(QCloseEvent *event)
{
    if (m_closeAccepted) {
        event->accept();
        return;
    }
    event->ignore();
    if (m_closing)
        return;
    m_closing = true;
    MDIForm_QueryUnload();
    // Every document closes with its own close handling, then the window unloads.
    CloseAllDocuments([self = QPointer<frmMain>(this)] {
        if (self)
            self->MDIForm_Unload();
    });
}

void frmMain::MDIForm_QueryUnload()
{
    if (NoKeyboardHook)
        return;
    objWindowsHook().RemoveHook(WindowsHook::Keyboard, this);
    objWindowsHook().RemoveHook(WindowsHook::WindowMessage, this);
}

void frmMain::MDIForm_Unload()
{
    if (!ProgramExiting) {
        ExitProgram(false);
        return;
    }
    if (m_exitRunning)
        return;
    m_closeAccepted = true;
    close();
}

void frmMain::ExitProgram(bool doNotClose)
{
    if (m_exitRunning)
        return;
    m_exitRunning = true;
    ProgramExiting = true;
    CloseAllDocuments([self = QPointer<frmMain>(this), doNotClose] {
        if (self)
            self->finishExit(doNotClose);
    });
}

void frmMain::finishExit(bool doNotClose)
{
    // A window whose load never ran has nothing of its own to keep, and the preferences in
    // memory were never read: nothing is written over the files.
    if (m_loadRan) {
        MainLoadServices &services = mainLoadServices();
        step("form position", [this] { SaveFormPosition(*this); });
        const struct {
            const char *name;
            QString path;
            const std::function<void(const QString &)> &save;
        } files[] = {
            {"variable manager", objPreferences.FileVariableManager, services.SaveVariableManagerFile},
            {"command library", objPreferences.FileCommandLibrary, services.SaveCommandLibraryFile},
            {"command repeater", objPreferences.FileCommandRepeater, services.SaveCommandRepeaterFile},
        };
        for (const auto &f : files) {
            if (!f.save)
                continue;
            // A file that could not be read at load holds what the window never showed.
            if (ToolDocumentFile::lastReadFailed(f.path)) {
                objLogger.warn(QStringLiteral("MAIN - ") + QLatin1String(f.name) + QStringLiteral(" file not saved, its load failed: ")
                               + f.path);
                continue;
            }
            step(f.name, [&] { f.save(f.path); });
        }
        step("toolbox states", [this] { saveToolboxStates(); });
        step("tool windows", [this] { unloadToolWindows(); });
        step("preferences", [] { objPreferences.Save(); });
    } else {
        step("tool windows", [this] { unloadToolWindows(); });
    }
    m_exitRunning = false;
    if (doNotClose)
        return;
    objLogger.DisableLogging();
    m_tmrEnd->start();
    m_closeAccepted = true;
    close();
}

void frmMain::unloadToolWindows()
{
    // Only windows that exist: nothing is made to be unloaded.
    for (const char *name : kUnloadOrder) {
        QList<QWidget *> found;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top->inherits(name))
                found.append(top);
        }
        const QString pane = QLatin1String(name) + QLatin1Char('.');
        for (QWidget *child : findChildren<QWidget *>()) {
            const bool named = m_panes.contains(child) && child->objectName().startsWith(pane);
            if ((child->inherits(name) || named) && !found.contains(child))
                found.append(child);
        }
        for (QWidget *window : found) {
            QWidget *unload = window;
            // A tool window in a pane goes with its pane.
            if (auto *dock = qobject_cast<QDockWidget *>(window->parentWidget()); dock && dock->widget() == window)
                unload = dock;
            unload->hide();
            if (auto *dock = qobject_cast<QDockWidget *>(unload))
                removeDockWidget(dock);
            unload->deleteLater();
        }
    }
}
