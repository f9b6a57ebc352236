/*
 * Turns keys, drops and pastes in a session window's command box into lines for the send port, and
 * keeps those lines as a history to step through and complete from. An event filter on the command
 * box and the two wrapper boxes passes their events to handlers; Enter and pasted lines meet in
 * sendCommand, which wraps, records and sends. Key handling leans on flags that outlive one event
 * (bSkipAutoComplete, m_shiftDown), set on a press and cleared on release or a focus change. The
 * connection is tested before sendCommand, not inside it.
 */
#include "session/datapath/SessionCommandEntry.h"

#include "documents/DocumentRegistry.h"
#include "documents/DragSourceTag.h"
#include "model/clsSession.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "platform/ui/Prompts.h"
#include "session/datapath/SecretPrompt.h"
#include "session/core/SessionSteps.h"

#include <QComboBox>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

#include <limits>

namespace {

const QString kVariableManagerTag = QStringLiteral("frmVariableManager");

// The key's character as the command box's key press sees it; -1 for keys without one.
int pressedCharacter(const QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Backspace:
        return 8;
    // Qt can give these keys a control character as their text, so without this case they would
    // pass for typed characters.
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete:
        return -1;
    default:
        break;
    }
    const QString text = event->text();
    // Only the first UTF-16 unit counts: "a" gives 97. Modifier and function keys have no text and
    // give -1.
    return text.isEmpty() ? -1 : int(text.at(0).unicode());
}

} // namespace

SessionCommandEntry::SessionCommandEntry(SessionCore &core, SendPort &send, TerminalModePort &terminalMode)
    : m_core(core)
    , m_send(send)
    , m_terminalMode(terminalMode)
{
    SessionWidgets &ws = m_core.widgets();
    // Completion is the session's own (bAutoCompleteEnabled), never the box's.
    ws.cbCMD->setCompleter(nullptr);
    ws.cbCMD->installEventFilter(this);
    if (QLineEdit *edit = ws.cbCMD->lineEdit()) {
        // Lines of any length: a paste is sent whole.
        edit->setMaxLength(std::numeric_limits<int>::max());
        // The box and its line edit are both watched, since either can be the target of a key,
        // focus or drop event; eventFilter treats them as one.
        edit->installEventFilter(this);
        edit->setAcceptDrops(true);
        // Remembers the last text without a line break, which sendPastedLines puts back when a
        // paste has to be refused.
        connect(edit, &QLineEdit::textChanged, this, [this](const QString &text) {
            if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
                m_singleLineCommand = text;
        });
        // textEdited fires for the user's edits alone, so text set by the program (history,
        // completion, the rest of a paste) never starts a multi-line send.
        connect(edit, &QLineEdit::textEdited, this, &SessionCommandEntry::commandBoxEdited);
    }
    connect(ws.cbCMD, &QComboBox::activated, this, [this] { commandBoxClick(); });
    for (QLineEdit *box : ws.commandWrapper)
        box->installEventFilter(this);
    // What the boxes hold is the session's prefix and suffix, so that showing them again
    // (UpdateCommandWrapper) keeps what was typed.
    connect(ws.commandWrapper[0], &QLineEdit::textChanged, this, [this](const QString &text) {
        if (m_core.session())
            m_core.session()->CommandPrefix = text;
    });
    connect(ws.commandWrapper[1], &QLineEdit::textChanged, this, [this](const QString &text) {
        if (m_core.session())
            m_core.session()->CommandSuffix = text;
    });
}

SessionCommandEntry::~SessionCommandEntry() = default;

bool SessionCommandEntry::connected() const
{
    return m_core.state().cnConnectionState == 1;
}

void SessionCommandEntry::SendCommandData(bool clearCommandBar, bool sendToAll)
{
    if (!connected()) {
        ui::prompts().beep();
        return;
    }
    sendCommand(m_core.widgets().cbCMD->currentText(), clearCommandBar, sendToAll);
}

// Sends typed with the prefix and suffix, and keeps it in the history.
void SessionCommandEntry::sendCommand(const QString &typed, bool clearCommandBar, bool sendToAll)
{
    SessionWidgets &ws = m_core.widgets();
    const SessionRef s = m_core.session();
    QString command = typed;
    // The wrapper comes from the boxes and goes into the sent command only; the history below
    // stores the bare typed text, so recalling an entry does not wrap it twice.
    if (s && s->CommandPrefixEnabled && !ws.commandWrapper[0]->text().isEmpty())
        command = ws.commandWrapper[0]->text() + command;
    if (s && s->CommandSuffixEnabled && !ws.commandWrapper[1]->text().isEmpty())
        command += ws.commandWrapper[1]->text();
    // An empty line leaves the history alone but is still sent, so Enter in an empty box sends
    // just the prefix and suffix, or an empty command.
    if (!typed.isEmpty()) {
        QComboBox &box = *ws.cbCMD;
        // A line typed at a password prompt is sent, never kept: the history is saved with
        // the session.
        if (!SecretPrompt::asksForSecret(m_core.state().sReceivedLineTail)) {
            // Drops earlier copies of the line so that it appears once, at the top. Counting down
            // keeps the remaining indexes valid while items are removed; the comparison respects
            // case, so "LS" and "ls" are two entries.
            for (int i = box.count() - 1; i >= 0; --i) {
                if (box.itemText(i) == typed)
                    box.removeItem(i);
            }
            // The box keeps the typed text unless it is cleared (set again, a long paste
            // would be laid out once more).
            box.insertItem(0, typed);
        }
        if (clearCommandBar) {
            // The index goes to -1 as well as the text, so that the next Up starts again from the
            // newest entry.
            box.setCurrentIndex(-1);
            box.setEditText(QString());
        }
    }
    m_send.SendData(command, false, sendToAll);
}

void SessionCommandEntry::CLEAR_BUFFER()
{
    QComboBox &box = *m_core.widgets().cbCMD;
    // Clearing a combo box empties its edit field too, so the half-typed text is saved and put
    // back; only the history goes.
    const QString text = box.currentText();
    box.clear();
    box.setEditText(text);
}

void SessionCommandEntry::CommandPrefixAndSuffixEnabled(bool Enabled)
{
    if (!m_core.session())
        return;
    m_core.session()->CommandPrefixEnabled = Enabled;
    m_core.session()->CommandSuffixEnabled = Enabled;
    UpdateCommandWrapper();
}

void SessionCommandEntry::CommandPrefixToggle()
{
    if (m_core.session())
        CommandPrefixEnabled(!m_core.session()->CommandPrefixEnabled);
}

void SessionCommandEntry::CommandSuffixToggle()
{
    if (m_core.session())
        CommandSuffixEnabled(!m_core.session()->CommandSuffixEnabled);
}

void SessionCommandEntry::CommandPrefixEnabled(bool Enabled)
{
    if (!m_core.session())
        return;
    m_core.session()->CommandPrefixEnabled = Enabled;
    UpdateCommandWrapper();
}

void SessionCommandEntry::CommandSuffixEnabled(bool Enabled)
{
    if (!m_core.session())
        return;
    m_core.session()->CommandSuffixEnabled = Enabled;
    UpdateCommandWrapper();
}

void SessionCommandEntry::UpdateCommandWrapper()
{
    // Shows the session's values in the boxes, the bar and the menu checks. Setting the texts
    // fires textChanged, whose handlers write the same text back to the session, so nothing
    // changes there.
    const SessionRef s = m_core.session();
    if (!s)
        return;
    SessionWidgets &ws = m_core.widgets();
    CommandBar &bar = *ws.abSession;
    const bool flags[2] = {s->CommandPrefixEnabled, s->CommandSuffixEnabled};
    ws.commandWrapper[0]->setText(s->CommandPrefix);
    ws.commandWrapper[1]->setText(s->CommandSuffix);
    const char *boxes[2] = {"commandprefix", "commandsuffix"};
    const char *checks[2] = {"commandprefixenable", "commandsuffixenable"};
    for (int i = 0; i < 2; ++i) {
        sessionStep(m_core, [&] { bar.tool(QStringLiteral("tbS"), QString::fromLatin1(boxes[i]))->setVisible(flags[i]); });
        sessionStep(m_core, [&] {
            bar.tool(QStringLiteral("popCommandWrapper"), QString::fromLatin1(checks[i]))->setChecked(flags[i]);
        });
    }
    sessionStep(m_core, [&] { bar.recalcLayout(); });
}

// Returning true swallows the event, and returning false lets the widget handle it as usual. Focus
// events always go on to the widget, because it needs them for its own cursor and selection.
bool SessionCommandEntry::eventFilter(QObject *watched, QEvent *event)
{
    SessionWidgets &ws = m_core.widgets();
    const bool commandBox = watched == ws.cbCMD || watched == ws.cbCMD->lineEdit();
    if (commandBox) {
        switch (event->type()) {
        case QEvent::KeyPress:
            return commandBoxKey(static_cast<QKeyEvent *>(event));
        case QEvent::KeyRelease:
            return commandBoxKeyRelease(static_cast<QKeyEvent *>(event));
        case QEvent::FocusIn:
            commandBoxFocus(true);
            return false;
        case QEvent::FocusOut:
            commandBoxFocus(false);
            return false;
        case QEvent::Drop:
            return commandBoxDrop(event);
        default:
            return false;
        }
    }
    for (int i = 0; i < 2; ++i) {
        if (watched != ws.commandWrapper[i])
            continue;
        if (event->type() == QEvent::KeyPress)
            return wrapperBoxKey(i, static_cast<QKeyEvent *>(event));
        if (event->type() == QEvent::FocusIn) {
            sessionStep(m_core, [&] { m_terminalMode.RemoveKeyHook(); });
            // Selecting waits for the next turn of the event loop, since the mouse press that gave
            // the focus would otherwise set the cursor and undo the selection. The box is the
            // timer's context, so nothing runs if it is destroyed first.
            QTimer::singleShot(0, ws.commandWrapper[i], &QLineEdit::selectAll);
        }
        return false;
    }
    return false;
}

// Handles a key in two stages, as a key down and then as a character. The order matters: flags and
// history keys come first, then keys without a character leave, then shortcuts, Escape,
// completion, the connection test and at last Enter.
bool SessionCommandEntry::commandBoxKey(QKeyEvent *event)
{
    SessionWindowState &st = m_core.stateForWrite();
    const int key = event->key();
    // Key down.
    sessionStep(m_core, [&] { m_terminalMode.RemoveKeyHook(); });
    // Held until the key is released. It stops completion from putting back at once what Backspace
    // or Delete has just removed.
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete || key == Qt::Key_Control || key == Qt::Key_Alt)
        st.bSkipAutoComplete = true;
    if (key == Qt::Key_Shift)
        m_shiftDown = true;
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        // Up goes to older entries, which have higher indexes because the newest is at 0. The key
        // is swallowed so that the combo box does not step a second time.
        historyStep(key == Qt::Key_Up ? 1 : -1);
        return true;
    }
    // Key press.
    const int k = pressedCharacter(event);
    if (k < 0)
        return false;
    // A typed character makes the command box the control that last had the focus and calls off a
    // focus restore still waiting on the timer.
    st.sLastFocusControl = QStringLiteral("command");
    m_core.timers().tmrFocus.setEnabled(false);
    st.bFocusRestorePending = false;
    // Backspace and Ctrl or Alt combinations leave here, before the connection test, so
    // correcting, copying and pasting work in the box even while not connected.
    if (st.bSkipAutoComplete || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    if (k == 27) {
        m_core.widgets().cbCMD->setEditText(QString());
        return true;
    }
    bool consumed = false;
    const SessionRef s = m_core.session();
    if (s && s->bAutoCompleteEnabled && !s->bAutoCompleteCaseSensitive && k != 8 && k != 13) {
        // autoComplete puts the character into the box itself, so the key must be reported as
        // consumed or the line edit would insert it again.
        autoComplete(event->text().left(1));
        consumed = true;
    }
    if (!connected()) {
        // While the window reconnects, what is typed stays in the box, to be sent by an
        // Enter once the connection is back.
        if (m_core.reconnecting() && k != 13)
            return consumed;
        ui::prompts().beep();
        return true;
    }
    if (k == 13) {
        // Shift with Enter sends to all. The flag and the event's modifiers are both asked, and
        // either one is enough.
        SendCommandData(true, m_shiftDown || (event->modifiers() & Qt::ShiftModifier));
        return true;
    }
    return consumed;
}

bool SessionCommandEntry::commandBoxKeyRelease(QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete || key == Qt::Key_Control || key == Qt::Key_Alt)
        m_core.stateForWrite().bSkipAutoComplete = false;
    if (key == Qt::Key_Shift)
        m_shiftDown = false;
    return false;
}

bool SessionCommandEntry::wrapperBoxKey(int index, QKeyEvent *event)
{
    SessionWidgets &ws = m_core.widgets();
    // Tab in the suffix box goes back to the prefix box, so the two form a loop; Shift+Tab keeps
    // its usual meaning.
    if (index == 1 && event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier)) {
        ws.commandWrapper[0]->setFocus(Qt::TabFocusReason);
        return true;
    }
    const int k = pressedCharacter(event);
    if (k < 0)
        return false;
    if (!connected()) {
        if (m_core.reconnecting() && k != 13)
            return false;
        ui::prompts().beep();
        return true;
    }
    if (k == 13) {
        // Enter in a wrapper box sends what the command box holds and leaves it there, so the same
        // command can be repeated with another prefix or suffix.
        SendCommandData(false, false);
        return true;
    }
    return false;
}

void SessionCommandEntry::commandBoxFocus(bool gained)
{
    SessionWindowState &st = m_core.stateForWrite();
    // Reset on gain and on loss: a key released while another window has the focus sends no
    // release here, and its flag would otherwise stay set.
    st.bSkipAutoComplete = false;
    m_shiftDown = false;
    if (!gained)
        return;
    sessionStep(m_core, [&] { m_terminalMode.RemoveKeyHook(); });
    // While a focus restore is pending, gaining the focus must not overwrite the control that is
    // to be restored.
    if (!st.bFocusRestorePending)
        st.sLastFocusControl = QStringLiteral("command");
}

void SessionCommandEntry::commandBoxClick()
{
    SessionWindowState &st = m_core.stateForWrite();
    sessionStep(m_core, [&] { m_terminalMode.RemoveKeyHook(); });
    DocumentRegistry.LastActiveDocID = 0;
    m_core.timers().tmrFocus.setEnabled(false);
    if (!st.bFocusRestorePending)
        st.sLastFocusControl = QStringLiteral("command");
}

bool SessionCommandEntry::commandBoxDrop(QEvent *event)
{
    auto *drop = static_cast<QDropEvent *>(event);
    if (!drop->mimeData() || !drop->mimeData()->hasText())
        return false;
    const QString text = drop->mimeData()->text();
    QComboBox &box = *m_core.widgets().cbCMD;
    // Text in square brackets, or dragged from the variable manager, is added at the end; other
    // text replaces the content. With "ping " in the box, dropping "[HOST]" gives "ping [HOST]",
    // while dropping "ls" gives "ls".
    const bool append = (text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']')))
                        || DragSourceTag == kVariableManagerTag;
    box.setEditText(append ? box.currentText() + text : text);
    // Cleared once used, so that a later drop from elsewhere is not taken for one from the
    // variable manager.
    DragSourceTag.clear();
    drop->acceptProposedAction();
    return true;
}

// A paste may have put line breaks into the box: its lines are sent once the paste is done.
void SessionCommandEntry::commandBoxEdited(const QString &text)
{
    if (m_pastePending || (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'))))
        return;
    // Further edits before the timer fires join this one run, which reads the box as it stands by
    // then.
    m_pastePending = true;
    QTimer::singleShot(0, this, &SessionCommandEntry::sendPastedLines);
}

void SessionCommandEntry::sendPastedLines()
{
    m_pastePending = false;
    QComboBox &box = *m_core.widgets().cbCMD;
    // "\r\n" stands first in the pattern so that a Windows line break splits once; matched as two
    // breaks it would send an empty command after each line.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = box.currentText().split(lineBreak);
    // The text may have changed since the timer was set; without a line break there is nothing to
    // send.
    if (lines.size() < 2)
        return;
    if (!connected()) {
        // Nothing can be sent: the paste is refused, as typing is.
        ui::prompts().beep();
        box.setEditText(m_singleLineCommand);
        return;
    }
    // The text after the last break is not a finished line. "ls\npwd\nwh" sends "ls" and "pwd" and
    // leaves "wh" in the box; a paste that ends in a break leaves it empty.
    const QString rest = lines.takeLast();
    const QPointer<QMainWindow> window(&m_core.window());
    for (const QString &line : lines) {
        sendCommand(line, true, false);
        // Sending can end in the window closing, so the pointer is tested after each line, before
        // the state or the box is touched again.
        if (!window || m_core.state().bClosing)
            return;
    }
    box.setEditText(rest);
}

// The list index the box stands on: -1 once its text is no longer that entry's.
void SessionCommandEntry::historyStep(int step)
{
    QComboBox &box = *m_core.widgets().cbCMD;
    int index = box.currentIndex();
    if (index >= 0 && box.itemText(index) != box.currentText())
        index = -1;
    // With "ls" at 0 and "pwd" at 1, Up from freshly typed text goes from -1 to 0, a second Up to
    // 1, and a third finds no entry and stays. Down from 0 gives -1, which empties the box.
    const int next = index + step;
    if (next >= box.count())
        return;
    box.setCurrentIndex(next < 0 ? -1 : next);
}

// Inserts the typed character and, if a history entry begins with the result, fills in the rest as
// a selection. With "ssh host" in the history, "ss" in the box and "h" typed, the box shows "ssh
// host" with " host" selected; the next character replaces that selection.
void SessionCommandEntry::autoComplete(const QString &typed)
{
    QComboBox &box = *m_core.widgets().cbCMD;
    QLineEdit *edit = box.lineEdit();
    if (!edit)
        return;
    const QString text = edit->text();
    const bool selected = edit->hasSelectedText();
    const int start = selected ? edit->selectionStart() : edit->cursorPosition();
    QString candidate = text.left(start) + typed;
    if (!selected)
        candidate += text.mid(start);
    int found = -1;
    // The list runs from newest to oldest, so the most recent matching command wins.
    for (int i = 0; i < box.count() && found < 0; ++i) {
        if (box.itemText(i).startsWith(candidate, Qt::CaseInsensitive))
            found = i;
    }
    if (found < 0) {
        edit->setText(candidate);
        edit->setCursorPosition(start + 1);
        return;
    }
    const QString entry = box.itemText(found);
    box.setCurrentIndex(found);
    // The text is set from the entry, so it takes the entry's upper and lower case rather than
    // what was typed.
    edit->setText(entry);
    edit->setCursorPosition(int(entry.size()));
    // Selecting backwards leaves the cursor right after the typed character: for an entry of 8
    // characters and start 2, the cursor goes back 5 places to 3.
    edit->cursorBackward(true, int(entry.size()) - (start + 1));
}
