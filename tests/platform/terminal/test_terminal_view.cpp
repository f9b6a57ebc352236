/*
 * Feeds raw host bytes to a terminal view and checks what comes back: row text, cells with their
 * colours, the back-log, selections, key bytes and painted pixels. Screen rows count from 0 at the
 * top and back-log rows from -1, the newest, downwards, so one row number can address both. Many
 * tests share a fixture with a screen of 5 rows by 10 columns, small enough to work out wraps and
 * scrolls by hand. The key tests set an emulation, a terminal type and modes first, and then ask
 * for a key's bytes or click it. The last test gives the same bytes to two views, whole to one and
 * in small slices to the other, and compares their dumps.
 */
#include "platform/terminal/TerminalKeyTranslator.h"
#include "platform/terminal/TerminalViewControl.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Key = TerminalKeyTranslator;

// A view of a known size fed with raw bytes, read back row by row.
class TerminalView : public ::testing::Test
{
protected:
    // The back-log size is set here so that scrolled rows are kept; tests about its limits set a
    // smaller one before they feed lines.
    TerminalView()
    {
        view.setScreenSize(5, 10);
        view.setBackLogSize(100);
    }

    // Trimming takes blanks off both ends and turns a blank row and a row that does not exist into
    // equal empty strings. Tests that care about padding, leading blanks or a missing row call
    // rowText themselves.
    QString row(int r) const { return view.rowText(r).trimmed(); }

    void feedLines(int first, int last)
    {
        for (int i = first; i <= last; ++i)
            view.feed("line " + QByteArray::number(i) + "\r\n");
    }

    // The test framework builds a new fixture for each test, so no pen, mode or back-log carries
    // over from one test to the next.
    TerminalViewControl view;
};

TEST_F(TerminalView, RowsArePaddedToTheirWidthAndOutOfRangeRowsAreEmpty)
{
    view.feed("ab");
    EXPECT_EQ(view.rowText(0), QStringLiteral("ab        "));
    EXPECT_EQ(view.rowText(4), QString(10, QLatin1Char(' ')));
    // A null string marks a row that does not exist, which tells it from a blank row of ten
    // spaces.
    EXPECT_TRUE(view.rowText(5).isNull());
    EXPECT_TRUE(view.rowText(-1).isNull());
}

// One run of bytes with the screen it must leave. The list needs exactly five rows, because it is
// compared whole with the five rows read back.
struct ScreenCase
{
    const char *name;
    QByteArray bytes;
    QStringList rows; // trimmed rows 0..4
};

TEST_F(TerminalView, SequencesMoveTheCursorEraseAndScroll)
{
    const ScreenCase cases[] = {
        {"absolute move", "abc\x1b[2;5HX", {"abc", "X", "", "", ""}},
        {"relative moves", "\x1b[3;3HA\x1b[AB\x1b[2DC\x1b[2BD\x1b[CE", {"", "CB", "A", "D E", ""}},
        {"carriage return, backspace, tab", "abcd\rX\bY\tZ", {"Ybcd    Z", "", "", "", ""}},
        {"erase to end of line", "abcdef\x1b[1;3H\x1b[K", {"ab", "", "", "", ""}},
        {"erase to start of line", "abcdef\x1b[1;3H\x1b[1K", {"def", "", "", "", ""}},
        {"erase whole screen", "ab\r\ncd\x1b[2J", {"", "", "", "", ""}},
        {"erase below", "a\r\nb\r\nc\x1b[2;1H\x1b[J", {"a", "", "", "", ""}},
        {"scroll region keeps the rows outside it", "1\r\n2\r\n3\r\n4\r\n5\x1b[2;4r\x1b[4;1H\n\n",
         {"1", "4", "", "", "5"}},
        {"reverse index at the top of a region", "1\r\n2\r\n3\x1b[2;3r\x1b[2;1H\x1bM", {"1", "", "2", "", ""}},
        {"insert and delete characters", "abcdef\x1b[1;2H\x1b[2@\x1b[1;5H\x1b[P", {"a  bdef", "", "", "", ""}},
        {"insert line", "a\r\nb\r\nc\x1b[2;1H\x1b[L", {"a", "", "b", "c", ""}},
    };
    for (const ScreenCase &c : cases) {
        // A new view for each case, since a cursor position or scroll region left by one would
        // change the result of the next.
        TerminalViewControl v;
        v.setScreenSize(5, 10);
        v.feed(c.bytes);
        QStringList got;
        // Trimming also drops leading blanks: after erasing to the start of the line the row holds
        // three blanks and def, and compares as def.
        for (int r = 0; r < 5; ++r)
            got << v.rowText(r).trimmed();
        EXPECT_EQ(got, c.rows) << c.name;
    }
}

TEST_F(TerminalView, LongLinesWrapAtTheLastColumn)
{
    // Eighteen characters on ten columns: ten fill row 0 and the other eight go to row 1.
    view.feed("0123456789abcdeXYZ");
    EXPECT_EQ(view.rowText(0), QStringLiteral("0123456789"));
    EXPECT_EQ(row(1), QStringLiteral("abcdeXYZ"));
    // Exactly a full row followed by CR LF takes one row, not two.
    view.feed("\r\n0123456789\r\nnext");
    // The wrap waits for another character. After the tenth digit the cursor is still on row 2, so
    // CR LF leads to row 3; wrapping at once would have put "next" on row 4.
    EXPECT_EQ(row(2), QStringLiteral("0123456789"));
    EXPECT_EQ(row(3), QStringLiteral("next"));
}

TEST_F(TerminalView, ColoursAndAttributesAreKeptPerCell)
{
    // 31 and 42 select palette entries 1 and 2. The leading 0 before B clears A's attributes; C's
    // sequence has no 0, so it replaces the foreground of B and adds italic to a pen without
    // attributes.
    view.feed("\x1b[1;4;7;31;42mA\x1b[0;38;5;196mB\x1b[38;2;10;20;30;3mC\x1b[0mD");
    const TerminalCell a = view.cell(0, 0);
    EXPECT_EQ(a.ch, U'A');
    EXPECT_EQ(a.flags, TerminalCell::Bold | TerminalCell::Underline | TerminalCell::Reverse);
    // The colour type is a union, so its kind is asserted before idx or the rgb parts are read.
    ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&a.fg));
    EXPECT_EQ(a.fg.indexed.idx, 1);
    ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&a.bg));
    EXPECT_EQ(a.bg.indexed.idx, 2);
    const TerminalCell b = view.cell(0, 1);
    EXPECT_EQ(b.flags, 0);
    EXPECT_EQ(b.fg.indexed.idx, 196);
    const TerminalCell c = view.cell(0, 2);
    EXPECT_EQ(c.flags, TerminalCell::Italic);
    ASSERT_TRUE(VTERM_COLOR_IS_RGB(&c.fg));
    EXPECT_EQ(c.fg.rgb.red, 10);
    EXPECT_EQ(c.fg.rgb.blue, 30);
    const TerminalCell d = view.cell(0, 3);
    EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_FG(&d.fg));
    EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_BG(&d.bg));

    // The look survives the trip into the back-log.
    view.feed("\r\n\r\n\r\n\r\n\r\n");
    // The cursor was on row 0: four of the five line feeds take it to the bottom row and the fifth
    // scrolls one row out.
    ASSERT_EQ(view.backLogLines(), 1);
    const TerminalCell old = view.cell(-1, 0);
    EXPECT_EQ(old.ch, U'A');
    EXPECT_EQ(old.flags, a.flags);
    EXPECT_EQ(old.bg.indexed.idx, 2);
    // Cell 2 is C, whose green part was 20; the colour comes back as RGB, not as a near palette
    // entry.
    EXPECT_EQ(view.cell(-1, 2).fg.rgb.green, 20);
    const TerminalCell plain = view.cell(-1, 3);
    EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_FG(&plain.fg));
}

TEST_F(TerminalView, ScrolledLinesGoToTheBackLogNewestAtMinusOne)
{
    feedLines(1, 10); // ten lines and an empty cursor row on a five-row screen
    // Eleven rows used, less the five on the screen, makes six.
    ASSERT_EQ(view.backLogLines(), 6);
    EXPECT_EQ(row(-6), QStringLiteral("line 1"));
    EXPECT_EQ(row(-1), QStringLiteral("line 6"));
    EXPECT_EQ(row(0), QStringLiteral("line 7"));
    EXPECT_EQ(view.rowText(-1).size(), 10); // trailing blanks kept
    // Row -6 is the oldest, so -7 is one step past the end and gives a null string.
    EXPECT_TRUE(view.rowText(-7).isNull());
}

TEST_F(TerminalView, TheBackLogKeepsOnlyTheNewestLinesOfItsSize)
{
    view.setBackLogSize(3);
    feedLines(1, 10);
    ASSERT_EQ(view.backLogLines(), 3);
    EXPECT_EQ(row(-3), QStringLiteral("line 4"));
    EXPECT_EQ(row(-1), QStringLiteral("line 6"));
    view.setBackLogSize(2); // shrinking drops the oldest
    EXPECT_EQ(view.backLogLines(), 2);
    EXPECT_EQ(row(-2), QStringLiteral("line 5"));
    // With size 0 the lines already held go, and the rows that the next two lines scroll out are
    // not kept.
    view.setBackLogSize(0);
    feedLines(11, 12);
    EXPECT_EQ(view.backLogLines(), 0);
}

TEST_F(TerminalView, BlankingBackLogRowsKeepsThemInPlace)
{
    feedLines(1, 10);
    // Blanking overwrites a row where it stands, so the count stays at six and the row numbers do
    // not shift while the loop runs.
    for (int r = -view.backLogLines(); r <= -1; ++r)
        view.blankRow(r);
    // Clearing the screen must not push its rows into the back-log, or the count below would
    // exceed six.
    view.clear();
    EXPECT_EQ(view.backLogLines(), 6);
    EXPECT_EQ(view.rowText(-3), QString(10, QLatin1Char(' ')));
    EXPECT_EQ(row(0), QString());
    view.feed("x");
    EXPECT_EQ(row(0), QStringLiteral("x")); // clear homes the cursor
}

TEST_F(TerminalView, BlankingAScreenRowLeavesTheCursorWhereItWas)
{
    view.feed("a\r\nb\r\nc");
    view.blankRow(1);
    // The cursor stood after c on row 2. Had blanking row 1 moved it, d would have landed
    // somewhere other than beside c.
    view.feed("d");
    EXPECT_EQ(row(0), QStringLiteral("a"));
    EXPECT_EQ(row(1), QString());
    EXPECT_EQ(row(2), QStringLiteral("cd"));
}

TEST_F(TerminalView, ResizingKeepsTheContent)
{
    // Three lines and the tail take rows 0 to 3, with the cursor on row 3 and row 4 blank.
    feedLines(1, 3);
    view.feed("tail");
    view.setRows(2); // rows above the cursor move into the back-log
    EXPECT_EQ(row(1), QStringLiteral("tail"));
    EXPECT_EQ(row(0), QStringLiteral("line 3"));
    EXPECT_EQ(view.backLogLines(), 2);
    view.setRows(6); // and come back when there is room again
    EXPECT_EQ(view.backLogLines(), 0);
    EXPECT_EQ(row(0), QStringLiteral("line 1"));
    EXPECT_EQ(row(3), QStringLiteral("tail"));
    view.setColumns(20);
    EXPECT_EQ(view.rowText(3), QStringLiteral("tail") + QString(16, QLatin1Char(' ')));
    view.feed("-0123456789abcdef");
    // Seventeen characters follow the four of "tail" on a row of twenty: sixteen fit, and the f
    // wraps to the next row.
    EXPECT_EQ(row(3), QStringLiteral("tail-0123456789abcde"));
}

TEST_F(TerminalView, SelectionAcrossTheBackLogBoundary)
{
    feedLines(1, 10);
    // The arguments are column and row of the start, then column and row of the end, the end
    // column not included. From row -1 this takes columns 2 to 9, blanks included, and from row 0
    // columns 0 to 3.
    view.select(2, -1, 4, 0);
    EXPECT_EQ(view.selectedText(), QStringLiteral("ne 6    \r\nline\r\n"));
    // The selection stays on its text when more lines scroll.
    feedLines(11, 12);
    // Two more lines have scrolled, so the same text now lies on rows -3 and -2: the selection
    // follows the text and not the row numbers it was given.
    EXPECT_EQ(view.selectedText(), QStringLiteral("ne 6    \r\nline\r\n"));
    // Reversed ends give the same text; one row within a line has no padding.
    view.select(4, -3, 2, -3);
    EXPECT_EQ(view.selectedText(), QStringLiteral("ne\r\n"));
    view.select(3, 0, 3, 0);
    // Equal ends select nothing, not even a line end.
    EXPECT_EQ(view.selectedText(), QString());
    view.select(5, -1, 0, 0); // up to the start of a row: that row is not part of it
    EXPECT_EQ(view.selectedText(), QStringLiteral("8    \r\n"));
    view.clearSelection();
    EXPECT_EQ(view.selectedText(), QString());
}

TEST_F(TerminalView, SelectingTheWholeScreenGivesEveryRowPadded)
{
    view.feed("a\r\nb");
    // The end lies at row 5, one past the bottom row, and still adds no sixth line to the text.
    view.select(0, 0, view.columns(), view.rows());
    const QString pad(9, QLatin1Char(' '));
    const QString blank(10, QLatin1Char(' '));
    EXPECT_EQ(view.selectedText(), "a" + pad + "\r\nb" + pad + "\r\n" + blank + "\r\n" + blank
                                       + "\r\n" + blank + "\r\n");
    EXPECT_EQ(view.selectedText(), view.screenText());
}

TEST_F(TerminalView, SelectionOfRowsThatLeftTheBackLogIsCut)
{
    view.setBackLogSize(2);
    feedLines(1, 6);
    view.select(0, -2, 4, -1);
    EXPECT_EQ(view.selectedText(), QStringLiteral("line 1    \r\nline\r\n"));
    feedLines(7, 7); // the first selected row is dropped
    EXPECT_EQ(view.selectedText(), QStringLiteral("line\r\n"));
}

// A key under one emulation, one announced type name and one set of modes. The emulation and the
// name are separate because either can change the bytes: F5 under VT100 is ESC O t when announced
// as vt100 and ESC [ 1 5 ~ when announced as xterm.
struct KeyCase
{
    const char *name;
    TerminalEmulation emulation;
    const char *announced;
    // Bytes fed before the key is asked for; empty leaves the modes as they start.
    QByteArray modes;
    // A key constant with the modifier constants added to it; function keys count on from F1, so
    // F5 is F1 + 4.
    int code;
    QByteArray bytes;
};

TEST(TerminalKeys, KeysFollowTheAnnouncedTypeAndTheHostsModes)
{
    const auto vt = TerminalEmulation::VT100;
    const auto linux = TerminalEmulation::Linux;
    const auto ansi = TerminalEmulation::Ansi;
    // Sets application cursor mode, in which plain cursor keys and Home begin with ESC O instead
    // of ESC [. With a modifier the sequence keeps its ESC [ form, since it has to carry a
    // parameter.
    const QByteArray appCursor = "\x1b[?1h";
    // The modifier parameter is 1, plus 1 for Shift, 2 for Alt and 4 for Ctrl: Ctrl+Up has 5,
    // Alt+F4 has 3 and Shift+F5 has 2. The linux rows have no such parameter: Alt puts an ESC in
    // front, Shift moves F1 on to F11, and Ctrl+Up sends the same as Up.
    const KeyCase cases[] = {
        {"up", vt, "vt100", "", Key::Up, "\x1b[A"},
        {"up, application cursor", vt, "vt100", appCursor, Key::Up, "\x1bOA"},
        {"left, application cursor", vt, "vt100", appCursor, Key::Left, "\x1bOD"},
        {"home", vt, "vt100", "", Key::Home, "\x1b[H"},
        {"home, application cursor", vt, "vt100", appCursor, Key::Home, "\x1bOH"},
        {"ctrl up", vt, "vt100", "", Key::Up + Key::Ctrl, "\x1b[1;5A"},
        {"ctrl up, application cursor", vt, "vt100", appCursor, Key::Up + Key::Ctrl, "\x1b[1;5A"},
        {"tab", vt, "vt100", "", Key::Tab, "\t"},
        {"shift tab", vt, "vt100", "", Key::Tab + Key::Shift, "\x1b[Z"},
        {"page up", vt, "vt100", "", Key::PageUp, "\x1b[5~"},
        {"insert", vt, "vt100", "", Key::Insert, "\x1b[2~"},
        {"delete", vt, "vt100", "", Key::Delete, "\x1b[3~"},
        {"F1", vt, "vt100", "", Key::F1, "\x1bOP"},
        {"F5", vt, "vt100", "", Key::F1 + 4, "\x1bOt"},
        {"F10", vt, "vt100", "", Key::F1 + 9, "\x1bOx"},
        {"F11, which the vt100 lacks", vt, "vt100", "", Key::F1 + 10, "\x1b[23~"},
        {"F12", vt, "vt100", "", Key::F12, "\x1b[24~"},
        {"shift F5, which the vt100 lacks", vt, "vt100", "", Key::F1 + 4 + Key::Shift, "\x1b[15;2~"},
        {"alt F4", vt, "vt100", "", Key::F1 + 3 + Key::Alt, "\x1b[1;3S"},
        {"windows key", vt, "vt100", "", Key::LeftWindows, ""},
        {"applications key", vt, "vt100", "", Key::Applications, ""},
        {"VT100 announced in capitals", vt, "VT100", "", Key::F1 + 4, "\x1bOt"},
        {"VT100 announcing xterm", vt, "xterm", "", Key::F1 + 4, "\x1b[15~"},
        {"VT100 announcing a type without a table", vt, "xterm-256color", "", Key::F1 + 4, "\x1b[15~"},
        {"linux up", linux, "linux", "", Key::Up, "\x1b[A"},
        {"linux up, application cursor", linux, "linux", appCursor, Key::Up, "\x1bOA"},
        {"linux home", linux, "linux", "", Key::Home, "\x1b[1~"},
        {"linux end", linux, "linux", "", Key::End, "\x1b[4~"},
        {"linux F1", linux, "linux", "", Key::F1, "\x1b[[A"},
        {"linux F5", linux, "linux", "", Key::F1 + 4, "\x1b[[E"},
        {"linux F6", linux, "linux", "", Key::F1 + 5, "\x1b[17~"},
        {"linux shift F1 is F11", linux, "linux", "", Key::F1 + Key::Shift, "\x1b[23~"},
        {"linux ctrl shift F3 is F13", linux, "linux", "", Key::F1 + 2 + Key::Ctrl + Key::Shift, "\x1b[25~"},
        {"linux shift F12, which the console lacks", linux, "linux", "", Key::F12 + Key::Shift, "\x1b[24~"},
        {"linux shift tab", linux, "linux", "", Key::Tab + Key::Shift, "\x1b\t"},
        {"linux ctrl up", linux, "linux", "", Key::Up + Key::Ctrl, "\x1b[A"},
        {"linux alt left", linux, "linux", "", Key::Left + Key::Alt, "\x1b\x1b[D"},
        {"linux alt shift F1", linux, "linux", "", Key::F1 + Key::Alt + Key::Shift, "\x1b\x1b[23~"},
        {"linux announcing a type without a table", linux, "linux-16color", "", Key::Home, "\x1b[1~"},
        {"linux announcing none", linux, "none", "", Key::Home, "\x1b[1~"},
        {"ansi insert", ansi, "ansi", "", Key::Insert, "\x1b[L"},
        {"ansi F5, which the ansi type lacks", ansi, "ansi", "", Key::F1 + 4, "\x1b[15~"},
        {"none up", TerminalEmulation::None, "none", appCursor, Key::Up, "\x1b[A"},
        {"none F5", TerminalEmulation::None, "none", "", Key::F1 + 4, "\x1bOt"},
    };
    for (const KeyCase &c : cases) {
        TerminalViewControl v;
        // The emulation has to be set before the modes are fed, because it decides whether they
        // are obeyed: with None, the application cursor sequence leaves Up at ESC [ A.
        v.setEmulation(c.emulation);
        v.setTerminalType(QString::fromLatin1(c.announced));
        v.feed(c.modes);
        // An empty result is a proper answer, expected for the windows and applications keys.
        EXPECT_EQ(v.keySequence(c.code), c.bytes) << c.name;
    }
}

// The codes are written as plain numbers, so renumbering the constants fails here even where the
// table above, built from those constants, would still pass.
TEST(TerminalKeys, QtKeysMapToTerminalKeyCodes)
{
    // Qt reports Shift+Tab as a key of its own, Key_Backtab.
    EXPECT_EQ(Key::keyCode(Qt::Key_Backtab, Qt::ShiftModifier), 16385);
    EXPECT_EQ(Key::keyCode(Qt::Key_Up, Qt::ControlModifier), 4101);
    EXPECT_EQ(Key::keyCode(Qt::Key_F4, Qt::AltModifier), 8210);
    EXPECT_EQ(Key::keyCode(Qt::Key_Delete, Qt::NoModifier), 11);
    // Zero means that the key has no terminal key code, as with a letter, even when Ctrl is held.
    EXPECT_EQ(Key::keyCode(Qt::Key_A, Qt::ControlModifier), 0);
}

TEST(TerminalKeys, TypedKeysComeOutAsBytesToSend)
{
    TerminalViewControl v;
    QSignalSpy sent(&v, &TerminalViewControl::sendData);
    QTest::keyClick(&v, Qt::Key_Up);
    QTest::keyClick(&v, Qt::Key_A);
    // Two modes in one feed: ESC [ ? 1 h for the cursor keys and ESC = for the keypad. The later
    // ESC > ends the keypad mode, so the same keypad 5 sends ESC O u first and a plain 5
    // afterwards.
    v.feed("\x1b[?1h\x1b=");
    QTest::keyClick(&v, Qt::Key_Down);
    QTest::keyClick(&v, Qt::Key_5, Qt::KeypadModifier);
    v.feed("\x1b>");
    QTest::keyClick(&v, Qt::Key_5, Qt::KeypadModifier);
    // Five clicks, each a press and a release, give five signals, so a release sends nothing. The
    // count is asserted first because the lines below index into the list.
    ASSERT_EQ(sent.size(), 5);
    EXPECT_EQ(sent[0][0].toByteArray(), QByteArray("\x1b[A"));
    EXPECT_EQ(sent[1][0].toByteArray(), QByteArray("a"));
    EXPECT_EQ(sent[2][0].toByteArray(), QByteArray("\x1bOB"));
    EXPECT_EQ(sent[3][0].toByteArray(), QByteArray("\x1bOu"));
    EXPECT_EQ(sent[4][0].toByteArray(), QByteArray("5"));

    // A key-press handler that sends the character itself keeps the view from sending it.
    sent.clear();
    // The key is passed by reference, and setting it to 0 cancels it. A lambda connected without a
    // receiver object runs inside the emit, so the change is there when the view looks at the key
    // again.
    QObject::connect(&v, &TerminalViewControl::keyPressed, [](int &k) { k = 0; });
    QTest::keyClick(&v, Qt::Key_B);
    EXPECT_EQ(sent.size(), 0);
}

TEST_F(TerminalView, AnswersToTheHostComeOutAsBytesToSend)
{
    QSignalSpy sent(&view, &TerminalViewControl::sendData);
    view.feed("ab\x1b[6n");
    // The spy's wait succeeds only for a signal that arrives during the wait. The answer must
    // therefore come from the event loop after feed has returned; one sent from within feed would
    // make this time out.
    ASSERT_TRUE(sent.wait(5000));
    // Two characters were written on the first line, so the cursor reports row 1, column 3,
    // counted from 1.
    EXPECT_EQ(sent[0][0].toByteArray(), QByteArray("\x1b[1;3R"));
    view.feed("\x1b[c");
    ASSERT_TRUE(sent.wait(5000));
    ASSERT_EQ(sent.size(), 2);
    EXPECT_TRUE(sent[1][0].toByteArray().startsWith("\x1b[?"));
}

TEST_F(TerminalView, EveryByteValueIsShownAsItsLatin1Character)
{
    QByteArray all;
    for (int b = 0xa0; b <= 0xff; ++b)
        all += char(b);
    // Wide enough for the 96 characters from 0xa0 to 0xff and the six bytes after them on one row.
    view.setColumns(110);
    // The literal is split before 1mX because a hex escape takes in all the hex digits that
    // follow, and the 1 would become part of it.
    view.feed(all + "\x80\x85\x9b" + "1mX");
    QString expected;
    for (int b = 0xa0; b <= 0xff; ++b)
        expected += QChar(b);
    expected += QChar(0x80);
    expected += QChar(0x85);
    expected += QChar(0x9b);
    expected += QStringLiteral("1mX");
    // 96 and 6 make 102 characters, so eight blanks fill the row.
    expected += QString(110 - expected.size(), QLatin1Char(' '));
    // The full row is compared because trimming would also strip the no-break space at 0xa0, the
    // first character.
    EXPECT_EQ(view.rowText(0), expected);
    // 0x9b is the 8-bit form of ESC [. Taken as such, 1m would turn on bold and the X would stand
    // at column 98 with that flag.
    EXPECT_EQ(view.cell(0, 98).flags, 0); // 0x9b did not start a sequence
    view.feed("\r\n\r\n\r\n\r\n\r\n");
    EXPECT_EQ(view.rowText(-1), expected);
}

TEST_F(TerminalView, IgnoringEscapeCodesShowsTheTextAlone)
{
    for (TerminalViewControl *v : {&view}) {
        v->setIgnoreEscapeCodes(true);
        // The colour sequence at the end is cut between two feeds, so the filter has to remember
        // that it is inside a sequence when the next bytes arrive.
        v->feed("a\x1b[31mb\x1b]0;title\x07" "c\x1b[3");
        // The q after ESC ( 0 must stay a letter: had the charset change been obeyed, it would
        // show as a line-drawing character. The device control string is dropped up to its ESC
        // backslash, and the text goes on with the exclamation mark.
        v->feed("2mdone\x1b(0q\x1bP1$r\x1b\\!\r\nnext");
        EXPECT_EQ(row(0), QStringLiteral("abcdoneq!"));
        EXPECT_EQ(row(1), QStringLiteral("next"));
        const TerminalCell b = v->cell(0, 1);
        EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_FG(&b.fg));
    }
    // Without an emulation escape sequences are not obeyed either.
    TerminalViewControl none;
    none.setEmulation(TerminalEmulation::None);
    // The erase sequence is swallowed and not carried out: x is still there and y follows it.
    none.feed("x\x1b[2Jy");
    EXPECT_EQ(none.rowText(0).trimmed(), QStringLiteral("xy"));
}

TEST_F(TerminalView, LinuxPaletteSequencesDoNotSwallowText)
{
    view.setEmulation(TerminalEmulation::Linux);
    // The Linux palette sequence ESC ] P takes exactly seven hex digits and has no terminator.
    // Here they are 0 to 6, so the b is text although it is a hex digit too. Read as an ordinary
    // title sequence, it would swallow everything up to the next BEL.
    view.feed("a\x1b]P0123456b\x1b]");
    // ESC ] R resets the palette and ends at the R, even with the sequence cut between two feeds.
    // An ordinary title sequence ended by BEL follows, to show that this form still works.
    view.feed("Rc\x1b]0;t\x07" "d\x1b[1mE");
    EXPECT_EQ(row(0), QStringLiteral("abcdE"));
    EXPECT_TRUE(view.cell(0, 4).flags & TerminalCell::Bold);
    // An escape held back at a switch of emulation is not lost.
    view.feed("\x1b");
    // The lone ESC from the last feed is still pending here; if the switch lost it, [4mU would
    // appear as text.
    view.setEmulation(TerminalEmulation::VT100);
    view.feed("[4mU");
    EXPECT_EQ(row(0), QStringLiteral("abcdEU"));
    EXPECT_TRUE(view.cell(0, 5).flags & TerminalCell::Underline);
}

TEST_F(TerminalView, DrawsCellsWithTheirColoursAndTheCursor)
{
    // A fixed background gives the default cell a known colour to compare with.
    view.setBackColor(QColor(0, 0, 0));
    view.resize(view.sizeHint());
    // Blanks have no glyph, so the middle of a cell shows its background alone. Columns 0 and 1
    // are green, 2 is default and 3 is reversed; the cursor rests on column 4, clear of the cells
    // that are checked.
    view.feed("\x1b[48;2;10;200;30m  \x1b[0m \x1b[7m \x1b[0m");
    view.show();
    QImage img = view.viewport()->grab().toImage();
    const int w = view.cellWidth(), h = view.cellHeight();
    EXPECT_EQ(img.pixelColor(w / 2, h / 2), QColor(10, 200, 30));
    EXPECT_EQ(img.pixelColor(2 * w + w / 2, h / 2), QColor(0, 0, 0));
    EXPECT_EQ(img.pixelColor(3 * w + w / 2, h / 2), view.foreColor()); // reverse video
    // The view is fed while hidden and shows everything when shown again.
    view.hide();
    view.feed("\x1b[2;1H\x1b[48;2;200;0;0m \x1b[0m");
    view.show();
    img = view.viewport()->grab().toImage();
    // The block was written to row 1 while the view was hidden, so its middle is one and a half
    // cell heights down.
    EXPECT_EQ(img.pixelColor(w / 2, h + h / 2), QColor(200, 0, 0));
}

TEST_F(TerminalView, MouseDragSelectsAndReportsTheRegion)
{
    view.resize(view.sizeHint());
    view.show();
    feedLines(1, 10);
    QSignalSpy changed(&view, &TerminalViewControl::selectionChanged);
    QWidget *vp = view.viewport();
    const int w = view.cellWidth(), h = view.cellHeight();
    // The press falls in column 0 of row 0. The release at four cell widths is the left edge of
    // column 4, which as an end column leaves four characters selected.
    QTest::mousePress(vp, Qt::LeftButton, {}, QPoint(0, h / 2));
    QTest::mouseMove(vp, QPoint(4 * w, h + h / 2));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(4 * w, h + h / 2));
    ASSERT_EQ(changed.size(), 1);
    // The signal carries start column, start row, end column and end row.
    EXPECT_EQ(changed[0], (QList<QVariant>{0, 0, 4, 1}));
    EXPECT_EQ(view.selectedText(), QStringLiteral("line 7    \r\nline\r\n"));

    // Dragging above the top row carries the selection into the back-log.
    QTest::mousePress(vp, Qt::LeftButton, {}, QPoint(2 * w, h / 2));
    // A point above the viewport scrolls the view back while the drag goes on; by the end of these
    // steps it is two rows up.
    QTest::mouseMove(vp, QPoint(0, -5));
    QTest::mouseMove(vp, QPoint(0, -5));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(0, -5));
    ASSERT_EQ(changed.size(), 2);
    // The drag ran upwards, but the region is reported from its upper end: the start is where the
    // pointer ended, and the press at column 2 of row 0 becomes the end.
    EXPECT_EQ(changed[1], (QList<QVariant>{0, -2, 2, 0}));
    EXPECT_EQ(view.topRow(), -2);
    EXPECT_EQ(view.selectedText(), QStringLiteral("line 5    \r\nline 6    \r\nli\r\n"));
}

TEST_F(TerminalView, ShowingABackLogRowScrollsTheViewBack)
{
    view.resize(view.sizeHint());
    view.show();
    feedLines(1, 10);
    view.showRow(-5);
    EXPECT_EQ(view.topRow(), -5);
    feedLines(11, 11); // what the user looks at stays in place
    // The same text is now one row further back, so the top row number goes down by one although
    // the picture does not move.
    EXPECT_EQ(view.topRow(), -6);
    view.showRow(-2);
    // With -6 at the top, five rows reach down to -2, so the row asked for is already the lowest
    // one showing and nothing moves.
    EXPECT_EQ(view.topRow(), -6); // already in view
    view.showRow(0);
    EXPECT_EQ(view.topRow(), 0);
    view.showRow(-100);
    // A row beyond the oldest stops at the oldest instead of scrolling past it.
    EXPECT_EQ(view.topRow(), -view.backLogLines());
}

} // namespace

namespace {

// Everything a view holds: back-log and screen rows with the look of every cell.
QStringList dump(const TerminalViewControl &v)
{
    // The row count of the back-log comes first, so two views that differ in length differ in the
    // first line of the dump.
    QStringList out;
    out << QStringLiteral("backlog %1").arg(v.backLogLines());
    for (int r = -v.backLogLines(); r < v.rows(); ++r) {
        QString looks;
        const QString text = v.rowText(r);
        for (int c = 0; c < text.size(); ++c) {
            const TerminalCell cell = v.cell(r, c);
            // For each cell this records the flags and the kind of each colour, default, indexed
            // or RGB, but not the colour's value.
            looks += QStringLiteral("%1.%2.%3 ").arg(cell.flags).arg(cell.fg.type).arg(cell.bg.type);
        }
        out << QStringLiteral("%1|%2|%3").arg(r).arg(text, looks);
    }
    return out;
}

// Lines begin with q because the line-drawing set shows that letter as a horizontal line, so a
// wrong character set changes the text. A width pads shorter lines with x: on the 12 columns used
// below, 12 fills a row exactly and 15 wraps.
QByteArray plainLines(int first, int last, int width = 0)
{
    QByteArray out;
    for (int i = first; i <= last; ++i) {
        QByteArray line = "q-line " + QByteArray::number(i);
        while (line.size() < width)
            line += 'x';
        out += line + "\r\n";
    }
    return out;
}

} // namespace

// A long run of plain lines may be taken in bulk; the result must be exactly what taking
// the same bytes in small pieces gives.
TEST(TerminalBulkInput, GivesTheSameScreenAndBackLogAsSmallPieces)
{
    const QByteArray many = plainLines(1, 200);
    QByteArray lfOnly;
    // Without a return each line starts in the column where the last one ended. On 12 columns "lf
    // 0" ends at column 4 and "lf 7" at column 8, so "lf 14" has room for four characters and its
    // last digit wraps.
    for (int i = 0; i < 150; ++i)
        lfOnly += "lf " + QByteArray::number(i * 7) + '\n';
    // Text with no line end at all, wrapping from row to row.
    QByteArray flat;
    // The numbered words make the rows differ from one another, so a row lost, doubled or shifted
    // shows up in the comparison.
    for (int i = 0; flat.size() < 3000; ++i)
        flat += "w" + QByteArray::number(i) + ' ';
    // The cases place long runs after, around or inside what could change their meaning: pens,
    // character sets, scroll regions, wrap modes, a pending wrap, the alternate screen and
    // unfinished sequences.
    const struct
    {
        const char *name;
        QByteArray bytes;
        // Small values test the dropping of old rows, and the large ones hold all the rows of the
        // longest inputs so that the whole of them is compared.
        int backLog;
    } cases[] = {
        {"text without line ends", flat + "end", 1000},
        {"text without line ends from mid-row", plainLines(1, 30) + "abc" + flat, 1000},
        {"text without line ends from the top", "\x1b[2J\x1b[H" + flat, 1000},
        {"text without line ends from mid-screen", plainLines(1, 30) + "\x1b[2;5H" + flat, 1000},
        {"text without line ends from the last column", plainLines(1, 30) + "\x1b[99;12H" + flat, 1000},
        {"text without line ends with a wrap pending", plainLines(1, 30) + QByteArray(12, 'z') + flat, 1000},
        {"lines after a double-width row", plainLines(1, 30) + "\x1b#6" + many, 1000},
        {"text without line ends, autowrap off", "\x1b[?7l" + flat + "\x1b[?7h" + flat, 1000},
        {"text without line ends and bare returns", QByteArray("a line longer than the screen\r").repeated(150), 1000},
        {"text without line ends, then lines", flat + plainLines(1, 100, 20) + flat, 1000},
        {"text without line ends on a double-width row", plainLines(1, 30) + "\x1b#6" + flat, 1000},
        {"text without line ends after a double-width row", "\x1b#6ab\r\n" + flat, 1000},
        {"coloured text without line ends", "\x1b[31m" + flat + "\x1b[0m" + flat, 1000},
        {"text without line ends after a coloured blank", "\x1b[44m \x1b[0m" + flat, 1000},
        {"text without line ends begun inside a sequence", plainLines(1, 30) + "\x1b[2;4r" + flat + "\x1b[r" + flat, 1000},
        {"text without line ends in a scroll region", plainLines(1, 30) + "\x1b[1;3r\x1b[3;1H" + flat, 1000},
        {"text without line ends on the alternate screen", "\x1b[?1049h" + flat + "\x1b[?1049l" + flat, 1000},
        {"latin-1 between text without line ends", flat + "caf\xe9" + flat, 1000},
        {"text without line ends and no back-log", flat, 0},
        {"text without line ends longer than one bulk", flat.repeated(20), 100000},
        {"plain lines after coloured ones", "\x1b[31mred\r\n\x1b[0m" + plainLines(1, 10) + many + "tail", 100},
        {"lines that fill the width", plainLines(1, 5) + plainLines(1, 200, 12), 1000},
        {"lines longer than the width wrap", plainLines(1, 5) + plainLines(1, 200, 15), 1000},
        {"line drawing set shifted in", plainLines(1, 30) + "\x1b(0" + many + "\x1b(B" + many, 1000},
        {"shift out to a line drawing G1", plainLines(1, 30) + "\x1b)0\x0e" + many + "\x0f" + many, 1000},
        {"shift out inside a sequence", plainLines(1, 30) + "\x1b)0\x1b[\x0em" + many + "\x1b(\x0f" "B" + many, 1000},
        {"a cancelled designation", plainLines(1, 30) + "\x1b(\x18" "0" + many, 1000},
        {"restored cursor brings back line drawing", "\x1b(0\x1b" "7\x1b(B" + plainLines(1, 30) + "\x1b" "8" + many, 1000},
        {"restored cursor brings back ASCII", "\x1b" "7\x1b(0" + plainLines(1, 30) + "\x1b" "8" + many, 1000},
        {"underscores in line drawing", plainLines(1, 30) + "\x1b(0" + QByteArray("_q_\r\n").repeated(60) + "\x1b(B" + many, 1000},
        {"column switch between runs", many + "\x1b[?3h" + many + "\x1b[?3l" + many, 1000},
        {"bold pen", plainLines(1, 30) + "\x1b[1m" + many, 1000},
        {"background pen", plainLines(1, 30) + "\x1b[44m" + many, 1000},
        {"scroll region", plainLines(1, 30) + "\x1b[2;4r\x1b[4;1H" + many, 1000},
        {"cursor above the bottom over old text", plainLines(1, 30) + "\x1b[H" + many, 1000},
        {"alternate screen", plainLines(1, 30) + "\x1b[?1049h" + many + "\x1b[?1049l" + many, 1000},
        {"inside an unterminated title", plainLines(1, 30) + "\x1b]0;title" + many + "\x07" + many, 1000},
        {"inside a device control string", plainLines(1, 30) + "\x1bP1$q" + many + "\x07" + many + "\x1b\\" + many, 1000},
        {"escape with an intermediate over a line end", plainLines(1, 30) + "\x1b$\r\n" + many, 1000},
        {"small back-log drops lines", many + many, 7},
        {"no back-log", many, 0},
        {"latin-1 text between", plainLines(1, 30) + "caf\xe9\r\n" + many, 1000},
        {"line feeds without returns step across and wrap", lfOnly + "end", 1000},
        {"a run ending on a line feed", lfOnly + "\x1b[1m!", 1000},
        {"returns that overwrite the row", plainLines(1, 30) + QByteArray("abcdefgh\rXY\n").repeated(150), 1000},
        {"bare returns and line feeds", QByteArray("\n\r\n\rq\n\n").repeated(100) + "end", 1000},
        {"a line as wide as the screen, then a line feed", QByteArray("0123456789ab\nq\n").repeated(100), 1000},
        {"autowrap off", "\x1b[?7l" + lfOnly + "\x1b[?7h" + lfOnly, 1000},
        {"autowrap set among other modes", "\x1b[?7;25l" + lfOnly + "\x1b[?25;7h" + lfOnly, 1000},
        {"new-line mode", "\x1b[20h" + lfOnly + "\x1b[20l" + lfOnly, 1000},
        {"insert mode over returns", "\x1b[4h" + QByteArray("abcdefgh\rXY\n").repeated(100) + "\x1b[4l" + many, 1000},
        {"soft reset", "\x1b[?7l\x1b[!p" + lfOnly, 1000},
        {"full reset", "\x1b[?7l\x1b" "c" + lfOnly, 1000},
        {"combining mark after a run", lfOnly + "\xcc\x81", 1000},
        {"a run longer than one bulk", QByteArray("x\n").repeated(9000) + lfOnly + "end", 20000},
    };
    for (const auto &c : cases) {
        // The height changes when scrolling begins: with one row the first line feed already
        // scrolls, while five rows leave room for regions and for cursor moves above the bottom.
        for (int rows : {1, 2, 5}) {
            TerminalViewControl bulk, pieces;
            for (TerminalViewControl *v : {&bulk, &pieces}) {
                v->setScreenSize(rows, 12);
                v->setBackLogSize(c.backLog);
                // Needed for the case with ESC [ ? 3 h and l, which asks for a change of column
                // count.
                v->setHostMayChangeColumns(true);
            }
            bulk.feed(c.bytes);
            // Slices of seven bytes cut through many lines and sequences, so state has to survive
            // from one feed to the next. The last slice may be shorter.
            for (qsizetype at = 0; at < c.bytes.size(); at += 7) {
                pieces.feed(c.bytes.mid(at, 7));
                pieces.backLogLines(); // taken in now
            }
            // The cursor, and the pen, end up in the same place too.
            for (TerminalViewControl *v : {&bulk, &pieces})
                v->feed("@\x1b[6n");
            // The @ fed last to both views lands at the cursor with the current pen, so a
            // difference in either becomes a difference in the dump.
            EXPECT_EQ(dump(bulk), dump(pieces)) << c.name << ", rows " << rows;
        }
    }
}
