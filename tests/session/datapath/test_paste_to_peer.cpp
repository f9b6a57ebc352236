#include "SendFixture.h"

#include "platform/lineview/LineViewControl.h"
#include "platform/terminal/TerminalViewControl.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>

// Pasting and sending the selection over a raw TCP session: what the recording peer gets.
class PasteToPeerTest : public SendFixture
{
protected:
    void SetUp() override
    {
        SendFixture::SetUp();
        session().bMultiCommandEnabled = false;
        session().sCommandDelimiter = ";";
        w->stateForWrite().TerminatingCharacter = QStringLiteral("\r");
    }
    void setClipboard(const QString &text) { QGuiApplication::clipboard()->setText(text); }
};

TEST_F(PasteToPeerTest, TerminalViewSendsTheClipboardUnchanged)
{
    w->DirectTerminalMode();
    ASSERT_TRUE(session().TerminalActive);
    // Latin-1 characters go as their byte, one above as its UTF-8 bytes; no terminator.
    setClipboard(QString::fromUtf8("ls -l\r\n\x01\tend\xc3\xa9 \xe2\x82\xac\n"));
    w->Paste(true);
    EXPECT_EQ(sent(), QByteArray("ls -l\r\n\x01\tend\xe9 \xe2\x82\xac\n"));
    // Without the focus in the command box a plain paste sends too.
    w->widgets().cbCMD->clearFocus();
    w->Paste();
    EXPECT_EQ(sent(), QByteArray("ls -l\r\n\x01\tend\xe9 \xe2\x82\xac\n"));

    // The selection sent to the session loses one trailing row end.
    w->widgets().TelnetDLX->feed("first   \r\nsecond\r\n");
    w->widgets().TelnetDLX->select(0, 0, 5, 0);
    const QByteArray selected = w->widgets().TelnetDLX->selectedText().toLatin1();
    ASSERT_TRUE(selected.startsWith("first"));
    w->SendSelectedText(true);
    QByteArray expected = selected;
    if (expected.endsWith('\n'))
        expected.chop(1);
    if (expected.endsWith('\r'))
        expected.chop(1);
    EXPECT_EQ(sent(), expected);
}

TEST_F(PasteToPeerTest, LineViewSendsOneCommand)
{
    w->StandardTerminalMode();
    ASSERT_FALSE(session().TerminalActive);
    // Two lines are one command, the clipboard's line break inside, one terminator after.
    setClipboard("one;two\r\nthree");
    w->Paste(true);
    EXPECT_EQ(sent(), "one;two\r\nthree\r");

    // The line view's selection goes through the same path.
    w->RT()->setText("alpha\nbeta\n");
    w->RT()->select({1, 0, 1, 4});
    w->SendSelectedText(true);
    EXPECT_EQ(sent(), "beta\r");
    // Nothing selected: nothing is sent, the command box takes nothing.
    w->RT()->select({0, 0, 0, 0});
    w->SendSelectedText(true);
    EXPECT_EQ(sent(), "");
}

TEST_F(PasteToPeerTest, PasteToSessionWithTheFocusInTheCommandBox)
{
    w->StandardTerminalMode();
    w->show();
    area.activateWindow();
    QLineEdit *edit = w->widgets().cbCMD->lineEdit();
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    if (!settle([&] { return edit->hasFocus(); }))
        GTEST_SKIP() << "no keyboard focus on this platform";
    edit->setText("typed");
    setClipboard("pasted");
    w->Paste(true);
    EXPECT_EQ(sent(), "pasted\r");
    EXPECT_EQ(edit->text(), "typed");
    // Without it the clipboard goes into the box and nothing is sent.
    edit->selectAll();
    w->Paste();
    EXPECT_EQ(edit->text(), "pasted");
    EXPECT_EQ(sent(), "");
}
