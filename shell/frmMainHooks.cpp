// The main window's hooks, focus restore, timers and the edit behaviour of its toolbar combos.

#include "shell/frmMain.h"

#include "documents/DocumentRegistry.h"
#include "documents/DocumentServices.h"
#include "documents/DocumentSteps.h"
#include "documents/DocumentWindowArray.h"
#include "documents/IDocumentWindow.h"
#include "documents/ISessionDocument.h"
#include "documents/modDocuments.h"
#include "documents/modFindText.h"
#include "documents/modOpen.h"
#include "foundation/modGeneric.h"
#include "manager/modQuickConnect.h"
#include "platform/bars/CommandBand.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "platform/hooks/WindowsHook.h"
#include "platform/ui/Prompts.h"
#include "shell/MainLoadServices.h"
#include "shell/SingleInstance.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>

namespace {

// The session window of a document id, or nothing (no window, or not a session window).
ISessionDocument *sessionWindow(qint32 id)
{
    // The range is tested before the array is indexed, so id 0, which stands for no document,
    // gives null just as an id past the upper bound does.
    IDocumentWindow *window = id >= 1 && id <= DocumentWindows.UBound() ? DocumentWindows(id) : nullptr;
    return window ? window->asSession() : nullptr;
}

// IsValidDocument without its error for an empty slot.
bool validDocument(qint32 id)
{
    // Starts as false, so an error that ends the step early leaves the answer at "not valid".
    bool valid = false;
    documentStep([&] { valid = IsValidDocument(id); });
    return valid;
}

// Whether the focus widget is the terminal view ("TelnetDLX") of window.
bool terminalViewHasFocus(QWidget *window)
{
    // Walks up from the focus widget, since the focus may sit in a child of the view. A focus
    // widget in some other window can also lead to a view of this name, which is why the match
    // must still lie inside window.
    for (QWidget *w = QApplication::focusWidget(); w && w != window; w = w->parentWidget()) {
        if (w->objectName() == QLatin1String("TelnetDLX"))
            return window->isAncestorOf(w);
    }
    return false;
}

// Lower case, so that comparisons with the lower-case literals below don't depend on how the key
// is spelled in the bar.
QString lowerKey(const CommandTool *tool)
{
    return tool->key().toLower();
}

} // namespace

// Leaving the program stores the current document in LastActiveDocID, and coming back starts
// tmrFocus, whose handler gives that document the focus. ApplicationHasFocus filters out repeated
// messages, so each change is handled once.
int frmMain::IWindowsHook_HookProc(int eType, const HookKeyInfo &key, bool &bConsume)
{
    if (eType == WindowsHook::WindowMessage) {
        if (key.message != WindowsHook::ActivateApp)
            return 0;
        // wParam is 0 when the application is being deactivated and nonzero when it is activated.
        if (key.wParam == 0) {
            if (!ApplicationHasFocus)
                return 0;
            ApplicationHasFocus = false;
            if (validDocument(DocumentRegistry.CurrentDocID)) {
                if (ISessionDocument *session = sessionWindow(DocumentRegistry.CurrentDocID))
                    documentStep([&] { session->DeactivateFocus(); });
            }
            // Stored whether or not the document is a session; tmrFocus_Timer checks the id again
            // before using it.
            DocumentRegistry.LastActiveDocID = DocumentRegistry.CurrentDocID;
        } else if (!ApplicationHasFocus) {
            ApplicationHasFocus = true;
            if (validDocument(DocumentRegistry.LastActiveDocID) && DocumentRegistry.LastActiveDocID >= 1)
                m_tmrFocus->start();
        }
        return 0;
    }
    // Acts on key presses without Alt; releases pass untouched, otherwise one keystroke would send
    // its break or tab twice.
    if (eType != WindowsHook::Keyboard || !key.down || key.alt)
        return 0;
    const bool ctrl = key.modifiers.testFlag(Qt::ControlModifier);
    const bool shift = key.modifiers.testFlag(Qt::ShiftModifier);
    // With Ctrl held, the Break key can be reported as Cancel instead of Pause, so both are
    // accepted.
    if ((key.key == Qt::Key_Pause || key.key == Qt::Key_Cancel) && ctrl && !shift) {
        const qint32 id = DocumentRegistry.CurrentDocID;
        if (validDocument(id)) {
            if (ISessionDocument *session = sessionWindow(id))
                documentStep([&] { session->BreakSignal(); });
        }
    } else if (key.key == Qt::Key_Tab && !ctrl && !shift) {
        ISessionDocument *session = sessionWindow(DocumentRegistry.CurrentDocID);
        // All three tests must hold, so Tab still moves between fields when the focus is in a
        // toolbar or elsewhere in the session window. Consuming the key keeps it from also moving
        // the focus.
        if (session && session->HasFocus && terminalViewHasFocus(session->documentWidget())) {
            bConsume = true;
            documentStep([&] { session->SendRawData(QString(QChar(9))); });
        }
    }
    return 0;
}

void frmMain::tmrError_Timer()
{
    // Stopped before the box opens: a message box runs its own event loop, in which a timer still
    // running could fire again and stack a second box.
    m_tmrError->stop();
    ui::prompts().msgBox(m_tmrError->property("Tag").toString(), ui::vbCritical | ui::vbOKOnly,
                         QStringLiteral("TAPI Error"));
}

void frmMain::tmrFocus_Timer()
{
    m_tmrFocus->stop();
    // The id is read when the timer fires, not when it was started. If a toolbar took the focus in
    // between, the id is 0 by now and the keyboard stays in the bar.
    const qint32 id = DocumentRegistry.LastActiveDocID;
    if (validDocument(id) && id >= 1) {
        if (ISessionDocument *session = sessionWindow(id))
            documentStep([&] { session->ActivateFocus(); });
    }
}

void frmMain::tmrLoad_Timer()
{
    // Opening a document can run events that delete this window, so the pointer is tested on each
    // pass before a member is touched.
    QPointer<frmMain> self(this);
    while (const std::optional<QString> message = ProgramInstance().takeMessage()) {
        if (!self)
            return;
        if (isMinimized())
            showNormal();
        raise();
        activateWindow();
        if (!message->trimmed().isEmpty()) {
            QString command = *message;
            OpenCommandLineItem(command);
        }
    }
}

// Does the work of Enter in a toolbar field. abMenu_ToolKeyDown leaves the tool's key in the
// timer's Tag property, and that key chooses the branch here; a key without a branch does nothing.
void frmMain::tmrOpenDelay_Timer()
{
    m_tmrOpenDelay->stop();
    const QString tag = m_tmrOpenDelay->property("Tag").toString().toLower();
    documentStep([&] {
        if (tag == QLatin1String("cbrecent")) {
            const int k = abMenu()->tool(QStringLiteral("tbRecentSessions"), QStringLiteral("cbRecent"))->listIndex();
            // No list entry is selected, so there is no path to look up.
            if (k < 0)
                return;
            // The combo holds no path itself: entry k stands for tool k of popRecent, whose tag is
            // the path. The two lists must therefore keep the same order.
            const QString path = abMenu()->band(QStringLiteral("popRecent"))->tools().item(k)->tag().toString();
            OpenDocumentFile(path);
        } else if (tag == QLatin1String("qctelnet") || tag == QLatin1String("qcssh")
                   || tag == QLatin1String("qcmodemdial") || tag == QLatin1String("qcweb")) {
            if (const auto &open = documentServices().openQuickConnectSession)
                open(SelectedQuickConnectMethod, QString());
        } else if (tag == QLatin1String("findtext")) {
            // FindNext takes no text, so the field's content has to be stored first.
            SetFindText(abMenu()->tool(QStringLiteral("tbFind"), QStringLiteral("findtext"))->text());
            if (ISessionDocument *session = sessionWindow(DocumentRegistry.ActiveTerminalSession))
                session->FindNext();
        }
    });
}

void frmMain::connectBarNotifications()
{
    CommandBar *bar = abMenu();
    connect(bar, &CommandBar::gotFocus, this, &frmMain::abMenu_GotFocus);
    connect(bar, &CommandBar::toolGotFocus, this, &frmMain::abMenu_ToolGotFocus);
    connect(bar, &CommandBar::toolLostFocus, this, &frmMain::abMenu_ToolLostFocus);
    connect(bar, &CommandBar::toolKeyDown, this, &frmMain::abMenu_ToolKeyDown);
    connect(bar, &CommandBar::comboChosen, this, &frmMain::abMenu_ComboSelChange);
    connect(bar, &CommandBar::bandsChanged, this, &frmMain::abMenu_BandsChanged);
    // This filter is a stored callback and not a signal connection, so disconnecting the bar's
    // signals does not remove it. The guarded pointer covers a call after the window is gone, when
    // the key passes unchanged.
    bar->setKeyPressFilter([self = QPointer<frmMain>(this)](CommandTool *tool, int keyAscii) {
        return self ? self->abMenu_ToolKeyPress(tool, keyAscii) : keyAscii;
    });
}

void frmMain::abMenu_GotFocus()
{
    // Clearing the id cancels a focus return that tmrFocus may still have pending, which would
    // pull the keyboard out of the bar.
    DocumentRegistry.LastActiveDocID = 0;
}

void frmMain::abMenu_ToolGotFocus(CommandTool *tool)
{
    DocumentRegistry.LastActiveDocID = 0;
    // Queued until the current event is done, because the mouse click that brought the focus would
    // otherwise clear the selection again. The line edit is the context object, so nothing runs if
    // it is destroyed first.
    if (QComboBox *combo = tool->comboBox(); combo && combo->lineEdit())
        QTimer::singleShot(0, combo->lineEdit(), &QLineEdit::selectAll);
}

void frmMain::abMenu_ToolLostFocus(CommandTool *tool)
{
    documentStep([&] {
        // Text of blanks alone trims to empty and so gets the default below, while " 9600 " just
        // becomes "9600". The serial fields fall back to 9600, N, 8, 1 and the first listed port;
        // with no port listed, that field stays empty.
        const QString trimmed = tool->text().trimmed();
        if (trimmed != tool->text())
            tool->setText(trimmed);
        if (!trimmed.isEmpty())
            return;
        const QString key = lowerKey(tool);
        if (key == QLatin1String("qccomport")) {
            if (tool->listCount() > 0)
                tool->setText(tool->listText(0));
        } else if (key == QLatin1String("qccombaud")) {
            tool->setText(QStringLiteral("9600"));
        } else if (key == QLatin1String("qccomparity")) {
            tool->setText(QStringLiteral("N"));
        } else if (key == QLatin1String("qccomdata")) {
            tool->setText(QStringLiteral("8"));
        } else if (key == QLatin1String("qccomstop")) {
            tool->setText(QStringLiteral("1"));
        }
    });
}

int frmMain::abMenu_ToolKeyPress(CommandTool *tool, int keyAscii)
{
    const QString key = lowerKey(tool);
    // Returning 0 drops every typed character, so these fields change by choosing from their
    // lists.
    if (key == QLatin1String("qccomport") || key == QLatin1String("qccomparity") || key == QLatin1String("qccomdata")
        || key == QLatin1String("qccomstop"))
        return 0;
    if (key == QLatin1String("qccombaud"))
        return FilterNumericKey(std::int16_t(keyAscii), QString());
    if (key == QLatin1String("qcmodemdial"))
        return FilterNumericKey(std::int16_t(keyAscii), QStringLiteral(",*#()-. \r"));
    return keyAscii;
}

void frmMain::abMenu_ToolKeyDown(CommandTool *tool, int keyCode, Qt::KeyboardModifiers)
{
    // 13 is the carriage return, Enter. The action is put off to tmrOpenDelay_Timer so that it
    // runs outside the key event; another Enter before then replaces the tag and restarts the
    // wait.
    if (keyCode != 13)
        return;
    m_tmrOpenDelay->setProperty("Tag", tool->key());
    m_tmrOpenDelay->start();
}

void frmMain::abMenu_ComboSelChange(CommandTool *tool)
{
    if (tool->key() != QLatin1String("groupbytes"))
        return;
    const int position = tool->listIndex();
    // Positions 0, 1 and 2 stand for groups of 1, 2 and 4 bytes; -1, with nothing selected, also
    // gives 1.
    const qint16 group = position == 1 ? 2 : position == 2 ? 4 : 1;
    const qint32 id = DocumentRegistry.ActiveTerminalSession;
    if (id < 1 || id > DocumentWindows.UBound())
        return;
    // A slot within the bounds can still be empty, hence the null test after the range test.
    if (IDocumentWindow *window = DocumentWindows(id))
        documentStep([&] { window->DC_SET_GROUP_BYTES(group); });
}

void frmMain::abMenu_BandsChanged()
{
    documentStep([this] {
        abMenu()->recalcLayout();
        abMenu()->band(QStringLiteral("menuWL"))->refresh();
    });
}
