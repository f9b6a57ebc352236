/*
 * Turns a click on a menu or toolbar tool into the action its key names. GlobalMenuSelect hands
 * the tool to run, which lower-cases the key and looks it up in an index built over one static
 * table; each row pairs a key with a guard and a function. A key without a row is tried against a
 * few prefixes whose tools carry their data in the key or the tag. The row functions find the
 * active document again through the registry's current id when they run, so nothing about it is
 * kept between clicks. Exceptions that leave a command end in one error box, and the session's
 * check marks are refreshed afterwards in either case.
 */
#include "shell/CommandDispatcher.h"

#include "documents/DocumentRegistry.h"
#include "documents/DocumentServices.h"
#include "documents/DocumentSubWindow.h"
#include "documents/ISessionDocument.h"
#include "documents/ToolServices.h"
#include "documents/modDocuments.h"
#include "documents/modFindText.h"
#include "documents/modInterface.h"
#include "documents/modOpen.h"
#include "foundation/DocumentFileHeader.h"
#include "foundation/modURLEncode.h"
#include "platform/automation/AutomationError.h"
#include "platform/bars/CommandBand.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "platform/lineview/LineViewControl.h"
#include "platform/ui/ModalWait.h"
#include "platform/ui/Prompts.h"
#include "preferences/PreferencesDialogServices.h"
#include "preferences/clsProgramPreferences.h"
#include "preferences/frmPreferences.h"
#include "preferences/frmWindowSlot.h"
#include "preferences/modFormSlot.h"
#include "shell/MainBarDesign.h"
#include "shell/frmMain.h"
#include "shell/modSelectedText.h"
#include "documents/ProgramInfo.h"
#include "documents/modSessionSend.h"
#include "manager/modQuickConnect.h"
#include "manager/modQuickConnectPorts.h"
#include "platform/automation/Conversions.h"
#include "session/connection/modComPort.h"
#include "shell/frmAbout.h"
#include "tools/library/MacroTableArray.h"

#include <QFileInfo>

#include <QApplication>
#include <QMdiArea>
#include <QComboBox>
#include <QDesktopServices>
#include <QHash>
#include <QLineEdit>
#include <QUrl>

#include <exception>
#include <functional>
#include <vector>

namespace {

// Which active document a command needs: none; any valid document; any open one; a
// session window (a command that acts on a session does nothing while the ASCII chart,
// or no document, is active); the file-transfer check with its box.
enum class Guard { None, Document, Open, Transfer, Session };

// Holds references only and lives on the stack of one run call, so a handler must not keep it for
// later, for example in a queued lambda.
struct Context {
    frmMain &main;
    CommandTool &tool;
};

// The key must be written in lower case: run lower-cases the tool's key before the lookup, so a
// row with a capital letter would not be found.
struct Command {
    const char *key;
    Guard guard;
    std::function<void(Context &)> run;
};

// The active document; an empty slot raises 438, as asking a member of no window does.
IDocumentWindow &doc()
{
    return DocumentWindows.window(DocumentRegistry.CurrentDocID);
}

// Looks the session up afresh at each call instead of keeping it, so a handler that opens a dialog
// in between gets whatever is active by then. Rows behind Guard::Session have been checked
// beforehand; Guard::Transfer makes no such check for a session.
ISessionDocument &ses()
{
    return sessionOf(doc());
}

// The active document when it is a session window (the one a transfer window and
// every session command work on).
ISessionDocument *transferSession()
{
    // The call operator gives a pointer that is tested here for an empty slot, where doc() goes
    // through window() and raises. That makes this function fit for asking whether there is a
    // session, and Guard::Session is built on it.
    IDocumentWindow *window = DocumentWindows(DocumentRegistry.CurrentDocID);
    return window ? window->asSession() : nullptr;
}

// Gives a reference so that callers need no null test: a session without a line view raises
// NotSupported, which GlobalMenuSelect shows in its error box.
LineViewControl &rt()
{
    LineViewControl *view = ses().RT();
    if (!view)
        automation::raiseError(automation::Errors::NotSupported);
    return *view;
}

void information(const QString &text)
{
    ui::prompts().msgBox(text, ui::vbInformation | ui::vbOKOnly, DocumentFileHeader::programTitle);
}

// The method number is passed on as the table gives it: -1 for the plain new-session entry, 0 for
// Telnet, 1 for RS-232, 11 for SSH.
void newSession(qint32 method)
{
    requireService(toolServices().newTerminalSession, QStringLiteral("newTerminalSession"))(
        objPreferences.SessionDirectory, method);
}

// The entry of a keyed registry for the clicked tool's key.
void runKeyed(const QMap<QString, std::function<void()>> &entries, const char *registry, Context &c)
{
    // Lower-cased again because the context carries the tool with its original spelling. A key the
    // map lacks yields an empty function, and requireService then gets it together with a name
    // such as togglePane[sessionmanager], which tells which entry was wanted.
    const QString key = c.tool.key().toLower();
    requireService(entries.value(key), QStringLiteral("%1[%2]").arg(QLatin1String(registry), key))();
}

// Has the signature of a table function, so several rows name it directly; the clicked tool's key,
// not an argument, picks the pane. A new pane row therefore also needs an entry of the same key in
// the registry.
void togglePane(Context &c)
{
    runKeyed(toolServices().togglePane, "togglePane", c);
}

// Works as togglePane does, on the registry of dialogs: the row's key must also be a key there.
void showDialog(Context &c)
{
    runKeyed(toolServices().showDialog, "showDialog", c);
}

// "toolbox" and "statusbar": the band's visibility flips, the preference records that it
// is now hidden, the tool's check mark shows it, and the windows are arranged again.
void toggleBand(Context &c, const QString &bandName, bool &invisible)
{
    CommandBar &bar = *c.main.abMenu();
    CommandBand *band = bar.band(bandName);
    // Read once before anything changes, since the three writes below depend on the old value. For
    // a band that is showing, visible is true, so the preference becomes true (hidden), the band
    // is hidden and the check mark goes off.
    const bool visible = band->visible();
    invisible = visible;
    band->setVisible(!visible);
    c.tool.setChecked(!visible);
    bar.recalcLayout();
    // Comes after recalcLayout, so the windows are arranged once the bars have taken or given up
    // their room. A value of 0 or less leaves the windows as they are.
    if (objPreferences.AutoResize > 0)
        ApplyAutoResize(LastDocumentID);
}

// One key has three outcomes: an active chart closes, an open chart behind another window comes to
// the front, and without a chart one is created. An id above 0 means that a chart exists.
void asciiChart()
{
    if (AsciiChartDocumentID > 0) {
        IDocumentWindow &chart = DocumentWindows.window(AsciiChartDocumentID);
        if (DocumentRegistry.CurrentDocID == AsciiChartDocumentID)
            chart.CloseMe();
        else
            chart.SetFocus();
        return;
    }
    // The registry creates the document and returns the id under which its window is fetched two
    // lines below. LastDocumentID is set before Show, so code that runs while the window appears
    // already finds the new id.
    const qint32 id = DocumentRegistry.Add(6);
    LastDocumentID = qint16(id);
    DocumentWindows.window(id).Show();
}

// A direct cut on the focused control, for the controls that have one.
void cutFocused()
{
    // May be null when no widget of the program has the focus; the cast below then gives null as
    // well, and the function ends without doing anything.
    QWidget *focus = QApplication::focusWidget();
    // An editable combo box keeps its text in an inner line edit, which is the object that has the
    // cut slot. A combo box that is not editable has no line edit and stays the target itself.
    if (auto *combo = qobject_cast<QComboBox *>(focus); combo && combo->lineEdit())
        focus = combo->lineEdit();
    // Called by name, so any widget class with an invokable cut works without being listed here.
    // For a widget without one the call fails and changes nothing.
    if (focus)
        QMetaObject::invokeMethod(focus, "cut");
}

void findFromToolbar(bool next)
{
    // Stored before the session test, so the search text is taken over even when no session is
    // active. This is why the toolbar rows use Guard::None and the test is made here.
    SetFindText(GetFindText());
    if (!transferSession())
        return;
    if (next)
        ses().FindNext();
    else
        ses().FindPrevious();
}

// The line view's text, or its selection, as a new e-mail message of the desktop's mail
// program. The address part is fixed and the body percent-encoded, so the text cannot
// change where the message goes.
void email()
{
    LineViewControl &view = rt();
    // Without a selection the whole text is sent. The bytes become text as Latin-1, one character
    // for each byte, so a byte such as 0xE9 keeps its value as the character U+00E9 before the
    // encoding.
    const QByteArray bytes = view.selectionSize() <= 0 ? view.text() : view.selectedText();
    const QString line = QStringLiteral("mailto:?subject=[Torvex]&body=") + URLEncode(QString::fromLatin1(bytes), false);
    // openUrl returns false when the desktop could not hand the address on, and the user is then
    // told instead of seeing nothing happen.
    if (!QDesktopServices::openUrl(QUrl(line)))
        ShowRunCommandFailure(line, RunCommandLineNoHandler);
}

void openDocument()
{
    ui::FileDialogRequest request;
    request.title = QStringLiteral("Select File to Open:");
    request.filter = QStringLiteral("Terminal Sessions (*.ztf)|*.ztf");
    request.filterIndex = 1;
    request.mustExist = true;
    request.folder = objPreferences.SessionDirectory;
    QString path;
    // Cancelling returns before path is used; it would still be empty at that point.
    if (!ui::prompts().openFile(request, &path))
        return;
    OpenDocumentFile(path);
}

void saveSessionAs()
{
    ui::FileDialogRequest request;
    request.title = QStringLiteral("Enter File to Save:");
    request.filter = QStringLiteral("Terminal Sessions (*.ztf)|*.ztf");
    request.filterIndex = 1;
    request.folder = objPreferences.SessionDirectory;
    QString path;
    if (!ui::prompts().saveFile(request, &path))
        return;
    // Tested after the dialog because the dialog runs its own event loop, during which the
    // document may have closed. An id below 1 means that no document is current.
    if (DocumentRegistry.CurrentDocID < 1)
        return;
    try {
        // The session manager is refreshed only after the save reports success, so a failed save
        // does not make it reload.
        if (ses().SaveSessionFile(path))
            requireService(preferencesDialogServices().refreshSessionManager, QStringLiteral("refreshSessionManager"))();
    } catch (const MissingServiceError &) {
        // Has to stand before the general handler, which would otherwise swallow it. A service
        // that was not connected thus reaches the error box, while other failures of the save end
        // the command quietly.
        throw;
    } catch (const std::exception &) {
    }
}

void dataFormat(Context &, qint32 code)
{
    // Goes through doc(), not ses(), so the format rows act on any valid document and not just on
    // a session. The value the document returns is not needed here.
    doc().DC_SET_CONVERSION(code);
}

// The selection (raw for the data converter) or the command-box text.
QString selection(bool raw = false)
{
    // Goes through ses(), so it is for rows behind Guard::Session; the same holds for commandInput
    // below. The text is read at the click.
    return ses().GetSelectedText(raw);
}

QString commandInput(bool raw = false)
{
    return ses().GetCommandInput(raw);
}


// The file dialogs of the transfer commands: the remembered file (a full path) opens its
// folder, and where the row presets it, it is selected while it still exists.
bool askTransferFile(const QString &title, const QString &filter, const QString &remembered, bool preset,
                     QString &path)
{
    ui::FileDialogRequest request;
    request.title = title;
    request.filter = filter;
    request.filterIndex = 1;
    request.mustExist = true;
    if (!remembered.isEmpty()) {
        const QFileInfo info(remembered);
        // A remembered C:/data/log.txt opens the dialog in C:/data, while a remembered folder is
        // opened itself. The folder is set even when the file has since been deleted; only the
        // preselection below needs the file to exist.
        request.folder = info.isDir() ? remembered : info.absolutePath();
        if (preset && info.isFile())
            request.fileName = remembered;
    }
    // True means a usable path: an accepted dialog that returned an empty name counts as
    // cancelled, so callers need a single test.
    return ui::prompts().openFile(request, &path) && !path.isEmpty();
}

using TransferWindow = std::function<void(const QString &, ISessionDocument &)> ToolServices::*;

// The transfer window is given as a pointer to a member of ToolServices and is read only after a
// file was chosen, so the entry used is the one registered at that moment. The remembered
// parameter refers to a preference and is changed in place.
void transferFile(const QString &title, const QString &filter, QString &remembered, bool preset,
                  TransferWindow window, const char *entry)
{
    QString path;
    if (!askTransferFile(title, filter, remembered, preset, path))
        return;
    // Kept before the session is looked up, so the next dialog starts at this choice even if no
    // session is active any more. A cancelled dialog has already returned and leaves the old
    // value.
    remembered = path;
    if (ISessionDocument *session = transferSession())
        requireService(toolServices().*window, QLatin1String(entry))(path, *session);
}

const QString kAllFiles = QStringLiteral("All Files (*.*)|*.*");

void arrange(Context &c, qint32 arrangement, qint16 lastKnown)
{
    // The preference follows the call, so an arrangement that throws leaves the previous value in
    // place. The rows pass the same number twice, for example 2 and 2 for tilev.
    c.main.Arrange(arrangement);
    objPreferences.LastKnownResize = lastKnown;
}

// File > Close: the active window of the area, the debug window (which the registry does
// not hold) among them; without one, the registry's current document.
void closeActiveDocument(frmMain &main)
{
    if (IDocumentWindow *active = documentOf(main.mdiArea()->activeSubWindow()))
        active->CloseMe();
    else if (DocumentRegistry.CurrentDocID > 0)
        doc().CloseMe();
}

// Flips the toolbar of a View entry; the clicked tool's check mark follows the visibility
// read back.
void toggleToolbar(Context &c, const char *key)
{
    CommandBar &bar = *c.main.abMenu();
    QString bandName;
    // Translates the command key into the band's name. qstrcmp compares the characters; == on two
    // char pointers would compare addresses and could fail for equal keys.
    for (const ViewToolbarEntry &e : ViewToolbarEntries())
        if (qstrcmp(e.key, key) == 0)
            bandName = QLatin1String(e.band);
    CommandBand *band = bar.band(bandName);
    band->setVisible(!band->visible());
    c.tool.setChecked(band->visible());
    bar.recalcLayout();
}

void selectMethod(qint32 code)
{
    SelectQuickConnectMethod(code);
}

// Twips of a widget's size (15 per pixel).
constexpr double kTwipsPerPixel = 15.0;

void split(Qt::Orientation orientation)
{
    // Fetched first, so that a session without a line view raises its error before any setting is
    // touched.
    LineViewControl &view = rt();
    if (orientation == Qt::Horizontal) {
        view.setHScrollVisible(true);
        view.setEnableHSplitter(true);
        // The factor 15 / 30 is one half, which puts the splitter in the middle: a view 800 pixels
        // wide gives 800 * 15 / 30 = 400. The scroll bar and the splitter are switched on before
        // the position is set.
        view.setHSplitterPos(int(view.width() * kTwipsPerPixel / 30));
    } else {
        view.setVScrollVisible(true);
        view.setEnableVSplitter(true);
        view.setVSplitterPos(int(view.height() * kTwipsPerPixel / 30));
    }
}

void recentLoadListItem(Context &c)
{
    CommandBar &bar = *c.main.abMenu();
    // The row chosen in the combo box is used as an index into the popRecent band, so the two
    // lists must keep the same order. The path itself is read from the tag of the band's tool.
    const int k = bar.tool(QStringLiteral("tbRecentSessions"), QStringLiteral("cbRecent"))->listIndex();
    CommandBand *popRecent = bar.band(QStringLiteral("popRecent"));
    // The index is -1 while nothing is chosen, and it may be too large if the band holds fewer
    // entries than the combo box. Both cases raise here, before item() is asked for a tool that
    // does not exist.
    if (k < 0 || k >= popRecent->tools().count())
        automation::raiseError(automation::Errors::InvalidProcedureCall);
    OpenDocumentFile(popRecent->tools().item(k)->tag().toString());
}

// The prefix families, tested after every literal key.
void macroTool(Context &c)
{
    const QString name = c.tool.key();
    // The check marks are optional: without the band the macro is still sent.
    if (CommandBand *popMacro = c.main.abMenu()->findBand(QStringLiteral("popMacro"))) {
        const int count = popMacro->tools().count();
        // The last two tools of the band are left alone: with 12 tools, items 0 to 9 are visited.
        // The count is signed, so a band with fewer than two tools gives a negative limit and the
        // loop does not run.
        for (int i = 0; i < count - 2; ++i) {
            CommandTool *entry = popMacro->tools().item(i);
            // Sets every visited mark, not just the clicked one, so the mark of the macro used
            // before goes off in the same pass.
            entry->setChecked(entry->key() == name);
        }
    }
    // mid(5) drops the five letters of the prefix, so macro7 gives slot 7. The name still has its
    // original spelling, which does no harm because the prefix is cut by length.
    const qint32 slot = automation::CInt(automation::Variant(automation::leadingNumber(name.mid(5))));
    // Tested before the table is read, so a key with a number out of range ends in the error box
    // and sends nothing.
    if (slot < 0 || slot > MacroTableArray::kSlots)
        automation::raiseError(automation::Errors::SubscriptOutOfRange);
    ActiveSessionSendData(MacroTable[slot].command);
}

// The tag holds the path to open; the rest of the key after the prefix is not looked at.
void recentTool(Context &c)
{
    OpenDocumentFile(c.tool.tag().toString());
}

void colorSyntaxTool(Context &c)
{
    ses().COLOR_SYNTAX_SELECTION(c.tool.tag().toString());
}

// The code to send comes from the tool's tag, not from its key: a tag of 3 sends control code 3,
// whatever follows the prefix in the key.
void controlTool(Context &c)
{
    ses().SendControlCode(automation::CInt(automation::Variant(c.tool.tag().toString())));
}

// A plain function pointer is enough here, since the family handlers are free functions that take
// all they need from the context.
struct Family {
    const char *prefix;
    Guard guard;
    void (*run)(Context &);
};

// The first prefix that matches wins. At present none of them begins another, so their order is
// free; a longer prefix that starts with a shorter one would have to stand before it.
const Family kFamilies[] = {
    {"macro", Guard::None, macroTool},
    {"recent", Guard::None, recentTool},
    {"colorsyntax", Guard::Session, colorSyntaxTool},
    {"control", Guard::Session, controlTool},
};

// Both macros wrap the call in a lambda, so the document is looked up at the click and not when
// the table is built. Commas inside the call's own parentheses do not split the macro argument.
#define DOC(call) [](Context &) { doc().call; }
#define SES(call) [](Context &) { ses().call; }

// Built once, at the first call, and constant from then on. commandIndex keeps pointers to its
// rows, so the vector must not grow or be copied for that purpose.
const std::vector<Command> &commandTable()
{
    static const std::vector<Command> table = {
        // New documents
        {"newtextfile", Guard::None, [](Context &) { information(QStringLiteral("Text Editing is not yet supported!")); }},
        {"newterminalsession", Guard::None, [](Context &) { newSession(-1); }},
        {"newterminalsession-telnet", Guard::None, [](Context &) { newSession(0); }},
        {"newterminalsession-ssh", Guard::None, [](Context &) { newSession(11); }},
        {"newterminalsession-rs232", Guard::None, [](Context &) { newSession(1); }},
        {"newterminalsession-rs422", Guard::None, [](Context &) { newSession(12); }},
        {"newterminalsession-rs485", Guard::None, [](Context &) { newSession(13); }},
        {"newterminalsession-modem", Guard::None, [](Context &) { newSession(14); }},
        {"newftpsession", Guard::None, [](Context &) { information(QStringLiteral("FTP Sessions are not yet supported!")); }},
        {"newwebbrowser", Guard::None,
         [](Context &) {
             requireService(toolServices().newWebSession, QStringLiteral("newWebSession"))(
                 objPreferences.SessionDirectory);
         }},
        {"newipserver", Guard::None,
         [](Context &) { information(QStringLiteral("Raw IP Sessions are not yet supported!")); }},

        // Files
        {"open", Guard::None, [](Context &) { openDocument(); }},
        {"close", Guard::None, [](Context &c) { closeActiveDocument(c.main); }},
        {"closeall", Guard::None, [](Context &) { CloseAllDocuments(); }},
        {"save", Guard::Session, [](Context &) { SaveDocument(DocumentRegistry.CurrentDocID, false); }},
        {"saveas", Guard::Session, [](Context &) { SaveDocument(DocumentRegistry.CurrentDocID, true); }},
        {"savesessionas", Guard::Session,
         [](Context &) {
             // A second test on top of the session guard: the guard finds a session window, and
             // this one also asks whether the document counts as valid before the dialog opens.
             if (IsValidDocument())
                 saveSessionAs();
         }},
        {"printpreview", Guard::None, [](Context &) {}},
        {"print", Guard::Session, SES(ExecPrintSetup())},
        {"printsetup", Guard::Session, SES(ExecPageSetup())},
        {"email", Guard::Session, [](Context &) { email(); }},
        {"exit", Guard::None, [](Context &c) { c.main.close(); }},

        // Editing
        {"cut", Guard::None, [](Context &) { cutFocused(); }},
        {"copy", Guard::Session, SES(Copy())},
        {"paste", Guard::Session, SES(Paste())},
        {"paste2session", Guard::Session, SES(Paste(true))},
        {"find", Guard::Session, SES(Find())},
        {"findnext", Guard::Session, SES(FindNext())},
        {"findprevious", Guard::Session, SES(FindPrevious())},
        {"findnexttb", Guard::None, [](Context &) { findFromToolbar(true); }},
        {"findprevioustb", Guard::None, [](Context &) { findFromToolbar(false); }},
        {"replace", Guard::Session,
         [](Context &) {
             LineViewControl &view = rt();
             // The view takes the focus before its dialog opens, because the click may have left
             // it on another control.
             view.setFocus();
             view.showReplaceDialog();
         }},
        {"selectall", Guard::Session, SES(SelectAll())},
        {"gotoline", Guard::Session, [](Context &) { rt().showGoToLineDialog(); }},

        // Selected text
        {"sendselected2session", Guard::Session, SES(SendSelectedText(true))},
        {"cmdsendselected2session", Guard::Session, SES(SendCommandData())},
        {"sendselected2command", Guard::Session, SES(SendSelectedText(false))},
        {"addselectedtexttocommandlibrary", Guard::Session, [](Context &) { AddTextToCommandLibrary(selection()); }},
        {"cmdaddselectedtexttocommandlibrary", Guard::Session,
         [](Context &) { AddTextToCommandLibrary(commandInput()); }},
        {"addselectedtexttocommandrepeater", Guard::Session, [](Context &) { AddTextToCommandRepeater(selection()); }},
        {"cmdaddselectedtexttocommandrepeater", Guard::Session,
         [](Context &) { AddTextToCommandRepeater(commandInput()); }},
        {"sendselectedtexttodataconverter", Guard::Session,
         [](Context &) { SendTextToDataConverter(selection(true)); }},
        {"cmdsendselectedtexttodataconverter", Guard::Session,
         [](Context &) { SendTextToDataConverter(commandInput(true)); }},
        {"addselectedtexttomacros", Guard::Session, [](Context &) { AddTextToMacros(selection()); }},
        {"cmdaddselectedtexttomacros", Guard::Session, [](Context &) { AddTextToMacros(commandInput()); }},
        {"sendselected2allsessions", Guard::Session, [](Context &) { SendTextToAllSessions(selection()); }},
        {"cmdsendselected2allsessions", Guard::Session, [](Context &) { SendTextToAllSessions(commandInput()); }},

        // Tool windows
        {"programpreferences", Guard::None,
         [](Context &c) {
             // The dialog lives on the stack and is gone when the row ends, which works because
             // execModal returns only after it was closed. The main window is its parent, so it
             // stays in front of it.
             frmPreferences dialog(&c.main);
             ui::execModal(dialog);
         }},
        {"toolbox", Guard::None,
         [](Context &c) { toggleBand(c, QStringLiteral("menuWL"), objPreferences.ToolboxInvisible); }},
        {"statusbar", Guard::None,
         [](Context &c) { toggleBand(c, QStringLiteral("StatusBar"), objPreferences.StatusBarInvisible); }},
        {"sessionmanager", Guard::None, togglePane},
        {"commandlibrary", Guard::None, togglePane},
        {"dataconverter", Guard::None, togglePane},
        {"variablemanager", Guard::None, togglePane},
        {"commandrepeater", Guard::None, togglePane},
        {"editmacro", Guard::None, showDialog},
        {"editcustomformat", Guard::None, showDialog},
        {"asciichart", Guard::None, [](Context &) { asciiChart(); }},
        {"coloreditor", Guard::None, showDialog},

        // Views
        {"linenumber", Guard::Document, DOC(RT_LINENUMBER(2))},
        {"highlight", Guard::Document, DOC(RT_HIGHLIGHT(2))},

        // Connection
        {"connection", Guard::Open, DOC(CONNECTION_STATE(5))},
        {"connect", Guard::Open, DOC(CONNECTION_STATE(1))},
        {"disconnect", Guard::Open, DOC(CONNECTION_STATE(0))},
        {"reconnect", Guard::Session, SES(InitiateReconnect())},
        {"autoreconnect", Guard::Session, SES(ToggleAutoReconnect())},

        // Data formats
        {"ascii", Guard::Document, [](Context &c) { dataFormat(c, 0); }},
        {"asciicc", Guard::Document, [](Context &c) { dataFormat(c, 1); }},
        {"hex", Guard::Document, [](Context &c) { dataFormat(c, 3); }},
        {"hexcc", Guard::Document, [](Context &c) { dataFormat(c, 4); }},
        {"binary", Guard::Document, [](Context &c) { dataFormat(c, 6); }},
        {"decimal", Guard::Document, [](Context &c) { dataFormat(c, 2); }},
        {"octal", Guard::Document, [](Context &c) { dataFormat(c, 7); }},
        {"mix", Guard::Document, [](Context &c) { dataFormat(c, 5); }},
        {"byteanalysis", Guard::Document, [](Context &c) { dataFormat(c, 8); }},
        {"custom", Guard::Document, [](Context &c) { dataFormat(c, 9); }},

        // Session
        {"sessionproperties", Guard::Session, SES(OpenSessionProperties())},
        // The session bar's properties button opens the sheet too (its arrow, the menu).
        {"sessionproperties2", Guard::Session, SES(OpenSessionProperties())},
        {"cleardata", Guard::Session, SES(CLEAR_DATA())},
        {"clearcommandbuffer", Guard::Session, SES(CLEAR_BUFFER())},
        {"cleardataaboveline", Guard::Session, SES(ClearDataAboveSelectedLine())},
        {"resumenewlinetracking", Guard::Session, SES(ResumeNewLineTracking())},
        {"linearmode", Guard::Session, SES(StandardTerminalMode())},
        {"terminalmode", Guard::Session, SES(DirectTerminalMode())},
        {"toggleterminalmode", Guard::Session, SES(ToggleTerminalMode())},
        {"sessionbreak", Guard::Session, SES(BreakSignal())},
        {"approvedata", Guard::Session, SES(ApproveSelectedLines())},
        {"repeat_last", Guard::Session, SES(ResendLastCommand())},
        {"commandprefixenable", Guard::Session, SES(CommandPrefixToggle())},
        {"commandsuffixenable", Guard::Session, SES(CommandSuffixToggle())},
        {"commandprefixandsuffixenable", Guard::Session, SES(CommandPrefixAndSuffixEnabled(true))},
        {"commandprefixandsuffixdisable", Guard::Session, SES(CommandPrefixAndSuffixEnabled(false))},
        {"sendcommanddata", Guard::Session, SES(SendCommandData())},
        {"spellcheck", Guard::Session, SES(SpellCheck())},

        // File transfer
        {"sendtextfile", Guard::Transfer,
         [](Context &) {
             // The true argument preselects the remembered file; the rawfile row below passes
             // false and gets just its folder. The last argument is the entry's name as text, for
             // the error raised when the service is absent, and must match the member pointer
             // before it.
             transferFile(QStringLiteral("Select Text File To Transmit:"),
                          QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*"),
                          objPreferences.TransmitTextFilePath, true, &ToolServices::sendTextFile, "sendTextFile");
         }},
        {"sendrawfile", Guard::Transfer,
         [](Context &) {
             transferFile(QStringLiteral("Select Raw File To Transmit:"), kAllFiles, objPreferences.TransmitRawFilePath,
                          true, &ToolServices::sendRawFile2, "sendRawFile2");
         }},
        {"sendfile", Guard::Transfer, SES(sendFile())},
        {"receivefile", Guard::Transfer, SES(receiveFile())},
        {"rawfile", Guard::Transfer,
         [](Context &) {
             transferFile(QStringLiteral("Select RAW File to Dump:"), kAllFiles, objPreferences.RawDataFilePath, false,
                          &ToolServices::sendRawFile, "sendRawFile");
         }},

        // Port lists
        {"refreshmodems", Guard::None,
         [](Context &) { requireService(toolServices().refreshModems, QStringLiteral("refreshModems"))(); }},
        {"refreshcomports", Guard::None,
         [](Context &) {
             // Detection runs first, so the quick-connect list is not filled ahead of a new look
             // at the ports.
             DetectComPorts();
             FillQuickConnectComPorts();
         }},

        // Windows
        {"tilev", Guard::None, [](Context &c) { arrange(c, 2, 2); }},
        {"tileh", Guard::None, [](Context &c) { arrange(c, 1, 1); }},
        {"cascade", Guard::None, [](Context &c) { arrange(c, 3, 3); }},
        {"splith", Guard::Session, [](Context &) { split(Qt::Horizontal); }},
        {"splitv", Guard::Session, [](Context &) { split(Qt::Vertical); }},
        // Window layout slots
        {"slot1", Guard::None, [](Context &c) { ApplyWindowSlot(1, &c.main); }},
        {"slot2", Guard::None, [](Context &c) { ApplyWindowSlot(2, &c.main); }},
        {"slot3", Guard::None, [](Context &c) { ApplyWindowSlot(3, &c.main); }},
        {"slot4", Guard::None, [](Context &c) { ApplyWindowSlot(4, &c.main); }},
        {"slot5", Guard::None, [](Context &c) { ApplyWindowSlot(5, &c.main); }},
        {"slotsave", Guard::None,
         [](Context &c) {
             frmWindowSlot dialog(&c.main);
             // Set before the dialog is shown, so it opens with index 0 each time, whatever was
             // chosen in an earlier one.
             dialog.setIndex(0);
             ui::execModal(dialog);
         }},
        // With no document there is no window to change: nothing happens.
        {"maximize", Guard::Open, DOC(setWindowState(2))},
        {"normalize", Guard::Open, DOC(setWindowState(0))},
        {"minimize", Guard::Open, DOC(setWindowState(1))},
        {"nextwindow", Guard::None, [](Context &) { ActivateNextDocument(); }},
        {"prevwindow", Guard::None, [](Context &) { ActivatePreviousDocument(); }},

        // Help
        {"about", Guard::None, [](Context &) { ShowAboutBox(); }},
        {"web", Guard::None, [](Context &) { OpenHomepage(); }},

        // Mode switches
        {"reboot", Guard::Session, SES(InitiateReboot())},
        {"localecho", Guard::Session, SES(LOCAL_ECHO(2))},
        {"pause", Guard::Session, SES(PAUSE_INCOMING_DATA(2))},
        {"broadcast", Guard::Session, SES(BROADCAST_COMMANDS(2))},
        {"log", Guard::Session, SES(LOG_DATA_TO_FILE(2))},
        {"viewlog", Guard::Session, SES(ViewLogFile())},
        {"openlogdir", Guard::Session, SES(OpenLogFileFolder())},
        {"pass", Guard::Session, SES(PROMPT_PASS_MODE())},

        // Bars
        {"erroricon", Guard::None, [](Context &) { SetStatusMessage(QString(), false); }},
        {"msgbar", Guard::None, [](Context &) {}},
        // The keyboard-redirection mark: the keyboard goes to the command box, which ends the
        // redirection.
        {"keyboardhook", Guard::Session, [](Context &) {
             if (QComboBox *box = ses().cbCMD())
                 box->setFocus();
         }},
        {"recentloadlistitem", Guard::None, recentLoadListItem},
        {"qcconnect", Guard::None,
         [](Context &) {
             // The method is read at the click, so the row uses the choice in force then, not the
             // one from when the table was built.
             requireService(documentServices().openQuickConnectSession, QStringLiteral("openQuickConnectSession"))(
                 SelectedQuickConnectMethod, QString());
         }},
        {"toolbarrecent", Guard::None, [](Context &c) { toggleToolbar(c, "toolbarrecent"); }},
        {"toolbarquickconnect", Guard::None, [](Context &c) { toggleToolbar(c, "toolbarquickconnect"); }},
        {"toolbarwindowstate", Guard::None, [](Context &c) { toggleToolbar(c, "toolbarwindowstate"); }},
        {"toolbarmacros", Guard::None, [](Context &c) { toggleToolbar(c, "toolbarmacros"); }},
        {"toolbarfind", Guard::None, [](Context &c) { toggleToolbar(c, "toolbarfind"); }},
        {"qctelnetsel", Guard::None, [](Context &) { selectMethod(qcTelnet); }},
        {"qc232sel", Guard::None, [](Context &) { selectMethod(qcRS232); }},
        {"qc422sel", Guard::None, [](Context &) { selectMethod(qcRS422); }},
        {"qc485sel", Guard::None, [](Context &) { selectMethod(qcRS485); }},
        {"qcsshsel", Guard::None, [](Context &) { selectMethod(qcSSH); }},
        {"qcmodemsel", Guard::None, [](Context &) { selectMethod(qcModem); }},
        {"qcwebsel", Guard::None, [](Context &) { selectMethod(qcWeb); }},
        {"qcftpsel", Guard::None, [](Context &) { selectMethod(qcFTP); }},
        {"cs_none", Guard::Session, SES(COLOR_SYNTAX_SELECTION(QStringLiteral("NONE")))},
    };
    return table;
}

#undef DOC
#undef SES

const QHash<QString, const Command *> &commandIndex()
{
    // The lambda is called on the spot, so the index is filled once, at the first lookup. It
    // stores addresses of table rows, which stay valid because the table is static too. If a key
    // stood in the table twice, the later row would replace the earlier one here.
    static const QHash<QString, const Command *> index = [] {
        QHash<QString, const Command *> h;
        for (const Command &c : commandTable())
            h.insert(QString::fromLatin1(c.key), &c);
        return h;
    }();
    return index;
}

// Answers without a message, so a refused command simply does nothing. There is no default case,
// which lets a compiler warn when a new guard is added and not handled.
bool guardPasses(Guard guard)
{
    switch (guard) {
    case Guard::None: return true;
    case Guard::Document: return IsValidDocument();
    case Guard::Open: return DocumentRegistry.CurrentDocID > 0;
    case Guard::Session: return transferSession() != nullptr;
    // Transfer commands need a message box and their own error handling, so run sends them to
    // runTransfer and does not ask here; asked anyway, the answer is no.
    case Guard::Transfer: break;
    }
    return false;
}

// The transfer commands: without a document a box says why; otherwise failures, a
// cancelled dialog among them, end the command silently.
void runTransfer(const Command &command, Context &context)
{
    bool valid = false;
    try {
        // The check itself may throw, and then the command ends without a box. The box below is
        // for the plain answer no.
        valid = IsValidDocument();
    } catch (const std::exception &) {
        return;
    }
    if (!valid) {
        ui::prompts().msgBox(QStringLiteral("A terminal session must be open to transmit file data!"),
                             ui::vbCritical | ui::vbOKOnly, QStringLiteral("Invalid Session Window"));
        return;
    }
    try {
        command.run(context);
    } catch (const MissingServiceError &) {
        // Passed on before the general handler can swallow it, so a transfer whose service is
        // absent is reported by GlobalMenuSelect.
        throw;
    } catch (const std::exception &) {
    }
}

// After every command the main menu's check marks show the active session's switches,
// whichever bar the command came from.
void showSessionState()
{
    // This runs outside the try block of GlobalMenuSelect, so an exception let out here would
    // travel on into the caller of the click. A failed refresh of check marks is dropped instead.
    try {
        if (ISessionDocument *session = transferSession())
            session->ShowStateInMainMenu();
    } catch (const std::exception &) {
    }
}

QString describe(const std::exception &e)
{
    // The pointer form of the cast gives null for other exception types instead of throwing. An
    // automation error supplies its own description; for the rest, what() is read in the local
    // 8-bit encoding.
    if (const auto *error = dynamic_cast<const automation::AutomationError *>(&e))
        return error->description();
    return QString::fromLocal8Bit(e.what());
}

} // namespace

CommandDispatcher::CommandDispatcher(frmMain &main)
    : m_main(main)
{
}

// The entry point for clicks, and the place where a command's failure becomes visible. The tool
// must outlive the command, since its key is read again for the box.
void CommandDispatcher::GlobalMenuSelect(CommandTool *tool)
{
    if (!tool)
        return;
    try {
        run(*tool);
    } catch (const std::exception &e) {
        ui::prompts().msgBox(QStringLiteral("MENU ERROR : ") + tool->key() + QStringLiteral("\r\n\r\n") + describe(e),
                             ui::vbCritical | ui::vbOKOnly, QStringLiteral("ERROR"));
    }
    // Reached after a failure too, and after a command its guard refused, so check marks do not
    // stay behind a command that changed a switch before it threw.
    showSessionState();
}

void CommandDispatcher::run(CommandTool &tool)
{
    const QString key = tool.key().toLower();
    Context context{m_main, tool};
    // A key with a row is settled here even when its guard refuses, and does not go on to the
    // families. Without the return below, a row such as recentloadlistitem would run a second time
    // as a member of the recent family.
    if (const Command *command = commandIndex().value(key)) {
        if (command->guard == Guard::Transfer)
            runTransfer(*command, context);
        else if (guardPasses(command->guard))
            command->run(context);
        return;
    }
    // A key that matches neither a row nor a prefix falls through the loop and does nothing,
    // without a message.
    for (const Family &family : kFamilies) {
        if (key.startsWith(QLatin1String(family.prefix))) {
            if (guardPasses(family.guard))
                family.run(context);
            // Leaves after the first matching prefix, whether or not its guard let the command
            // run.
            return;
        }
    }
}

// Gives the literal keys in table order. The families are not in it, since their keys are
// open-ended; hasFamily answers for those.
QStringList CommandDispatcher::commandKeys()
{
    QStringList keys;
    for (const Command &c : commandTable())
        keys.append(QString::fromLatin1(c.key));
    return keys;
}

// Compares the key as given, without the lower-casing that run does: copy is found, Copy is not.
// Callers must pass lower case; the same goes for hasFamily.
bool CommandDispatcher::hasCommand(const QString &key)
{
    return commandIndex().contains(key);
}

// Tests the prefix alone, so it is also true for recentloadlistitem, which run takes from the
// table. To learn how a key would be handled, ask hasCommand first.
bool CommandDispatcher::hasFamily(const QString &key)
{
    for (const Family &family : kFamilies) {
        if (key.startsWith(QLatin1String(family.prefix)))
            return true;
    }
    return false;
}
