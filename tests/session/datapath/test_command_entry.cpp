/*
 * Drives a session window's command line with synthetic key and drop events, then checks three
 * results: the bytes that reach the far side, the text and history left in the box, and the beeps
 * given for refused keys. Tests alter the session's settings or connection state directly and let
 * the widgets react. The bytes are taken out by sent(), so a later check in the same test sees
 * what was sent since the one before. Recorded prompts pile up instead, so they are cleared before
 * beeps are counted.
 */
#include "SendFixture.h"

#include "documents/DragSourceTag.h"
#include "platform/bars/CommandBand.h"

#include <QComboBox>
#include <QDropEvent>
#include <QMimeData>

class CommandEntryTest : public SendFixture
{
protected:
    QComboBox &box() { return *w->widgets().cbCMD; }
    QLineEdit &prefix() { return *w->widgets().commandWrapper[0]; }
    QLineEdit &suffix() { return *w->widgets().commandWrapper[1]; }
    // Counts the beeps recorded since the last prompts.clear(); a comparison adds 0 or 1, so
    // message boxes in the same record do not count.
    int beeps() const
    {
        int n = 0;
        for (const auto &shown : prompts.shown())
            n += shown.kind == "beep";
        return n;
    }
    // Index 0 is the newest entry, so expected lists read from newest to oldest.
    QStringList history()
    {
        QStringList entries;
        for (int i = 0; i < box().count(); ++i)
            entries << box().itemText(i);
        return entries;
    }
    // Sends one key event per character, so the box's key handling and completion run;
    // setEditText() puts text in without them.
    void type(const QString &text)
    {
        box().setFocus();
        QTest::keyClicks(&box(), text);
    }
    void enter(Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(&box(), Qt::Key_Return, modifiers); }
    // Qt delivers a drop to a widget that has accepted a drag first, hence the enter event before
    // it. Both go out synchronously, so the mime data on the stack outlives them.
    void drop(const QString &text)
    {
        QMimeData data;
        data.setText(text);
        QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box().lineEdit(), &enter);
        QDropEvent event(QPointF(2, 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box().lineEdit(), &event);
    }
};

// Not connected: every key that would type beeps and is dropped, but for Esc and the keys
// typed with Backspace, Delete, Ctrl or Alt held; the prefix and suffix boxes beep at every key.
TEST_F(CommandEntryTest, KeysWhileNotConnected)
{
    w->stateForWrite().cnConnectionState = 0;
    box().setEditText("ab");
    box().lineEdit()->setCursorPosition(2);
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool beeps;
    } keys[] = {
        {Qt::Key_X, Qt::NoModifier, true},         {Qt::Key_Return, Qt::NoModifier, true},
        {Qt::Key_Escape, Qt::NoModifier, false},    {Qt::Key_Backspace, Qt::NoModifier, false},
        {Qt::Key_Delete, Qt::NoModifier, false},    {Qt::Key_A, Qt::ControlModifier, false},
        {Qt::Key_B, Qt::AltModifier, false},        {Qt::Key_Left, Qt::NoModifier, false},
    };
    for (const auto &k : keys) {
        // Esc and Backspace change the text, so it is put back for the next key, and the beep
        // count starts again from zero.
        box().setEditText("ab");
        prompts.clear();
        QTest::keyClick(&box(), k.key, k.modifiers);
        EXPECT_EQ(beeps(), k.beeps ? 1 : 0) << k.key;
        if (k.beeps) {
            EXPECT_EQ(box().currentText(), "ab") << k.key;
        }
    }
    box().setEditText("ab");
    // The caret goes behind the "b", so that Backspace has a character to remove: "ab" becomes
    // "a".
    box().lineEdit()->setCursorPosition(2);
    QTest::keyClick(&box(), Qt::Key_Backspace);
    EXPECT_EQ(box().currentText(), "a") << "Backspace works";
    QTest::keyClick(&box(), Qt::Key_Escape);
    EXPECT_EQ(box().currentText(), "");

    // These boxes refuse editing keys too: Q, Return and Backspace give three beeps and the "p"
    // stays, whereas Backspace still works in the command box.
    for (QLineEdit *wrapper : {&prefix(), &suffix()}) {
        wrapper->setText("p");
        prompts.clear();
        QTest::keyClick(wrapper, Qt::Key_Q);
        QTest::keyClick(wrapper, Qt::Key_Return);
        QTest::keyClick(wrapper, Qt::Key_Backspace);
        EXPECT_EQ(beeps(), 3);
        EXPECT_EQ(wrapper->text(), "p");
    }
    // This call goes round the key handling, so it shows that sending itself also depends on the
    // connection state.
    w->SendCommandData(true, false);
    EXPECT_EQ(sent(), "");
}

// Entries that differ in case are separate, and a repeated one moves to the top instead of being
// added again: after "ls" and "LS" the list is LS, ls; the second "ls" makes it ls, LS.
TEST_F(CommandEntryTest, EnterSendsAndKeepsHistory)
{
    for (const char *command : {"ls", "LS", "ls"}) {
        type(command);
        enter();
        EXPECT_EQ(box().currentText(), "");
    }
    EXPECT_EQ(sent(), "ls\r\nLS\r\nls\r\n");
    EXPECT_EQ(history(), QStringList({"ls", "LS"}));

    // Up goes to older entries and stops at the oldest; Down back, none past the newest.
    QTest::keyClick(&box(), Qt::Key_Up);
    EXPECT_EQ(box().currentText(), "ls");
    QTest::keyClick(&box(), Qt::Key_Up);
    EXPECT_EQ(box().currentText(), "LS");
    QTest::keyClick(&box(), Qt::Key_Up);
    EXPECT_EQ(box().currentText(), "LS");
    QTest::keyClick(&box(), Qt::Key_Down);
    EXPECT_EQ(box().currentText(), "ls");
    QTest::keyClick(&box(), Qt::Key_Down);
    // Down from the newest entry leaves the list, with no entry current, and does not wrap round
    // to the oldest.
    EXPECT_EQ(box().currentIndex(), -1);

    // Prefix and suffix wrap the command; the history keeps what was typed. An empty box
    // sends the prefix and the terminator and leaves the history.
    session().CommandPrefix = "x";
    session().CommandSuffix = "!";
    // Switching the boxes on fills them from the session's texts, so those are set first.
    w->CommandPrefixAndSuffixEnabled(true);
    type("cmd");
    enter();
    EXPECT_EQ(sent(), "xcmd!\r\n");
    EXPECT_EQ(history().first(), "cmd");
    w->CommandSuffixToggle();
    box().setEditText("");
    enter();
    EXPECT_EQ(sent(), "x\r\n");
    EXPECT_EQ(history(), QStringList({"cmd", "ls", "LS"}));

    // Enter in the prefix box sends without clearing the command box.
    box().setEditText("kept");
    QTest::keyClick(&prefix(), Qt::Key_Return);
    EXPECT_EQ(sent(), "xkept\r\n");
    EXPECT_EQ(box().currentText(), "kept");

    // Clearing the buffer drops the command history as well.
    w->CLEAR_BUFFER();
    EXPECT_EQ(box().count(), 0);
}

// Completion takes the first entry that fits, here whatever its case, and selects the part not
// typed. "s" gives "status"; "h" replaces the selected tail, and "sh" then gives "show version".
// The caret stays at 2, so a following "x" replaces "ow version" and leaves "shx".
TEST_F(CommandEntryTest, AutoCompletion)
{
    box().addItems({"status", "show version"});
    // Items added to an empty combo box make its first one current, which would leave "status" in
    // the edit before anything is typed.
    box().setCurrentIndex(-1);
    session().bAutoCompleteEnabled = true;
    type("sh");
    EXPECT_EQ(box().currentText(), "show version");
    EXPECT_EQ(box().lineEdit()->selectedText(), "ow version");
    EXPECT_EQ(box().lineEdit()->cursorPosition(), 2);
    type("x");
    EXPECT_EQ(box().currentText(), "shx");
    EXPECT_EQ(box().lineEdit()->cursorPosition(), 3);

    box().setEditText("");
    session().bAutoCompleteCaseSensitive = true;
    type("sh");
    EXPECT_EQ(box().currentText(), "sh") << "off while case-sensitive";

    // With completion on, a key typed while not connected lands and beeps.
    session().bAutoCompleteCaseSensitive = false;
    box().setEditText("");
    w->stateForWrite().cnConnectionState = 0;
    prompts.clear();
    type("S");
    // The text takes the entry's own spelling, so the typed "S" becomes a small "s".
    EXPECT_EQ(box().currentText(), "status");
    EXPECT_EQ(beeps(), 1);
}

// The bracketed "[COUNT]" is added to the text, while "plain" replaces it. With the drag source
// tag set, the unbracketed "NAME" is added too. The drop clears the tag, so it holds for one drop.
TEST_F(CommandEntryTest, DropsAppendOrReplace)
{
    box().setEditText("show ");
    drop("[COUNT]");
    EXPECT_EQ(box().currentText(), "show [COUNT]");
    drop("plain");
    EXPECT_EQ(box().currentText(), "plain");
    DragSourceTag = "frmVariableManager";
    drop("NAME");
    EXPECT_EQ(box().currentText(), "plainNAME");
    EXPECT_EQ(DragSourceTag, "");
}

TEST_F(CommandEntryTest, PrefixAndSuffixSwitches)
{
    CommandBar &bar = *w->widgets().abSession;
    session().CommandPrefix = "pre";
    session().CommandSuffix = "suf";
    // One state shows in three places, the bar's buttons, the popup's check marks and the
    // session's flags, and they must agree after each switch.
    auto shown = [&](bool pre, bool suf) {
        EXPECT_EQ(bar.tool("tbS", "commandprefix")->visible(), pre);
        EXPECT_EQ(bar.tool("tbS", "commandsuffix")->visible(), suf);
        EXPECT_EQ(bar.tool("popCommandWrapper", "commandprefixenable")->checked(), pre);
        EXPECT_EQ(bar.tool("popCommandWrapper", "commandsuffixenable")->checked(), suf);
        EXPECT_EQ(session().CommandPrefixEnabled, pre);
        EXPECT_EQ(session().CommandSuffixEnabled, suf);
    };
    w->CommandPrefixAndSuffixEnabled(true);
    shown(true, true);
    EXPECT_EQ(prefix().text(), "pre");
    EXPECT_EQ(suffix().text(), "suf");
    w->CommandPrefixToggle();
    shown(false, true);
    w->CommandSuffixEnabled(false);
    shown(false, false);
    w->CommandPrefixEnabled(true);
    shown(true, false);
    w->CommandPrefixAndSuffixEnabled(false);
    shown(false, false);
}
