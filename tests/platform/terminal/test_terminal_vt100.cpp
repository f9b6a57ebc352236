/*
 * Feeds host byte sequences to a TerminalViewControl and checks what comes out: row text, cell
 * flags, screen size, drawn pixels and the bytes sent back. Most sequences sit in one table whose
 * entries each run on a fresh control, while the later tests take several steps on one control.
 * Answers and key bytes both arrive through the sendData signal. Answers may wait for a timer, so
 * the table loop calls flushAnswers before it compares them.
 */
#include "platform/terminal/TerminalViewControl.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

// What a VT100 (80x24) shows and answers for the sequences that the screen model alone
// gets wrong, and the same for their neighbours that must stay right.

namespace {

struct CellLook
{
    int row;
    int column;
    int flags;
};

// Rows beyond those listed must be blank, so an empty list demands a blank screen. The answer is
// compared in every case too: leaving it empty asserts that nothing was sent.
struct Vt100Case
{
    const char *name;
    QByteArray bytes;
    QStringList rows;          // the first rows, trailing blanks cut
    QByteArray answer;         // everything sent back, in order
    int columns = 80;          // the screen's width afterwards
    QList<CellLook> looks = {};
    bool fixedColumns = false; // the host may not change the width
};

// Cuts blanks at the right end only. Leading blanks stay, because cases such as "   def" prove the
// cursor's column with them.
QString rightTrimmed(const QString &s)
{
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] == QLatin1Char(' '))
        --n;
    return s.left(n);
}

// The horizontal line that 'q' turns into under the special graphics set; a plain "q" in a row
// means ASCII was in force.
const QString box = QString(QChar(0x2500));

TEST(TerminalVt100, ScreensRenditionAndAnswersAreThoseOfAVt100)
{
    // Longer than 80 and shorter than 132. After an "X" it makes 101 characters: one row at 132
    // columns, but at 80 a row of X and 79 w, then 21 w.
    const QByteArray wide(100, 'w');
    // Literals are split after \x1b where the next character is a hex digit, since the escape
    // would swallow it: "\x1b" "7" is ESC and 7. In the first case the cursor is saved in the
    // third column, an ASCII q is written there, and the restore returns to that column with line
    // drawing on, so the next q overwrites it with a line.
    const Vt100Case cases[] = {
        // Save and restore cursor carry the character sets.
        {"ESC 8 brings back line drawing in G0", "A\x1b(0q\x1b" "7\x1b(Bq\x1b" "8q\x1b(B|",
         {"A" + box + box + "|"}, {}},
        {"ESC 8 brings back shift-out to line drawing in G1", "B\x1b)0\x0eq\x1b" "7\x0fq\x1b" "8q\x0f|",
         {"B" + box + box + "|"}, {}},
        {"ESC 8 brings back ASCII saved before line drawing", "\x1b" "7\x1b(0\x0e\x1b" "8q", {"q"}, {}},
        {"ESC 8 brings back the rendition", "\x1b[1m\x1b" "7\x1b[0m\x1b" "8B", {"B"}, {}, 80,
         {{0, 0, TerminalCell::Bold}}},
        {"ESC 8 without ESC 7: home, plain, ASCII", "\x1b[5;5H\x1b[1;7m\x1b(0\x1b" "8q", {"q"}, {}, 80,
         {{0, 0, 0}}},
        {"a reset forgets what was saved", "\x1b[3;3H\x1b" "7\x1b" "c\x1b" "8X", {"X"}, {}},
        // The special graphics set.
        {"0x5F in special graphics is a blank", "\x1b(0_`a\x1b(B_",
         {QStringLiteral(" ") + QChar(0x25c6) + QChar(0x2592) + "_"}, {}},
        {"0x5F through shift-out is a blank too", "\x1b)0\x0e_q\x0f_q", {" " + box + "_q"}, {}},
        {"0x5F through a single shift", "\x1b*0\x1bN_\x1bNq_", {" " + box + "_"}, {}},
        // New-line mode.
        {"new-line mode: LF, VT and FF return to column 1", "\x1b[20habc\ndef\x0bg\x0ch",
         {"abc", "def", "g", "h"}, {}},
        {"without new-line mode LF keeps the column", "abc\ndef\x0bg", {"abc", "   def", "      g"}, {}},
        {"new-line mode reset again", "\x1b[20h\x1b[20lab\ncd", {"ab", "  cd"}, {}},
        // Reports, in the order asked.
        {"DECREQTPARM 0", "\x1b[0x", {}, "\x1b[2;1;1;128;128;1;0x"},
        {"DECREQTPARM without parameter", "\x1b[x", {}, "\x1b[2;1;1;128;128;1;0x"},
        {"DECREQTPARM 1", "\x1b[1x", {}, "\x1b[3;1;1;128;128;1;0x"},
        {"DECREQTPARM 2 is not answered", "\x1b[2x", {}, {}},
        {"a cancelled request is not answered", "\x1b[0\x18x\x1b[1\x1ax", {"xx"}, {}},
        {"a cancelled restore is no restore", "\x1b(0\x1b" "7\x1b(B\x1b\x18" "8q", {"8q"}, {}},
        {"reports in order", "ab\x1b[5n\x1b[1x\x1b[6n\x1b[c\x1b[0x",
         {"ab"}, "\x1b[0n\x1b[3;1;1;128;128;1;0x\x1b[1;3R\x1b[?1;2c\x1b[2;1;1;128;128;1;0x"},
        // 132-column mode.
        {"132 columns: wider, cleared, homed", "abc\r\n\x1b[3;5H\x1b[?3hX" + wide, {"X" + wide}, {}, 132},
        {"80 columns again: cleared, homed", "\x1b[?3h" + wide + "\x1b[?3lY", {"Y"}, {}, 80},
        {"132 columns resets the scroll region", "\x1b[2;3r\x1b[?3h\x1b[3;1H\nZ", {"", "", "", "Z"}, {}, 132},
        {"fixed columns: cleared and homed, width kept", "abc\x1b[3;5H\x1b[?3hX" + wide,
         {"X" + wide.left(79), wide.mid(79)}, {}, 80, {}, true},
        {"132 columns among other modes", "\x1b[?3;5h", {}, {}, 132},
        {"restoring private modes is not a switch", "\x1b[?3rabc", {"abc"}, {}},
        // Reverse screen: the cells keep their own rendition.
        {"reverse screen", "\x1b[?5ha\x1b[7mb", {"ab"}, {}, 80,
         {{0, 0, 0}, {0, 1, TerminalCell::Reverse}, {0, 2, 0}}},
    };
    for (const Vt100Case &c : cases) {
        SCOPED_TRACE(c.name);
        TerminalViewControl v;
        // The starting width equals the default expected width, so a case that names no width also
        // checks that it did not change.
        v.setScreenSize(24, 80);
        v.setHostMayChangeColumns(!c.fixedColumns);
        QByteArray answer;
        // Appending joins separate sends, so the table checks the order of the answers but not how
        // they are split up.
        QObject::connect(&v, &TerminalViewControl::sendData, [&](const QByteArray &b) { answer += b; });
        v.feed(c.bytes);
        v.flushAnswers();
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(v.columns(), c.columns);
        for (int r = 0; r < c.rows.size(); ++r)
            EXPECT_EQ(rightTrimmed(v.rowText(r)), c.rows[r]) << "row " << r;
        // Catches text that a clear or reset should have removed, and output that landed too low.
        for (int r = int(c.rows.size()); r < v.rows(); ++r)
            EXPECT_EQ(rightTrimmed(v.rowText(r)), QString()) << "row " << r;
        // The flags are compared as a whole: 0 means no rendition at all, and an extra flag fails
        // too.
        for (const CellLook &look : c.looks)
            EXPECT_EQ(v.cell(look.row, look.column).flags, look.flags) << look.row << "," << look.column;
    }
}

TEST(TerminalVt100, ColumnSwitchTellsTheNewSizeOnce)
{
    TerminalViewControl v;
    v.setScreenSize(24, 80);
    v.setHostMayChangeColumns(true);
    QSignalSpy sized(&v, &TerminalViewControl::screenSizeChanged);
    // The second request asks for the width already set and must not produce another signal.
    v.feed("\x1b[?3h\x1b[?3h");
    v.flushAnswers();
    ASSERT_EQ(sized.size(), 1);
    EXPECT_EQ(sized[0], (QList<QVariant>{24, 132}));
    v.feed("\x1b[?3l");
    v.flushAnswers();
    ASSERT_EQ(sized.size(), 2);
    EXPECT_EQ(sized[1], (QList<QVariant>{24, 80}));
}

// A line that scrolls off while the screen is reversed keeps its own look in the back-log.
TEST(TerminalVt100, ReverseScreenLeavesTheBackLogAsItWas)
{
    TerminalViewControl v;
    v.setScreenSize(3, 10);
    v.setBackLogSize(10);
    // Three line feeds on a three-row screen: two move the cursor to the last row, the third
    // scrolls "ab" into the back-log. This happens before the reverse screen is switched off.
    v.feed("\x1b[?5ha\x1b[7mb\x1b[0m\r\n\r\n\r\n\x1b[?5l");
    ASSERT_EQ(v.backLogLines(), 1);
    EXPECT_FALSE(v.reverseScreen());
    // Row -1 is the line in the back-log, just above the screen.
    EXPECT_EQ(v.cell(-1, 0).flags, 0);
    EXPECT_EQ(v.cell(-1, 1).flags, TerminalCell::Reverse);

    v.feed("\x1b[?5h\x1b" "cx"); // a reset ends the reverse screen
    EXPECT_FALSE(v.reverseScreen());
    EXPECT_EQ(v.cell(0, 0).flags, 0);
}

// A restore with nothing saved leaves the cursor shown (its outline, without the focus).
TEST(TerminalVt100, RestoreWithoutSaveKeepsTheCursorShown)
{
    // The second sequence hides the cursor and then resets, so the restore must not bring back the
    // hidden state.
    for (const QByteArray &bytes : {QByteArray("\x1b" "8"), QByteArray("\x1b[?25l\x1b" "c\x1b" "8")}) {
        SCOPED_TRACE(bytes.toStdString());
        TerminalViewControl v;
        v.setScreenSize(3, 10);
        v.setForeColor(QColor(200, 200, 200));
        v.setBackColor(QColor(0, 0, 0));
        v.resize(v.sizeHint());
        v.feed(bytes);
        v.show();
        // The cursor is at home, so its outline covers the corner pixel; without it the blank cell
        // would show the background colour.
        EXPECT_EQ(v.viewport()->grab().toImage().pixelColor(0, 0), v.foreColor());
    }
}

TEST(TerminalVt100, ReverseScreenDrawsTheCellsReversed)
{
    TerminalViewControl v;
    v.setScreenSize(3, 10);
    v.setForeColor(QColor(200, 200, 200));
    v.setBackColor(QColor(0, 0, 0));
    v.resize(v.sizeHint());
    // Only blanks are written, so a cell's centre shows its background and no glyph. The cursor
    // ends in column 2, which is not sampled.
    v.feed(" \x1b[7m \x1b[0m");
    v.show();
    const int w = v.cellWidth(), h = v.cellHeight();
    // Grabs the view anew at each call, so the same column can be compared before and after a mode
    // change.
    const auto at = [&](int column) {
        return v.viewport()->grab().toImage().pixelColor(column * w + w / 2, h / 2);
    };
    EXPECT_EQ(at(0), v.backColor());
    EXPECT_EQ(at(1), v.foreColor());
    v.feed("\x1b[?5h");
    v.flushAnswers();
    EXPECT_EQ(at(0), v.foreColor());
    EXPECT_EQ(at(1), v.backColor()); // reverse on a reversed screen
    // Column 5 was never written; the reversal must reach untouched cells as well.
    EXPECT_EQ(at(5), v.foreColor());
    v.feed("\x1b[?5l");
    v.flushAnswers();
    EXPECT_EQ(at(0), v.backColor());
    EXPECT_EQ(at(1), v.foreColor());
}

TEST(TerminalVt100, ReturnSendsCrLfInNewLineMode)
{
    TerminalViewControl v;
    QList<QByteArray> sent;
    QObject::connect(&v, &TerminalViewControl::sendData, [&](const QByteArray &b) { sent << b; });
    QTest::keyClick(&v, Qt::Key_Return);
    QTest::keyClick(&v, Qt::Key_Enter, Qt::KeypadModifier);
    v.feed("\x1b[20h");
    QTest::keyClick(&v, Qt::Key_Return);
    QTest::keyClick(&v, Qt::Key_Enter, Qt::KeypadModifier);
    // With the application keypad on, keypad Enter sends its own sequence even though new-line
    // mode is still set.
    v.feed("\x1b=");
    QTest::keyClick(&v, Qt::Key_Enter, Qt::KeypadModifier); // application keypad
    v.feed("\x1b>\x1b[20l");
    QTest::keyClick(&v, Qt::Key_Return);
    EXPECT_EQ(sent, (QList<QByteArray>{"\r", "\r", "\r\n", "\r\n", "\x1bOM", "\r"}));
    EXPECT_EQ(v.returnSequence(), QByteArray("\r"));
}

// Answers wait for the frame timer; a key typed meanwhile goes after them, and each
// answer goes once.
TEST(TerminalVt100, AnswersGoOnceAndBeforeKeysTypedAfterTheQuestion)
{
    TerminalViewControl v;
    QList<QByteArray> sent;
    QObject::connect(&v, &TerminalViewControl::sendData, [&](const QByteArray &b) { sent << b; });
    v.feed("\x1b[6n");
    // The key pushes out the waiting cursor report first, as a send of its own.
    QTest::keyClick(&v, Qt::Key_A);
    // Two answers waiting together leave in one send, hence the single joined entry in the
    // expected list.
    v.feed("\x1b[5n\x1b[0x");
    QTest::keyClick(&v, Qt::Key_Up);
    v.feed("\x1b[c");
    // Created after the question, so it counts only later sends. No event loop runs in between, so
    // the timer cannot fire before the spy listens.
    QSignalSpy more(&v, &TerminalViewControl::sendData);
    ASSERT_TRUE(more.wait(5000)); // the frame timer sends the last answer
    // A further key shows that the answer sent by the timer is not sent again.
    QTest::keyClick(&v, Qt::Key_B);
    EXPECT_EQ(sent, (QList<QByteArray>{"\x1b[1;1R", "a", "\x1b[0n\x1b[2;1;1;128;128;1;0x", "\x1b[A",
                                       "\x1b[?1;2c", "b"}));
}

} // namespace
