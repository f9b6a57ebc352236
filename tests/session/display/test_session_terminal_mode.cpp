/*
 * Drives a session window with synthetic keys, clicks, signals and fed text, then checks what
 * reaches the link and how the hook, focus, tools and selections change. A test calls open() for a
 * window whose session writes into a recording link, and focusTerminal() when it needs the
 * terminal view as a user's click leaves it. Writes gather in sent, converter input in converted
 * and timer starts in timersStarted; these are shared by all windows a test opens, so loops clear
 * what they compare and delete their window before opening the next. Timers do not run by
 * themselves: a test fires one by its recorded id.
 */
#include "../window/SessionWindowFixture.h"

#include "documents/DocumentRegistry.h"
#include "documents/DocumentServices.h"
#include "documents/ToolServices.h"
#include "foundation/modTimer.h"
#include "platform/bars/CommandBand.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "platform/hooks/WindowsHook.h"
#include "platform/lineview/LineViewControl.h"
#include "platform/terminal/TerminalViewControl.h"
#include "session/connection/SessionConnection.h"
#include "session/display/SessionTerminalMode.h"
#include "tests/session/support/FakeLink.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

namespace {

// Platform timers that tick only when the test says so.
class ManualTimers : public modTimer::Platform
{
public:
    // Keeps a reference, so the list must outlive this platform; TearDown removes the platform
    // while the fixture's list still exists.
    explicit ManualTimers(QList<std::pair<int, qint32>> &started) : m_started(started) {}
    int start(qint32 interval) override
    {
        // Stores the id beside the interval so a test can fire that timer by hand. The first start
        // records id 500, the next 501.
        m_started.append({m_next, interval});
        return m_next++;
    }
    // Leaves the list alone, so it holds every start, including those of timers stopped since.
    void stop(int) override {}

private:
    QList<std::pair<int, qint32>> &m_started;
    int m_next = 500;
};

// The session's link in place of the method's own, each write kept apart.
class RecordingLink : public FakeLink
{
public:
    explicit RecordingLink(QList<QByteArray> &writes) : m_writes(writes) {}
    // Adds one list element per call, which lets a test tell one write of two bytes from two
    // writes of one.
    void write(const QByteArray &bytes) override { m_writes.append(bytes); }

private:
    QList<QByteArray> &m_writes;
};

// A window with a bound session of the given method, what reaches its link and the
// converter's input recorded.
class TerminalModeTest : public SessionWindowFixture
{
protected:
    // The base fixture is set up first, then timers, preferences and converter are put in place
    // before any test opens a window. The area must be the active window, because a widget in an
    // inactive window does not report hasFocus().
    void SetUp() override
    {
        SessionWindowFixture::SetUp();
        modTimer::setPlatform(std::make_unique<ManualTimers>(timersStarted));
        objPreferences.DataConverterEnabled = false;
        objPreferences.LineApproval = false;
        toolServices().convertData = [this](const QString &text) { converted.append(text); };
        area.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&area));
    }

    void TearDown() override
    {
        // The window goes first, while the converter callback and the timer platform are still
        // set. Tests that already deleted theirs get a null pointer from value(0), and deleting
        // that does nothing.
        delete area.subWindowList().value(0);
        toolServices().convertData = nullptr;
        modTimer::setPlatform(nullptr);
        objPreferences.DataConverterEnabled = false;
        SessionWindowFixture::TearDown();
    }

    // Opens a window and binds a fresh session to it. edit runs before the session is assigned, so
    // the window meets the finished settings when it is bound. w is overwritten, so view() and
    // rt() then speak of the newest window.
    frmSession *open(int method, const std::function<void(clsSession &)> &edit = {})
    {
        w = newWindow();
        w->show();
        SessionRef s = SessionRef::create();
        s->ConnectionMethod = static_cast<qint16>(method);
        if (edit)
            edit(*s);
        w->objSession = s;
        // Comes after the session is bound, so the recorder ends up in place of the link for that
        // method.
        w->connection().replaceLink(method, std::make_unique<RecordingLink>(sent));
        return w;
    }

    TerminalViewControl *view() const { return w->widgets().TelnetDLX; }
    LineViewControl *rt() const { return w->widgets().RT; }

    // The terminal view shown and focused, the hook in place as a click gives it.
    void focusTerminal()
    {
        // The view must be shown before it can take the focus, and the click comes last because
        // that is what puts the hook in place. A failed ASSERT here leaves only this helper, so
        // the calling test still runs on.
        w->DirectTerminalMode();
        view()->setFocus();
        ASSERT_TRUE(settle([&] { return view()->hasFocus(); }));
        QTest::mouseClick(view()->viewport(), Qt::LeftButton);
    }

    // Timer id first, interval second, in the order of the starts.
    QList<std::pair<int, qint32>> timersStarted;
    QList<QByteArray> sent;
    QStringList converted;
    frmSession *w = nullptr;
};

// Checks three outcomes for a pressed key: sent as a control byte, sent as the view's sequence for
// a key code, or left to the view. In the first two the hook must write exactly once and the view
// must not see the key.
TEST_F(TerminalModeTest, HookTranslatesAndSwallowsKeys)
{
    open(8);
    focusTerminal();
    ASSERT_TRUE(w->state().bKeyboardHooked);
    QAction selectAll(&area);
    selectAll.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    // An application-wide Ctrl+A would fire if the hook let the key through to shortcut handling.
    // The count at the end of the test must still be 0.
    selectAll.setShortcutContext(Qt::ApplicationShortcut);
    area.addAction(&selectAll);
    QSignalSpy shortcut(&selectAll, &QAction::triggered);
    struct Case {
        const char *name;
        int key;
        Qt::KeyboardModifiers mods;
        QByteArray sent;       // what the hook sends, empty for nothing
        // Modifiers are added to the plain code: Tab is 1 and Shift+Tab is 16384 + 1, Ctrl+Up is
        // 4096 + 5 where 5 is plain Up.
        int keyCode = 0;       // or the translation of this code
        QByteArray typed = {}; // what reaches the link for a key left to the view
    };
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier;
    // For most Ctrl rows the byte is the low five bits of the character: Z is 0x5a and gives 0x1a,
    // @ is 0x40 and gives 0. Some shifted keys appear twice because Qt may report either the base
    // key or the shifted character. The zero byte is built with a length, since a "\0" literal
    // would make an empty array and read as nothing sent.
    const Case cases[] = {
        {"Shift+Tab", Qt::Key_Backtab, shift, {}, 16385},
        {"Tab", Qt::Key_Tab, Qt::NoModifier, {}, 1},
        {"Ctrl+Up", Qt::Key_Up, ctrl, {}, 4101},
        {"Alt+F4", Qt::Key_F4, Qt::AltModifier, {}, 8210},
        {"keypad Home", Qt::Key_Home, Qt::KeypadModifier, {}, 3},
        {"Delete", Qt::Key_Delete, Qt::NoModifier, {}, 11},
        {"Ctrl+Shift+A", Qt::Key_A, ctrl | shift, "\x01"},
        {"Ctrl+A", Qt::Key_A, ctrl, "\x01"},
        {"Ctrl+Z", Qt::Key_Z, ctrl, "\x1a"},
        {"Ctrl+Delete", Qt::Key_Delete, ctrl, "\x1f"},
        {"Ctrl+grave", Qt::Key_QuoteLeft, ctrl, QByteArray(1, '\0')},
        {"Ctrl+Shift+grave", Qt::Key_QuoteLeft, ctrl | shift, "\x1e"},
        {"Ctrl+Shift+grave as tilde", Qt::Key_AsciiTilde, ctrl | shift, "\x1e"},
        {"Ctrl+Shift+2", Qt::Key_2, ctrl | shift, QByteArray(1, '\0')},
        {"Ctrl+Shift+2 as at", Qt::Key_At, ctrl | shift, QByteArray(1, '\0')},
        {"Ctrl+Shift+-", Qt::Key_Minus, ctrl | shift, "\x1f"},
        {"Ctrl+Shift+- as underscore", Qt::Key_Underscore, ctrl | shift, "\x1f"},
        {"Ctrl+[", Qt::Key_BracketLeft, ctrl, "\x1b"},
        {"Ctrl+Shift+[ as brace", Qt::Key_BraceLeft, ctrl | shift, "\x1b"},
        {"Ctrl+\\", Qt::Key_Backslash, ctrl, "\x1c"},
        {"Ctrl+]", Qt::Key_BracketRight, ctrl, "\x1d"},
        {"Ctrl+F5", Qt::Key_F5, ctrl, {}, 0, "\x1b[15;5~"}, // the view's own sequence
        {"Ctrl+2", Qt::Key_2, ctrl, {}, 0, "2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sent.clear();
        QSignalSpy strokes(view(), &TerminalViewControl::keyStroke);
        // Press and release are sent apart so that each can be checked for what it writes.
        QTest::keyPress(view(), Qt::Key(c.key), c.mods);
        // QTest presses the modifier keys first: they reach the view as keys of their own.
        const int modifierKeys = int(c.mods.testFlag(Qt::ControlModifier)) + int(c.mods.testFlag(Qt::ShiftModifier))
            + int(c.mods.testFlag(Qt::AltModifier));
        // A key code takes precedence over the literal bytes. The expected sequence is asked of
        // the view, so the test does not repeat its table.
        const QByteArray expected = c.keyCode ? view()->keySequence(c.keyCode) : c.sent;
        // keyCode is tested as well, so a code whose sequence came out empty cannot pass for a key
        // left to the view. For Ctrl+F5 the view sees two strokes, Ctrl and F5; for Ctrl+Shift+A
        // it sees two as well, but only the modifiers.
        if (expected.isEmpty() && !c.keyCode) {
            EXPECT_EQ(sent.join(), c.typed);
            EXPECT_EQ(strokes.count(), modifierKeys + 1); // left to the view
        } else {
            ASSERT_EQ(sent.size(), 1);
            EXPECT_EQ(sent.first(), expected);
            EXPECT_EQ(strokes.count(), modifierKeys); // swallowed
        }
        // Letting go of the key, modifiers included, must write nothing.
        sent.clear();
        QTest::keyRelease(view(), Qt::Key(c.key), c.mods);
        EXPECT_TRUE(sent.isEmpty());
    }
    EXPECT_EQ(shortcut.count(), 0);
    // Guards the Shift+Tab row: with an empty sequence, a single empty write would have satisfied
    // it.
    EXPECT_FALSE(view()->keySequence(16385).isEmpty());
}

// Return sends a lone CR for each method here, while the Backspace byte depends on both the method
// and the session's DEL setting.
TEST_F(TerminalModeTest, TypedCharactersByMethod)
{
    struct Case {
        const char *name;
        int method;
        bool del;
        QByteArray sent;
    };
    // The setting gives 0x7f for raw TCP, but serial sends 0x08 even with it on.
    const Case cases[] = {
        {"raw TCP with DEL", 8, true, QByteArray("ab\r\x7f")},
        {"SSH2 without DEL", 10, false, QByteArray("ab\r\x08")},
        {"serial with DEL", 1, true, QByteArray("ab\r\x08")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        open(c.method, [&](clsSession &s) { s.bSendDELCmdOnBSKeypress = c.del; });
        focusTerminal();
        // Drops anything written while opening and focusing, so only the typed keys are compared.
        sent.clear();
        QByteArray viewSent;
        // The view is the context object, so the connection ends with it. The window is deleted at
        // the end of the pass, before the captured viewSent goes out of scope.
        QObject::connect(view(), &TerminalViewControl::sendData, view(),
                         [&](const QByteArray &b) { viewSent += b; });
        QTest::keyClicks(view(), QStringLiteral("ab"));
        QTest::keyClick(view(), Qt::Key_Return);
        QTest::keyClick(view(), Qt::Key_Backspace);
        EXPECT_EQ(sent.join(), c.sent);
        // Sent once, by the window: the view itself sends nothing more, whatever the method.
        EXPECT_EQ(viewSent, QByteArray());
        EXPECT_TRUE(rt()->text().isEmpty()); // no echo
        delete area.subWindowList().value(0);
    }
}

// Typed keys and the view's answers go to the link once each, in the order of the
// questions and the keys; Return follows the host's new-line mode.
TEST_F(TerminalModeTest, AnswersAndTypedKeysGoOnceInOrder)
{
    // The same exchange must come out byte for byte alike for both methods.
    for (const int method : {10, 1}) {
        SCOPED_TRACE(method);
        open(method);
        focusTerminal();
        sent.clear();
        // Asks for the device status; the answer ESC [0n must precede the Ctrl+C typed next.
        view()->feed("\x1b[5n");
        QTest::keyClick(view(), Qt::Key_C, Qt::ControlModifier); // taken by the hook
        // ESC [20h turns new-line mode on, so the following Return is CR LF. ESC [0x asks for the
        // terminal parameters, answered before that Return.
        view()->feed("\x1b[20h\x1b[0x");
        QTest::keyClick(view(), Qt::Key_Return);
        // New-line mode goes off again, so Return is a lone CR. The cursor report reads 1;1
        // because nothing fed so far has printed a character.
        view()->feed("\x1b[20l\x1b[6n");
        QTest::keyClick(view(), Qt::Key_Return);
        QTest::keyClick(view(), Qt::Key_Up);
        // Three answers and four keys make seven writes. Comparing the list instead of the joined
        // bytes also catches a write that was split, merged or repeated.
        EXPECT_EQ(sent, (QList<QByteArray>{"\x1b[0n", "\x03", "\x1b[2;1;1;128;128;1;0x", "\r\n", "\x1b[1;1R", "\r",
                                           "\x1b[A"}));
        delete area.subWindowList().value(0);
    }
}

TEST_F(TerminalModeTest, LocalEchoShowsCrLfForEnter)
{
    // Without this setting the line view stays empty while typing. With it the typed text shows
    // there although the terminal view has the focus.
    open(8, [](clsSession &s) { s.bLocalEcho = true; });
    focusTerminal();
    QTest::keyClick(view(), Qt::Key_X);
    QTest::keyClick(view(), Qt::Key_Return);
    EXPECT_EQ(rt()->text(), QByteArray("x\n")); // shown as received: CR LF ends the line
    EXPECT_EQ(sent.join(), QByteArray("x\r"));
}

// Either switch alone must keep the hook out, so each case turns on just one. Keys then take the
// other path: the view makes the sequence and the window passes it to the link.
TEST_F(TerminalModeTest, NoHookWhenPreventedOrStartedWithoutHooks)
{
    struct Case {
        const char *name;
        bool nohook;
        bool prevent;
    };
    const Case cases[] = {{"nohook", true, false}, {"prevent setting", false, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sessionWindowServices().NoKeyboardHook = [&] { return c.nohook; };
        open(8, [&](clsSession &s) { s.TerminalPreventKeyboardRedirection = c.prevent; });
        focusTerminal();
        EXPECT_FALSE(w->state().bKeyboardHooked);
        EXPECT_FALSE(objWindowsHook().isInstalled(WindowsHook::Keyboard, w));
        QSignalSpy viewSends(view(), &TerminalViewControl::sendData);
        sent.clear();
        QTest::keyClick(view(), Qt::Key_Up);
        ASSERT_EQ(viewSends.count(), 1); // the view answered the arrow itself, and alone
        EXPECT_EQ(viewSends.first().first().toByteArray(), view()->keySequence(5));
        // One element means the window forwarded the view's bytes without adding its own
        // translation of the arrow.
        EXPECT_EQ(sent, QList<QByteArray>{view()->keySequence(5)});
        delete area.subWindowList().value(0);
    }
}

// Goes from terminal to lines and back, checking that tools, visible view, focus and hook change
// together.
TEST_F(TerminalModeTest, ViewSwitchesSetToolsAndHook)
{
    open(8);
    CommandBar &bar = *w->widgets().abSession;
    focusTerminal();
    EXPECT_TRUE(w->objSession->TerminalActive);
    // The window's flag and the hook registry are checked side by side, as the two must agree.
    EXPECT_TRUE(objWindowsHook().isInstalled(WindowsHook::Keyboard, w));
    EXPECT_TRUE(bar.tool("popTerminalMode", "terminalmode")->checked());
    EXPECT_FALSE(bar.tool("tbS", "datatype")->visible());
    EXPECT_FALSE(bar.tool("popMain", "cleardataaboveline")->visible());
    EXPECT_TRUE(rt()->isHidden());

    // Switched on before the toggle because the approvedata tool is expected to be visible in the
    // line view.
    objPreferences.LineApproval = true;
    w->ToggleTerminalMode();
    EXPECT_FALSE(w->objSession->TerminalActive);
    EXPECT_FALSE(w->state().bKeyboardHooked);
    EXPECT_FALSE(objWindowsHook().isInstalled(WindowsHook::Keyboard, w));
    EXPECT_TRUE(bar.tool("popTerminalMode", "linearmode")->checked());
    EXPECT_FALSE(bar.tool("popTerminalMode", "terminalmode")->checked());
    EXPECT_TRUE(bar.tool("tbS", "datatype")->visible());
    EXPECT_TRUE(bar.tool("popMain", "approvedata")->visible());
    EXPECT_TRUE(bar.tool("popMain", "cleardataaboveline")->visible());
    EXPECT_TRUE(view()->isHidden());
    EXPECT_TRUE(w->widgets().cbCMD->hasFocus());

    // Back to the terminal: the command box keeps the focus and no hook comes until the view
    // is used.
    w->ToggleTerminalMode();
    EXPECT_TRUE(w->widgets().cbCMD->hasFocus());
    EXPECT_FALSE(w->state().bKeyboardHooked);
    // TearDown resets DataConverterEnabled but not this preference, so the test puts it back
    // itself.
    objPreferences.LineApproval = false;
}

// Losing activation removes the hook and marks a restore as pending; regaining it starts a timer,
// and the tick brings back focus and hook together.
TEST_F(TerminalModeTest, FocusComesBackAfterTheProgramWasAway)
{
    open(8);
    focusTerminal();
    w->DeactivateFocus();
    EXPECT_FALSE(w->state().bKeyboardHooked);
    EXPECT_TRUE(w->state().bFocusRestorePending);
    // Moves the focus away so that the tick has something to restore. The remembered control must
    // remain the terminal view.
    w->widgets().cbCMD->setFocus();
    w->ActivateFocus();
    ASSERT_FALSE(timersStarted.isEmpty());
    EXPECT_EQ(timersStarted.last().second, 50);
    EXPECT_EQ(w->state().sLastFocusControl, QStringLiteral("telnetdlx"));
    // Fires the newest timer by its id, standing in for the 50 interval running out.
    modTimer::ApiTimerProc(timersStarted.last().first);
    EXPECT_TRUE(view()->hasFocus());
    EXPECT_TRUE(w->state().bKeyboardHooked);
    EXPECT_FALSE(w->state().bFocusRestorePending);
    EXPECT_FALSE(w->timers().tmrFocus.Enabled());

    // A click in the terminal view before the tick wins: the restore is called off.
    rt()->show();
    // This time the line view has the focus when the program goes away, so a late restore would
    // take the focus from the view just clicked. It was shown first because terminal mode had
    // hidden it, and a hidden widget cannot take focus.
    rt()->setFocus();
    w->DeactivateFocus();
    w->ActivateFocus();
    EXPECT_TRUE(w->timers().tmrFocus.Enabled());
    QTest::mouseClick(view()->viewport(), Qt::LeftButton);
    EXPECT_FALSE(w->timers().tmrFocus.Enabled());
    EXPECT_FALSE(w->state().bFocusRestorePending);
    EXPECT_EQ(w->state().sLastFocusControl, QStringLiteral("telnetdlx"));
    EXPECT_EQ(DocumentRegistry.LastActiveDocID, 0);
}

// Checks which selections reach the converter and what the window remembers of them for searching.
TEST_F(TerminalModeTest, TerminalSelections)
{
    objPreferences.DataConverterEnabled = true;
    open(8);
    w->DirectTerminalMode();
    // Row 0 holds hello and row 1 three blanks; the blanks serve the last check.
    view()->feed("hello\r\n   \r\n");
    struct Case {
        const char *name;
        int c0, r0, c1, r1;
        QStringList converted;
    };
    // Equal start and end columns convert nothing, even across rows. The list in the last row is
    // not compared, since the loop works out that expectation from the view's text.
    const Case cases[] = {
        {"same column", 0, 0, 0, 1, {}},
        {"one row with its line end", 0, 0, 5, 0, {QStringLiteral("hello")}},
        {"into the next row", 1, 0, 2, 1, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        converted.clear();
        view()->select(c.c0, c.r0, c.c1, c.r1);
        emit view()->selectionChanged(c.c0, c.r0, c.c1, c.r1);
        if (c.c0 != c.c1 && c.r0 != c.r1) {
            // Over several rows: handed over without the last row's line end.
            QString text = view()->selectedText();
            // Makes sure the two characters chopped next really are the line end and not selected
            // text.
            ASSERT_TRUE(text.endsWith(QLatin1String("\r\n")));
            text.chop(2);
            EXPECT_EQ(converted, QStringList{text});
        } else {
            EXPECT_EQ(converted, c.converted);
        }
        EXPECT_EQ(w->state().nTermFindColumn, c.c0);
        EXPECT_EQ(w->state().nTermFindEndColumn, c.c1);
        // The end row is kept, not the start row: the first case runs from row 0 to row 1 and
        // leaves 1.
        EXPECT_EQ(w->state().nTermFindRow, c.r1);
    }

    // A send-selection gesture over blanks sends nothing and leaves the gesture alone.
    view()->select(0, 1, 3, 1);
    // Passed by reference through the signal. It stays false when the window does not take the
    // gesture, here with only the blanks of row 1 selected.
    bool handled = false;
    emit view()->sendSelectionRequested(handled);
    EXPECT_FALSE(handled);
    EXPECT_TRUE(sent.isEmpty());
}

// Any of these keys moves the focus from the line view to the command box, but only a printable
// one typed while connected adds its character.
TEST_F(TerminalModeTest, LineViewKeysGoToTheCommandBox)
{
    open(8);
    rt()->appendText("one\r\ntwo\r\n");
    QComboBox *cb = w->widgets().cbCMD;
    struct Case {
        const char *name;
        int state;
        int key;
        QString text;
    };
    const Case cases[] = {
        {"a while disconnected", 0, Qt::Key_A, QString()},
        {"a while connected", 1, Qt::Key_A, QStringLiteral("a")},
        {"Enter", 1, Qt::Key_Return, QString()},
        {"Backspace", 1, Qt::Key_Backspace, QString()},
        {"Tab", 1, Qt::Key_Tab, QString()},
        {"Escape", 1, Qt::Key_Escape, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Restarts each case from the same text, so a typed a gives cmda and the other keys leave
        // cmd.
        cb->setEditText(QStringLiteral("cmd"));
        w->stateForWrite().cnConnectionState = c.state;
        rt()->setFocus();
        // Until the box has lost the focus the key would go straight into it, and the hand-over
        // would not be tested.
        ASSERT_TRUE(settle([&] { return !cb->hasFocus(); }));
        EXPECT_EQ(w->state().sLastFocusControl, QStringLiteral("rt"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(c.key));
        EXPECT_EQ(cb->currentText(), QStringLiteral("cmd") + c.text);
        EXPECT_TRUE(cb->hasFocus());
        // The caret must sit at the end so that further typing continues the command.
        EXPECT_EQ(cb->lineEdit()->cursorPosition(), cb->currentText().size());
    }
    // The keys only edit the command box; none of them may reach the link.
    EXPECT_TRUE(sent.isEmpty());

    // Ctrl+X copies and leaves the text.
    rt()->select({0, 0, 0, 3});
    rt()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(rt()->text(), QByteArray("one\r\ntwo\r\n"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("one"));
}

TEST_F(TerminalModeTest, RightClickShowsTheToolsTheTerminalMenuHid)
{
    open(8);
    CommandBar &bar = *w->widgets().abSession;
    // Starts as true, so the check below proves that the handler cleared it.
    bool handled = true;
    emit view()->contextMenuRequested(handled);
    EXPECT_FALSE(handled);
    EXPECT_FALSE(bar.tool("popMain", "gotoline")->visible());
    EXPECT_FALSE(bar.tool("popMain", "dataformat")->visible());
    EXPECT_FALSE(bar.tool("popProperties", "sessioncolor")->visible());
    // Both views open the same popMain band, so it is closed before the line view's right click
    // shows it again.
    bar.band("popMain")->menu()->close();

    bool skip = false;
    // The number is the mouse button: 2 is the right one, and 4 further down the middle one.
    emit rt()->mouseButtonPressed(rt(), 2, &skip);
    EXPECT_FALSE(skip);
    for (const char *key : {"find", "findnext", "gotoline", "dataformat"})
        EXPECT_TRUE(bar.tool("popMain", key)->visible()) << key;
    EXPECT_TRUE(bar.tool("popProperties", "sessioncolor")->visible());
    EXPECT_TRUE(bar.band("popMain")->menu()->isVisible());
    bar.band("popMain")->menu()->close();

    // A middle click over spaces only is left to the view.
    rt()->appendText("   \r\n");
    rt()->select({0, 0, 0, 3});
    emit rt()->mouseButtonPressed(rt(), 4, &skip);
    EXPECT_FALSE(skip);
}

// Selecting on the last line follows new data, selecting above it stops that, and a forced session
// keeps following regardless.
TEST_F(TerminalModeTest, TrackingAndHighlight)
{
    open(8);
    QByteArray lines;
    for (int i = 0; i < 200; ++i)
        lines += "line " + QByteArray::number(i) + "\r\n";
    rt()->appendText(lines); // 201 lines, the last empty
    const int last = rt()->lineCount() - 1;

    struct Case {
        const char *name;
        bool force;
        bool highlight;
        // Given as start line, start column, end line, end column.
        LineViewRange selection;
        bool trackingBefore;
        bool trackingAfter;
        int highlighted;
    };
    const Case cases[] = {
        {"selection above switches tracking off", false, false, {3, 0, 5, 2}, true, false, -1},
        {"forced tracking stays on", true, false, {3, 0, 5, 2}, true, true, -1},
        {"selection on the last line switches it on", false, false, {last, 0, last, 0}, false, true, -1},
        {"highlight follows the selection's end", false, true, {7, 1, 9, 0}, true, false, 9},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        w->objSession->bForceNewLineTracking = c.force;
        // Written directly so that a case does not inherit the tracking left by the one before.
        w->stateForWrite().bNewLineTracking = c.trackingBefore;
        w->RT_HIGHLIGHT(c.highlight ? 1 : 0);
        rt()->select(c.selection);
        emit rt()->selectionChanged(rt());
        EXPECT_EQ(w->state().cmRange, c.selection);
        EXPECT_EQ(w->state().bNewLineTracking, c.trackingAfter);
        EXPECT_EQ(rt()->highlightedLine(), c.highlighted);
    }

    // The highlight switch: -1 keeps the state and moves the highlight to the last line.
    EXPECT_TRUE(w->RT_HIGHLIGHT(-1));
    EXPECT_EQ(rt()->highlightedLine(), last);
    // 2 switches the highlight off. The return value is the state after the call, so a following
    // -1 also reports false.
    EXPECT_FALSE(w->RT_HIGHLIGHT(2));
    EXPECT_EQ(rt()->highlightedLine(), -1);
    EXPECT_FALSE(w->RT_HIGHLIGHT(-1));
    // Line numbers follow the same convention: 1 switches on, 2 off, -1 only reports.
    EXPECT_TRUE(w->RT_LINENUMBER(1));
    EXPECT_TRUE(w->RT_LINENUMBER(-1));
    EXPECT_FALSE(w->RT_LINENUMBER(2));
    EXPECT_FALSE(w->RT_LINENUMBER(-1));

    // Scrolling away from the end switches tracking off unless it is forced.
    w->objSession->bForceNewLineTracking = false;
    w->stateForWrite().bNewLineTracking = true;
    // With 201 lines the caret at the top is far from the end when the scroll signal arrives.
    rt()->setCaret(0, 0);
    emit rt()->verticalScroll(rt());
    EXPECT_FALSE(w->state().bNewLineTracking);
}

// Removes the lines above the selected one and checks that text, marks and selection move up with
// what remains.
TEST_F(TerminalModeTest, ClearingAboveTheSelectedLine)
{
    open(8);
    QByteArray lines;
    // The longest entry, 99999 with CR LF, takes 7 bytes, so 8 per line is enough to avoid growing
    // the array.
    lines.reserve(100000 * 8);
    for (int i = 0; i < 100000; ++i)
        lines += QByteArray::number(i) + "\r\n";
    // A closing line end would count as one more, empty line and make the total 100001.
    lines.chop(2);
    rt()->appendText(lines);
    ASSERT_EQ(rt()->lineCount(), 100000);
    // Marks go just above the cut, on it and five lines below it, so a shift that is off by one
    // shows up.
    rt()->setLineMarks(59999, 1);
    rt()->setLineMarks(60000, 2);
    rt()->setLineMarks(60005, 1);

    // Nothing while the terminal view is shown, nor from line 0.
    rt()->select({60000, 0, 60000, 1});
    w->DirectTerminalMode();
    w->ClearDataAboveSelectedLine();
    EXPECT_EQ(rt()->lineCount(), 100000);
    w->StandardTerminalMode();
    rt()->select({0, 1, 0, 2});
    w->ClearDataAboveSelectedLine();
    EXPECT_EQ(rt()->lineCount(), 100000);

    rt()->select({60000, 0, 60000, 1});
    w->ClearDataAboveSelectedLine();
    EXPECT_EQ(rt()->lineCount(), 40000);
    EXPECT_EQ(rt()->lineText(0), QByteArray("60000"));
    EXPECT_EQ(rt()->lineMarks(0), 2);
    EXPECT_EQ(rt()->lineMarks(5), 1);
    EXPECT_EQ(rt()->lineMarks(1), 0);
    EXPECT_EQ(rt()->selection(), (LineViewRange{0, 0, 0, 0}));
}

TEST_F(TerminalModeTest, SpellCheckSaysItIsNotThere)
{
    open(8);
    w->SpellCheck();
    ASSERT_EQ(prompts.shown().size(), 1);
    // The text is compared exactly, including the space before the exclamation mark.
    EXPECT_EQ(prompts.shown().first().text, QStringLiteral("Spellcheck component not yet implemented !"));
}

} // namespace
