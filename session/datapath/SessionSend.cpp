#include "session/datapath/SessionSend.h"

#include "session/core/WireBytes.h"

#include "documents/DocumentRegistry.h"
#include "documents/DragSourceTag.h"
#include "documents/modSessionSend.h"
#include "dvConverter2/Interpret.h"
#include "foundation/ByteConvert.h"
#include "foundation/clsTimer.h"
#include "platform/automation/AutomationError.h"
#include "platform/automation/Conversions.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "platform/script/ScriptControl.h"
#include "platform/script/UserWait.h"
#include "platform/transports/SerialControl.h"
#include "platform/ui/Prompts.h"
#include "preferences/clsProgramPreferences.h"
#include "session/datapath/cScriptingHostQueue.h"
#include "session/datapath/clsScriptMgr.h"
#include "session/datapath/modInternalCMD.h"
#include "model/clsSession.h"
#include "model/ConnectionMethods.h"
#include "session/core/SessionSteps.h"
#include "session/core/SessionWindowServices.h"

#include <QComboBox>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>

namespace {

constexpr int kPasses = 6;
const QString kVariableManagerTag = QStringLiteral("frmVariableManager");

// A variable "[" name "]" may follow: there is a "[", and the first "]" of the text lies
// at least two places after it.
bool variableMayFollow(const QString &text)
{
    const qsizetype open = text.indexOf(QLatin1Char('['));
    if (open < 0)
        return false;
    return text.indexOf(QLatin1Char(']')) >= open + 2;
}

// Up to six passes over the calls that open with opener and close with "]": each is
// replaced by what evaluate gives for its text. minInner: the fewest characters the call
// needs between its brackets. The passes end when a pass leaves the text as it was first.
QString replaceCalls(QString text, const QString &opener, qsizetype minInner,
                     const std::function<QString(const QString &)> &evaluate)
{
    const QString before = text;
    for (int pass = 0; pass < kPasses; ++pass) {
        const qsizetype at = text.indexOf(opener);
        if (at < 0)
            break;
        const qsizetype close = text.indexOf(QLatin1Char(']'), at + opener.size());
        if (close < at + opener.size() + minInner)
            break;
        const QString inner = text.mid(at + opener.size(), close - at - opener.size());
        text = text.left(at) + evaluate(inner) + text.mid(close + 1);
        if (text == before)
            break;
    }
    return text;
}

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
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete:
        return -1;
    default:
        break;
    }
    const QString text = event->text();
    return text.isEmpty() ? -1 : int(text.at(0).unicode());
}

// The text and what ends it as they go to the wire, without joining them first when both
// are bytes only.
QByteArray wireLine(const QString &text, const QString &end)
{
    QByteArray bytes;
    bytes.reserve(text.size() + end.size());
    if (narrowInto(bytes, text) && narrowInto(bytes, end))
        return bytes;
    return wireBytes(text + end);
}

} // namespace

// A line being handed over: its parts are cut from the text one at a time, so that a long
// paste is not copied into a list of parts first.
struct SessionSend::Line {
    QString text;
    QString delimiter;
    qsizetype next = 0; // where the next part starts; -1 once every part is taken
    bool split = false;
    bool onePass = false;
    bool ignoreBroadcast = false;
    bool forceBroadcast = false;

    bool done() const { return next < 0; }
    QString takePart()
    {
        const qsizetype end = split ? findDelimiter() : -1;
        const qsizetype start = next;
        next = end < 0 ? -1 : end + delimiter.size();
        if (start == 0 && end < 0)
            return text;
        return text.mid(start, end < 0 ? -1 : end - start);
    }
    // The next delimiter from where the next part starts: a search for its first character,
    // which is quick, then a look at the rest of it.
    qsizetype findDelimiter() const
    {
        const QStringView all(text);
        const QChar first = delimiter.front();
        for (qsizetype at = next;; ++at) {
            at = all.indexOf(first, at);
            if (at < 0 || all.size() - at < delimiter.size())
                return -1;
            if (all.sliced(at, delimiter.size()) == delimiter)
                return at;
        }
    }
    // The parts not yet taken, joined by the delimiter as they stood in the line.
    QString rest() const { return done() ? QString() : text.mid(next); }
};

// What runs inside it writes at once, after the bytes held so far; holding resumes after it
// (unless the window went meanwhile).
class SessionSend::Unheld
{
public:
    explicit Unheld(SessionSend &send)
        : m_send(&send), m_holding(send.m_holding)
    {
        send.releaseHeld();
        send.m_holding = 0;
    }
    ~Unheld()
    {
        if (m_send)
            m_send->m_holding = m_holding;
    }
    Unheld(const Unheld &) = delete;
    Unheld &operator=(const Unheld &) = delete;

private:
    QPointer<SessionSend> m_send;
    int m_holding;
};

SessionSend::SessionSend(SessionCore &core, SendPort &send, LinkPort &link, DisplayPort &display, StatusPort &status,
                         TerminalModePort &terminalMode, ScriptPort &script, WindowPort &window, LogPort &log,
                         ReconnectPort &reconnect)
    : m_core(core)
    , m_sendPort(send)
    , m_link(link)
    , m_display(display)
    , m_status(status)
    , m_terminalMode(terminalMode)
    , m_scriptPort(script)
    , m_windowPort(window)
    , m_log(log)
    , m_reconnect(reconnect)
{
    SessionWidgets &ws = m_core.widgets();
    // Completion is the session's own (bAutoCompleteEnabled), never the box's.
    ws.cbCMD->setCompleter(nullptr);
    ws.cbCMD->installEventFilter(this);
    if (QLineEdit *edit = ws.cbCMD->lineEdit()) {
        // Lines of any length: a paste is sent whole.
        edit->setMaxLength(std::numeric_limits<int>::max());
        edit->installEventFilter(this);
        edit->setAcceptDrops(true);
        connect(edit, &QLineEdit::textChanged, this, [this](const QString &text) {
            if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
                m_singleLineCommand = text;
        });
        connect(edit, &QLineEdit::textEdited, this, &SessionSend::commandBoxEdited);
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
    ws.lblBuffering->installEventFilter(this);
    connect(&m_core.timers().tmrPauseCommands, &clsTimer::Timer, this, &SessionSend::tmrPauseCommands_Timer);
}

SessionSend::~SessionSend() = default;

void SessionSend::timersCreated()
{
    if (clsTimer *queue = m_core.state().tmrSendQueue.get())
        connect(queue, &clsTimer::Timer, this, &SessionSend::tmrSendQueue_Timer, Qt::UniqueConnection);
    TransmissionTimerChanged();
}

bool SessionSend::connected() const
{
    return m_core.state().cnConnectionState == 1;
}

void SessionSend::updatePictureStatus()
{
    sessionStep(m_core, [&] { m_status.UpdatePictureStatus(); });
}

// ---- command entry ----------------------------------------------------------------------

void SessionSend::SendCommandData(bool clearCommandBar, bool sendToAll)
{
    if (!connected()) {
        ui::prompts().beep();
        return;
    }
    sendCommand(m_core.widgets().cbCMD->currentText(), clearCommandBar, sendToAll);
}

// Sends typed with the prefix and suffix, and keeps it in the history.
void SessionSend::sendCommand(const QString &typed, bool clearCommandBar, bool sendToAll)
{
    SessionWidgets &ws = m_core.widgets();
    const SessionRef s = m_core.session();
    QString command = typed;
    if (s && s->CommandPrefixEnabled && !ws.commandWrapper[0]->text().isEmpty())
        command = ws.commandWrapper[0]->text() + command;
    if (s && s->CommandSuffixEnabled && !ws.commandWrapper[1]->text().isEmpty())
        command += ws.commandWrapper[1]->text();
    if (!typed.isEmpty()) {
        QComboBox &box = *ws.cbCMD;
        for (int i = box.count() - 1; i >= 0; --i) {
            if (box.itemText(i) == typed)
                box.removeItem(i);
        }
        // The box keeps the typed text unless it is cleared (set again, a long paste would
        // be laid out once more).
        box.insertItem(0, typed);
        if (clearCommandBar) {
            box.setCurrentIndex(-1);
            box.setEditText(QString());
        }
    }
    SendData(command, false, sendToAll);
}

void SessionSend::CLEAR_BUFFER()
{
    QComboBox &box = *m_core.widgets().cbCMD;
    const QString text = box.currentText();
    box.clear();
    box.setEditText(text);
}

void SessionSend::CommandPrefixAndSuffixEnabled(bool Enabled)
{
    if (!m_core.session())
        return;
    m_core.session()->CommandPrefixEnabled = Enabled;
    m_core.session()->CommandSuffixEnabled = Enabled;
    UpdateCommandWrapper();
}

void SessionSend::CommandPrefixToggle()
{
    if (m_core.session())
        CommandPrefixEnabled(!m_core.session()->CommandPrefixEnabled);
}

void SessionSend::CommandSuffixToggle()
{
    if (m_core.session())
        CommandSuffixEnabled(!m_core.session()->CommandSuffixEnabled);
}

void SessionSend::CommandPrefixEnabled(bool Enabled)
{
    if (!m_core.session())
        return;
    m_core.session()->CommandPrefixEnabled = Enabled;
    UpdateCommandWrapper();
}

void SessionSend::CommandSuffixEnabled(bool Enabled)
{
    if (!m_core.session())
        return;
    m_core.session()->CommandSuffixEnabled = Enabled;
    UpdateCommandWrapper();
}

void SessionSend::UpdateCommandWrapper()
{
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

bool SessionSend::eventFilter(QObject *watched, QEvent *event)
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
            QTimer::singleShot(0, ws.commandWrapper[i], &QLineEdit::selectAll);
        }
        return false;
    }
    if (watched == ws.lblBuffering && event->type() == QEvent::MouseButtonRelease)
        lblBuffering_Click();
    return false;
}

bool SessionSend::commandBoxKey(QKeyEvent *event)
{
    SessionWindowState &st = m_core.stateForWrite();
    const int key = event->key();
    // Key down.
    sessionStep(m_core, [&] { m_terminalMode.RemoveKeyHook(); });
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete || key == Qt::Key_Control || key == Qt::Key_Alt)
        st.bSkipAutoComplete = true;
    if (key == Qt::Key_Shift)
        m_shiftDown = true;
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        historyStep(key == Qt::Key_Up ? 1 : -1);
        return true;
    }
    // Key press.
    const int k = pressedCharacter(event);
    if (k < 0)
        return false;
    st.sLastFocusControl = QStringLiteral("command");
    m_core.timers().tmrFocus.setEnabled(false);
    st.bFocusRestorePending = false;
    if (st.bSkipAutoComplete || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    if (k == 27) {
        m_core.widgets().cbCMD->setEditText(QString());
        return true;
    }
    bool consumed = false;
    const SessionRef s = m_core.session();
    if (s && s->bAutoCompleteEnabled && !s->bAutoCompleteCaseSensitive && k != 8 && k != 13) {
        autoComplete(event->text().left(1));
        consumed = true;
    }
    if (!connected()) {
        ui::prompts().beep();
        return true;
    }
    if (k == 13) {
        SendCommandData(true, m_shiftDown || (event->modifiers() & Qt::ShiftModifier));
        return true;
    }
    return consumed;
}

bool SessionSend::commandBoxKeyRelease(QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete || key == Qt::Key_Control || key == Qt::Key_Alt)
        m_core.stateForWrite().bSkipAutoComplete = false;
    if (key == Qt::Key_Shift)
        m_shiftDown = false;
    return false;
}

bool SessionSend::wrapperBoxKey(int index, QKeyEvent *event)
{
    SessionWidgets &ws = m_core.widgets();
    if (index == 1 && event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier)) {
        ws.commandWrapper[0]->setFocus(Qt::TabFocusReason);
        return true;
    }
    const int k = pressedCharacter(event);
    if (k < 0)
        return false;
    if (!connected()) {
        ui::prompts().beep();
        return true;
    }
    if (k == 13) {
        SendCommandData(false, false);
        return true;
    }
    return false;
}

void SessionSend::commandBoxFocus(bool gained)
{
    SessionWindowState &st = m_core.stateForWrite();
    st.bSkipAutoComplete = false;
    m_shiftDown = false;
    if (!gained)
        return;
    sessionStep(m_core, [&] { m_terminalMode.RemoveKeyHook(); });
    if (!st.bFocusRestorePending)
        st.sLastFocusControl = QStringLiteral("command");
}

void SessionSend::commandBoxClick()
{
    SessionWindowState &st = m_core.stateForWrite();
    sessionStep(m_core, [&] { m_terminalMode.RemoveKeyHook(); });
    DocumentRegistry.LastActiveDocID = 0;
    m_core.timers().tmrFocus.setEnabled(false);
    if (!st.bFocusRestorePending)
        st.sLastFocusControl = QStringLiteral("command");
}

bool SessionSend::commandBoxDrop(QEvent *event)
{
    auto *drop = static_cast<QDropEvent *>(event);
    if (!drop->mimeData() || !drop->mimeData()->hasText())
        return false;
    const QString text = drop->mimeData()->text();
    QComboBox &box = *m_core.widgets().cbCMD;
    const bool append = (text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']')))
                        || DragSourceTag == kVariableManagerTag;
    box.setEditText(append ? box.currentText() + text : text);
    DragSourceTag.clear();
    drop->acceptProposedAction();
    return true;
}

// A paste may have put line breaks into the box: its lines are sent once the paste is done.
void SessionSend::commandBoxEdited(const QString &text)
{
    if (m_pastePending || (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'))))
        return;
    m_pastePending = true;
    QTimer::singleShot(0, this, &SessionSend::sendPastedLines);
}

void SessionSend::sendPastedLines()
{
    m_pastePending = false;
    QComboBox &box = *m_core.widgets().cbCMD;
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = box.currentText().split(lineBreak);
    if (lines.size() < 2)
        return;
    if (!connected()) {
        // Nothing can be sent: the paste is refused, as typing is.
        ui::prompts().beep();
        box.setEditText(m_singleLineCommand);
        return;
    }
    const QString rest = lines.takeLast();
    const QPointer<QMainWindow> window(&m_core.window());
    for (const QString &line : lines) {
        sendCommand(line, true, false);
        if (!window || m_core.state().bClosing)
            return;
    }
    box.setEditText(rest);
}

// The list index the box stands on: -1 once its text is no longer that entry's.
void SessionSend::historyStep(int step)
{
    QComboBox &box = *m_core.widgets().cbCMD;
    int index = box.currentIndex();
    if (index >= 0 && box.itemText(index) != box.currentText())
        index = -1;
    const int next = index + step;
    if (next >= box.count())
        return;
    box.setCurrentIndex(next < 0 ? -1 : next);
}

void SessionSend::autoComplete(const QString &typed)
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
    edit->setText(entry);
    edit->setCursorPosition(int(entry.size()));
    edit->cursorBackward(true, int(entry.size()) - (start + 1));
}

// ---- send pipeline ----------------------------------------------------------------------

bool SessionSend::SendData(const QString &strDATA, bool ignoreBroadcast, bool forceBroadcast)
{
    QString line = strDATA;
    SessionWindowState &st = m_core.stateForWrite();
    sessionStep(m_core, [&] { m_display.ResumeNewLineTracking(); });
    st.sLastCommand = line;
    st.bLastCommandRaw = false;
    // A Host_Send that sends again through this window sends its line as given.
    if (st.bHasHostSend && st.PostProcessingScriptHost && m_hostSendDepth == 0) {
        ++m_hostSendDepth;
        sessionStep(m_core, [&] {
            bool ok = false;
            const automation::Variant result =
                st.PostProcessingScriptHost->run(QStringLiteral("Host_Send"), {automation::Variant(line)}, &ok);
            if (ok)
                line = automation::CStr(result);
        });
        --m_hostSendDepth;
        if (line.isEmpty())
            return false;
    }
    const SessionRef s = m_core.session();
    if (!s)
        return false;
    auto run = std::make_shared<Line>();
    run->ignoreBroadcast = ignoreBroadcast;
    run->forceBroadcast = forceBroadcast;
    run->onePass = m_onePass > 0;
    run->delimiter = s->sCommandDelimiter;
    run->split = s->bMultiCommandEnabled && !run->delimiter.isEmpty() && line.contains(run->delimiter);
    run->text = line;
    runParts(run);
    return false;
}

void SessionSend::SendDataInOnePass(const QString &strDATA)
{
    ++m_onePass;
    sessionStep(m_core, [&] { SendData(strDATA, false, false); });
    --m_onePass;
}

void SessionSend::setSlice(std::chrono::nanoseconds slice)
{
    m_sliceNsecs = slice.count();
}

void SessionSend::runParts(const std::shared_ptr<Line> &line)
{
    const QPointer<QMainWindow> window(&m_core.window());
    ++m_holding;
    const bool later = runSlice(*line);
    if (!window)
        return;
    if (--m_holding == 0)
        releaseHeld();
    if (!later)
        return;
    // The slice is used up: received data, timers, other sends and the user's input run
    // before the rest of the line.
    QTimer::singleShot(0, this, [this, window, line] {
        if (window && !m_core.state().bClosing)
            runParts(line);
    });
}

// Hands the line's parts over for a slice; true when the rest waits for a later turn.
bool SessionSend::runSlice(Line &line)
{
    const QPointer<QMainWindow> window(&m_core.window());
    QElapsedTimer slice;
    slice.start();
    while (!line.done()) {
        const PartEnd end = runPart(line);
        if (end == PartEnd::Parked || !window)
            return false;
        if (line.done() || line.onePass)
            continue;
        if (end == PartEnd::Next && slice.nsecsElapsed() < m_sliceNsecs)
            continue;
        return true;
    }
    return false;
}

// Handles the line's next part. A part that waited or changed the session ends the slice.
SessionSend::PartEnd SessionSend::runPart(Line &line)
{
    const QString part = line.takePart();
    const SessionRef s = m_core.session();
    if (!s)
        return PartEnd::Parked;
    const QPointer<QMainWindow> window(&m_core.window());
    const quint64 waits = script::UserWait::begun();
    const auto state = m_core.state().cnConnectionState;
    bool internal = false;
    if (s->bInternalCommandsEnabled && part.startsWith(QLatin1Char(':'))) {
        internal = true;
        bool pause = false;
        {
            const Unheld unheld(*this);
            sessionStep(m_core, [&] { ExecuteInternalCommand({m_core, *this, m_sendPort, m_link, m_display, m_scriptPort, m_windowPort, m_log, m_status, m_reconnect}, part, line.split ? &pause : nullptr); });
        }
        if (!window)
            return PartEnd::Parked;
        if (pause) {
            if (!line.done())
                m_core.timers().tmrPauseCommands.setTag(automation::Variant(line.rest()));
            return PartEnd::Parked;
        }
    } else if (s->bInternalCommandsEnabled && part.compare(QStringLiteral("cls"), Qt::CaseInsensitive) == 0) {
        const Unheld unheld(*this);
        sessionStep(m_core, [&] { m_display.CLEAR_DATA(); });
    } else {
        sessionStep(m_core, [&] { txData(part, line.ignoreBroadcast, line.forceBroadcast); });
    }
    if (!window)
        return PartEnd::Parked;
    const bool changed = internal || script::UserWait::begun() != waits || m_core.session() != s
                         || m_core.state().cnConnectionState != state;
    return changed ? PartEnd::NextTurn : PartEnd::Next;
}

bool SessionSend::txData(const QString &strDATA, bool ignoreBroadcast, bool forceBroadcast)
{
    QString text = strDATA;
    const SessionWindowState &st = m_core.state();
    const SessionRef s = m_core.session();
    if (text.isEmpty() || !connected() || !s) {
        if (text.isEmpty() && connected())
            TransmitToTransport(wireBytes(st.TerminatingCharacter), ignoreBroadcast, forceBroadcast, false);
        return false;
    }
    const SessionWindowServices &services = sessionWindowServices();
    sessionStep(m_core, [&] {
        if (!objPreferences.VariableManagerEnabled || !s->bVariableReplacementEnabled
            || !services.VariableManagerGetVariableCount || !services.VariableManagerProcessString
            || services.VariableManagerGetVariableCount() <= 0)
            return;
        for (int pass = 0; pass < kPasses && variableMayFollow(text); ++pass)
            services.VariableManagerProcessString(text);
    });
    sessionStep(m_core, [&] {
        if (s->bVariableReplacementEnabled && services.RepeaterGetVariableCount
            && services.RepeaterProcessString && services.RepeaterGetVariableCount() > 0
            && variableMayFollow(text))
            services.RepeaterProcessString(text);
    });
    bool quoted = false;
    if (s->bAdvancedSendCommandsEnabled) {
        const QString trimmed = text.trimmed();
        if (trimmed.startsWith(QLatin1Char('"')) && trimmed.endsWith(QLatin1Char('"'))) {
            quoted = true;
            sessionStep(m_core, [&] {
                QString rest = text;
                rest.remove(QLatin1Char('"'));
                dvConverter2::Interpret interpret;
                QByteArray bytes = interpret.InterpretMultiFormat(wireBytes(rest.trimmed()), QByteArrayLiteral(","));
                bytes.replace(QByteArrayLiteral("%NULL%"), QByteArray(1, '\0'));
                text = QString::fromLatin1(bytes);
            });
        }
        const QString before = text;
        for (int pass = 0; pass < kPasses; ++pass) {
            const qsizetype open = text.indexOf(QStringLiteral("<<"));
            if (open < 0 || text.indexOf(QStringLiteral(">>"), open + 3) < 0)
                break;
            text = ReformatByte(text);
            if (text == before)
                break;
        }
    }
    // Script calls open with "[".
    if (text.contains(QLatin1Char('['))) {
        const automation::ObjectRef host = st.ScriptHostInterface;
        text = replaceCalls(text, QStringLiteral("[@"), 1, [&](const QString &name) {
            const Unheld unheld(*this);
            return objScriptMgr().FunctionCall(name, host);
        });
        text = replaceCalls(text, QStringLiteral("[="), 0, [&](const QString &code) {
            const Unheld unheld(*this);
            return objScriptMgr().ExecuteStatement(code, host);
        });
    }

    const bool terminated = s->TerminatingCharEnabled && !quoted;
    if (s->bLocalEcho) {
        const Unheld unheld(*this);
        sessionStep(m_core, [&] { m_display.PostData(wireBytes(terminated ? text + QStringLiteral("\r\n") : text)); });
    }
    TransmitToTransport(wireLine(text, terminated ? st.TerminatingCharacter : QString()), ignoreBroadcast,
                        forceBroadcast, false);
    return true;
}

QString SessionSend::ReformatByte(const QString &sData)
{
    try {
        const qsizetype open = sData.indexOf(QStringLiteral("<<"));
        if (open < 0)
            return sData;
        const qsizetype close = sData.indexOf(QStringLiteral(">>"), open + 2);
        if (close < 0)
            return sData;
        const QString inner = sData.mid(open + 2, close - open - 2);
        const qsizetype n = inner.size();
        if (inner.trimmed().isEmpty() || n < 3 || inner.at(n - 3) != QLatin1Char(':'))
            return sData;
        const QChar base = inner.at(n - 2).toLower();
        const QChar widthChar = inner.at(n - 1);
        if (!widthChar.isDigit() || widthChar.unicode() > '9')
            return sData;
        const int width = widthChar.unicode() - '0';
        const QString valueText = inner.left(n - 3);
        QString result;
        if (base == QLatin1Char('x')) {
            result = valueText;
        } else {
            const double value = automation::leadingNumber(valueText);
            const QString number = automation::numberToString(value);
            ByteConvert convert;
            switch (base.unicode()) {
            case 'h':
                result = automation::CStr(convert.convDecimal(automation::Variant(number), ByteNotationHexadecimal));
                break;
            case 'o':
                result = automation::CStr(convert.convDecimal(automation::Variant(number), ByteNotationOctal));
                break;
            case 'b':
                result = automation::CStr(convert.convDecimal(automation::Variant(number), ByteNotationBinary));
                break;
            case 'd':
                result = number;
                break;
            case 'a': {
                const double code = std::nearbyint(value);
                if (code < 0 || code > 255)
                    return sData;
                result = QString(QChar(char16_t(code)));
                break;
            }
            default:
                return sData;
            }
            if (result.isEmpty())
                return sData;
        }
        if (result.size() < width)
            result = QString(width - result.size(), QLatin1Char('0')) + result;
        return sData.left(open) + result + sData.mid(close + 2);
    } catch (...) {
        return sData;
    }
}

// ---- transmission -----------------------------------------------------------------------

void SessionSend::TransmitToTransport(const QByteArray &data, bool ignoreBroadcast, bool forceBroadcast,
                                      bool noPacing)
{
    const SessionRef s = m_core.session();
    if (!s)
        return;
    const SessionWindowState &st = m_core.state();
    if (forceBroadcast || (!ignoreBroadcast && st.bBroadcast)) {
        const Unheld unheld(*this);
        AllSessionSendRawData(QString::fromLatin1(data));
        return;
    }
    if (!noPacing && s->TransmissionsDelayEnabled
        && (s->TransmissionsLineDelay >= 1 || s->TransmissionsCharacterDelay >= 1) && st.TransmissionTimer) {
        TransmissionTimerChanged();
        if (m_backlogRead > 0 && m_backlogRead * 2 >= m_backlog.size()) {
            m_backlog.remove(0, m_backlogRead);
            m_backlogRead = 0;
        }
        m_backlog.append(data);
        clsTimer &timer = *st.TransmissionTimer;
        if (!timer.Enabled()) {
            timer.setInterval(1);
            timer.setEnabled(true);
            updatePictureStatus();
        }
        return;
    }
    writeByMethod(data);
}

void SessionSend::writeByMethod(const QByteArray &bytes)
{
    const SessionRef s = m_core.session();
    if (m_holding > 0 && !(s && sendsMessages(s->ConnectionMethod))) {
        m_held += bytes;
        return;
    }
    writeNow(bytes);
}

void SessionSend::releaseHeld()
{
    if (m_held.isEmpty())
        return;
    const QByteArray bytes = std::exchange(m_held, QByteArray());
    writeNow(bytes);
}

void SessionSend::writeNow(const QByteArray &bytes)
{
    sessionStep(m_core, [&] { m_link.writeToLink(bytes); });
}

void SessionSend::TransmissionTimerChanged()
{
    clsTimer *timer = m_core.state().TransmissionTimer.get();
    if (timer == m_pacer)
        return;
    m_pacer = timer;
    if (!timer) {
        m_backlog.clear();
        m_backlogRead = 0;
        return;
    }
    connect(timer, &clsTimer::Timer, this, &SessionSend::TransmissionTimer_Timer, Qt::UniqueConnection);
    if (backlogSize() > 0 && !timer->Enabled()) {
        timer->setInterval(1);
        timer->setEnabled(true);
    }
}

void SessionSend::TransmissionTimer_Timer()
{
    clsTimer *timer = m_core.state().TransmissionTimer.get();
    const SessionRef s = m_core.session();
    if (!timer || !s)
        return;
    auto finish = [&] {
        timer->setEnabled(false);
        setBufferingCaption(QStringLiteral("-"));
        updatePictureStatus();
    };
    if (backlogSize() == 0) {
        finish();
        return;
    }
    const qint32 characterDelay = s->TransmissionsCharacterDelay;
    const qint32 lineDelay = s->TransmissionsLineDelay;
    qsizetype take = backlogSize();
    bool last = true;
    if (characterDelay >= 1) {
        take = 1;
        last = false;
        timer->setInterval(m_backlog.at(m_backlogRead) == '\r' ? lineDelay : characterDelay);
    } else if (lineDelay >= 1) {
        const qsizetype cr = m_backlog.indexOf('\r', m_backlogRead);
        if (cr >= 0) {
            take = cr + 1 - m_backlogRead;
            last = false;
            timer->setInterval(lineDelay);
        }
    }
    const QByteArray taken = m_backlog.mid(m_backlogRead, take);
    m_backlogRead += take;
    if (m_backlogRead >= m_backlog.size()) {
        m_backlog.clear();
        m_backlogRead = 0;
    }
    if (last)
        finish();
    setBufferingCaption(QString::number(backlogSize()));
    if (!taken.isEmpty())
        TransmitToTransport(taken, true, false, true);
}

void SessionSend::setBufferingCaption(const QString &caption)
{
    QLabel &label = *m_core.widgets().lblBuffering;
    label.setText(caption);
    QFont font = label.font();
    font.setPointSize(caption.size() > 3 ? 6 : 7);
    label.setFont(font);
}

bool SessionSend::textWaiting() const
{
    const clsTimer *timer = m_core.state().TransmissionTimer.get();
    return timer && timer->Enabled() && backlogSize() > 0;
}

void SessionSend::lblBuffering_Click()
{
    if (clsTimer *timer = m_core.state().TransmissionTimer.get()) {
        timer->setEnabled(false);
        m_backlog.clear();
        m_backlogRead = 0;
    }
    updatePictureStatus();
}

void SessionSend::dropBacklog()
{
    if (clsTimer *timer = m_core.state().TransmissionTimer.get())
        timer->setEnabled(false);
    m_backlog.clear();
    m_backlogRead = 0;
}

bool SessionSend::SendRawData(const QString &strDATA, bool ignoreBroadcast)
{
    const SessionRef s = m_core.session();
    const QByteArray bytes = wireBytes(strDATA);
    if (s && s->bLocalEcho)
        sessionStep(m_core, [&] { m_display.PostData(bytes); });
    sessionStep(m_core, [&] { m_display.ResumeNewLineTracking(); });
    SessionWindowState &st = m_core.stateForWrite();
    st.sLastCommand = strDATA;
    st.bLastCommandRaw = true;
    TransmitToTransport(bytes, ignoreBroadcast, false, false);
    return false;
}

void SessionSend::SendControlCode(qint16 code)
{
    SendRawData(QString(QChar(char16_t(code))), false);
}

void SessionSend::BreakSignal(qint16 milliseconds)
{
    const SessionRef s = m_core.session();
    if (!s || !isSerialMethod(s->ConnectionMethod))
        return;
    transports::SerialControl &com = m_link.COM();
    com.setBreakState(true);
    sleep(milliseconds);
    com.setBreakState(false);
}

void SessionSend::ResendLastCommand()
{
    const SessionWindowState &st = m_core.state();
    const QString command = st.sLastCommand;
    if (st.bLastCommandRaw)
        SendRawData(command, false);
    else
        SendData(command, false, false);
}

void SessionSend::tmrPauseCommands_Timer()
{
    clsTimer &timer = m_core.timers().tmrPauseCommands;
    QString rest;
    sessionStep(m_core, [&] { rest = automation::CStr(timer.Tag()); });
    timer.setTag(automation::Variant(QString()));
    timer.setEnabled(false);
    SendData(rest, false, false);
}

void SessionSend::tmrSendQueue_Timer()
{
    clsTimer *timer = m_core.state().tmrSendQueue.get();
    if (!timer)
        return;
    try {
        if (m_core.timers().tmrPauseCommands.Enabled())
            return;
        timer->setEnabled(false);
        const automation::ObjectRef held = m_core.state().objSendQueue;
        auto *queue = dynamic_cast<cScriptingHostQueue *>(held.get());
        if (!queue)
            automation::raiseError(automation::Errors::ObjectVariableNotSet);
        const QString command = queue->entry(1).Command;
        queue->Remove(1);
        if (!command.isEmpty())
            SendData(command, false, false);
        if (queue->Count() > 0) {
            const qint32 delay = queue->entry(1).Delay;
            timer->setInterval(delay > 0 ? delay : 50);
            timer->setEnabled(true);
        }
    } catch (const automation::AutomationError &e) {
        ui::prompts().msgBox(QStringLiteral("Send Queue Timer Error: ") + e.description(), ui::vbCritical);
    }
}

void SessionSend::setSleeper(std::function<void(int)> sleeper)
{
    m_sleeper = std::move(sleeper);
}

void SessionSend::sleep(int milliseconds)
{
    if (m_sleeper) {
        m_sleeper(milliseconds);
        return;
    }
    if (milliseconds > 0)
        QThread::msleep(ulong(milliseconds));
}

