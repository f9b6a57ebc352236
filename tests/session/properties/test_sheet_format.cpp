// The terminal and formatting pages with their preview, and the global commands editor.

#include "tests/session/properties/SheetFixture.h"

#include "platform/lineview/LineViewControl.h"
#include "platform/ui/ScriptedPrompts.h"
#include "platform/ui/UpDownControl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

namespace {

using W = SessionPropertiesWindow;

// Pairs each check box with the preview's getter through member pointers, so one loop covers them
// all; a new display box needs just another row.
TEST_F(SheetTest, DisplayBoxesSwitchTheirPreviewSettingBothWays)
{
    struct Box {
        QCheckBox *W::*box;
        bool (LineViewControl::*get)() const;
    };
    const Box boxes[] = {
        {&W::chkAllowColSel, &LineViewControl::columnSelection},
        {&W::chkAllowDragDrop, &LineViewControl::dragDrop},
        {&W::chkAllowColorSyntax, &LineViewControl::colorHighlighting},
        {&W::chkShowHScrollbar, &LineViewControl::horizontalScrollBarShown},
        {&W::chkShowVScrollbar, &LineViewControl::verticalScrollBarShown},
        {&W::chkSmoothScrolling, &LineViewControl::smoothScrolling},
        {&W::chkDisplayWhiteSpace, &LineViewControl::whiteSpaceShown},
        {&W::chkLineNumbering, &LineViewControl::lineNumbersShown},
    };
    clsSession s;
    onSheet(s, [&](W &w) {
        for (const Box &b : boxes) {
            QCheckBox *box = w.*b.box;
            SCOPED_TRACE(box->text().toStdString());
            // Both values are read before the loop starts: a ticked box goes through false, then
            // true. Each step is thus a real change that emits the signal, and the box ends as it
            // began.
            for (bool on : {!box->isChecked(), box->isChecked()}) {
                box->setChecked(on);
                EXPECT_EQ((w.RT->*b.get)(), on);
            }
        }
    });
}

TEST_F(SheetTest, HighlightFollowsTheCaretOnlyWhileTicked)
{
    clsSession s;
    s.bLineHighlight = false;
    onSheet(s, [&](W &w) {
        w.RT->setText("one\ntwo\nthree\nfour\n");
        w.RT->setCaret(1, 0);
        EXPECT_EQ(w.RT->highlightedLine(), -1);
        w.chkLineHighlighting->setChecked(true);
        EXPECT_EQ(w.RT->highlightedLine(), 1);
        w.TabOne1->setCurrentIndex(3);
        w.show(); // the view tells of selection changes as it updates
        w.RT->select({3, 2, 2, 0}); // backwards: the end line is the later one
        // The highlight follows when the view updates, not within the call to select, hence the
        // wait.
        EXPECT_TRUE(QTest::qWaitFor([&] { return w.RT->highlightedLine() == 3; }, 5000));
        w.chkLineHighlighting->setChecked(false);
        EXPECT_EQ(w.RT->highlightedLine(), -1);
        w.RT->setCaret(0, 0);
        // There is no event to wait for when nothing should happen, so a short pause gives a late
        // update the chance to show itself.
        QTest::qWait(50);
        EXPECT_EQ(w.RT->highlightedLine(), -1);
    });
}

// Uses its own show hook rather than onSheet because it must end with OK, to see the choices
// arrive in the session.
TEST_F(SheetTest, RadixEmulationAndSizeModes)
{
    const SessionRef s = SessionRef::create();
    // OK writes the session to its file, so it needs a path inside the temporary folder.
    s->sSessionFile = dir.filePath(QStringLiteral("f.ses"));
    s->nLineNumberFormat = 10;
    bool saved = false;
    frmSessionProperties::setShowHook([&](frmSessionProperties &sheet) {
        W &w = *sheet.window();
        w.comboLineNumbering->setCurrentText(QStringLiteral("HEX"));
        EXPECT_EQ(w.RT->lineNumberStyle(), 16);

        // Choosing an emulation rewrites the terminal type, and a type typed afterwards lasts only
        // until the next choice. Here xterm-256 gives way to vt100, which is what OK stores.
        w.cboEmulation->setCurrentText(QStringLiteral("Linux"));
        EXPECT_EQ(w.cboTermType->currentText(), QStringLiteral("linux"));
        w.cboTermType->setEditText(QStringLiteral("xterm-256"));
        w.chkAllowColSel->toggle(); // another control changes nothing of it
        EXPECT_EQ(w.cboTermType->currentText(), QStringLiteral("xterm-256"));
        w.cboEmulation->setCurrentText(QStringLiteral("VT100"));
        EXPECT_EQ(w.cboTermType->currentText(), QStringLiteral("vt100"));

        // The first option locks the column field together with its up-down and paints it in the
        // button colour; the second undoes all three.
        w.optCols[0]->click();
        EXPECT_FALSE(w.txtColumns->isEnabled());
        EXPECT_FALSE(w.upDownOf(w.txtColumns)->isEnabled());
        EXPECT_EQ(w.txtColumns->palette().color(QPalette::Base), w.palette().color(QPalette::Button));
        w.optCols[1]->click();
        EXPECT_TRUE(w.txtColumns->isEnabled());
        EXPECT_TRUE(w.upDownOf(w.txtColumns)->isEnabled());
        EXPECT_EQ(w.txtColumns->palette().color(QPalette::Base), QColor(Qt::white));
        // Rows and columns are switched separately: locking one must leave the other open.
        w.optRows[0]->click();
        EXPECT_FALSE(w.txtRows->isEnabled());
        EXPECT_TRUE(w.txtColumns->isEnabled());

        // Option 2 fills in its own terminator and locks the field. Option 3 opens the field but
        // keeps that text as the starting point for typing.
        w.optCommandTermination[2]->click();
        EXPECT_EQ(w.txtTerminatingChar->text(), QStringLiteral("\"0x0A\""));
        EXPECT_FALSE(w.txtTerminatingChar->isEnabled());
        w.optCommandTermination[3]->click();
        EXPECT_EQ(w.txtTerminatingChar->text(), QStringLiteral("\"0x0A\""));
        EXPECT_TRUE(w.txtTerminatingChar->isEnabled());
        sheet.cmdDone_Click();
        // Set last, so it also shows that the hook ran through to OK.
        saved = true;
    });
    SessionProperties().LoadSession(*s, -1);
    // Removed before the assertion, which could leave the test early with a hook that still refers
    // to the local flag.
    frmSessionProperties::setShowHook({});
    ASSERT_TRUE(saved);
    EXPECT_EQ(s->nLineNumberFormat, 16);
    EXPECT_EQ(s->TerminalType, QStringLiteral("vt100"));
}

TEST_F(SheetTest, ColourAndFontPickers)
{
    ui::ScriptedPrompts prompts;
    clsSession s;
    s.lBackgroundColor = 0x102030;
    s.lForegroundColor = 0x405060;
    s.sFontName = QStringLiteral("Courier New");
    s.nFontSize = 11;
    onSheet(s, [&](W &w) {
        // Cancel in each: nothing changes, nothing is said.
        w.cmdBackgroundColor->click();
        w.cmdTextColor->click();
        w.cmdFont->click();
        EXPECT_EQ(w.RT->color(LineViewControl::WindowColor), 0x102030);
        EXPECT_EQ(w.RT->color(LineViewControl::TextColor), 0x405060);
        EXPECT_EQ(w.RT->fontName(), QStringLiteral("Courier New"));
        ASSERT_EQ(prompts.shown().size(), 3);
        EXPECT_EQ(prompts.shown()[0].title, QStringLiteral("Please Select Background Color:"));
        // The recorded text is the starting colour in decimal, here 1056816 for 0x102030, so this
        // shows that the picker opens on the preview's current colour.
        EXPECT_EQ(prompts.shown()[0].text, QString::number(0x102030));
        EXPECT_EQ(prompts.shown()[1].title, QStringLiteral("Select Text Color:"));
        EXPECT_EQ(prompts.shown()[1].text, QString::number(0x405060));
        EXPECT_EQ(prompts.shown()[2].title, QStringLiteral("Select Text Font:"));
        EXPECT_EQ(prompts.shown()[2].style, 1); // fixed-pitch fonts only
        EXPECT_EQ(prompts.shown()[2].text, QStringLiteral("Courier New"));

        // A background below 0 is not offered as the start; the text colour always is.
        prompts.clear();
        w.RT->setColor(LineViewControl::WindowColor, -1);
        w.RT->setColor(LineViewControl::TextColor, -1);
        // One answer is queued before each click, and the two colours differ, so an answer landing
        // in the wrong setting would be noticed.
        prompts.answerColor(0x0000FF);
        w.cmdBackgroundColor->click();
        prompts.answerColor(0x00FF00);
        w.cmdTextColor->click();
        EXPECT_EQ(prompts.shown()[0].text, QStringLiteral("-1"));
        EXPECT_EQ(prompts.shown()[1].text, QStringLiteral("-1"));
        EXPECT_EQ(w.RT->color(LineViewControl::WindowColor), 0x0000FF);
        EXPECT_EQ(w.RT->color(LineViewControl::TextColor), 0x00FF00);

        // Size and all four styles are set, so a property not carried over to the preview fails
        // its own check.
        QFont chosen(QStringLiteral("DejaVu Sans Mono"));
        chosen.setPointSize(14);
        chosen.setBold(true);
        chosen.setItalic(true);
        chosen.setUnderline(true);
        chosen.setStrikeOut(true);
        prompts.answerFont(chosen);
        w.cmdFont->click();
        EXPECT_EQ(w.RT->fontName(), QStringLiteral("DejaVu Sans Mono"));
        EXPECT_EQ(w.RT->fontSize(), 14);
        EXPECT_TRUE(w.RT->fontBold());
        EXPECT_TRUE(w.RT->fontItalic());
        EXPECT_TRUE(w.RT->fontUnderline());
        EXPECT_TRUE(w.RT->fontStrikeOut());
    });
    // The preview had already turned to 0x0000FF, yet the session keeps its colour: the pickers
    // change the preview alone.
    EXPECT_EQ(s.lBackgroundColor, 0x102030); // cancelled sheet
}

} // namespace
