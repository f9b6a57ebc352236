/*
 * These tests use a LineViewControl through its public methods and ask the Scintilla widget inside
 * it, by raw messages, for what the control does not tell: styles, margins, markers and rows.
 * Texts are bytes, and lines and columns count from 0. A long line is shown in several Scintilla
 * lines, called rows here, but must read as one line through the control. FakePrompts replaces the
 * dialogs, so a test sets its answers first, calls the view, and then looks at what the prompts
 * recorded.
 */
#include "platform/lineview/LineNumberArea.h"
#include "platform/lineview/LineViewControl.h"
#include "platform/lineview/LineViewPrompts.h"

#include <Qsci/qsciscintillabase.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QPageLayout>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPrinter>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace {

using Sci = QsciScintillaBase;

// Answers the view's questions as a test tells it to.
class FakePrompts : public LineViewPrompts
{
public:
    // Empty stands for a cancelled find dialog.
    QByteArray findAnswer;
    bool findMatchCase = false;
    int notFound = 0;
    QString pdfPath;
    bool acceptPrinter = true;
    bool printerDialogShown = false;
    std::optional<QPageLayout> chosenPage; // the page set-up's answer, none to cancel
    // The layout the printer had when the view handed it over, which shows whether an earlier page
    // set-up was carried along.
    QPageLayout printedPage;

    bool askFindText(QWidget *, QByteArray &text, bool &matchCase) override
    {
        if (findAnswer.isEmpty())
            return false;
        text = findAnswer;
        matchCase = findMatchCase;
        return true;
    }
    void showNotFound(QWidget *, const QByteArray &) override { ++notFound; }
    // Records what it was given before changing the printer, then sends the output to a PDF file
    // so that no real printer is needed. The answer comes last, so a refused print is recorded
    // too.
    bool setUpPrinter(QWidget *, QPrinter &printer, bool showDialog) override
    {
        printerDialogShown = showDialog;
        printedPage = printer.pageLayout();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdfPath);
        return acceptPrinter;
    }
    // Leaves the printer untouched when there is no answer, as a cancelled dialog would.
    bool setUpPage(QWidget *, QPrinter &printer) override
    {
        if (chosenPage)
            printer.setPageLayout(*chosenPage);
        return chosenPage.has_value();
    }
};

class LineView : public ::testing::Test
{
protected:
    LineView()
    {
        view.setPrompts(&prompts);
        view.resize(400, 300);
        view.show();
    }

    Sci *sci() { return view.findChild<Sci *>(); }
    long sciSend(unsigned msg, unsigned long w = 0, long l = 0) { return sci()->SendScintilla(msg, w, l); }

    // Styles everything not yet styled, as a repaint of the whole text would.
    int styleAt(int line, int column)
    {
        // Scintilla styles text lazily, so the style bytes past the styled end are not yet valid;
        // -1 runs the styling to the end of the text.
        sciSend(Sci::SCI_COLOURISE, sciSend(Sci::SCI_GETENDSTYLED), -1);
        // The line here is Scintilla's own, so this fits only texts whose lines are short enough
        // for one row.
        return static_cast<int>(sciSend(Sci::SCI_GETSTYLEAT, sciSend(Sci::SCI_POSITIONFROMLINE, line) + column));
    }

    // Holds NUL, CR and LF as well, which would show up any handling of the text as a C string or
    // any change of line ends. The counter is an int because 256 does not fit in a byte.
    static QByteArray allBytes()
    {
        QByteArray bytes;
        for (int b = 0; b < 256; ++b)
            bytes += static_cast<char>(b);
        return bytes;
    }

    // Declared before the view, so it is destroyed after it and the pointer given to setPrompts()
    // holds for the view's whole life.
    FakePrompts prompts;
    LineViewControl view;
};

} // namespace

TEST_F(LineView, EveryByteRoundTripsThroughAppendLinesCopyAndSave)
{
    const QByteArray all = allBytes();
    view.appendText(all.left(100));
    // The second piece continues the first; an append adds no line end of its own.
    view.appendText(all.mid(100));
    EXPECT_EQ(view.text(), all);
    EXPECT_EQ(view.textLength(), 256);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("view.txt"));
    ASSERT_TRUE(view.saveText(path));
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), all);
    // The folder does not exist, so the file cannot be opened and the save reports failure.
    EXPECT_FALSE(view.saveText(dir.filePath(QStringLiteral("missing/view.txt"))));

    view.selectAll();
    EXPECT_EQ(view.selectionSize(), 256);
    EXPECT_EQ(view.selectedText(), all);
    view.copy();
    // Latin-1 maps each byte to the character of the same code and back, so the comparison covers
    // all 256 values.
    EXPECT_EQ(QApplication::clipboard()->text().toLatin1(), all);
    // Emptied so that the next check sees what Ctrl+C put there and not the copy above.
    QApplication::clipboard()->clear();
    QTest::keyClick(sci(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text().toLatin1(), all);

    QByteArray line = all;
    // Without LF and CR, 254 of the 256 bytes remain, and the text below has exactly the one line
    // end put between its halves.
    line.replace('\n', "").replace('\r', "");
    view.setText(line + '\n' + line);
    EXPECT_EQ(view.lineCount(), 2);
    EXPECT_EQ(view.lineText(1), line);
    EXPECT_EQ(view.lineLength(0), 254);
    // The end column is exclusive: columns 250 to 254 are the last four bytes.
    view.select({1, 250, 1, 254});
    EXPECT_EQ(view.selectedText(), line.right(4));
    ASSERT_TRUE(view.insertLine(1, line));
    EXPECT_EQ(view.lineText(1), line);
    EXPECT_EQ(view.lineCount(), 3);
}

TEST_F(LineView, ColumnSelectionReadsAsRowsAndCanBeSwitchedOff)
{
    view.setText("abcdef\nghijkl\nmnopqr");
    sciSend(Sci::SCI_SETRECTANGULARSELECTIONANCHOR, 4);        // line 0, column 4
    sciSend(Sci::SCI_SETRECTANGULARSELECTIONCARET, 14 + 1);    // line 2, column 1
    // The selection was made from right to left, yet the range gives the smaller column first.
    EXPECT_EQ(view.selection(), (LineViewRange{0, 1, 2, 4}));
    EXPECT_EQ(view.selectedText(), QByteArray("bcd\nhij\nnop"));
    // Three rows of three bytes; the line ends that join the rows in selectedText() are not
    // counted.
    EXPECT_EQ(view.selectionSize(), 9);

    const int lineHeight = static_cast<int>(sciSend(Sci::SCI_TEXTHEIGHT, 0));
    // Makes a Ctrl+drag from the first line into the third and tells whether a rectangle came of
    // it. Setting the caret first drops the selection left by the drag before.
    const auto columnDrag = [&] {
        view.setCaret(0, 0);
        // Far enough apart in time not to make a double click.
        QTest::mousePress(sci()->viewport(), Qt::LeftButton, Qt::ControlModifier, QPoint(30, lineHeight / 2),
                          QApplication::doubleClickInterval() + 10);
        // Built by hand so that the move carries both the held left button and Ctrl.
        QMouseEvent move(QEvent::MouseMove, QPointF(60, lineHeight * 2.5), sci()->viewport()->mapToGlobal(QPointF(60, lineHeight * 2.5)),
                         Qt::NoButton, Qt::LeftButton, Qt::ControlModifier);
        QApplication::sendEvent(sci()->viewport(), &move);
        QTest::mouseRelease(sci()->viewport(), Qt::LeftButton, Qt::ControlModifier, QPoint(60, lineHeight * 2.5));
        return sciSend(Sci::SCI_SELECTIONISRECTANGLE) != 0;
    };
    EXPECT_TRUE(columnDrag());
    view.setColumnSelection(false);
    EXPECT_FALSE(columnDrag());
    // The same drag still selects, but as running text.
    EXPECT_GT(view.selectionSize(), 0);
}

TEST_F(LineView, TypingAndPastingLeaveTheTextAndNoUndoHistory)
{
    view.appendText("abc\n");
    view.setCaret(0, 1);
    QTest::keyClick(sci(), Qt::Key_X);
    QTest::keyClick(sci(), Qt::Key_Delete);
    QApplication::clipboard()->setText(QStringLiteral("zz"));
    view.paste();
    EXPECT_EQ(view.text(), QByteArray("abc\n"));
    // The append above must not have left an undo step either, or an undo could take out received
    // text.
    EXPECT_FALSE(sciSend(Sci::SCI_CANUNDO));
}

TEST_F(LineView, InsertedAndDeletedLinesLeaveMarksWithTheirLines)
{
    view.setText("a\nb\nc\nd");
    // Marks are a bit mask per line. Here "b" has 0x02, "c" has 0x05 and "d" is the highlighted
    // line, so each can be followed as lines move.
    view.setLineMarks(1, 0x02);
    view.setLineMarks(2, 0x05);
    view.setHighlightedLine(3);

    ASSERT_TRUE(view.insertLine(1, "x"));
    EXPECT_EQ(view.text(), QByteArray("a\nx\nb\nc\nd"));
    EXPECT_EQ(view.lineMarks(1), 0);
    EXPECT_EQ(view.lineMarks(2), 0x02);
    EXPECT_EQ(view.lineMarks(3), 0x05);
    EXPECT_EQ(view.highlightedLine(), 4);
    // The line count is a valid place and adds the line at the end; one further is refused, as 7
    // is below when there are six lines.
    ASSERT_TRUE(view.insertLine(5, "end"));
    EXPECT_EQ(view.lineText(5), QByteArray("end"));
    EXPECT_FALSE(view.insertLine(7, "no"));
    EXPECT_FALSE(view.insertLine(-1, "no"));

    view.setLineMarks(0, 0x40);
    view.setLineMarks(1, 0x10);
    ASSERT_TRUE(view.deleteLine(0));
    EXPECT_EQ(view.text(), QByteArray("x\nb\nc\nd\nend"));
    EXPECT_EQ(view.lineMarks(0), 0x10);
    EXPECT_EQ(view.lineMarks(1), 0x02);
    EXPECT_EQ(view.highlightedLine(), 3);

    ASSERT_TRUE(view.deleteLine(2));
    EXPECT_EQ(view.text(), QByteArray("x\nb\nd\nend"));
    EXPECT_EQ(view.lineMarks(1), 0x02);
    EXPECT_EQ(view.lineMarks(2), 0);
    EXPECT_EQ(view.highlightedLine(), 2);
    ASSERT_TRUE(view.deleteLine(3));
    // Removing the last line takes the line end before it as well, so no empty line is left
    // behind.
    EXPECT_EQ(view.text(), QByteArray("x\nb\nd"));
    EXPECT_FALSE(view.deleteLine(3));

    view.setLineMarks(1, 0x82);
    EXPECT_EQ(view.lineMarks(1), 0x82);
    // Setting marks replaces the old mask: 0x02 is gone, not kept beside 0x80.
    view.setLineMarks(1, 0x80);
    EXPECT_EQ(view.lineMarks(1), 0x80);
    EXPECT_EQ(view.lineMarks(-1), 0);

    view.setText("");
    EXPECT_EQ(view.lineMarks(0), 0);
    EXPECT_EQ(view.highlightedLine(), -1);

    // The margin fits the widest image of the list and can be hidden.
    QImage wide(24, 12, QImage::Format_ARGB32);
    wide.fill(Qt::red);
    view.setMarkImages({QImage(), wide});
    // The widest image is 24 pixels, and the margin adds 4. The empty image before it counts for
    // nothing.
    EXPECT_EQ(sciSend(Sci::SCI_GETMARGINWIDTHN, 1), 28);
    view.setLeftMarginShown(false);
    EXPECT_EQ(sciSend(Sci::SCI_GETMARGINWIDTHN, 1), 0);
}

TEST_F(LineView, HighlightsOneExistingLine)
{
    view.setText("a\nb\nc");
    view.setHighlightedLine(2);
    EXPECT_EQ(view.highlightedLine(), 2);
    view.setHighlightedLine(1);
    EXPECT_EQ(view.highlightedLine(), 1);
    // Lines run from 0 to 2, so 3 names none; the old highlight is cleared, not kept.
    view.setHighlightedLine(3);
    EXPECT_EQ(view.highlightedLine(), -1);
    view.setHighlightedLine(0);
    view.setHighlightedLine(-1);
    EXPECT_EQ(view.highlightedLine(), -1);
}

TEST_F(LineView, LineNumbersStartAnywhereInTheirStyle)
{
    struct Case { int first; int style; int line; const char *text; };
    // The number shown is the first number plus the line, written in the base the style gives: 5 +
    // 11 = 16 is "10" in base 16, and 0 + 5 is "101" in base 2. A negative first number counts up
    // through its sign: -3 + 1 = -2.
    const Case cases[] = {
        {1, 10, 0, "1"},   {5, 16, 11, "10"}, {250, 16, 5, "FF"}, {0, 2, 5, "101"},
        {8, 8, 0, "10"},   {-3, 10, 1, "-2"}, {1, 1, 9, "10"},  // an unknown style shows decimal
    };
    for (const Case &c : cases) {
        view.setFirstLineNumber(c.first);
        view.setLineNumberStyle(c.style);
        EXPECT_EQ(view.lineNumberText(c.line), QString::fromLatin1(c.text)) << c.first << " " << c.style;
    }

    view.setFirstLineNumber(1);
    view.setLineNumberStyle(10);
    auto *numbers = view.findChild<LineNumberArea *>();
    ASSERT_NE(numbers, nullptr);
    EXPECT_FALSE(numbers->isVisible());
    view.setLineNumbersShown(true);
    EXPECT_TRUE(numbers->isVisible());
    const int narrow = numbers->width();
    view.appendText(QByteArray(1000, '\n'));
    // With 1001 lines the numbers reach four digits, so the area must widen while it is shown.
    EXPECT_GT(numbers->width(), narrow);
    view.setLineNumbersShown(false);
    EXPECT_FALSE(numbers->isVisible());
}

TEST_F(LineView, ColourItemsFallBackWhenNone)
{
    view.setColor(LineViewControl::WindowColor, 0x404040);
    view.setColor(LineViewControl::TextColor, 0xC0C0C0);
    view.setColor(LineViewControl::KeywordColor, 0x0000FF);
    // -1 means no colour of its own. The item reads back as -1, while the style takes the window
    // colour as its background or the text colour as its foreground.
    view.setColor(LineViewControl::KeywordBackColor, -1);
    view.setColor(LineViewControl::StringBackColor, 0x112233);
    view.setColor(LineViewControl::NumberColor, -1);
    EXPECT_EQ(view.color(LineViewControl::KeywordBackColor), -1);
    EXPECT_EQ(sciSend(Sci::SCI_STYLEGETFORE, LineViewLexer::Keyword), 0x0000FF);
    EXPECT_EQ(sciSend(Sci::SCI_STYLEGETBACK, LineViewLexer::Keyword), 0x404040);
    EXPECT_EQ(sciSend(Sci::SCI_STYLEGETBACK, LineViewLexer::String), 0x112233);
    EXPECT_EQ(sciSend(Sci::SCI_STYLEGETFORE, LineViewLexer::Number), 0xC0C0C0);
    EXPECT_EQ(sciSend(Sci::SCI_STYLEGETFORE, LineViewLexer::Text), 0xC0C0C0);

    // A highlighted line without a colour is drawn like any other.
    view.setColor(LineViewControl::HighlightedLineColor, 0x000080);
    EXPECT_EQ(sciSend(Sci::SCI_MARKERSYMBOLDEFINED, 8), Sci::SC_MARK_BACKGROUND);
    view.setColor(LineViewControl::HighlightedLineColor, -1);
    // The marker stays on its line and is only given an empty symbol, so a colour set later can
    // show it again.
    EXPECT_EQ(sciSend(Sci::SCI_MARKERSYMBOLDEFINED, 8), Sci::SC_MARK_EMPTY);
}

TEST_F(LineView, LanguageColoursKeywordsStringsAndACommentOverTwoAppends)
{
    LineViewLanguage lang;
    // Keywords stand one to a line and match in any case, as "ERROR" shows below.
    lang.keywords = QStringLiteral("error\nfail");
    lang.stringDelimiters = QStringLiteral("\"");
    lang.commentStart = QStringLiteral("/*");
    lang.commentEnd = QStringLiteral("*/");
    view.registerLanguage(QStringLiteral("demo"), lang);
    ASSERT_TRUE(view.setLanguage(QStringLiteral("demo")));
    view.setColorHighlighting(true);

    view.appendText("ERROR \"q\" /* op");
    EXPECT_EQ(styleAt(0, 0), LineViewLexer::Keyword);
    EXPECT_EQ(styleAt(0, 7), LineViewLexer::String);
    EXPECT_EQ(styleAt(0, 14), LineViewLexer::Comment);
    view.appendText("en\nstill */ after fail\n");
    EXPECT_EQ(styleAt(0, 15), LineViewLexer::Comment);
    EXPECT_EQ(styleAt(1, 0), LineViewLexer::Comment);
    EXPECT_EQ(styleAt(1, 10), LineViewLexer::Text);
    EXPECT_EQ(styleAt(1, 16), LineViewLexer::Keyword);

    lang.keywords = QStringLiteral("after");
    // Registering a name again replaces its definition, and text already styled follows: "ERROR"
    // loses its colour and "after" gains one.
    view.registerLanguage(QStringLiteral("demo"), lang);
    EXPECT_EQ(styleAt(0, 0), LineViewLexer::Text);
    EXPECT_EQ(styleAt(1, 10), LineViewLexer::Keyword);
    // An unknown language is refused and the one in use stays.
    EXPECT_FALSE(view.setLanguage(QStringLiteral("other")));
    EXPECT_EQ(view.language(), QStringLiteral("demo"));

    view.setColorHighlighting(false);
    EXPECT_EQ(styleAt(1, 0), LineViewLexer::Text);
}

// The same steps with a line before the text that is shown in rows, which the search
// reads as one line.
TEST_F(LineView, FindNextAndPreviousWrapAround)
{
    // The lead is three rows of dots and a line end, so in the second pass the expected lines move
    // down by one, which l adds. Line numbers must not count the rows.
    for (const QByteArray &lead : {QByteArray(), QByteArray(3 * LineViewControl::RowLength, '.') + '\n'}) {
        SCOPED_TRACE(lead.size());
        const int l = lead.isEmpty() ? 0 : 1;
        prompts.notFound = 0;
        view.setText(lead + "one two\nthree two\nTWO");
        view.setSearchText("two");
        view.setMatchCase(true);
        struct Step { bool forward; int line; int column; };
        const Step caseSteps[] = {{true, 0, 4}, {true, 1, 6}, {true, 0, 4}, {false, 1, 6}, {false, 0, 4}};
        for (const Step &s : caseSteps) {
            EXPECT_TRUE(s.forward ? view.findNext() : view.findPrevious());
            EXPECT_EQ(view.selection(), (LineViewRange{l + s.line, s.column, l + s.line, s.column + 3}));
        }
        view.setMatchCase(false);
        const Step anyCaseSteps[] = {{true, 1, 6}, {true, 2, 0}, {true, 0, 4}, {false, 2, 0}};
        for (const Step &s : anyCaseSteps) {
            EXPECT_TRUE(s.forward ? view.findNext() : view.findPrevious());
            EXPECT_EQ(view.selection(), (LineViewRange{l + s.line, s.column, l + s.line, s.column + 3}));
        }

        view.setSearchText("zzz");
        EXPECT_FALSE(view.findNext());
        EXPECT_FALSE(view.findPrevious());
        EXPECT_EQ(prompts.notFound, 2);
        // A search without a match leaves the selection of the last match alone.
        EXPECT_EQ(view.selection(), (LineViewRange{l + 2, 0, l + 2, 3}));

        prompts.findAnswer = "three";
        view.showFindDialog();
        EXPECT_EQ(view.searchText(), QByteArray("three"));
        EXPECT_EQ(view.selection(), (LineViewRange{l + 1, 0, l + 1, 5}));
        prompts.findAnswer.clear();
    }
}

TEST_F(LineView, EventsReportAndCanSkipTheViewsOwnHandling)
{
    view.setText("abc\ndef\n");
    // Read by the handlers through a reference, so one assignment switches between letting the
    // view act and stopping it.
    bool skip = false;
    QList<int> keys;
    QList<int> buttons;
    int focus = 0;
    QObject::connect(&view, &LineViewControl::keyPressed, [&](LineViewControl *v, int code, bool *s) {
        EXPECT_EQ(v, &view);
        keys << code;
        *s = skip;
    });
    QObject::connect(&view, &LineViewControl::mouseButtonPressed, [&](LineViewControl *, int b, bool *s) {
        buttons << b;
        *s = skip;
    });
    QObject::connect(&view, &LineViewControl::focusTaken, [&](LineViewControl *, bool *) { ++focus; });

    QTest::keyClick(sci(), Qt::Key_A);
    QTest::keyClick(sci(), Qt::Key_Down);
    QTest::keyClick(sci(), Qt::Key_Return);
    QTest::keyClick(sci(), Qt::Key_A, Qt::ControlModifier);
    // Codes are characters, so the Down key gives none, Return gives 13 and Ctrl+A the control
    // character 1.
    EXPECT_EQ(keys, (QList<int>{'a', 13, 1}));
    EXPECT_EQ(view.selectionSize(), view.textLength()); // the view selected all itself
    skip = true;
    view.setCaret(0, 0);
    QTest::keyClick(sci(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(view.selectionSize(), 0);

    const int lineHeight = static_cast<int>(sciSend(Sci::SCI_TEXTHEIGHT, 0));
    const QPoint onLine1(60, lineHeight + lineHeight / 2);
    QTest::mouseClick(sci()->viewport(), Qt::LeftButton, {}, onLine1);
    EXPECT_EQ(view.selection().startLine, 0);
    skip = false;
    QTest::mouseClick(sci()->viewport(), Qt::MiddleButton, {}, onLine1);
    QTest::mouseClick(sci()->viewport(), Qt::LeftButton, {}, onLine1);
    EXPECT_EQ(view.selection().startLine, 1);
    // Left is 1 and middle is 4. The skipped click is in the list as well, because the signal
    // comes before the view's own handling.
    EXPECT_EQ(buttons, (QList<int>{1, 4, 1}));

    QFocusEvent in(QEvent::FocusIn, Qt::OtherFocusReason);
    QApplication::sendEvent(sci(), &in);
    EXPECT_EQ(focus, 1);
}

TEST_F(LineView, SelectingFarDownScrollsAndReportsBothEvents)
{
    QByteArray text;
    for (int i = 0; i < 200; ++i)
        text += "line " + QByteArray::number(i) + '\n';
    view.setText(text);
    QSignalSpy selections(&view, &LineViewControl::selectionChanged);
    QSignalSpy scrolls(&view, &LineViewControl::verticalScroll);
    view.select({150, 0, 150, 4});
    // QSignalSpy::wait() waits for a new signal only, so one that has already come must be looked
    // for first.
    EXPECT_TRUE(selections.count() > 0 || selections.wait(5000));
    EXPECT_TRUE(scrolls.count() > 0 || scrolls.wait(5000));
    EXPECT_EQ(view.selectedText(), QByteArray("line"));
    const int first = view.firstVisibleLine();
    EXPECT_GT(first, 0);
    EXPECT_LE(first, 150);
    EXPECT_GT(first + view.visibleLineCount(), 150);
}

// The caret shows where it goes; a caret that fits in the view from the left edge shows
// its line from there, even after the caret stood far right on a long line.
TEST_F(LineView, CaretPlacedInViewScrollsSidewaysOnlyWhenItMust)
{
    const auto sideways = [&] { return static_cast<int>(sciSend(Sci::SCI_GETXOFFSET)); };
    view.setText(QByteArray(900, 'x') + "\n" + QByteArray(20, 'y') + "\n" + QByteArray(3, 'z'));
    view.setCaret(0, 900);
    EXPECT_GT(sideways(), 0);
    for (const int line : {1, 2}) {
        view.setCaret(0, 900);
        view.setCaret(line, view.lineLength(line));
        EXPECT_EQ(sideways(), 0) << line;
    }
}

namespace {

// Counts the page objects in the raw PDF, or gives -1 if the file cannot be opened. The lookahead
// leaves out "/Type /Pages", the node that holds the pages, which would add one too many. The page
// objects must be stored uncompressed for this to find them.
int pdfPageCount(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QString pdf = QString::fromLatin1(file.readAll());
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    return static_cast<int>(pdf.count(page));
}

} // namespace

TEST_F(LineView, PrintsPagesWithTheTextToAPdf)
{
    QTemporaryDir dir;
    prompts.pdfPath = dir.filePath(QStringLiteral("print.pdf"));
    QByteArray text;
    for (int i = 0; i < 1000; ++i)
        text += "received line " + QByteArray::number(i) + '\n';
    view.setText(text);
    const int pages = view.print(LineViewControl::PrintAll, false);
    // An assertion, because the lines per page are worked out below by dividing by this number.
    ASSERT_GT(pages, 3);
    EXPECT_FALSE(prompts.printerDialogShown);
    EXPECT_EQ(pdfPageCount(prompts.pdfPath), pages);

    // Two and a half pages of lines make three pages.
    const int perPage = 1000 / pages;
    view.setText(text.left(text.indexOf("received line " + QByteArray::number(perPage * 5 / 2) + '\n')));
    EXPECT_EQ(view.print(LineViewControl::PrintAll, true), 3);
    EXPECT_TRUE(prompts.printerDialogShown);
    EXPECT_EQ(pdfPageCount(prompts.pdfPath), 3);

    view.select({3, 0, 5, 0});
    EXPECT_EQ(view.print(LineViewControl::PrintSelection, false), 1);
    EXPECT_EQ(pdfPageCount(prompts.pdfPath), 1);

    prompts.acceptPrinter = false;
    // A refused printer gives -1, which sets it apart from a page count.
    EXPECT_EQ(view.print(LineViewControl::PrintAll, true), -1);
}

// Edit > Cut reaches the focused view by name: the selection goes to the clipboard and the
// view keeps its text.
TEST_F(LineView, CutCopiesTheSelectionAndKeepsTheText)
{
    view.setText("first\nsecond\n");
    view.select({1, 0, 1, 6});
    QApplication::clipboard()->clear();
    // Called through the meta-object, so it reaches whatever "cut" the widget offers under that
    // name, without knowing its class.
    EXPECT_TRUE(QMetaObject::invokeMethod(sci(), "cut"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("second"));
    EXPECT_EQ(view.text(), QByteArray("first\nsecond\n"));
}

// The page set-up holds for the prints that follow; a cancelled one changes nothing.
TEST_F(LineView, ThePageSetUpHoldsForLaterPrints)
{
    QTemporaryDir dir;
    prompts.pdfPath = dir.filePath(QStringLiteral("print.pdf"));
    view.setText("one line\n");
    const QPageLayout landscape(QPageSize(QPageSize::A5), QPageLayout::Landscape, QMarginsF(20, 20, 20, 20));
    prompts.chosenPage = landscape;
    EXPECT_TRUE(view.pageSetup());
    // No answer stands for a cancelled dialog. The print below must still get the landscape A5
    // page from the call before.
    prompts.chosenPage.reset();
    EXPECT_FALSE(view.pageSetup());
    ASSERT_EQ(view.print(LineViewControl::PrintAll, false), 1);
    EXPECT_EQ(prompts.printedPage.orientation(), QPageLayout::Landscape);
    EXPECT_TRUE(prompts.printedPage.pageSize().isEquivalentTo(QPageSize(QPageSize::A5)));
}

TEST_F(LineView, KeepsABoundedNumberOfLinesTheOldestLeavingFirst)
{
    EXPECT_EQ(view.maxLines(), LineViewControl::DefaultMaxLines);
    view.setMaxLines(640);
    QByteArray all;
    for (int i = 0; i < 5000; ++i)
        all += "line " + QByteArray::number(i) + "\r\n";
    // Pieces that end inside lines, as received text does.
    for (qsizetype at = 0; at < all.size(); at += 777)
        view.appendText(all.mid(at, 777));
    EXPECT_LE(view.lineCount(), 640);
    // Lines may leave in batches, so the count can drop below the limit by up to 640 / 64 = 10,
    // but no further.
    EXPECT_GE(view.lineCount(), 640 - 640 / 64);
    // What is kept must be an unbroken end of what was appended, with nothing lost in the middle
    // or at the joins of the pieces.
    EXPECT_TRUE(all.endsWith(view.text()));
    EXPECT_TRUE(view.lineText(0).startsWith("line ")); // whole lines leave
    // The text ends with a line end, so the last line is empty and the last one with text is the
    // line before it. Its CR is not part of the line's text.
    EXPECT_EQ(view.lineText(view.lineCount() - 2), "line 4999");

    // A lower limit applies at once; none keeps everything.
    view.setMaxLines(10);
    EXPECT_LE(view.lineCount(), 10);
    // 0 means no limit on the number of lines.
    view.setMaxLines(0);
    view.appendText(all);
    EXPECT_GT(view.lineCount(), 5000);
}

// The text the view keeps is bounded in bytes too: whole lines leave first, then a line
// that alone outgrows the bound (a stream without line ends) loses its oldest rows, keeping
// its marks; the view counts what left, so that a place noted before an append is found.
TEST_F(LineView, KeepsABoundedNumberOfBytesALongLineLosingItsOldestRows)
{
    constexpr qint64 kMax = LineViewControl::MaxBytes;
    constexpr int kRow = LineViewControl::RowLength;
    view.appendText("one\ntwo\nthree\n");
    // Put on "two", a line that will leave, to check that its mark does not pass to the line that
    // stays.
    view.setLineMarks(1, 0x04);
    const QByteArray block(1 << 20, 'x');
    view.appendText(block);
    view.setLineMarks(3, 0x02);
    // Counts the bytes given to the long line alone, for comparison with what is kept and what was
    // cut.
    qint64 appended = block.size();
    // Fills up while one more whole block still fits, so the append after the loop is the first to
    // pass the bound.
    for (; view.textLength() + block.size() <= kMax; appended += block.size())
        view.appendText(block);
    EXPECT_EQ(view.linesDropped(), 0) << "nothing leaves within the bound";
    view.appendText(block + "tail");
    appended += block.size() + 4;

    EXPECT_LE(view.textLength(), kMax);
    // Cutting may go an eighth below the bound, with one more byte allowed for each row, so that
    // not every append has to cut again.
    EXPECT_GE(view.textLength(), kMax - kMax / 8 - kMax / kRow);
    ASSERT_EQ(view.lineCount(), 1);
    EXPECT_EQ(view.linesDropped(), 3);
    EXPECT_EQ(view.lineMarks(0), 0x02) << "the line keeps its own marks, not those of the lines that left";
    EXPECT_EQ(view.firstLineCut() % kRow, 0);
    // Bytes cut and bytes kept add up to the bytes appended, so a column noted earlier can be
    // turned into the present one by taking off firstLineCut().
    EXPECT_EQ(view.firstLineCut() + view.lineLength(0), appended);
    EXPECT_TRUE(view.lineText(0).endsWith("xxxtail"));

    // A line end, and a next line that grows until the cut line has left: what the next
    // line lost is counted from its own start.
    view.appendText("\nnext");
    // Starts with the four bytes of "next".
    qint64 next = 4;
    // Three lines have left already; the fourth is the long line that was cut. The assertion
    // inside ends the loop if that line never leaves.
    while (view.linesDropped() < 4) {
        view.appendText(block);
        next += block.size();
        ASSERT_LT(next, 2 * kMax);
    }
    EXPECT_EQ(view.lineCount(), 1);
    EXPECT_EQ(view.firstLineCut() + view.lineLength(0), next);
    // The start of the line is there exactly when nothing has been cut from it; either outcome is
    // allowed.
    EXPECT_EQ(view.lineText(0).startsWith("next"), view.firstLineCut() == 0);
}

// A line longer than a row, received in pieces that end anywhere, is still one line to
// every reader: its number, text, length, columns, marks, selection and removal. The rows
// it is shown in each hold at most RowLength bytes.
TEST_F(LineView, ALongLineShownInRowsIsOneLine)
{
    constexpr int kRow = LineViewControl::RowLength;
    QByteArray longLine;
    // The letters run through the alphabet, so text taken from a wrong column differs. The line
    // comes to three full rows and five bytes.
    for (int i = 0; longLine.size() < 3 * kRow + 5; ++i)
        longLine += static_cast<char>('a' + i % 26);
    const QByteArray all = "first\n" + longLine + "\nlast";
    for (qsizetype at = 0; at < all.size(); at += 1000)
        view.appendText(all.mid(at, 1000));
    ASSERT_EQ(view.lineCount(), 3);
    EXPECT_EQ(view.text(), all);
    EXPECT_EQ(view.textLength(), all.size());
    EXPECT_EQ(view.lineText(1), longLine);
    EXPECT_EQ(view.lineLength(1), longLine.size());
    // The second argument is the column to start from, here two bytes before a row break, so the
    // text read must run across it.
    EXPECT_EQ(view.lineText(1, kRow - 2), longLine.mid(kRow - 2));
    EXPECT_EQ(view.lineText(2), "last");
    EXPECT_EQ(view.tailText(kRow + 10), all.right(kRow + 10));
    // Goes through Scintilla's own lines. The extra byte leaves room for a row's line end, which
    // SCI_LINELENGTH counts.
    for (int row = 0; row < sciSend(Sci::SCI_GETLINECOUNT); ++row)
        EXPECT_LE(sciSend(Sci::SCI_LINELENGTH, row), kRow + 1) << row;

    // Columns across rows: a selection from inside the first row to inside the third.
    view.select({1, 10, 1, 2 * kRow + 7});
    // The length is 2 * kRow + 7 - 10 = 2 * kRow - 3, so the two row breaks in between add nothing
    // to the text or the size.
    EXPECT_EQ(view.selectedText(), longLine.mid(10, 2 * kRow - 3));
    EXPECT_EQ(view.selectionSize(), 2 * kRow - 3);
    const LineViewRange range = view.selection();
    EXPECT_EQ(range.startLine, 1);
    EXPECT_EQ(range.startColumn, 10);
    EXPECT_EQ(range.endLine, 1);
    EXPECT_EQ(range.endColumn, 2 * kRow + 7);
    view.setCaret(1, longLine.size());
    EXPECT_EQ(view.selection().endColumn, longLine.size());
    view.setCaret(1, kRow); // a row's end and the next row's start are one column
    EXPECT_EQ(view.selection().endColumn, kRow);
    // A match across a row break is found and selected as it stands in the line.
    view.setCaret(1, kRow - 10);
    // Three bytes on either side of the row break, in capitals, as case is not matched here. The
    // letters repeat every 26 bytes, so the match before this one starts ahead of the caret and
    // this is the first one found.
    view.setSearchText(longLine.mid(kRow - 3, 6).toUpper());
    ASSERT_TRUE(view.findNext());
    EXPECT_EQ(view.selection(), (LineViewRange{1, kRow - 3, 1, kRow + 3}));
    EXPECT_EQ(view.selectedText(), longLine.mid(kRow - 3, 6));
    sciSend(Sci::SCI_COPY); // Scintilla's own copy, as a drag takes the text
    EXPECT_EQ(QApplication::clipboard()->text().toLatin1(), longLine.mid(kRow - 3, 6));

    // Marks and the highlight belong to the line; the line below keeps its own number.
    view.setLineMarks(1, 0x05);
    view.setHighlightedLine(1);
    EXPECT_EQ(view.lineMarks(1), 0x05);
    // The last line follows the long line's final row and must not pick up marks from it.
    EXPECT_EQ(view.lineMarks(2), 0);
    EXPECT_EQ(view.highlightedLine(), 1);

    // Lines put in and taken out around it, and the line itself taken out.
    ASSERT_TRUE(view.insertLine(1, longLine + "x"));
    EXPECT_EQ(view.lineText(1), longLine + "x");
    EXPECT_EQ(view.lineText(2), longLine);
    // The old long line moved from 1 to 2 and took its marks along, across all the rows put in
    // above it.
    EXPECT_EQ(view.lineMarks(2), 0x05);
    ASSERT_TRUE(view.deleteLine(2));
    EXPECT_EQ(view.text(), "first\n" + longLine + "x\nlast");
    ASSERT_TRUE(view.deleteLines(0, 2));
    EXPECT_EQ(view.text(), "last");
    // Not one row of the removed long lines is left over in Scintilla.
    EXPECT_EQ(sciSend(Sci::SCI_GETLINECOUNT), 1);

    // The oldest lines leave whole, long ones as well.
    view.setText(longLine + "\n" + longLine + "\nend");
    // Three lines are one too many. The first goes with all its rows, although a limit counted in
    // rows would have cut into the lines that stay.
    view.setMaxLines(2);
    EXPECT_EQ(view.text(), longLine + "\nend");
    EXPECT_EQ(view.lineLength(0), longLine.size());
}

// A stored face that is not installed ("Fixedsys", the face older session files name, or any
// other) shows in the system's fixed-pitch face, so columns line up; an installed face is
// used as named. The name is kept as given, for those who store it again.
TEST_F(LineView, AFaceThatIsNotInstalledShowsInTheFixedPitchFace)
{
    // An installed face whose letters differ in width (the font database's own pitch flag is
    // not to be trusted: some fixed-pitch faces do not set it).
    QString proportional;
    for (const QString &family : QFontDatabase::families()) {
        const QFontMetrics metrics{QFont(family)};
        // Private families are the system's own and not meant to be chosen by name, so they are
        // passed over.
        if (!QFontDatabase::isPrivateFamily(family)
            && metrics.horizontalAdvance(QStringLiteral("iiiiiiiiii"))
                   != metrics.horizontalAdvance(QStringLiteral("MMMMMMMMMM"))) {
            proportional = family;
            break;
        }
    }
    ASSERT_FALSE(proportional.isEmpty()) << "no proportional face installed";
    const QString missing = QStringLiteral("Zelmor No Such Face");
    ASSERT_FALSE(QFontDatabase::hasFamily(missing));

    // Scintilla copies the face name into the buffer, which starts out zeroed; this gives the face
    // in use, while fontName() gives the name asked for.
    const auto shownFace = [&] {
        char face[256] = {};
        sci()->SendScintilla(Sci::SCI_STYLEGETFONT, static_cast<unsigned long>(Sci::STYLE_DEFAULT), face);
        return QString::fromUtf8(face);
    };
    // Measured by Scintilla in its default style, so it tells what the view really draws with.
    const auto width = [&](const char *text) {
        return sci()->SendScintilla(Sci::SCI_TEXTWIDTH, static_cast<uintptr_t>(Sci::STYLE_DEFAULT), text);
    };
    const struct {
        QString name;
        bool fixedPitch;
    } cases[] = {
        {QStringLiteral("Fixedsys"), true},
        {missing, true},
        {QString(), true},
        {proportional, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        view.setFontName(c.name);
        EXPECT_EQ(view.fontName(), c.name);
        // Ten narrow and ten wide letters take the same width only in a fixed-pitch face. The
        // substitute is checked this way because its name differs between systems.
        EXPECT_EQ(width("iiiiiiiiii") == width("MMMMMMMMMM"), c.fixedPitch)
            << width("iiiiiiiiii") << " and " << width("MMMMMMMMMM");
        if (!c.fixedPitch) {
            EXPECT_EQ(shownFace(), c.name);
        }
        // The view's measure follows the face it shows.
        const int columns80 = view.sizeForText(80, 1).width() - view.sizeForText(0, 1).width();
        // Taking off the size for 0 columns removes what does not depend on the text, which leaves
        // 80 times the width of an M in the face shown.
        EXPECT_EQ(columns80, 80 * QFontMetrics(QFont(shownFace(), view.fontSize())).horizontalAdvance(QLatin1Char('M')));
    }
}
