#pragma once

#include "platform/lineview/LineViewLanguage.h"
#include "platform/lineview/LineViewLexer.h"
#include "platform/lineview/LineViewRange.h"

#include <QByteArray>
#include <QHash>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPageLayout>
#include <QTimer>
#include <QWidget>

#include <array>
#include <functional>
#include <vector>
#include <optional>

class LineNumberArea;
class LineViewEditor;
class QsciScintillaBase;
class QSplitter;
class LineViewPrompts;

// The read-only line view of a session window. Text is bytes shown one to one as Latin-1
// characters: a byte goes in and the same byte comes out of every read, copy and save, and
// columns and lengths count bytes. Lines and columns count from 0. Nothing typed changes
// the text, and no undo history is kept.
//
// A line longer than RowLength bytes is shown as rows of RowLength bytes, one under the
// other, so that laying out, placing the caret on and painting a row costs at most a row's
// length, however long the line grows (a stream without line ends is one line). The rows
// of a line are one line to every member here: its number, its text, its columns, its marks.
class LineViewControl : public QWidget
{
    Q_OBJECT

public:
    // Colour items; colours are 24-bit with red in the low byte, -1 for none.
    enum ColorItem {
        WindowColor,
        LeftMarginColor,
        TextColor,
        NumberColor,
        OperatorColor,
        KeywordColor,
        KeywordBackColor,
        Words2Color,
        Words2BackColor,
        Words3Color,
        Words3BackColor,
        StringColor,
        StringBackColor,
        CommentColor,
        CommentBackColor,
        LineNumberColor,
        LineNumberBackColor,
        HighlightedLineColor,
        SelectionColor,     // text of the selection; -1: the text keeps its own colours
        SelectionBackColor, // behind the selection; -1: the view's standard grey
        ColorItemCount
    };

    // Line-number styles: the radix of the numbers (anything else shows decimal).
    enum LineNumberStyle { Binary = 2, Octal = 8, Decimal = 10, Hexadecimal = 16 };

    // What to print.
    enum PrintRange { PrintAll, PrintSelection };

    explicit LineViewControl(QWidget *parent = nullptr);
    ~LineViewControl() override;

    // Text
    // At most maxLines lines are kept (0: no limit), and at most MaxBytes bytes of text;
    // beyond either the oldest text leaves, a batch at a time, so that an endless stream
    // runs in bounded memory. A line that alone holds more than the bytes kept (a stream
    // without line ends) loses its oldest rows first, as old lines leave.
    static constexpr int DefaultMaxLines = 1000000;
    static constexpr qint64 MaxBytes = 64 << 20;
    // The longest row a line is shown in.
    static constexpr int RowLength = 1024;
    void setMaxLines(int lines);
    int maxLines() const { return m_maxLines; }
    void appendText(const QByteArray &text);
    void setText(const QByteArray &text);
    QByteArray text() const;
    qint64 textLength() const;
    // The last count bytes of the text (all of it when it is shorter), read in place.
    QByteArray tailText(qint64 count) const;
    int lineCount() const;
    // How many lines have left the top of the view since it was made, and how many bytes
    // the first line shown has lost from its start: a reader that noted a line and column
    // before an append finds the same place after it, when old text left meanwhile.
    qint64 linesDropped() const { return m_linesDropped; }
    qint64 firstLineCut() const { return m_firstLineCut; }
    QByteArray lineText(int line) const;
    // The text of a line from a column on: what a caller that has read the start already
    // needs, without copying the start again.
    QByteArray lineText(int line, int fromColumn) const;
    int lineLength(int line) const;
    bool insertLine(int beforeLine, const QByteArray &text);
    bool deleteLine(int line);
    // Removes count lines from first on in one change; the other lines keep their marks.
    // False, and nothing removed, when the range is empty or reaches past the last line.
    bool deleteLines(int first, int count);
    bool saveText(const QString &fileName) const;

    // Caret and selection
    void setCaret(int line, int column);
    LineViewRange selection() const;
    void select(const LineViewRange &range);
    QByteArray selectedText() const;
    qint64 selectionSize() const;

    // Scrolling
    int firstVisibleLine() const;
    int visibleLineCount() const;

    // Highlighted line, -1 for none
    void setHighlightedLine(int line);
    int highlightedLine() const;

    // Line numbers
    void setLineNumbersShown(bool shown);
    bool lineNumbersShown() const { return m_lineNumbersShown; }
    void setFirstLineNumber(int number);
    int firstLineNumber() const { return m_firstLineNumber; }
    void setLineNumberStyle(int style);
    int lineNumberStyle() const { return m_lineNumberStyle; }
    QString lineNumberText(int line) const;

    // Margin marks: one byte of mark bits per line; bit i shows image i of the list.
    void setMarkImages(const QList<QImage> &images);
    quint8 lineMarks(int line) const;
    void setLineMarks(int line, quint8 marks);

    // The size that shows columns by lines characters of the view's font, with its margins
    // and scroll bars.
    QSize sizeForText(int columns, int lines) const;

    // Appearance
    void setColor(ColorItem item, qint32 color);
    qint32 color(ColorItem item) const;
    // The colours the view draws the selection in: its text (-1: the text keeps its own
    // colours) and its background. The selection's own colour items are taken where they
    // leave the selected text readable; where the text would not stand out from the
    // selection's background (text of the selection's grey, a dropped session's view, a
    // syntax colour near it), the selected text is drawn black or white, whichever reads
    // better there.
    struct SelectionColors {
        qint32 text = -1;
        qint32 back = 0;
    };
    SelectionColors selectionColors() const;
    void setFontName(const QString &name);
    QString fontName() const { return m_fontName; }
    void setFontSize(int points);
    int fontSize() const { return m_fontSize; }
    void setFontBold(bool bold);
    bool fontBold() const { return m_fontBold; }
    void setFontItalic(bool italic);
    bool fontItalic() const { return m_fontItalic; }
    void setFontUnderline(bool underline);
    bool fontUnderline() const { return m_fontUnderline; }
    // Kept with the font for those who read it back; the view draws no strike-through.
    void setFontStrikeOut(bool strikeOut) { m_fontStrikeOut = strikeOut; }
    bool fontStrikeOut() const { return m_fontStrikeOut; }
    void setPlainComments(bool plain);
    bool plainComments() const { return m_plainComments; }

    // Options
    void setColorHighlighting(bool on);
    bool colorHighlighting() const { return m_colorHighlighting; }
    void setWhiteSpaceShown(bool shown);
    bool whiteSpaceShown() const { return m_whiteSpaceShown; }
    void setSmoothScrolling(bool on);
    bool smoothScrolling() const { return m_smoothScrolling; }
    void setVerticalScrollBarShown(bool shown);
    bool verticalScrollBarShown() const { return m_vScrollBar; }
    void setHorizontalScrollBarShown(bool shown);
    bool horizontalScrollBarShown() const { return m_hScrollBar; }
    void setColumnSelection(bool allowed);
    bool columnSelection() const { return m_columnSelection; }
    void setDragDrop(bool allowed);
    bool dragDrop() const { return m_dragDrop; }
    void setUndoLimit(int limit);
    int undoLimit() const { return m_undoLimit; }
    void setLeftMarginShown(bool shown);
    bool leftMarginShown() const { return m_leftMarginShown; }

    // Split views. A splitter shows a second pane of the same text beside the view
    // (horizontal splitter) or below it (vertical splitter); text, marks, styles and the
    // selection are shared, each pane scrolls on its own. A pane a splitter added that shows
    // the last row of the text goes on showing it as text is appended (the first pane
    // follows where its caret is put). A position is the width (or height) in pixels of the
    // part left of (or above) the splitter bar.
    bool HScrollVisible() const { return horizontalScrollBarShown(); }
    void setHScrollVisible(bool shown) { setHorizontalScrollBarShown(shown); }
    bool VScrollVisible() const { return verticalScrollBarShown(); }
    void setVScrollVisible(bool shown) { setVerticalScrollBarShown(shown); }
    bool EnableHSplitter() const { return m_hPane != nullptr; }
    void setEnableHSplitter(bool on);
    bool EnableVSplitter() const { return m_vPane != nullptr; }
    void setEnableVSplitter(bool on);
    int HSplitterPos() const { return m_hSplitterPos; }
    void setHSplitterPos(int pixels);
    int VSplitterPos() const { return m_vSplitterPos; }
    void setVSplitterPos(int pixels);
    // The pane a splitter added, nullptr while that splitter is off.
    QsciScintillaBase *splitPane(Qt::Orientation orientation) const
    {
        return orientation == Qt::Horizontal ? m_hPane : m_vPane;
    }

    // A part of the view, in its own coordinates, that something laid over it covers (the
    // window's status marks), or an empty rectangle: each pane under it shows no text from
    // the part's left edge to the pane's right edge, so that all of its text stays readable
    // beside what covers it.
    void setCoveredArea(const QRect &area);
    QRect coveredArea() const { return m_covered; }

    // Languages
    void registerLanguage(const QString &name, const LineViewLanguage &language);
    bool setLanguage(const QString &name);
    QString language() const { return m_languageName; }

    // Commands
    void showFindDialog();
    // The find dialog in replace mode (it finds; the view cannot be changed).
    void showReplaceDialog();
    // Asks for a line number and puts the caret at the start of that line.
    void showGoToLineDialog();
    bool findNext();
    bool findPrevious();
    void selectAll();
    void copy();
    void paste();
    void setSearchText(const QByteArray &text) { m_searchText = text; }
    QByteArray searchText() const { return m_searchText; }
    void setMatchCase(bool on) { m_matchCase = on; }
    bool matchCase() const { return m_matchCase; }
    // Prints with page numbers, date and time and a thin border; returns the pages printed,
    // -1 when cancelled or failed.
    int print(PrintRange range, bool showDialog);
    // The page set-up dialog; the paper, orientation and margins chosen hold for the view's
    // later prints. False when cancelled.
    bool pageSetup();

    // The boxes and dialogs; not owned, nullptr for the standard Qt ones.
    void setPrompts(LineViewPrompts *prompts) { m_prompts = prompts; }

signals:
    // Events; setting *skip to true skips the view's own handling. selectionChanged and
    // verticalScroll come from the event loop after the paint that noticed the change.
    void focusTaken(LineViewControl *view, bool *skip);
    void keyPressed(LineViewControl *view, int characterCode, bool *skip);
    void mouseButtonPressed(LineViewControl *view, int button, bool *skip);
    void selectionChanged(LineViewControl *view);
    void verticalScroll(LineViewControl *view);

private:
    friend class LineViewEditor;
    friend class LineNumberArea;

    long send(unsigned int message, unsigned long wParam = 0, long lParam = 0) const;
    long positionOf(int line, int column) const;
    bool validLine(int line) const { return line >= 0 && line < lineCount(); }

    // Rows: Scintilla's lines. A row that goes on with the line of the row above it is a
    // continued row; the line feed before it belongs to no line.
    int rowCount() const;
    int firstRowOf(int line) const;
    int rowsOf(int line) const;
    int lineOfRow(int row) const;
    bool continuedRow(int row) const;
    // The text from one position to another without the line feeds before continued rows.
    QByteArray textBetween(long start, long end) const;
    // How many line feeds before continued rows lie from start to end.
    long rowBreaksBetween(long start, long end) const;
    // The bytes that show text appended to a row holding rowLength bytes already, the row
    // before it ending in a CR when afterCr: line feeds are put in where a row would grow
    // longer than RowLength. The continued rows made, counted from the first row of the
    // text, go to continued; rows gets how many rows the text adds.
    static QByteArray inRows(const QByteArray &text, qsizetype rowLength, bool afterCr, std::vector<int> &continued,
                             int &rows);
    // Puts bytes in at a row's start or at the end of the text, rows and all.
    void insertRows(long at, int row, const QByteArray &text);
    // Forgets the continued rows among count rows from first, which leave the text.
    void forgetRows(int first, int count);
    // The line and column of a position.
    void placeOf(long position, int &line, int &column) const;
    void modify(const std::function<void()> &change);
    void paceRepaints();
    void afterLinesChanged();
    void dropOldestText();
    // Removes the rows above row; when row goes on with a line, that line keeps its marks.
    void dropRows(int row);
    void reserveFor(qsizetype more);
    void applyStyles();
    void applySelectionColors(QsciScintillaBase *view) const;
    void applyMargins();
    void restyle();
    void styleNeeded(long position);
    void updateUi(int updated);
    void deliverNotices();
    bool find(bool forward);
    // The next match from the selection on (back from it when not forward), wrapping round;
    // in the text as Scintilla holds it, or in the lines when rows break some of them.
    bool findInText(bool forward, long &start, long &end) const;
    bool findInLines(bool forward, long &start, long &end) const;
    void ensureSplitters();
    void enableSplitter(Qt::Orientation orientation, bool on);
    void placeSplitter(Qt::Orientation orientation);
    QsciScintillaBase *makePane();
    // Gives a pane the view's style, mark and margin definitions.
    void syncPane(QsciScintillaBase *pane) const;
    void syncPanes() const;
    void shareSelection(QsciScintillaBase *from);
    // The positions of the selection last shared move as a change of count bytes at
    // position at moves them (count < 0: removed).
    void moveSharedSelection(long at, long count);
    // The panes a splitter added that show the last row; the text's end brought into view.
    std::vector<QsciScintillaBase *> panesAtEnd() const;
    static void showEnd(QsciScintillaBase *pane);
    void keepCoveredAreaClear();
    void searchWith(bool (LineViewPrompts::*ask)(QWidget *, QByteArray &, bool &));
    LineViewPrompts &prompts() const;
    qint32 resolvedColor(ColorItem item) const;

    LineViewEditor *m_editor = nullptr;
    // Runs for a frame after the text changed: more changes in it are shown at its end.
    QTimer m_frame;
    LineNumberArea *m_numbers = nullptr;
    LineViewPrompts *m_prompts = nullptr;
    QSplitter *m_vSplit = nullptr;
    QSplitter *m_hSplit = nullptr;
    QsciScintillaBase *m_hPane = nullptr;
    QsciScintillaBase *m_vPane = nullptr;
    int m_hSplitterPos = 0;
    int m_vSplitterPos = 0;
    bool m_sharingSelection = false;
    // The selection last shared among the panes (anchor and caret): a pane that reports it
    // back (the report of the change made to it) has nothing new to share.
    long m_sharedAnchor = -1;
    long m_sharedCaret = -1;
    QRect m_covered;
    int m_plainRightMargin = 1;
    // Selection and scroll notices (Scintilla's update bits) waiting for delivery.
    int m_pendingNotices = 0;
    QList<QImage> m_markImages;

    std::array<qint32, ColorItemCount> m_colors{};
    QFont viewFont() const;
    QString m_fontName;
    int m_fontSize = 10;
    bool m_fontBold = false;
    bool m_fontItalic = false;
    bool m_fontUnderline = false;
    bool m_fontStrikeOut = false;
    bool m_plainComments = false;

    bool m_lineNumbersShown = false;
    int m_firstLineNumber = 1;
    int m_lineNumberStyle = Decimal;
    int m_lineNumberDigits = 0;

    bool m_colorHighlighting = false;
    bool m_whiteSpaceShown = false;
    bool m_smoothScrolling = false;
    bool m_vScrollBar = true;
    bool m_hScrollBar = true;
    bool m_columnSelection = true;
    bool m_dragDrop = true;
    int m_undoLimit = -1;
    bool m_leftMarginShown = true;
    int m_markMarginWidth = 16;
    long m_reserved = 0;
    int m_maxLines = DefaultMaxLines;
    qint64 m_linesDropped = 0;
    qint64 m_firstLineCut = 0;
    // The continued rows, in ascending order.
    std::vector<int> m_continued;

    QHash<QString, LineViewLanguage> m_languages;
    QString m_languageName;
    LineViewLexer m_lexer;

    QByteArray m_searchText;
    // The page set-up chosen for this view, once one was.
    std::optional<QPageLayout> m_pageLayout;
    bool m_matchCase = false;
};
