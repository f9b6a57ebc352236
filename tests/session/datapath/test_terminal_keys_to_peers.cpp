#include "SendFixture.h"

#include "platform/lineview/LineViewControl.h"
#include "platform/terminal/TerminalViewControl.h"

#include <QAction>


// The terminal view's keys go through the send path to a real peer: the recording TCP
// peer behind a raw TCP session, and the far end of a socat pty pair behind a serial one.
class TerminalKeysToPeersTest : public SendFixture
{
protected:
    void SetUp() override
    {
        SendFixture::SetUp();
        w->show();
        area.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&area));
    }

    TerminalViewControl *view(frmSession *window) const { return window->widgets().TelnetDLX; }

    // The terminal view shown and focused, the hook in place as a click gives it.
    void focusTerminal(frmSession *window)
    {
        window->DirectTerminalMode();
        view(window)->setFocus();
        ASSERT_TRUE(settle([&] { return view(window)->hasFocus(); }));
        QTest::mouseClick(view(window)->viewport(), Qt::LeftButton);
        ASSERT_TRUE(window->state().bKeyboardHooked);
    }
};

TEST_F(TerminalKeysToPeersTest, HookedKeysReachTheHost)
{
    focusTerminal(w);
    QAction selectAll(&area);
    selectAll.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    selectAll.setShortcutContext(Qt::ApplicationShortcut);
    area.addAction(&selectAll);
    QSignalSpy shortcut(&selectAll, &QAction::triggered);
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier;
    const struct {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        QByteArray wire;
        int keyCode;
    } cases[] = {
        {"Shift+Tab", Qt::Key_Backtab, shift, {}, 16385},
        {"Ctrl+Up", Qt::Key_Up, ctrl, {}, 4101},
        {"Alt+F4", Qt::Key_F4, Qt::AltModifier, {}, 8210},
        {"Ctrl+Shift+A", Qt::Key_A, ctrl | shift, "\x01", 0},
        {"Ctrl+A", Qt::Key_A, ctrl, "\x01", 0},
        {"Ctrl+Delete", Qt::Key_Delete, ctrl, "\x1f", 0},
        {"Ctrl+grave", Qt::Key_QuoteLeft, ctrl, QByteArray(1, '\0'), 0},
        {"Ctrl+Shift+grave", Qt::Key_QuoteLeft, ctrl | shift, "\x1e", 0},
        {"Ctrl+Shift+2", Qt::Key_2, ctrl | shift, QByteArray(1, '\0'), 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTest::keyPress(view(w), c.key, c.mods);
        QTest::keyRelease(view(w), c.key, c.mods);
        const QByteArray expected = c.keyCode ? view(w)->keySequence(c.keyCode) : c.wire;
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_EQ(sent(), expected) << "one press, nothing for the release";
    }
    EXPECT_EQ(shortcut.count(), 0);
}

TEST_F(TerminalKeysToPeersTest, TypedBytesByMethod)
{
    // Raw TCP with the DEL setting: Backspace goes as 127, Enter as CR alone.
    session().bSendDELCmdOnBSKeypress = true;
    focusTerminal(w);
    QTest::keyClicks(view(w), QStringLiteral("ab"));
    QTest::keyClick(view(w), Qt::Key_Return);
    QTest::keyClick(view(w), Qt::Key_Backspace);
    EXPECT_EQ(sent(), QByteArray("ab\r\x7f"));

    // Local echo: Enter shows CR LF in both views; the host gets the CR only.
    session().bLocalEcho = true;
    QTest::keyClick(view(w), Qt::Key_X);
    QTest::keyClick(view(w), Qt::Key_Return);
    QTest::keyClick(view(w), Qt::Key_Y);
    EXPECT_EQ(sent(), QByteArray("x\ry"));
    EXPECT_TRUE(w->RT()->text().contains("x\ny")) << w->RT()->text().toStdString();
    EXPECT_TRUE(view(w)->screenText().contains("x")) << view(w)->screenText().toStdString();
    EXPECT_TRUE(view(w)->rowText(0).trimmed().endsWith("x")) << view(w)->rowText(0).toStdString();
    EXPECT_EQ(view(w)->rowText(1).trimmed(), "y");

    // Serial on a socat pty pair: Backspace is 8 whatever the setting, and each byte
    // arrives once.
    peers::SocatPtyPair pair;
    QString error;
    ASSERT_TRUE(pair.start(&error)) << error.toStdString();
    frmSession *serial = serialWindow(pair, 9, [](clsSession &s) { s.bSendDELCmdOnBSKeypress = true; });
    ASSERT_NE(serial, nullptr);
    serial->show();
    const int far = peers::openRawTty(pair.endB());
    ASSERT_GE(far, 0);
    peers::flushTty(far);
    focusTerminal(serial);
    QTest::keyClicks(view(serial), QStringLiteral("ab"));
    QTest::keyClick(view(serial), Qt::Key_Return);
    QTest::keyClick(view(serial), Qt::Key_Backspace);
    // A marker behind the keys: everything before it arrived, and nothing twice.
    serial->SendRawData(QStringLiteral("#"));
    const QByteArray got = readUntil(far, '#');
    EXPECT_EQ(got, QByteArray("ab\r\x08#"));
    ::close(far);
    serial->connection().COM().setPortOpen(false);
}

// A VT100 host's questions are answered over the link once each, and Return follows the
// host's new-line mode.
TEST_F(TerminalKeysToPeersTest, AnswersAndNewLineModeReachTheHost)
{
    view(w)->setEmulation(TerminalEmulation::VT100);
    focusTerminal(w);
    peer.reply("\x1b[20h\x1b[0x\x1b[5n");
    ASSERT_TRUE(peer.waitForBytes(24)) << peer.bytes().toStdString();
    QTest::keyClick(view(w), Qt::Key_Return);
    EXPECT_EQ(sent(), QByteArray("\x1b[2;1;1;128;128;1;0x\x1b[0n\r\n"));
}
