// The tool windows the main window holds (command library, command repeater, variable
// manager, data converter): made with the window, and installed into the services through
// which the load, the shut-down and the dispatcher's commands reach them; with them the
// load's readers of the macro and custom data files, quick connect, the session manager's
// preferences, the editors, the new-session dialogs, the file senders and the modem list.

#include "shell/frmMain.h"

#include "documents/ToolServices.h"
#include "foundation/modService.h"
#include "manager/SessionDialog.h"
#include "manager/frmManager.h"
#include "manager/frmNewSession.h"
#include "manager/frmNewWebSession.h"
#include "manager/modQuickConnect.h"
#include "platform/ui/ModalWait.h"
#include "preferences/MainWindowLinks.h"
#include "preferences/frmWindowSlot.h"
#include "session/connection/modModem.h"
#include "session/datapath/frmSendRawFile.h"
#include "session/datapath/frmSendRawFile2.h"
#include "session/datapath/frmSendTextFile.h"
#include "session/core/SessionWindowServices.h"
#include "session/window/frmSession.h"
#include "platform/grid/FlexGrid.h"
#include "shell/MainLoadServices.h"
#include "tools/library/CommandLibraryFile.h"
#include "tools/library/ToolSessionLinks.h"
#include "tools/library/VariableManagerFile.h"
#include "tools/library/frmCommandLibrary.h"
#include "tools/library/frmVariableManager.h"
#include "tools/library/modXMLMacros.h"
#include "tools/converter/frmColorEditor.h"
#include "tools/converter/frmCustomDataEditor.h"
#include "tools/converter/frmDataConvert.h"
#include "tools/library/frmMacroEditor.h"
#include "tools/converter/modXMLCustomDataFormat.h"
#include "tools/repeater/RepeaterFile.h"
#include "tools/repeater/frmCommandRepeater.h"

#include <QDockWidget>
#include <QList>
#include <QPointer>

#include <functional>
#include <type_traits>

#include <unistd.h>

namespace {

// The main windows in the order they were made; the installed entries reach the tool
// windows of the latest one still there.
QList<QPointer<frmMain>> &toolHosts()
{
    // The list holds guarded pointers, so a window destroyed without being taken out leaves a null
    // entry here rather than a dangling one.
    static QList<QPointer<frmMain>> hosts;
    return hosts;
}

// Drops the entries of destroyed windows, then takes the last. With windows A and B made in that
// order, B answers; once B is gone, A does; with none left the result is null, which callers must
// test.
frmMain *toolHost()
{
    QList<QPointer<frmMain>> &hosts = toolHosts();
    hosts.removeAll(nullptr);
    return hosts.isEmpty() ? nullptr : hosts.last().data();
}

// An entry installed here; it reaches the tool host when called and does nothing without
// one. Its type tells the entries installed here from those installed by others (tests).
template <typename R, typename... Args>
struct HostCall {
    // Takes the host in front of the entry's own arguments, so a body never has to keep a window
    // pointer that could outlive its window.
    std::function<R(frmMain &, Args...)> body;
    R operator()(Args... args) const
    {
        // The host is looked up at each call, not at installation: an entry installed by the first
        // window serves a later one without being installed again.
        if (frmMain *host = toolHost())
            return body(*host, args...);
        // For a pane factory this is a null pointer, which placePane accepts as no pane; for a
        // void entry it is a plain return.
        return R();
    }
};

// Installs an entry unless someone else has installed it already.
template <typename R, typename... Args>
void install(std::function<R(Args...)> &entry, std::type_identity_t<std::function<R(frmMain &, Args...)>> body)
{
    // A second main window therefore changes nothing here, and an entry set beforehand stays in
    // force.
    if (!entry)
        entry = HostCall<R, Args...>{std::move(body)};
}

// Empties an entry when it is one of ours.
template <typename R, typename... Args>
void uninstall(std::function<R(Args...)> &entry)
{
    // target() gives a non-null pointer only when the stored callable is exactly a HostCall of
    // this signature, so a plain lambda put in by someone else is left alone, as is an entry that
    // is already empty.
    if (entry.template target<HostCall<R, Args...>>())
        entry = nullptr;
}

using Path = const QString &;

// Shows or hides a pane; a pane not yet placed in the main window goes to its first edge.
void togglePane(frmMain &main, QDockWidget *pane, Qt::DockWidgetArea firstEdge)
{
    if (!pane)
        return;
    // A floating pane may have no dock area and yet be in use, so only one that is neither docked
    // nor floating counts as not yet placed. The stored layout is tried first, the given edge
    // second.
    if (main.dockWidgetArea(pane) == Qt::NoDockWidgetArea && !pane->isFloating()) {
        if (!main.restoreDockWidget(pane))
            main.addDockWidget(firstEdge, pane);
        // Placing the pane can leave it shown, and the toggle below would then hide it at the
        // first command. Hidden here, it is always shown by that command, and the next one hides
        // it.
        pane->hide();
    }
    // isHidden() tells the pane's own state; isVisible() would also be false while the main window
    // itself is not shown, and the toggle would go the wrong way.
    pane->setVisible(pane->isHidden());
}

// An editor shown modally over the main window; it stores its work as it closes.
template <typename Editor>
void showEditor(frmMain &main)
{
    // The editor is a local, so each call starts with a new one and nothing of it remains after
    // the modal run.
    Editor editor(&main);
    ui::execModal(editor);
}

// A new-session dialog (made by its Initialize, which deletes it as it closes) shown
// modally, owned by the main window.
void showSessionDialog(frmMain &main, SessionDialog *dialog)
{
    if (!dialog)
        return;
    // The flags are passed along because setParent() with a parent alone clears the window flags,
    // which would turn the dialog into a child drawn inside the main window.
    dialog->setParent(&main, dialog->windowFlags());
    SessionDialog::showModal(*dialog);
}

// A file sender's one instance on the session window, shown modally.
template <typename Sender>
void sendFile(Sender &sender, QString Sender::*file, const QString &path, ISessionDocument &session)
{
    // The sender is reused from call to call, so both the path and the session handle are set
    // before each run; otherwise those of the previous sending would still be in it. The member
    // pointer says which field takes the path, as the senders name it differently.
    sender.*file = path;
    // A document that is not a frmSession gives null here, and the sender then gets an empty
    // handle instead of a port.
    auto *window = dynamic_cast<frmSession *>(&session);
    sender.frm = window ? SessionPortHandle<SendPort>(window->core(), *window) : SessionPortHandle<SendPort>();
    ui::execModal(sender);
}

} // namespace

frmCommandRepeater *frmMain::commandRepeater() const
{
    return m_commandRepeater;
}

frmVariableManager *frmMain::variableManager() const
{
    return m_variableManager;
}

frmCommandLibrary *frmMain::commandLibrary() const
{
    return m_commandLibrary;
}

// Has to run before MDIForm_Load: the load passes over a service that is still empty, so the panes
// would not be placed nor their files read. Bodies fetch their window when called and test it for
// null.
void frmMain::installToolWindows()
{
    m_commandLibrary = new frmCommandLibrary(programSessionLinks(), this);
    // Qt shows a child together with its parent unless it was hidden explicitly; the pane stays
    // out of sight until placePane or togglePane gives it a place.
    m_commandLibrary->hide();
    m_dataConverter = new frmDataConvert(this);
    m_dataConverter->hide();
    // From here on this window is the host, also for entries that an earlier window installed.
    toolHosts().append(this);

    MainLoadServices &load = mainLoadServices();
    // The pane factories hand out the host's existing window and make none; the window passed by
    // the caller is not used.
    install(load.frmCommandLibrary, [](frmMain &m, QMainWindow &) {
        return static_cast<QDockWidget *>(m.commandLibrary());
    });
    install(load.frmCommandRepeater, [](frmMain &m, QMainWindow &) {
        return static_cast<QDockWidget *>(m.commandRepeater());
    });
    install(load.frmVariableManager, [](frmMain &m, QMainWindow &) {
        if (frmVariableManager *w = m.variableManager())
            w->ShowReplacementState();
        return static_cast<QDockWidget *>(m.variableManager());
    });
    install(load.frmDataConvert, [](frmMain &m, QMainWindow &) {
        return static_cast<QDockWidget *>(m.m_dataConverter.data());
    });
    install(load.SetDataConverterEnabled, [](frmMain &m, bool enabled) {
        if (frmDataConvert *w = m.m_dataConverter)
            w->SetDataConverterEnabled(enabled);
    });
    install(load.SetDataConverterConversion, [](frmMain &m, qint16 format, qint16 groupBytes) {
        if (frmDataConvert *w = m.m_dataConverter)
            w->SetDataConverterConversion(format, groupBytes);
    });
    // The reader gets a copy, so whatever it does to its argument, the path held in the
    // preferences stays as it was.
    install(load.RecallMacros, [](frmMain &, Path path) {
        QString file = path;
        RecallMacros(file);
    });
    install(load.RecallCustomDataFormatFile, [](frmMain &, Path path) {
        QString file = path;
        RecallCustomDataFormatFile(file);
    });
    // The host goes unused, but passing through install() still makes the entry do nothing without
    // a main window and lets it be removed with the others.
    install(load.InitializeQuickConnect, [](frmMain &) { InitializeQuickConnect(); });
    install(load.LoadManagerPreferences, [](frmMain &, frmManager &manager) { manager.LoadPreferences(); });
    install(load.RecallVariable, [](frmMain &m, Path path) {
        if (frmVariableManager *w = m.variableManager())
            RecallVariable(*w, path, w->grid());
    });
    install(load.RecallCommandLibrary, [](frmMain &m, Path path) {
        if (frmCommandLibrary *w = m.commandLibrary())
            RecallCommandLibrary(*w, path, w->grid());
    });
    // Grid 0 goes before grid 1 here and in SaveCommandRepeaterFile below; the two calls must keep
    // the same order.
    install(load.RecallCommandRepeater, [](frmMain &m, Path path) {
        if (frmCommandRepeater *w = m.commandRepeater())
            RecallCommandRepeater(*w, path, w->grid(0), w->grid(1));
    });
    install(load.hideVariableManagerToolbox, [](frmMain &m, bool hidden) {
        if (frmVariableManager *w = m.variableManager())
            w->HideToolbox(hidden);
    });
    install(load.hideCommandLibraryToolbox, [](frmMain &m, bool hidden) {
        if (frmCommandLibrary *w = m.commandLibrary())
            w->HideToolbox(hidden);
    });
    install(load.hideCommandRepeaterToolbox, [](frmMain &m, bool hidden) {
        if (frmCommandRepeater *w = m.commandRepeater())
            w->HideToolbox(hidden);
    });
    // The save entries read the grids of live windows, which is why finishExit calls them before
    // unloadToolWindows. The test that the file could be read at load is made there, not here, so
    // another caller has to make it too.
    install(load.SaveVariableManagerFile, [](frmMain &m, Path path) {
        if (frmVariableManager *w = m.variableManager())
            SaveVariableManagerFile(*w, path, w->grid());
    });
    install(load.SaveCommandLibraryFile, [](frmMain &m, Path path) {
        if (frmCommandLibrary *w = m.commandLibrary())
            SaveCommandLibraryFile(*w, path, w->grid());
    });
    install(load.SaveCommandRepeaterFile, [](frmMain &m, Path path) {
        if (frmCommandRepeater *w = m.commandRepeater())
            SaveCommandRepeaterFile(*w, path, w->grid(0), w->grid(1));
    });

    ToolServices &tools = toolServices();
    install(tools.addLibraryCommand, [](frmMain &m, Path command) {
        if (frmCommandLibrary *w = m.commandLibrary())
            w->AddCommand(command);
    });
    install(tools.addRepeaterCommand, [](frmMain &m, Path command) {
        if (frmCommandRepeater *w = m.commandRepeater())
            w->AddCommand(command);
    });
    // Each row holds a function rather than a pointer, so the pane is found when the command runs.
    // That matters for the session manager, whose pane exists only once the load has made it;
    // until then the command does nothing. The edges match those MDIForm_Load uses for a first
    // placement.
    const struct {
        const char *key;
        std::function<QDockWidget *(frmMain &)> pane;
        Qt::DockWidgetArea firstEdge;
    } panes[] = {
        {"commandlibrary", [](frmMain &m) { return m.commandLibrary(); }, Qt::LeftDockWidgetArea},
        {"commandrepeater", [](frmMain &m) { return m.commandRepeater(); }, Qt::BottomDockWidgetArea},
        {"variablemanager", [](frmMain &m) { return m.variableManager(); }, Qt::RightDockWidgetArea},
        {"dataconverter", [](frmMain &m) { return m.m_dataConverter.data(); }, Qt::RightDockWidgetArea},
        {"sessionmanager", [](frmMain &m) { return m.pane(QStringLiteral("frmManager.FDPane1")); },
         Qt::LeftDockWidgetArea},
    };
    for (const auto &p : panes) {
        // The subscript adds an empty entry for a new key, which install() then fills. The
        // function and edge are captured by copy because the table is gone when this method
        // returns.
        install(tools.togglePane[QLatin1String(p.key)],
                      [pane = p.pane, edge = p.firstEdge](frmMain &m) { togglePane(m, pane(m), edge); });
    }
    const auto convert = [](frmMain &m, Path text) {
        if (frmDataConvert *w = m.m_dataConverter)
            w->ConvertData(text);
    };
    install(tools.convertData, convert);

    install(tools.showDialog[QStringLiteral("editmacro")], [](frmMain &m) { showEditor<frmMacroEditor>(m); });
    install(tools.showDialog[QStringLiteral("editcustomformat")],
            [](frmMain &m) { showEditor<frmCustomDataEditor>(m); });
    install(tools.showDialog[QStringLiteral("coloreditor")], [](frmMain &m) { showEditor<frmColorEditor>(m); });
    install(tools.newTerminalSession, [](frmMain &m, Path folder, qint32 method) {
        showSessionDialog(m, frmNewSession::Initialize(folder, QString(), method));
    });
    install(tools.newWebSession, [](frmMain &m, Path folder) {
        showSessionDialog(m, frmNewWebSession::Initialize(folder, QString(), QString()));
    });
    install(tools.sendTextFile, [](frmMain &, Path file, ISessionDocument &session) {
        sendFile(SendTextFileDialog(), &frmSendTextFile::TextFile, file, session);
    });
    install(tools.sendRawFile2, [](frmMain &, Path file, ISessionDocument &session) {
        sendFile(SendRawFile2Dialog(), &frmSendRawFile2::RAWFile, file, session);
    });
    install(tools.sendRawFile, [](frmMain &, Path file, ISessionDocument &session) {
        sendFile(SendRawFileDialog(), &frmSendRawFile::RAWFile, file, session);
    });
    install(tools.refreshModems, [](frmMain &m) {
        BuildModemList(m.COM());
        FillQuickConnectModems();
    });
    // Passes on the writer's result; without a main window nothing is written and the caller gets
    // a default value.
    install(tools.saveMacroFile, [](frmMain &, Path path) { return SaveMacroFile(path); });
    install(mainWindowLinks().showWindowSlotDialog, [](frmMain &m, qint16 index) {
        frmWindowSlot dialog(&m);
        dialog.setIndex(index);
        ui::execModal(dialog);
    });

    // Neither needs the window: the system's own service query and the immediate end.
    if (!load.queryServiceState)
        load.queryServiceState = [](Path service, Path machine) { return QueryServiceState(service, machine); };
    // _exit ends the process without running destructors or exit handlers, so whatever must be
    // kept has to be written before. finishExit does its saving first and only then starts the
    // five-second timer that calls this. Being plain lambdas, this entry and the query above are
    // not emptied by removeToolWindowServices.
    if (!load.endProcess)
        load.endProcess = [] { ::_exit(0); };
}

void frmMain::removeToolWindowServices()
{
    // The window still exists while this runs, so its guarded pointer is not null yet and has to
    // be taken out by hand.
    toolHosts().removeAll(this);
    // While another main window remains the entries stay and now reach that one; only the last
    // window to go empties them.
    if (toolHost())
        return;
    // Each entry filled in installToolWindows needs its counterpart below. One left out would do
    // nothing when called, yet would still look installed to code that tests it for being empty.
    MainLoadServices &load = mainLoadServices();
    uninstall(load.frmCommandLibrary);
    uninstall(load.frmCommandRepeater);
    uninstall(load.frmVariableManager);
    uninstall(load.frmDataConvert);
    uninstall(load.SetDataConverterEnabled);
    uninstall(load.SetDataConverterConversion);
    uninstall(load.RecallMacros);
    uninstall(load.RecallCustomDataFormatFile);
    uninstall(load.InitializeQuickConnect);
    uninstall(load.LoadManagerPreferences);
    // The braces need a single pointer type, so only entries of the same signature can share a
    // loop; the bool ones have their own.
    for (auto *entry : {&load.RecallVariable, &load.RecallCommandLibrary, &load.RecallCommandRepeater,
                        &load.SaveVariableManagerFile, &load.SaveCommandLibraryFile, &load.SaveCommandRepeaterFile})
        uninstall(*entry);
    for (auto *entry : {&load.hideVariableManagerToolbox, &load.hideCommandLibraryToolbox, &load.hideCommandRepeaterToolbox})
        uninstall(*entry);
    ToolServices &tools = toolServices();
    uninstall(tools.addLibraryCommand);
    uninstall(tools.addRepeaterCommand);
    uninstall(tools.convertData);
    uninstall(tools.newTerminalSession);
    uninstall(tools.newWebSession);
    for (auto *entry : {&tools.sendTextFile, &tools.sendRawFile2, &tools.sendRawFile})
        uninstall(*entry);
    uninstall(tools.refreshModems);
    uninstall(tools.saveMacroFile);
    uninstall(mainWindowLinks().showWindowSlotDialog);
    for (auto *keyed : {&tools.togglePane, &tools.showDialog}) {
        // keys() returns a separate list, so removing from the map inside the loop does not
        // disturb the iteration.
        for (const QString &k : keyed->keys()) {
            uninstall((*keyed)[k]);
            // Removes the key along with its emptied entry. If someone else had installed
            // "editmacro", that key and its entry would stay while ours go.
            if (!(*keyed)[k])
                keyed->remove(k);
        }
    }
}
