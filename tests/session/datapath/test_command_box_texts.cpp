#include "SendFixture.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>

// The texts of the command line as the user edits them: the prefix and suffix boxes keep
// what was typed, and several lines pasted into the command box go out as one command each.
class CommandBoxTextsTest : public SendFixture
{
protected:
    void SetUp() override
    {
        SendFixture::SetUp();
        session().bMultiCommandEnabled = false;
    }
    QComboBox &box() { return *w->widgets().cbCMD; }
    QLineEdit &edit() { return *box().lineEdit(); }
    QLineEdit &wrapper(int i) { return *w->widgets().commandWrapper[size_t(i)]; }
    QStringList history()
    {
        QStringList entries;
        for (int i = 0; i < box().count(); ++i)
            entries << box().itemText(i);
        return entries;
    }
    void pasteByKey(const QString &text)
    {
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(&edit(), Qt::Key_V, Qt::ControlModifier);
    }
    int beeps() const
    {
        int n = 0;
        for (const auto &shown : prompts.shown())
            n += shown.kind == "beep";
        return n;
    }
};

// Typed prefix and suffix texts survive switching either off and on, and the first showing
// of the other box; what is sent carries them.
TEST_F(CommandBoxTextsTest, PrefixAndSuffixKeepWhatWasTyped)
{
    w->CommandPrefixEnabled(true);
    QTest::keyClicks(&wrapper(0), "pre ");
    w->CommandSuffixEnabled(true); // the suffix box is shown for the first time
    EXPECT_EQ(wrapper(0).text(), "pre ");
    QTest::keyClicks(&wrapper(1), " suf");
    w->CommandPrefixToggle();
    w->CommandPrefixToggle();
    w->CommandSuffixToggle();
    w->CommandSuffixToggle();
    w->CommandPrefixAndSuffixEnabled(false);
    w->CommandPrefixAndSuffixEnabled(true);
    EXPECT_EQ(wrapper(0).text(), "pre ");
    EXPECT_EQ(wrapper(1).text(), " suf");
    EXPECT_EQ(session().CommandPrefix, "pre ");
    EXPECT_EQ(session().CommandSuffix, " suf");
    box().setEditText("cmd");
    w->SendCommandData(true, false);
    EXPECT_EQ(sent(), "pre cmd suf\r\n");
}

// Every line break of a paste (CR LF, LF, a lone CR) ends a command; each line goes out as
// if typed and sent with Enter, the text after the last break stays in the box.
TEST_F(CommandBoxTextsTest, PastedLinesGoOutOneCommandEach)
{
    const struct {
        const char *name;
        QString before; // the box's text, the caret at its end
        QString pasted;
        QByteArray wire;
        QString left;
        QStringList history;
    } cases[] = {
        {"CR LF, LF and a lone CR", "", "one\r\ntwo\nthree\rfour", "one\r\ntwo\r\nthree\r\n", "four",
         {"three", "two", "one"}},
        {"typed text joins the first line", "show ", "a\nb\n", "show a\r\nb\r\n", "", {"b", "show a"}},
        {"an empty line sends the terminator alone", "", "x\n\ny\n", "x\r\n\r\ny\r\n", "", {"y", "x"}},
        {"one line without a break stays in the box", "", "single", "", "single", {}},
    };
    for (const auto &c : cases) {
        box().clear();
        box().setEditText(c.before);
        ASSERT_EQ(box().currentText(), c.before);
        edit().setCursorPosition(int(c.before.size()));
        pasteByKey(c.pasted);
        EXPECT_EQ(sentBefore(peer, w), c.wire) << c.name;
        EXPECT_EQ(box().currentText(), c.left) << c.name;
        EXPECT_EQ(history(), c.history) << c.name;
    }

    // The prefix and suffix go around every line.
    box().setEditText(QString());
    w->CommandPrefixAndSuffixEnabled(true);
    wrapper(0).setText("<");
    wrapper(1).setText(">");
    pasteByKey("1\n2\n");
    EXPECT_EQ(sent(), "<1>\r\n<2>\r\n");
}

// Not connected, a paste of several lines is refused with a beep, as typing is.
TEST_F(CommandBoxTextsTest, PastedLinesWhileNotConnected)
{
    w->stateForWrite().cnConnectionState = 0;
    box().setEditText("kept");
    edit().setCursorPosition(4);
    prompts.clear();
    pasteByKey("a\nb\n");
    QTRY_COMPARE_WITH_TIMEOUT(box().currentText(), QString("kept"), 10000);
    EXPECT_EQ(beeps(), 1);
    w->stateForWrite().cnConnectionState = 1;
    EXPECT_EQ(sent(), "");
}
