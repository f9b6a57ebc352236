/*
 * Switches a session window between its line view and its terminal view and handles the input made
 * in either. Special keys reach the host through the keyboard hook, which turns Qt keys into
 * virtual-key codes and those into terminal codes or control characters; other keys arrive as key
 * presses of the terminal view, and both paths end in SendTerminalChar. Focus events install and
 * remove the hook, with bKeyboardHooked keeping the two in balance. The shared window state also
 * records the last focused control, which tmrFocus_Timer reads to give the focus back, and the
 * highlight and new-line tracking flags.
 */
#include "session/display/SessionTerminalMode.h"

#include "documents/DocumentRegistry.h"
#include "documents/DocumentServices.h"
#include "documents/ToolServices.h"
#include "platform/automation/AutomationError.h"
#include "platform/bars/CommandBand.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "platform/hooks/WindowsHook.h"
#include "platform/lineview/LineViewControl.h"
#include "platform/terminal/TerminalViewControl.h"
#include "platform/ui/Prompts.h"
#include "preferences/clsProgramPreferences.h"
#include "model/ConnectionMethods.h"
#include "session/core/SessionSteps.h"
#include "session/core/SessionWindowServices.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {

// The same number installs the hook, removes it and filters the calls in IWindowsHook_HookProc, so
// the three must agree.
constexpr int kKeyboardHook = 2;
// Modifier bits added to a terminal key code. The codes below them run only up to 26 (F12), so the
// sums cannot collide: Ctrl+Shift+Home is 3 + 4096 + 16384 = 20483.
constexpr int kCtrl = 4096;
constexpr int kAlt = 8192;
constexpr int kShift = 16384;

// Windows virtual-key codes of the keys the hook knows.
enum Vk : int {
    VkTab = 9, VkPageUp = 33, VkPageDown = 34, VkEnd = 35, VkHome = 36, VkLeft = 37, VkUp = 38,
    VkRight = 39, VkDown = 40, VkInsert = 45, VkDelete = 46, Vk2 = 50, VkA = 65, VkZ = 90,
    VkLWin = 91, VkRWin = 92, VkApps = 93, VkF1 = 112, VkF12 = 123,
    VkMinus = 189, VkGrave = 192, VkBracketLeft = 219, VkBackslash = 220, VkBracketRight = 221,
};

struct KeyEntry {
    int qtKey;
    int vk;
    bool shifted; // the shifted form of the key on a US layout
};

// Qt reports a shifted symbol as a key of its own, so both symbols of a key lead to one
// virtual-key code and the flag keeps the difference: Key_Underscore gives VkMinus with shifted
// set. Letters and F1 to F12 are computed in virtualKey instead.
constexpr KeyEntry kKeys[] = {
    {Qt::Key_Tab, VkTab, false}, {Qt::Key_Backtab, VkTab, true},
    {Qt::Key_End, VkEnd, false}, {Qt::Key_Home, VkHome, false},
    {Qt::Key_Left, VkLeft, false}, {Qt::Key_Up, VkUp, false},
    {Qt::Key_Right, VkRight, false}, {Qt::Key_Down, VkDown, false},
    {Qt::Key_PageUp, VkPageUp, false}, {Qt::Key_PageDown, VkPageDown, false},
    {Qt::Key_Insert, VkInsert, false}, {Qt::Key_Delete, VkDelete, false},
    {Qt::Key_Super_L, VkLWin, false}, {Qt::Key_Super_R, VkRWin, false}, {Qt::Key_Menu, VkApps, false},
    {Qt::Key_2, Vk2, false}, {Qt::Key_At, Vk2, true},
    {Qt::Key_Minus, VkMinus, false}, {Qt::Key_Underscore, VkMinus, true},
    {Qt::Key_QuoteLeft, VkGrave, false}, {Qt::Key_AsciiTilde, VkGrave, true},
    {Qt::Key_BracketLeft, VkBracketLeft, false}, {Qt::Key_BraceLeft, VkBracketLeft, true},
    {Qt::Key_Backslash, VkBackslash, false}, {Qt::Key_Bar, VkBackslash, true},
    {Qt::Key_BracketRight, VkBracketRight, false}, {Qt::Key_BraceRight, VkBracketRight, true},
};

// The virtual-key code of a Qt key, 0 for a key the hook does not know.
int virtualKey(int qtKey, bool &shifted)
{
    // Set on each call, so the caller's flag is valid for the ranges below and for an unknown key
    // too.
    shifted = false;
    // Qt and Windows both number the letters without gaps, so the offset carries over: Key_C is 2
    // past Key_A and gives 67.
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return VkA + (qtKey - Qt::Key_A);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        return VkF1 + (qtKey - Qt::Key_F1);
    for (const KeyEntry &e : kKeys) {
        if (e.qtKey == qtKey) {
            shifted = e.shifted;
            return e.vk;
        }
    }
    return 0;
}

// The base terminal key code of the keys that have one whatever Ctrl does.
int baseCode(int vk)
{
    // Code 11 is left out because Delete depends on Ctrl and is settled in the hook procedure. The
    // function keys, 15 to 26, are computed there as well.
    switch (vk) {
    case VkTab: return 1;
    case VkEnd: return 2;
    case VkHome: return 3;
    case VkLeft: return 4;
    case VkUp: return 5;
    case VkRight: return 6;
    case VkDown: return 7;
    case VkPageUp: return 8;
    case VkPageDown: return 9;
    case VkInsert: return 10;
    case VkLWin: return 12;
    case VkRWin: return 13;
    case VkApps: return 14;
    default: return 0;
    }
}

// The control character Ctrl sends with a punctuation key, -1 for none.
int controlCharacter(int vk, bool shift)
{
    // 0 is a real answer here, the NUL character, which is why "none" has to be -1 and callers
    // test for ch >= 0. Shift matters for the first three keys: Ctrl+Shift+2, which is Ctrl+@,
    // gives 0, while Ctrl+2 gives none.
    switch (vk) {
    case Vk2: return shift ? 0 : -1;
    case VkMinus: return shift ? 31 : -1;
    case VkGrave: return shift ? 30 : 0;
    case VkBracketLeft: return 27;
    case VkBackslash: return 28;
    case VkBracketRight: return 29;
    default: return -1;
    }
}

// The methods whose transport is the terminal view itself.
bool viewIsTransport(int method)
{
    return methodLink(method) == MethodLink::NetworkClient;
}

// Enables the menu entry of the mode that is not showing, so the user can pick only the other one.
// The bar is recalculated and repainted last, after the entries have changed.
void setMainMenuModes(const QObject &window, bool terminal)
{
    const MainMenu &menu = documentServices().mainMenu;
    const QString popSession = QStringLiteral("popSession");
    sessionStep(window, [&] { menu.setEnabled(popSession, QStringLiteral("linearmode"), terminal); });
    sessionStep(window, [&] { menu.setEnabled(popSession, QStringLiteral("terminalmode"), !terminal); });
    sessionStep(window, [&] { menu.setVisible(popSession, QStringLiteral("cleardataaboveline"), !terminal); });
    sessionStep(window, [&] {
        menu.recalc();
        menu.bar().repaint();
    });
}

// Trimmed of blanks (spaces, and the line ends a selection of rows carries).
bool onlyBlanks(const QString &text)
{
    return text.trimmed().isEmpty();
}

} // namespace

// The window is the context object of the connections, so Qt drops them when the window is
// destroyed, not when this object is. The lambdas capture this, so this object must live as long
// as those signals can arrive.
SessionTerminalMode::SessionTerminalMode(SessionCore &core, IWindowsHook &hookClient, SendPort &send,
                                         DisplayPort &display, StatusPort &status)
    : m_core(core)
    , m_hookClient(hookClient)
    , m_send(send)
    , m_display(display)
    , m_status(status)
{
    SessionWidgets &ws = m_core.widgets();
    TerminalViewControl *t = ws.TelnetDLX;
    QObject::connect(t, &TerminalViewControl::keyPressed, &m_core.window(), [this](int &k) { TelnetDLX_KeyPress(k); });
    QObject::connect(t, &TerminalViewControl::keyStroke, &m_core.window(), [this] { TelnetDLX_KeyStroke(); });
    QObject::connect(t, &TerminalViewControl::clicked, &m_core.window(), [this] { TelnetDLX_Click(); });
    QObject::connect(t, &TerminalViewControl::focusGained, &m_core.window(), [this] { TelnetDLX_FocusGained(); });
    QObject::connect(t, &TerminalViewControl::focusLost, &m_core.window(), [this] { TelnetDLX_FocusLost(); });
    QObject::connect(t, &TerminalViewControl::selectionChanged, &m_core.window(),
                     [this](int c0, int r0, int c1, int r1) { TelnetDLX_SelectionChanged(c0, r0, c1, r1); });
    QObject::connect(t, &TerminalViewControl::sendSelectionRequested, &m_core.window(),
                     [this](bool &handled) { TelnetDLX_SendSelection(handled); });
    QObject::connect(t, &TerminalViewControl::contextMenuRequested, &m_core.window(),
                     [this](bool &handled) { TelnetDLX_ContextMenu(handled); });

    LineViewControl *rt = ws.RT;
    QObject::connect(rt, &LineViewControl::focusTaken, &m_core.window(), [this](LineViewControl *, bool *skip) { RT_FocusTaken(skip); });
    QObject::connect(rt, &LineViewControl::keyPressed, &m_core.window(),
                     [this](LineViewControl *, int k, bool *skip) { RT_KeyPress(k, skip); });
    QObject::connect(rt, &LineViewControl::mouseButtonPressed, &m_core.window(),
                     [this](LineViewControl *, int b, bool *skip) { RT_MouseDown(b, skip); });
    QObject::connect(rt, &LineViewControl::selectionChanged, &m_core.window(), [this] { RT_SelectionChanged(); });
    QObject::connect(rt, &LineViewControl::verticalScroll, &m_core.window(), [this] { RT_VScroll(); });

    QObject::connect(&m_core.timers().tmrFocus, &clsTimer::Timer, &m_core.window(), [this] { tmrFocus_Timer(); });
}

// ---- view switches ------------------------------------------------------------------------

void SessionTerminalMode::DirectTerminalMode()
{
    SessionWidgets &ws = m_core.widgets();
    // Sets TerminalActive, which ToggleTerminalMode and ClearDataAboveSelectedLine read to tell
    // the mode.
    showView(true);
    setViewTools(true);
    setMainMenuModes(m_core.window(), true);
    // The hook follows when the terminal view itself gets the focus.
    sessionStep(m_core, [&] { ws.cbCMD->setFocus(); });
    updatePictureStatus();
}

void SessionTerminalMode::StandardTerminalMode()
{
    SessionWidgets &ws = m_core.widgets();
    showView(false);
    // The line view must not run with the hook in place, or its arrow and function keys would be
    // consumed and sent to the host.
    RemoveKeyHook();
    setViewTools(false);
    setMainMenuModes(m_core.window(), false);
    for (QLabel *icon : ws.pictStatus)
        sessionStep(m_core, [&] { icon->raise(); });
    updatePictureStatus();
    sessionStep(m_core, [&] { ws.cbCMD->setFocus(); });
}

void SessionTerminalMode::showView(bool terminal)
{
    SessionWidgets &ws = m_core.widgets();
    // The mode is remembered in the session; without one the views still switch, but nothing
    // records which is showing.
    sessionStep(m_core, [&] {
        if (m_core.session())
            m_core.session()->TerminalActive = terminal;
    });
    sessionStep(m_core, [&] {
        ws.RT->setVisible(!terminal);
        ws.TelnetDLX->setVisible(terminal);
    });
}

void SessionTerminalMode::setViewTools(bool terminal)
{
    CommandBar &bar = *m_core.widgets().abSession;
    const QString shown = terminal ? QStringLiteral("terminalmode") : QStringLiteral("linearmode");
    sessionStep(m_core, [&] {
        // The two entries act as a pair: exactly one is checked after a switch.
        bar.tool(QStringLiteral("popTerminalMode"), QStringLiteral("linearmode"))->setChecked(!terminal);
        bar.tool(QStringLiteral("popTerminalMode"), QStringLiteral("terminalmode"))->setChecked(terminal);
    });
    sessionStep(m_core, [&] {
        // The toggle button borrows the picture of the mode now showing, so the pictures are kept
        // in one place, the popup's tools.
        bar.tool(QStringLiteral("tbS"), QStringLiteral("toggleterminalmode"))
            ->setPicture(0, bar.tool(QStringLiteral("popTerminalMode"), shown)->picture(0));
    });
    // The approval tools follow the preference as it is when the line view comes back.
    const bool approval = !terminal && objPreferences.LineApproval;
    // Tools that belong to the line view. The approval tool and its separator share one value, so
    // the separator cannot be left standing alone.
    const std::pair<const char *, bool> visibility[] = {
        {"datatype", !terminal}, {"approvedata", approval}, {"approvedatasep", approval},
        {"cleardataaboveline", !terminal},
    };
    for (const auto &entry : visibility) {
        const char *key = entry.first;
        const bool on = entry.second;
        // "datatype" is the one entry that sits on the toolbar; the others are in the popup menu.
        // A new entry lands in popMain unless this test is extended.
        const QString band = qstrcmp(key, "datatype") == 0 ? QStringLiteral("tbS") : QStringLiteral("popMain");
        sessionStep(m_core, [&] { bar.tool(band, QLatin1String(key))->setVisible(on); });
    }
    // Last, so that the layout takes in the visibility changes above.
    sessionStep(m_core, [&] { bar.recalcLayout(); });
}

void SessionTerminalMode::ToggleTerminalMode()
{
    // Without a session this goes to the terminal view each time, as there is no stored mode to
    // turn round.
    if (m_core.session() && m_core.session()->TerminalActive)
        StandardTerminalMode();
    else
        DirectTerminalMode();
}

// ---- the keyboard hook ----------------------------------------------------------------

void SessionTerminalMode::AddKeyboardHook()
{
    // Checks run from the program-wide switch to the session's own setting. NoKeyboardHook may be
    // unset, so it is tested before it is called.
    const SessionWindowServices &services = sessionWindowServices();
    if (services.NoKeyboardHook && services.NoKeyboardHook())
        return;
    if (m_core.session() && m_core.session()->TerminalPreventKeyboardRedirection)
        return;
    // Key presses, clicks, focus gain and the focus timer all come through here, so repeated calls
    // must not install the hook again.
    if (m_core.state().bKeyboardHooked)
        return;
    sessionStep(m_core, [&] { objWindowsHook().InstallHook(kKeyboardHook, &m_hookClient); });
    m_core.stateForWrite().bKeyboardHooked = true;
    updatePictureStatus();
}

void SessionTerminalMode::RemoveKeyHook()
{
    // Makes the call harmless when the hook was never installed, as on a switch to the line view
    // while the focus was elsewhere.
    if (!m_core.state().bKeyboardHooked)
        return;
    sessionStep(m_core, [&] { objWindowsHook().RemoveHook(kKeyboardHook, &m_hookClient); });
    m_core.stateForWrite().bKeyboardHooked = false;
    updatePictureStatus();
}

// Returns 0 throughout; bConsume is what tells the caller that the key was dealt with. It is set
// just where something is sent, so a plain letter passes on to the view and comes back through
// TelnetDLX_KeyPress. Key releases and other hook types are ignored.
int SessionTerminalMode::IWindowsHook_HookProc(int eType, const HookKeyInfo &key, bool &bConsume)
{
    if (!key.down || eType != kKeyboardHook)
        return 0;
    const bool ctrl = key.modifiers.testFlag(Qt::ControlModifier);
    bool shifted = false;
    const int vk = virtualKey(key.key, shifted);
    // The key itself can prove Shift: Backtab or an underscore counts as shifted even if the
    // modifier flag is missing.
    const bool shift = key.modifiers.testFlag(Qt::ShiftModifier) || shifted;
    if (!vk)
        return 0;

    int code = baseCode(vk);
    // Ctrl+Delete sends the single byte 31 and stops here; without Ctrl the key takes code 11 and
    // can still get Alt and Shift below.
    if (vk == VkDelete) {
        if (ctrl) {
            bConsume = true;
            SendTerminalChar(QByteArray(1, char(31)));
            return 0;
        }
        code = 11;
    } else if (!code) {
        // F1 is 112 - 97 = 15 and F12 is 123 - 97 = 26, following on from the codes of baseCode.
        if (vk >= VkF1 && vk <= VkF12)
            code = vk - 97;
        if (ctrl) {
            // Ctrl with a function key does nothing here: the key goes on to the view.
            code = 0;
            // Ctrl+C is 67 - 64 = 3, and Ctrl+Z is 26. A function key falls to controlCharacter,
            // which answers -1, so nothing is sent or consumed.
            const int ch = (vk >= VkA && vk <= VkZ) ? vk - 64 : controlCharacter(vk, shift);
            if (ch >= 0) {
                bConsume = true;
                SendTerminalChar(QByteArray(1, char(ch)));
            }
        }
    }
    // Reached with a code by the navigation keys, Delete without Ctrl and function keys without
    // Ctrl. Ctrl+Left becomes 4 + 4096 = 4100, Alt+F4 becomes 18 + 8192 = 8210.
    if (code) {
        if (ctrl)
            code += kCtrl;
        if (key.alt)
            code += kAlt;
        if (shift)
            code += kShift;
        bConsume = true;
        SendTerminalKey(code);
    }
    return 0;
}

void SessionTerminalMode::SendTerminalKey(int code)
{
    // The view supplies the bytes for the code, so the key tables above need not know the escape
    // sequences.
    QByteArray bytes;
    sessionStep(m_core, [&] { bytes = m_core.widgets().TelnetDLX->keySequence(code); });
    SendTerminalChar(bytes);
}

// The common end of both key paths. Sending elsewhere would skip the flush and could put a key
// ahead of the view's pending answers.
void SessionTerminalMode::SendTerminalChar(const QByteArray &text)
{
    // The view's answers to what the host asked before this key go first.
    sessionStep(m_core, [&] { m_core.widgets().TelnetDLX->flushAnswers(); });
    // While the connection is on its way the keys wait for it.
    m_send.transmitTypedKeys(text);
}

// ---- the terminal view's input ----------------------------------------------------------

void SessionTerminalMode::takeTerminalInput(bool click)
{
    // Direct input settles where the focus belongs, so a restore still waiting is cancelled;
    // otherwise the timer could move the focus away while the user types.
    SessionWindowState &s = m_core.stateForWrite();
    s.sLastFocusControl = QStringLiteral("telnetdlx");
    m_core.timers().tmrFocus.setEnabled(false);
    s.bFocusRestorePending = false;
    // Just a click resets the active document here; typing leaves it as it is.
    if (click)
        DocumentRegistry.LastActiveDocID = 0;
    AddKeyboardHook();
}

void SessionTerminalMode::TelnetDLX_KeyPress(int &k)
{
    takeTerminalInput(false);
    const SessionRef session = m_core.session();
    // The echo shows the key as typed, before the Backspace and Enter translation below. Enter is
    // echoed as CR LF so that the display also moves down a line.
    if (session && session->bLocalEcho)
        sessionStep(m_core, [&] { m_display.PostData(k == 13 ? QByteArray("\r\n") : QByteArray(1, char(k))); });
    // Without a session k stays as it came, since nothing was sent.
    if (!session)
        return;
    // Backspace (8) goes out as DEL (127) when the session asks for it and the view is the
    // transport; on other connection methods it stays 8.
    const bool del = k == 8 && session->bSendDELCmdOnBSKeypress && viewIsTransport(session->ConnectionMethod);
    QByteArray bytes(1, char(del ? 127 : k));
    if (k == 13) // CR, or CR LF while the host has new-line mode set
        sessionStep(m_core, [&] { bytes = m_core.widgets().TelnetDLX->returnSequence(); });
    SendTerminalChar(bytes);
    k = 0; // sent here: the view must not send it again
}

void SessionTerminalMode::TelnetDLX_KeyStroke()
{
    // Records the input and makes sure of the hook, but sends nothing.
    takeTerminalInput(false);
}

void SessionTerminalMode::TelnetDLX_Click()
{
    takeTerminalInput(true);
}

void SessionTerminalMode::TelnetDLX_FocusGained()
{
    AddKeyboardHook();
    DocumentRegistry.LastActiveDocID = 0;
    // While a restore is pending, focus that lands here must not overwrite the target that
    // tmrFocus_Timer is going to read.
    if (!m_core.state().bFocusRestorePending)
        m_core.stateForWrite().sLastFocusControl = QStringLiteral("telnetdlx");
}

void SessionTerminalMode::TelnetDLX_FocusLost()
{
    // Keys meant for another control would otherwise still be taken by the hook and sent to the
    // host.
    RemoveKeyHook();
}

void SessionTerminalMode::TelnetDLX_SelectionChanged(int firstColumn, int, int lastColumn, int lastRow)
{
    // The position is stored before the converter checks, so it is kept even when the converter is
    // off.
    SessionWindowState &s = m_core.stateForWrite();
    s.nTermFindColumn = firstColumn;
    s.nTermFindEndColumn = lastColumn;
    s.nTermFindRow = lastRow;
    if (!objPreferences.DataConverterEnabled)
        return;
    QString text = m_core.widgets().TelnetDLX->selectedText();
    if (text.isEmpty() || firstColumn == lastColumn)
        return;
    // Drops one closing line end: "abc\r\n" is passed on as "abc". A selection of nothing but a
    // line end becomes empty and is not passed on.
    if (text.endsWith(QLatin1String("\r\n")))
        text.chop(2);
    if (!text.isEmpty())
        toConverter(text);
}

void SessionTerminalMode::TelnetDLX_SendSelection(bool &handled)
{
    // With a blank selection handled keeps the value the view gave it; it turns true only after
    // the send step.
    if (onlyBlanks(m_core.widgets().TelnetDLX->selectedText()))
        return;
    sessionStep(m_core, [&] { m_send.SendSelectedText(true); });
    handled = true;
}

void SessionTerminalMode::TelnetDLX_ContextMenu(bool &handled)
{
    handled = false;
    // The popup is shared with the line view, so what is hidden here has to be shown again in
    // RT_MouseDown. A tool changed in one of the two must be set in the other as well.
    CommandBar &bar = *m_core.widgets().abSession;
    sessionStep(m_core, [&] { bar.tool(QStringLiteral("popMain"), QStringLiteral("find"))->setVisible(true); });
    sessionStep(m_core, [&] { bar.tool(QStringLiteral("popMain"), QStringLiteral("findnext"))->setVisible(true); });
    sessionStep(m_core, [&] { bar.tool(QStringLiteral("popMain"), QStringLiteral("gotoline"))->setVisible(false); });
    sessionStep(m_core, [&] { bar.tool(QStringLiteral("popMain"), QStringLiteral("dataformat"))->setVisible(false); });
    sessionStep(m_core, [&] {
        bar.tool(QStringLiteral("popProperties"), QStringLiteral("sessioncolor"))->setVisible(false);
    });
    sessionStep(m_core, [&] { bar.band(QStringLiteral("popMain"))->popup(); });
}

// ---- focus restore ----------------------------------------------------------------------

void SessionTerminalMode::StartFocusRestore()
{
    m_core.timers().tmrFocus.setEnabled(true);
}

void SessionTerminalMode::tmrFocus_Timer()
{
    // Stopped first, so that one start gives one restore.
    m_core.timers().tmrFocus.setEnabled(false);
    SessionWidgets &ws = m_core.widgets();
    // A copy, because the setFocus calls below can run focus handlers that write
    // sLastFocusControl.
    const QString target = m_core.state().sLastFocusControl;
    sessionStep(m_core, [&] {
        if (target == QLatin1String("telnetdlx")) {
            ws.TelnetDLX->setFocus();
            // Qt sends no focus event to a widget that already has the focus, so the hook is asked
            // for here too. If the focus handler has added it already, this call does nothing.
            AddKeyboardHook();
        } else if (target == QLatin1String("command")) {
            ws.cbCMD->setFocus();
        } else if (target == QLatin1String("rt")) {
            ws.RT->setFocus();
        }
    });
    // Cleared after the focus has moved, so TelnetDLX_FocusGained still sees the restore as
    // pending. An unknown target moves nothing but ends the restore all the same.
    m_core.stateForWrite().bFocusRestorePending = false;
}

// ---- the line view ----------------------------------------------------------------------

void SessionTerminalMode::RT_FocusTaken(bool *)
{
    // The counterpart of takeTerminalInput: the hook goes, and a waiting restore is cancelled
    // because the user has chosen this view.
    RemoveKeyHook();
    DocumentRegistry.LastActiveDocID = 0;
    SessionWindowState &s = m_core.stateForWrite();
    s.sLastFocusControl = QStringLiteral("rt");
    m_core.timers().tmrFocus.setEnabled(false);
    s.bFocusRestorePending = false;
}

void SessionTerminalMode::RT_KeyPress(int k, bool *)
{
    SessionWidgets &ws = m_core.widgets();
    LineViewControl &rt = *ws.RT;
    // k is a character code, so the control characters stand for Ctrl+A (1), Ctrl+C (3), Ctrl+X
    // (24) and Ctrl+V (22).
    switch (k) {
    case 1:
        sessionStep(m_core, [&] {
            const int last = rt.lineCount() - 1;
            rt.select({0, 0, last, rt.lineLength(last)});
        });
        sessionStep(m_core, [&] {
            const QByteArray text = rt.selectedText();
            if (objPreferences.DataConverterEnabled && !text.isEmpty())
                toConverter(QString::fromLatin1(text));
        });
        sessionStep(m_core, [&] {
            if (m_core.state().bHighlight)
                rt.setHighlightedLine(m_core.state().cmRange.endLine);
        });
        return;
    case 3:
    // Ctrl+X copies just as Ctrl+C does; received lines are not removed.
    case 24:
        sessionStep(m_core, [&] { rt.copy(); });
        return;
    case 22:
        sessionStep(m_core, [&] { rt.paste(); });
        return;
    default:
        break;
    }
    // Only a printable character joins the command: a control key would end up in what the
    // next Enter sends. While the window reconnects it joins too, sent once connected.
    const bool printable = (k >= 32 && k <= 126) || (k >= 128 && k <= 255);
    sessionStep(m_core, [&] {
        if ((m_core.state().cnConnectionState == 1 || m_core.reconnecting()) && printable)
            ws.cbCMD->setEditText(ws.cbCMD->currentText() + QChar(k));
    });
    // The focus moves even when the character was not taken. Going to the end without marking
    // clears any selection, so the next character typed follows the text instead of replacing it.
    // lineEdit() is null for a combo box that is not editable.
    sessionStep(m_core, [&] {
        ws.cbCMD->setFocus();
        if (QLineEdit *edit = ws.cbCMD->lineEdit())
            edit->end(false);
    });
}

void SessionTerminalMode::RT_MouseDown(int button, bool *skip)
{
    SessionWidgets &ws = m_core.widgets();
    // Button 2 opens the popup, after showing the tools that the terminal view's menu may have
    // hidden.
    if (button == 2) {
        CommandBar &bar = *ws.abSession;
        for (const char *key : {"find", "findnext", "gotoline", "dataformat"})
            sessionStep(m_core, [&] { bar.tool(QStringLiteral("popMain"), QLatin1String(key))->setVisible(true); });
        sessionStep(m_core, [&] {
            bar.tool(QStringLiteral("popProperties"), QStringLiteral("sessioncolor"))->setVisible(true);
        });
        sessionStep(m_core, [&] { bar.band(QStringLiteral("popMain"))->popup(); });
    }
    // Button 4 sends the selection. A blank one is left alone, and skip is then not set; skip may
    // also be null.
    if (button == 4) {
        const QByteArray text = ws.RT->selectedText();
        if (!onlyBlanks(QString::fromLatin1(text))) {
            sessionStep(m_core, [&] { m_send.SendSelectedText(true); });
            if (skip)
                *skip = true;
        }
    }
}

void SessionTerminalMode::RT_SelectionChanged()
{
    LineViewControl &rt = *m_core.widgets().RT;
    // Stored first: the steps below and the Ctrl+A branch of RT_KeyPress read the range from the
    // window state.
    sessionStep(m_core, [&] { m_core.stateForWrite().cmRange = rt.selection(); });
    sessionStep(m_core, [&] {
        const QByteArray text = rt.selectedText();
        if (objPreferences.DataConverterEnabled && !text.isEmpty())
            toConverter(QString::fromLatin1(text));
    });
    const LineViewRange range = m_core.state().cmRange;
    sessionStep(m_core, [&] {
        if (m_core.state().bHighlight)
            rt.setHighlightedLine(range.endLine);
    });
    sessionStep(m_core, [&] {
        // True when the selection starts on the last line: with 10 lines, startLine 9 turns
        // tracking on. Any earlier line turns it off, unless the session forces tracking. The flag
        // is compared first so that the status is refreshed only on a change.
        if (rt.lineCount() == range.startLine + 1) {
            if (!m_core.state().bNewLineTracking)
                setNewLineTracking(true);
        } else if (!(m_core.session() && m_core.session()->bForceNewLineTracking)) {
            if (m_core.state().bNewLineTracking)
                setNewLineTracking(false);
        }
    });
}

void SessionTerminalMode::RT_VScroll()
{
    LineViewControl &rt = *m_core.widgets().RT;
    // The last line is still in view, for example 80 + 20 >= 100, so tracking stays as it is.
    // Scrolling back down does not turn it on again; a selection on the last line does.
    if (rt.firstVisibleLine() + rt.visibleLineCount() >= rt.lineCount())
        return;
    if (m_core.session() && m_core.session()->bForceNewLineTracking)
        return;
    if (m_core.state().bNewLineTracking)
        setNewLineTracking(false);
}

bool SessionTerminalMode::RT_HIGHLIGHT(qint32 nState)
{
    // 0 turns the highlight off, 1 on and 2 over; another value changes nothing, but the view and
    // the menu are still brought into line and the current state is returned.
    SessionWindowState &s = m_core.stateForWrite();
    if (nState == 0)
        s.bHighlight = false;
    else if (nState == 1)
        s.bHighlight = true;
    else if (nState == 2)
        s.bHighlight = !s.bHighlight;
    LineViewControl &rt = *m_core.widgets().RT;
    // Switching on marks the last line, not the selected one; the next selection change moves the
    // mark to its own end line. -1 is passed when the highlight is off.
    sessionStep(m_core, [&] { rt.setHighlightedLine(s.bHighlight ? rt.lineCount() - 1 : -1); });
    sessionStep(m_core, [&] {
        documentServices().mainMenu.setChecked(QStringLiteral("popView"), QStringLiteral("highlight"), s.bHighlight);
    });
    return s.bHighlight;
}

bool SessionTerminalMode::RT_LINENUMBER(qint32 nState)
{
    // Takes the same values as RT_HIGHLIGHT, but the view itself holds the state, so it is read
    // back for the menu mark and the result.
    LineViewControl &rt = *m_core.widgets().RT;
    if (nState == 0)
        rt.setLineNumbersShown(false);
    else if (nState == 1)
        rt.setLineNumbersShown(true);
    else if (nState == 2)
        rt.setLineNumbersShown(!rt.lineNumbersShown());
    const bool shown = rt.lineNumbersShown();
    sessionStep(m_core, [&] {
        documentServices().mainMenu.setChecked(QStringLiteral("popView"), QStringLiteral("linenumber"), shown);
    });
    return shown;
}

void SessionTerminalMode::SpellCheck()
{
    ui::prompts().msgBox(QStringLiteral("Spellcheck component not yet implemented !"), ui::vbInformation);
}

void SessionTerminalMode::ClearDataAboveSelectedLine()
{
    // The lines belong to the line view, so nothing is cleared while the terminal view is active.
    if (m_core.session() && m_core.session()->TerminalActive)
        return;
    LineViewControl &rt = *m_core.widgets().RT;
    const int s = rt.selection().startLine;
    if (s <= 0)
        return;
    if (!rt.deleteLines(0, s))
        automation::raiseError(automation::Errors::InvalidProcedureCall);
    rt.setCaret(0, 0);
}

// ---- helpers ----------------------------------------------------------------------------

void SessionTerminalMode::updatePictureStatus()
{
    sessionStep(m_core, [&] { m_status.UpdatePictureStatus(); });
}

void SessionTerminalMode::setNewLineTracking(bool on)
{
    // The flag is set before the status is refreshed, so the refresh can see the new value.
    m_core.stateForWrite().bNewLineTracking = on;
    updatePictureStatus();
}

void SessionTerminalMode::toConverter(const QString &text)
{
    // The converter is optional; when none is set the text is dropped.
    if (const auto &convert = toolServices().convertData)
        convert(text);
}
