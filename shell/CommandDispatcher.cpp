#include "shell/CommandDispatcher.h"

#include "documents/DocumentRegistry.h"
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
#include "platform/ui/Prompts.h"
#include "preferences/clsProgramPreferences.h"
#include "preferences/frmPreferences.h"
#include "preferences/frmWindowSlot.h"
#include "preferences/modFormSlot.h"
#include "shell/frmMain.h"
#include "shell/modSelectedText.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QHash>
#include <QLineEdit>
#include <QUrl>

#include <exception>
#include <functional>
#include <vector>

namespace {

enum class Guard { None, Document, Open };

struct Context {
    frmMain &main;
    CommandTool &tool;
};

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

ISessionDocument &ses()
{
    return sessionOf(doc());
}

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

void newSession(qint32 method)
{
    if (const auto &show = toolServices().newTerminalSession)
        show(objPreferences.SessionDirectory, method);
}

void togglePane(Context &c)
{
    if (const auto toggle = toolServices().togglePane.value(c.tool.key().toLower()))
        toggle();
}

void showDialog(Context &c)
{
    if (const auto show = toolServices().showDialog.value(c.tool.key().toLower()))
        show();
}

// "toolbox" and "statusbar": the band's visibility flips, the preference records that it
// is now hidden, the tool's check mark shows it, and the windows are arranged again.
void toggleBand(Context &c, const QString &bandName, bool &invisible)
{
    CommandBar &bar = *c.main.abMenu();
    CommandBand *band = bar.band(bandName);
    const bool visible = band->visible();
    invisible = visible;
    band->setVisible(!visible);
    c.tool.setChecked(!visible);
    bar.recalcLayout();
    if (objPreferences.AutoResize > 0)
        ApplyAutoResize(LastDocumentID);
}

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
    const qint32 id = DocumentRegistry.Add(6);
    LastDocumentID = qint16(id);
    DocumentWindows.window(id).Show();
}

// A direct cut on the focused control, for the controls that have one.
void cutFocused()
{
    QWidget *focus = QApplication::focusWidget();
    if (auto *combo = qobject_cast<QComboBox *>(focus); combo && combo->lineEdit())
        focus = combo->lineEdit();
    if (focus)
        QMetaObject::invokeMethod(focus, "cut");
}

void findFromToolbar(bool next)
{
    SetFindText(GetFindText());
    if (!IsValidDocument())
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
    const QByteArray bytes = view.selectionSize() <= 0 ? view.text() : view.selectedText();
    const QString line = QStringLiteral("mailto:?subject=[Torvex]&body=") + URLEncode(QString::fromLatin1(bytes), false);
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
    if (DocumentRegistry.CurrentDocID < 1)
        return;
    try {
        if (ses().SaveSessionFile(path)) {
            if (const auto &refresh = toolServices().refreshSessionManager)
                refresh();
        }
    } catch (const std::exception &) {
    }
}

void dataFormat(Context &, qint32 code)
{
    doc().DC_SET_CONVERSION(code);
}

// The selection (raw for the data converter) or the command-box text.
QString selection(bool raw = false)
{
    return ses().GetSelectedText(raw);
}

QString commandInput(bool raw = false)
{
    return ses().GetCommandInput(raw);
}

#define DOC(call) [](Context &) { doc().call; }
#define SES(call) [](Context &) { ses().call; }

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
             if (const auto &show = toolServices().newWebSession)
                 show(objPreferences.SessionDirectory);
         }},
        {"newipserver", Guard::None,
         [](Context &) { information(QStringLiteral("Raw IP Sessions are not yet supported!")); }},

        // Files
        {"open", Guard::None, [](Context &) { openDocument(); }},
        {"close", Guard::Open, DOC(CloseMe())},
        {"closeall", Guard::None, [](Context &) { CloseAllDocuments(); }},
        {"save", Guard::Open, [](Context &) { SaveDocument(DocumentRegistry.CurrentDocID, false); }},
        {"saveas", Guard::Open, [](Context &) { SaveDocument(DocumentRegistry.CurrentDocID, true); }},
        {"savesessionas", Guard::Open,
         [](Context &) {
             if (IsValidDocument())
                 saveSessionAs();
         }},
        {"printpreview", Guard::None, [](Context &) {}},
        {"print", Guard::Document, SES(ExecPrintSetup())},
        {"printsetup", Guard::Document, SES(ExecPrintSetup())},
        {"email", Guard::Document, [](Context &) { email(); }},
        {"exit", Guard::None, [](Context &c) { c.main.close(); }},

        // Editing
        {"cut", Guard::None, [](Context &) { cutFocused(); }},
        {"copy", Guard::Document, SES(Copy())},
        {"paste", Guard::Document, SES(Paste())},
        {"paste2session", Guard::Document, SES(Paste(true))},
        {"find", Guard::Document, SES(Find())},
        {"findnext", Guard::Document, SES(FindNext())},
        {"findprevious", Guard::Document, SES(FindPrevious())},
        {"findnexttb", Guard::None, [](Context &) { findFromToolbar(true); }},
        {"findprevioustb", Guard::None, [](Context &) { findFromToolbar(false); }},
        {"replace", Guard::Document,
         [](Context &) {
             LineViewControl &view = rt();
             view.setFocus();
             view.showReplaceDialog();
         }},
        {"selectall", Guard::Document, SES(SelectAll())},
        {"gotoline", Guard::Document, [](Context &) { rt().showGoToLineDialog(); }},

        // Selected text
        {"sendselected2session", Guard::Document, SES(SendSelectedText(true))},
        {"cmdsendselected2session", Guard::Document, SES(SendCommandData())},
        {"sendselected2command", Guard::Document, SES(SendSelectedText(false))},
        {"addselectedtexttocommandlibrary", Guard::Document, [](Context &) { AddTextToCommandLibrary(selection()); }},
        {"cmdaddselectedtexttocommandlibrary", Guard::Document,
         [](Context &) { AddTextToCommandLibrary(commandInput()); }},
        {"addselectedtexttocommandrepeater", Guard::Document, [](Context &) { AddTextToCommandRepeater(selection()); }},
        {"cmdaddselectedtexttocommandrepeater", Guard::Document,
         [](Context &) { AddTextToCommandRepeater(commandInput()); }},
        {"sendselectedtexttodataconverter", Guard::Document,
         [](Context &) { SendTextToDataConverter(selection(true)); }},
        {"cmdsendselectedtexttodataconverter", Guard::Document,
         [](Context &) { SendTextToDataConverter(commandInput(true)); }},
        {"addselectedtexttomacros", Guard::Document, [](Context &) { AddTextToMacros(selection()); }},
        {"cmdaddselectedtexttomacros", Guard::Document, [](Context &) { AddTextToMacros(commandInput()); }},
        {"sendselected2allsessions", Guard::Document, [](Context &) { SendTextToAllSessions(selection()); }},
        {"cmdsendselected2allsessions", Guard::Document, [](Context &) { SendTextToAllSessions(commandInput()); }},

        // Tool windows
        {"programpreferences", Guard::None,
         [](Context &c) {
             frmPreferences dialog(&c.main);
             dialog.exec();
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
        {"reconnect", Guard::Open, SES(InitiateReconnect())},
        {"autoreconnect", Guard::Open, SES(ToggleAutoReconnect())},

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
        {"sessionproperties", Guard::Open, SES(OpenSessionProperties())},
        {"cleardata", Guard::Open, SES(CLEAR_DATA())},
        {"clearcommandbuffer", Guard::Open, SES(CLEAR_BUFFER())},
        {"cleardataaboveline", Guard::Open, SES(ClearDataAboveSelectedLine())},
        {"resumenewlinetracking", Guard::Open, SES(ResumeNewLineTracking())},
        {"linearmode", Guard::Document, SES(StandardTerminalMode())},
        {"terminalmode", Guard::Document, SES(DirectTerminalMode())},
        {"toggleterminalmode", Guard::Document, SES(ToggleTerminalMode())},
        {"sessionbreak", Guard::Document, SES(BreakSignal())},
        {"approvedata", Guard::Document, SES(ApproveSelectedLines())},
        {"repeat_last", Guard::Document, SES(ResendLastCommand())},
        {"commandprefixenable", Guard::Document, SES(CommandPrefixToggle())},
        {"commandsuffixenable", Guard::Document, SES(CommandSuffixToggle())},
        {"commandprefixandsuffixenable", Guard::Document, SES(CommandPrefixAndSuffixEnabled(true))},
        {"commandprefixandsuffixdisable", Guard::Document, SES(CommandPrefixAndSuffixEnabled(false))},
        {"sendcommanddata", Guard::Document, SES(SendCommandData())},
        {"spellcheck", Guard::Document, SES(SpellCheck())},

        // Window layout slots
        {"slot1", Guard::None, [](Context &c) { ApplyWindowSlot(1, &c.main); }},
        {"slot2", Guard::None, [](Context &c) { ApplyWindowSlot(2, &c.main); }},
        {"slot3", Guard::None, [](Context &c) { ApplyWindowSlot(3, &c.main); }},
        {"slot4", Guard::None, [](Context &c) { ApplyWindowSlot(4, &c.main); }},
        {"slot5", Guard::None, [](Context &c) { ApplyWindowSlot(5, &c.main); }},
        {"slotsave", Guard::None,
         [](Context &c) {
             frmWindowSlot dialog(&c.main);
             dialog.setIndex(0);
             dialog.exec();
         }},
    };
    return table;
}

#undef DOC
#undef SES

const QHash<QString, const Command *> &commandIndex()
{
    static const QHash<QString, const Command *> index = [] {
        QHash<QString, const Command *> h;
        for (const Command &c : commandTable())
            h.insert(QString::fromLatin1(c.key), &c);
        return h;
    }();
    return index;
}

bool guardPasses(Guard guard)
{
    switch (guard) {
    case Guard::None: return true;
    case Guard::Document: return IsValidDocument();
    case Guard::Open: return DocumentRegistry.CurrentDocID > 0;
    }
    return false;
}

QString describe(const std::exception &e)
{
    if (const auto *error = dynamic_cast<const automation::AutomationError *>(&e))
        return error->description();
    return QString::fromLocal8Bit(e.what());
}

} // namespace

CommandDispatcher::CommandDispatcher(frmMain &main)
    : m_main(main)
{
}

void CommandDispatcher::GlobalMenuSelect(CommandTool *tool)
{
    if (!tool)
        return;
    try {
        const Command *command = commandIndex().value(tool->key().toLower());
        if (!command || !guardPasses(command->guard))
            return;
        Context context{m_main, *tool};
        command->run(context);
    } catch (const std::exception &e) {
        ui::prompts().msgBox(QStringLiteral("MENU ERROR : ") + tool->key() + QStringLiteral("\r\n\r\n") + describe(e),
                             ui::vbCritical | ui::vbOKOnly, QStringLiteral("ERROR"));
    }
}

QStringList CommandDispatcher::commandKeys()
{
    QStringList keys;
    for (const Command &c : commandTable())
        keys.append(QString::fromLatin1(c.key));
    return keys;
}

bool CommandDispatcher::hasCommand(const QString &key)
{
    return commandIndex().contains(key);
}
