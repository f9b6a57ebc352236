/*
 * Shows received text in a read-only Scintilla editor and adds line numbers, marks, highlighting,
 * search, printing and split panes. Lines longer than RowLength are stored as several rows with a
 * line feed put between them; m_continued, sorted, lists the rows that carry on a line, and lines,
 * columns and positions are converted through it. Text changes run inside modify, which lifts the
 * read-only state and checks the number margin afterwards. Extra panes show the same document, so
 * text and marks are common to them, while syncPane copies styles, colours and margins and
 * shareSelection the selection.
 */
#include "platform/lineview/LineViewControl.h"

#include <QSplitter>

#include "platform/lineview/LineNumberArea.h"
#include "platform/lineview/LineViewEditor.h"
#include "platform/lineview/LineViewPrinter.h"
#include "platform/lineview/LineViewStandardPrompts.h"
#include "platform/ui/InstalledFont.h"
#include "platform/files/SaveFile.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QStyle>
#include <QPixmap>
#include <QPointer>
#include <QScopeGuard>
#include <QFileInfo>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

using Sci = QsciScintillaBase;

// Mark bits are Scintilla markers 0 to 7; the highlighted line is marker 8.
constexpr int kMarkBits = 8;
constexpr int kHighlightMarker = 8;
// Keeps the highlight out of what lineMarks reports and out of the symbol margin.
constexpr unsigned kMarkMask = 0xFF;
// The marks and the highlight together, for carrying a line's markers over when text before it
// goes.
constexpr unsigned kAllMarkers = kMarkMask | (1u << kHighlightMarker);
constexpr int kSymbolMargin = 1;
// Styling works in slices of about this size, each ending at a line end.
constexpr long kStyleSlice = 1 << 20;
// Text that comes in faster than this is shown once per this many milliseconds.
constexpr int kFrameMs = 50;

// The relative luminance of a colour (red in the low byte), from its sRGB channels.
double luminance(qint32 color)
{
    // Turns the sRGB byte into linear light. The byte at shift 0 is red, at 8 green and at 16
    // blue.
    const auto channel = [&](int shift) {
        const double c = ((color >> shift) & 0xFF) / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(0) + 0.7152 * channel(8) + 0.0722 * channel(16);
}

// How far two colours stand apart, from 1 (the same) to 21 (black and white).
double contrast(qint32 a, qint32 b)
{
    const double la = luminance(a), lb = luminance(b);
    // With the lighter colour on top, the order of the arguments does not matter. White and black
    // give 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Text this far from its background is read without effort at any size.
constexpr double kReadableContrast = 3.0;

} // namespace

LineViewControl::LineViewControl(QWidget *parent)
    : QWidget(parent)
{
    m_editor = new LineViewEditor(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_editor);
    setFocusProxy(m_editor);
    // Has to exist before applyStyles runs at the end, whose applyMargins sets its font and width.
    m_numbers = new LineNumberArea(this, m_editor);

    // Code page 0 makes each byte one character to Scintilla, so positions, columns and RowLength
    // all count bytes.
    send(Sci::SCI_SETCODEPAGE, 0);
    // Without an undo history, a long stream of text does not pile up a second time as undo steps.
    send(Sci::SCI_SETUNDOCOLLECTION, 0);
    send(Sci::SCI_EMPTYUNDOBUFFER);
    send(Sci::SCI_SETREADONLY, 1);
    // With this mask the editor reports no text changes; modify calls afterLinesChanged instead.
    send(Sci::SCI_SETMODEVENTMASK, 0);
    send(Sci::SCI_USEPOPUP, 0);
    // The container lexer makes Scintilla ask for styles through SCN_STYLENEEDED, which
    // styleNeeded answers.
    send(Sci::SCI_SETLEXER, Sci::SCLEX_CONTAINER);
    send(Sci::SCI_SETPRINTCOLOURMODE, Sci::SC_PRINT_COLOURONWHITE);
    // Tracking widens the scroll width but does not narrow it, so it starts at 1 and grows to the
    // widest row shown.
    send(Sci::SCI_SETSCROLLWIDTH, 1);
    send(Sci::SCI_SETSCROLLWIDTHTRACKING, 1);
    // The rows on screen keep their layout while text is added below them: a repaint lays
    // out the rows that changed, not every row shown.
    send(Sci::SCI_SETLAYOUTCACHE, Sci::SC_CACHE_PAGE);
    // The five margins start closed and with empty masks. The symbol margin then gets the mask of
    // the marks alone, so the highlight, marker 8, colours the row's background and takes no place
    // in a margin.
    for (int margin = 0; margin < 5; ++margin) {
        send(Sci::SCI_SETMARGINWIDTHN, margin, 0);
        send(Sci::SCI_SETMARGINMASKN, margin, 0);
    }
    // Read before keepCoveredAreaClear can widen the margin, as the width to go back to.
    m_plainRightMargin = static_cast<int>(send(Sci::SCI_GETMARGINRIGHT));
    send(Sci::SCI_SETMARGINTYPEN, kSymbolMargin, Sci::SC_MARGIN_SYMBOL);
    send(Sci::SCI_SETMARGINMASKN, kSymbolMargin, kMarkMask);
    for (int bit = 0; bit < kMarkBits; ++bit)
        send(Sci::SCI_MARKERDEFINE, bit, Sci::SC_MARK_EMPTY);

    m_fontName = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    // -1 stands for a colour that is not set, for which resolvedColor finds a fallback where there
    // is one. The values hold red in the low byte: the keyword colour 0xFF0000 is blue.
    m_colors.fill(-1);
    m_colors[WindowColor] = 0xFFFFFF;
    m_colors[LeftMarginColor] = 0xE0E0E0;
    m_colors[TextColor] = 0x000000;
    m_colors[KeywordColor] = 0xFF0000;
    m_colors[Words2Color] = 0x800080;
    m_colors[Words3Color] = 0x808000;
    m_colors[StringColor] = 0x000080;
    m_colors[CommentColor] = 0x008000;
    m_colors[LineNumberColor] = 0x808080;
    m_colors[HighlightedLineColor] = 0xFFFF00;

    m_frame.setSingleShot(true);
    m_frame.setInterval(kFrameMs);
    // Of pieces that come at 0, 10 and 20 ms, the first is painted at once and the others together
    // at 50 ms. The timer then starts again, so a piece at 60 ms waits until 100. After a frame
    // that held nothing back, updates are still enabled and the timer stays stopped.
    connect(&m_frame, &QTimer::timeout, this, [this] {
        if (updatesEnabled())
            return;
        setUpdatesEnabled(true); // repaints what changed in the frame
        m_frame.start();
    });
    connect(m_editor, &Sci::SCN_STYLENEEDED, this, [this](int position) { styleNeeded(position); });
    connect(m_editor, &Sci::SCN_UPDATEUI, this, [this](int updated) { updateUi(updated); });
    applyStyles();
}

LineViewControl::~LineViewControl()
{
    // QWidget deletes the editor after this destructor has run: no more calls back here.
    disconnect(m_editor, nullptr, this, nullptr);
}

// Const although a message may change the editor's state, so that const methods such as findInText
// can set a search target through it. Messages go to the first pane; the other panes are addressed
// directly.
long LineViewControl::send(unsigned int message, unsigned long wParam, long lParam) const
{
    return m_editor->SendScintilla(message, wParam, lParam);
}

LineViewPrompts &LineViewControl::prompts() const
{
    return m_prompts ? *m_prompts : LineViewStandardPrompts::instance();
}

// ---------------------------------------------------------------------------- text

void LineViewControl::modify(const std::function<void()> &change)
{
    // Scintilla ignores edits while the text is read-only, so a change has to run between these
    // two calls. The change must not call modify itself: the inner call would make the text
    // read-only again before the outer change has finished.
    send(Sci::SCI_SETREADONLY, 0);
    change();
    send(Sci::SCI_SETREADONLY, 1);
    // Comes last because it counts lines, for which m_continued has to match the text again.
    afterLinesChanged();
}

// The first text after a quiet frame is shown at once; more text in the same frame waits
// for its end, so that a flood repaints the view once per frame, not once per piece.
void LineViewControl::paceRepaints()
{
    if (!m_frame.isActive())
        m_frame.start();
    else if (updatesEnabled())
        setUpdatesEnabled(false);
}

void LineViewControl::appendText(const QByteArray &text)
{
    if (text.isEmpty())
        return;
    paceRepaints();
    // Taken before the text goes in: once rows are added, a pane that stood at the end no longer
    // does.
    const std::vector<QsciScintillaBase *> following = panesAtEnd();
    modify([&] {
        const long end = send(Sci::SCI_GETLENGTH);
        // Dropping after adding lets the limits count the new text too, and doing both in one
        // modify checks the number margin once.
        insertRows(end, rowCount() - 1, text);
        dropOldestText();
    });
    for (QsciScintillaBase *pane : following)
        showEnd(pane);
}

// Returns the text with a line feed before each byte that would overfill a row. The rows begun
// that way go into continued, counted from the row of the insertion as 0, and the number of row
// ends into rows. With RowLength taken as 4, abcdef added to a row of 2 bytes becomes ab, a line
// feed and cdef, with continued {1} and rows 1.
QByteArray LineViewControl::inRows(const QByteArray &text, qsizetype rowLength, bool afterCr,
                                   std::vector<int> &continued, int &rows)
{
    // Line ends as Scintilla counts them: CR, LF, and CR LF as one.
    continued.clear();
    rows = 0;
    QByteArray out;
    // Nothing is copied to out until the first break, so text without long lines goes back as the
    // same shared QByteArray.
    bool split = false;
    qsizetype copied = 0;
    qsizetype length = rowLength;
    bool cr = afterCr;
    const char *data = text.constData();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = data[i];
        if (c == '\n' || c == '\r') {
            // An LF right after a CR belongs to the same line end and is not counted again, even
            // when the CR came with earlier text, which afterCr tells.
            if (c == '\r' || !cr)
                ++rows;
            cr = c == '\r';
            length = 0;
            continue;
        }
        cr = false;
        // The break waits for the next byte. A row of exactly RowLength bytes stays as it is until
        // more comes, so a line end right after it does not leave an empty row.
        if (length == RowLength) {
            if (!split) {
                split = true;
                out.reserve(n + n / RowLength + 1);
            }
            out.append(data + copied, i - copied);
            out += '\n';
            copied = i;
            continued.push_back(++rows);
            length = 0;
        }
        ++length;
    }
    if (!split)
        return text;
    out.append(data + copied, n - copied);
    return out;
}

// The position has to lie in the given row, and the call has to come from within modify. Text and
// m_continued are changed together here, as firstRowOf and lineOfRow are right only while the two
// agree.
void LineViewControl::insertRows(long at, int row, const QByteArray &text)
{
    const long rowStart = send(Sci::SCI_POSITIONFROMLINE, row);
    const bool afterCr = at > 0 && send(Sci::SCI_GETCHARAT, at - 1) == '\r';
    std::vector<int> continued;
    int rows = 0;
    const QByteArray bytes = inRows(text, at - rowStart, afterCr, continued, rows);
    reserveFor(bytes.size());
    // The remembered selection gets the same shift as the panes' own selections, so that what they
    // report later still matches it in shareSelection.
    moveSharedSelection(at, bytes.size());
    if (at == send(Sci::SCI_GETLENGTH)) {
        m_editor->SendScintilla(Sci::SCI_APPENDTEXT, static_cast<uintptr_t>(bytes.size()), bytes.constData());
    } else {
        send(Sci::SCI_SETTARGETRANGE, at, at);
        m_editor->SendScintilla(Sci::SCI_REPLACETARGET, static_cast<uintptr_t>(bytes.size()), bytes.constData());
    }
    // The rows below move down by the rows added; the new continued rows go between.
    const auto below = std::upper_bound(m_continued.begin(), m_continued.end(), row);
    for (auto it = below; it != m_continued.end(); ++it)
        *it += rows;
    // Counted from the insertion's row until now. With m_continued {2, 5}, row 3 and text that
    // adds 2 rows, the first of them continued, 5 has become 7 and the new 1 becomes 4, which
    // gives {2, 4, 7}, still sorted.
    for (int &r : continued)
        r += row;
    m_continued.insert(below, continued.begin(), continued.end());
}

// For rows that leave the text: entries from first up to first + count go, and later ones move up.
// With {1, 4, 6}, first 3 and count 2, the 4 is erased and the 6 becomes 4, which leaves {1, 4}.
void LineViewControl::forgetRows(int first, int count)
{
    const auto from = std::lower_bound(m_continued.begin(), m_continued.end(), first);
    const auto to = std::lower_bound(from, m_continued.end(), first + count);
    for (auto it = to; it != m_continued.end(); ++it)
        *it -= count;
    m_continued.erase(from, to);
}

int LineViewControl::rowCount() const
{
    return static_cast<int>(send(Sci::SCI_GETLINECOUNT));
}

int LineViewControl::firstRowOf(int line) const
{
    // The continued rows before the line's first row: those whose line, their row less
    // the continued rows up to them, comes before it.
    size_t lo = 0;
    size_t hi = m_continued.size();
    // Halving works because the entries ascend without duplicates, so the lines they belong to do
    // not fall along the list.
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (m_continued[mid] - static_cast<int>(mid) - 1 < line)
            lo = mid + 1;
        else
            hi = mid;
    }
    return line + static_cast<int>(lo);
}

int LineViewControl::rowsOf(int line) const
{
    return firstRowOf(line + 1) - firstRowOf(line);
}

// Takes off the continued rows up to and including this one: with {1, 2, 5}, row 5 gives 5 - 3 =
// 2.
int LineViewControl::lineOfRow(int row) const
{
    return row - static_cast<int>(std::upper_bound(m_continued.begin(), m_continued.end(), row) - m_continued.begin());
}

bool LineViewControl::continuedRow(int row) const
{
    return std::binary_search(m_continued.begin(), m_continued.end(), row);
}

// Counts the line feeds that inRows put between the two positions. Such a break stands right
// before its continued row, so it counts when the range starts in an earlier row and ends in that
// row or a later one.
long LineViewControl::rowBreaksBetween(long start, long end) const
{
    if (end <= start || m_continued.empty())
        return 0;
    const int first = static_cast<int>(send(Sci::SCI_LINEFROMPOSITION, start));
    const int last = static_cast<int>(send(Sci::SCI_LINEFROMPOSITION, end));
    return std::upper_bound(m_continued.begin(), m_continued.end(), last)
           - std::upper_bound(m_continued.begin(), m_continued.end(), first);
}

QByteArray LineViewControl::textBetween(long start, long end) const
{
    if (end <= start)
        return {};
    // Points into Scintilla's own buffer and holds only until the text changes, so the bytes are
    // copied before returning.
    const auto *data = reinterpret_cast<const char *>(send(Sci::SCI_GETRANGEPOINTER, start, end - start));
    if (!rowBreaksBetween(start, end))
        return QByteArray(data, end - start);
    const int first = static_cast<int>(send(Sci::SCI_LINEFROMPOSITION, start));
    const int last = static_cast<int>(send(Sci::SCI_LINEFROMPOSITION, end));
    QByteArray out;
    out.reserve(end - start);
    long from = start;
    // Copies up to each row break and goes on behind it. For the rows abcd and ef, the loop copies
    // 4 bytes and skips the line feed at position 4, and the append after it adds the 2 bytes from
    // position 5.
    for (auto it = std::upper_bound(m_continued.begin(), m_continued.end(), first);
         it != m_continued.end() && *it <= last; ++it) {
        const long lineFeed = send(Sci::SCI_POSITIONFROMLINE, *it) - 1;
        out.append(data + (from - start), lineFeed - from);
        from = lineFeed + 1;
    }
    out.append(data + (from - start), end - from);
    return out;
}

// Zero, which negative values become, sets no limit on lines. A lower limit is applied at once to
// the text already there.
void LineViewControl::setMaxLines(int lines)
{
    m_maxLines = std::max(0, lines);
    modify([this] { dropOldestText(); });
}

void LineViewControl::dropOldestText()
{
    // Both limits are turned into a number of rows to remove, and the larger one wins. With a
    // limit of 6400 lines, the 6401st makes 101 lines leave, down to 6300. Below a limit of 64 the
    // division gives 0 and just the excess leaves. Has to run inside modify.
    int row = 0;
    // Down to a 64th below the line limit: a steady stream moves the text once per batch
    // of lines, not once per line.
    const int count = lineCount();
    if (m_maxLines > 0 && count > m_maxLines)
        row = firstRowOf(count - (m_maxLines - m_maxLines / 64));
    // Down to seven eighths of the byte limit, from the start of the row that holds the
    // first byte kept: each batch moves the whole text, so a batch is a large part of it.
    if (textLength() > MaxBytes) {
        const long from = send(Sci::SCI_GETLENGTH) - static_cast<long>(MaxBytes - MaxBytes / 8);
        // This row may lie in the middle of a long line, which dropRows then cuts at the front.
        row = std::max(row, static_cast<int>(send(Sci::SCI_LINEFROMPOSITION, from)));
    }
    if (row > 0)
        dropRows(row);
}

void LineViewControl::dropRows(int row)
{
    // Line and first row are worked out before anything is removed, while m_continued still
    // describes the old text.
    const int line = lineOfRow(row);
    const int lineStart = firstRowOf(line);
    // The line that stays first keeps its own marks, not those of the lines that leave
    // (Scintilla would merge them into it).
    const unsigned marks = send(Sci::SCI_MARKERGET, lineStart) & kAllMarkers;
    const long removed = send(Sci::SCI_POSITIONFROMLINE, row);
    moveSharedSelection(0, -removed);
    send(Sci::SCI_DELETERANGE, 0, removed);
    forgetRows(0, row);
    // Clears what the removed rows left on row 0, before the line's own markers are put back.
    send(Sci::SCI_MARKERDELETE, 0, -1);
    for (int bit = 0; bit <= kHighlightMarker; ++bit) {
        if (marks & (1u << bit))
            send(Sci::SCI_MARKERADD, 0, bit);
    }
    // The rows cut off hold RowLength bytes each: a drop at row 7 of a line that starts at row 5
    // cuts 2 * RowLength. If the line was already the first one, the cut adds to what it had lost
    // before; otherwise it counts from zero.
    const qint64 cut = static_cast<qint64>(row - lineStart) * RowLength;
    m_firstLineCut = (line == 0 ? m_firstLineCut : 0) + cut;
    m_linesDropped += line;
    // The line's rows that stay: the first of them starts it now.
    if (cut > 0)
        m_continued.erase(m_continued.begin());
}

void LineViewControl::reserveFor(qsizetype more)
{
    // Scintilla grows its text and style buffers by a sixth at a time, copying both
    // each time; a view that only grows is cheaper to feed with half again as much room.
    const long needed = send(Sci::SCI_GETLENGTH) + static_cast<long>(more);
    if (needed <= m_reserved)
        return;
    // With 1000 bytes reserved, a need of 1001 asks for 1500. A large piece gets just what it
    // needs when that is more than the half added.
    m_reserved = std::max<long>(needed, m_reserved + m_reserved / 2);
    send(Sci::SCI_ALLOCATE, static_cast<unsigned long>(m_reserved));
}

void LineViewControl::setText(const QByteArray &text)
{
    modify([&] {
        moveSharedSelection(0, -send(Sci::SCI_GETLENGTH));
        send(Sci::SCI_CLEARALL);
        send(Sci::SCI_MARKERDELETEALL, static_cast<unsigned long>(-1));
        // Emptied before insertRows, which would take entries of the old text for rows below the
        // new one and shift them.
        m_continued.clear();
        m_firstLineCut = 0;
        if (!text.isEmpty())
            insertRows(0, 0, text);
        dropOldestText();
    });
}

QByteArray LineViewControl::text() const
{
    // Without row breaks the buffer is the text itself, and a single copy will do.
    if (m_continued.empty()) {
        const auto *data = static_cast<const char *>(m_editor->SendScintillaPtrResult(Sci::SCI_GETCHARACTERPOINTER));
        return QByteArray(data, static_cast<qsizetype>(textLength()));
    }
    return textBetween(0, send(Sci::SCI_GETLENGTH));
}

qint64 LineViewControl::textLength() const
{
    // Each continued row has one inserted line feed before it, so their number is what the buffer
    // holds beyond the text.
    return send(Sci::SCI_GETLENGTH) - static_cast<qint64>(m_continued.size());
}

QByteArray LineViewControl::tailText(qint64 count) const
{
    const qint64 n = qBound<qint64>(0, count, textLength());
    if (n == 0)
        return {};
    // Back from the end by n bytes and by the row breaks passed on the way.
    const long end = send(Sci::SCI_GETLENGTH);
    long start = end - long(n);
    // Row breaks inside the range use up bytes of the count, and moving the start back for them
    // may take in another one, so this repeats until their number stays the same. For 10 bytes
    // with 2 breaks among them the start goes to end - 12, and to end - 13 if that passes a third.
    for (long breaks = 0;;) {
        const long more = rowBreaksBetween(start, end);
        if (more == breaks)
            break;
        breaks = more;
        start = end - long(n) - breaks;
    }
    return textBetween(start, end);
}

int LineViewControl::lineCount() const
{
    return rowCount() - static_cast<int>(m_continued.size());
}

QByteArray LineViewControl::lineText(int line) const
{
    return lineText(line, 0);
}

QByteArray LineViewControl::lineText(int line, int fromColumn) const
{
    if (!validLine(line))
        return {};
    // This position stands before the CR or LF, so the line comes without its line end. A column
    // past the end is clamped by positionOf and gives empty text.
    const long end = send(Sci::SCI_GETLINEENDPOSITION, firstRowOf(line + 1) - 1);
    return textBetween(positionOf(line, fromColumn), end);
}

int LineViewControl::lineLength(int line) const
{
    if (!validLine(line))
        return 0;
    const int first = firstRowOf(line);
    const int last = firstRowOf(line + 1) - 1;
    // Between the first and the last row of a line stand last - first row breaks, which are no
    // part of it.
    return static_cast<int>(send(Sci::SCI_GETLINEENDPOSITION, last) - send(Sci::SCI_POSITIONFROMLINE, first)
                            - (last - first));
}

bool LineViewControl::insertLine(int beforeLine, const QByteArray &text)
{
    const int count = lineCount();
    if (beforeLine < 0 || beforeLine > count)
        return false;
    modify([&] {
        // Inserted at a line start, the new line starts without marks: the marks stay
        // with the lines below.
        if (beforeLine == 0)
            m_firstLineCut = 0;
        // After the last line there is no line start to insert at, so the line feed goes before
        // the new text instead of behind it. Elsewhere the new line takes the row where the line
        // below began.
        if (beforeLine == count) {
            insertRows(send(Sci::SCI_GETLENGTH), rowCount() - 1, '\n' + text);
        } else {
            const int row = firstRowOf(beforeLine);
            insertRows(send(Sci::SCI_POSITIONFROMLINE, row), row, text + '\n');
        }
    });
    return true;
}

bool LineViewControl::deleteLine(int line)
{
    return deleteLines(line, 1);
}

bool LineViewControl::deleteLines(int first, int count)
{
    // Compared by subtraction, because first + count could overflow for a huge count.
    if (count <= 0 || !validLine(first) || count > lineCount() - first)
        return false;
    // In rows from here on.
    const int firstRow = firstRowOf(first);
    const int last = firstRowOf(first + count) - 1;
    // The line that may have been cut at the front leaves, and the one that becomes first is
    // whole.
    if (first == 0)
        m_firstLineCut = 0;
    modify([&] {
        // Runs as the change returns, by either path: after the text is removed, but before modify
        // calls afterLinesChanged, which counts lines through m_continued.
        const auto forget = qScopeGuard([&] { forgetRows(firstRow, last - firstRow + 1); });
        // Marks of removed lines would merge into the line that takes their place.
        for (int row = firstRow; row <= last; ++row)
            send(Sci::SCI_MARKERDELETE, row, -1);
        if (firstRow > 0) {
            // Remove the line end before the range, so that the lines around keep their marks.
            const long from = send(Sci::SCI_GETLINEENDPOSITION, firstRow - 1);
            const long removed = send(Sci::SCI_GETLINEENDPOSITION, last) - from;
            moveSharedSelection(from, -removed);
            send(Sci::SCI_DELETERANGE, from, removed);
            return;
        }
        // At the top there is no line end before the range, so the one behind the last line goes
        // with it. The markers of the line below are taken off first and put back on row 0
        // afterwards. When no line follows, the whole text goes.
        const bool more = last + 1 < rowCount();
        const unsigned next = more ? send(Sci::SCI_MARKERGET, last + 1) & kAllMarkers : 0;
        if (more)
            send(Sci::SCI_MARKERDELETE, last + 1, -1);
        const long removed = more ? send(Sci::SCI_POSITIONFROMLINE, last + 1) : send(Sci::SCI_GETLENGTH);
        moveSharedSelection(0, -removed);
        send(Sci::SCI_DELETERANGE, 0, removed);
        for (int bit = 0; bit <= kHighlightMarker; ++bit) {
            if (next & (1u << bit))
                send(Sci::SCI_MARKERADD, 0, bit);
        }
    });
    return true;
}

bool LineViewControl::saveText(const QString &fileName) const
{
    SaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // What was received is its user's alone: a new file is owner-only, whatever the umask.
    if (!QFileInfo::exists(fileName))
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray bytes = text();
    // A short write is given up, so that part of the text is not reported as saved.
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// ----------------------------------------------------------------- caret, selection

long LineViewControl::positionOf(int line, int column) const
{
    // Even an empty text has one line, so the range to clamp to is valid.
    line = std::clamp(line, 0, lineCount() - 1);
    column = std::clamp(column, 0, lineLength(line));
    // Every row of a line but its last holds RowLength bytes.
    const int first = firstRowOf(line);
    // The end of a full last row has no next row to go to: with RowLength taken as 4, column 4 of
    // a 4-byte line gives 4 / 4 = 1, is held to row 0 and ends at position 4. In a 6-byte line the
    // same column is in row 1, and the row break before it makes the position 4 + 1 = 5.
    const int row = std::min(column / RowLength, rowsOf(line) - 1);
    return send(Sci::SCI_POSITIONFROMLINE, first) + column + row;
}

void LineViewControl::placeOf(long position, int &line, int &column) const
{
    const int row = static_cast<int>(send(Sci::SCI_LINEFROMPOSITION, position));
    line = lineOfRow(row);
    const int first = firstRowOf(line);
    // Takes the row breaks off again, the reverse of positionOf. The places before and behind a
    // row break give the same column: with rows of 4 bytes, positions 4 and 5 of the first line
    // come to 4 - 0 and 5 - 1.
    column = static_cast<int>(position - send(Sci::SCI_POSITIONFROMLINE, first) - (row - first));
}

void LineViewControl::setCaret(int line, int column)
{
    const long position = positionOf(line, column);
    send(Sci::SCI_GOTOPOS, position);
    // Scintilla scrolls only as far back as the caret: a caret that fits in the view from
    // its left edge shows its line from there, not a view left scrolled sideways by an
    // earlier long line.
    const long offset = send(Sci::SCI_GETXOFFSET);
    if (offset <= 0)
        return;
    const long room = m_editor->SendScintilla(Sci::SCI_TEXTWIDTH, static_cast<unsigned long>(Sci::STYLE_DEFAULT), "M");
    // The caret's x is measured in the scrolled view, so adding the offset gives where it would
    // stand without sideways scrolling. The room is for one character at the caret.
    if (send(Sci::SCI_POINTXFROMPOSITION, 0, position) + offset + room <= m_editor->viewport()->width())
        send(Sci::SCI_SETXOFFSET, 0);
}

LineViewRange LineViewControl::selection() const
{
    LineViewRange range;
    // A corner of a column selection may lie past the end of its line, so its virtual space is
    // added to the column. Lines and columns are ordered separately, since the caret may be above
    // the anchor and still to its right.
    if (send(Sci::SCI_SELECTIONISRECTANGLE)) {
        int anchorLine, anchorColumn, caretLine, caretColumn;
        placeOf(send(Sci::SCI_GETRECTANGULARSELECTIONANCHOR), anchorLine, anchorColumn);
        placeOf(send(Sci::SCI_GETRECTANGULARSELECTIONCARET), caretLine, caretColumn);
        anchorColumn += static_cast<int>(send(Sci::SCI_GETRECTANGULARSELECTIONANCHORVIRTUALSPACE));
        caretColumn += static_cast<int>(send(Sci::SCI_GETRECTANGULARSELECTIONCARETVIRTUALSPACE));
        range.startLine = std::min(anchorLine, caretLine);
        range.endLine = std::max(anchorLine, caretLine);
        range.startColumn = std::min(anchorColumn, caretColumn);
        range.endColumn = std::max(anchorColumn, caretColumn);
        return range;
    }
    placeOf(send(Sci::SCI_GETSELECTIONSTART), range.startLine, range.startColumn);
    placeOf(send(Sci::SCI_GETSELECTIONEND), range.endLine, range.endColumn);
    return range;
}

void LineViewControl::select(const LineViewRange &range)
{
    const long start = positionOf(range.startLine, range.startColumn);
    const long end = positionOf(range.endLine, range.endColumn);
    send(Sci::SCI_SETSEL, start, end);
    send(Sci::SCI_SCROLLRANGE, start, end);
    // Passed on at once, without waiting for the editor to report the selection in its paint.
    shareSelection(m_editor);
}

QByteArray LineViewControl::selectedText() const
{
    const auto rangeText = [this](long start, long end) { return textBetween(start, end); };
    if (!send(Sci::SCI_SELECTIONISRECTANGLE))
        return rangeText(send(Sci::SCI_GETSELECTIONSTART), send(Sci::SCI_GETSELECTIONEND));
    // A column selection reads as its rows, top to bottom, separated by line feeds.
    struct Piece { long start; long end; };
    std::vector<Piece> pieces;
    const long n = send(Sci::SCI_GETSELECTIONS);
    for (long i = 0; i < n; ++i)
        pieces.push_back({send(Sci::SCI_GETSELECTIONNSTART, i), send(Sci::SCI_GETSELECTIONNEND, i)});
    // Scintilla lists the pieces from the anchor to the caret, which is from bottom to top after
    // an upward drag.
    std::sort(pieces.begin(), pieces.end(), [](const Piece &a, const Piece &b) { return a.start < b.start; });
    QByteArray out;
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (i)
            out += '\n';
        out += rangeText(pieces[i].start, pieces[i].end);
    }
    return out;
}

qint64 LineViewControl::selectionSize() const
{
    if (!send(Sci::SCI_SELECTIONISRECTANGLE)) {
        const long start = send(Sci::SCI_GETSELECTIONSTART);
        const long end = send(Sci::SCI_GETSELECTIONEND);
        return end - start - rowBreaksBetween(start, end);
    }
    // Each piece lies within one row, so there are no row breaks to take off. The line feeds that
    // selectedText puts between the pieces are not counted.
    qint64 size = 0;
    const long n = send(Sci::SCI_GETSELECTIONS);
    for (long i = 0; i < n; ++i)
        size += send(Sci::SCI_GETSELECTIONNEND, i) - send(Sci::SCI_GETSELECTIONNSTART, i);
    return size;
}

int LineViewControl::firstVisibleLine() const
{
    return lineOfRow(static_cast<int>(send(Sci::SCI_DOCLINEFROMVISIBLE, send(Sci::SCI_GETFIRSTVISIBLELINE))));
}

int LineViewControl::visibleLineCount() const
{
    return static_cast<int>(send(Sci::SCI_LINESONSCREEN));
}

// ------------------------------------------------------------ highlight, numbers, marks

void LineViewControl::setHighlightedLine(int line)
{
    // The old highlight goes first, so a line out of range just clears it. The marker is then set
    // on each row of the line, or a long line would be coloured in its first row alone.
    send(Sci::SCI_MARKERDELETEALL, kHighlightMarker);
    if (!validLine(line))
        return;
    for (int row = firstRowOf(line), end = firstRowOf(line + 1); row < end; ++row)
        send(Sci::SCI_MARKERADD, row, kHighlightMarker);
}

int LineViewControl::highlightedLine() const
{
    // Found by its marker and not kept as a number, so the highlight stays with its text when
    // lines above it are added or dropped.
    const int row = static_cast<int>(send(Sci::SCI_MARKERNEXT, 0, 1 << kHighlightMarker));
    return row < 0 ? -1 : lineOfRow(row);
}

void LineViewControl::setLineNumbersShown(bool shown)
{
    m_lineNumbersShown = shown;
    applyMargins();
}

void LineViewControl::setFirstLineNumber(int number)
{
    m_firstLineNumber = number;
    applyMargins();
}

void LineViewControl::setLineNumberStyle(int style)
{
    m_lineNumberStyle = style;
    applyMargins();
}

QString LineViewControl::lineNumberText(int line) const
{
    // The style is itself the radix, and a value that is none of the named styles counts as
    // decimal. The sum below is taken in 64 bits, so a first number near the limit of int does not
    // overflow.
    const int radix = (m_lineNumberStyle == Binary || m_lineNumberStyle == Octal
                       || m_lineNumberStyle == Hexadecimal) ? m_lineNumberStyle : Decimal;
    return QString::number(static_cast<qint64>(m_firstLineNumber) + line, radix).toUpper();
}

void LineViewControl::setMarkImages(const QList<QImage> &images)
{
    m_markImages = images;
    int widest = 0;
    for (int bit = 0; bit < kMarkBits; ++bit) {
        // Without an image, or with a null one, the mark can still be set by setLineMarks but
        // shows nothing. Images past the eighth are not used.
        if (bit < images.size() && !images[bit].isNull()) {
            m_editor->SendScintilla(Sci::SCI_MARKERDEFINEPIXMAP, bit, QPixmap::fromImage(images[bit]));
            widest = std::max(widest, images[bit].width());
        } else {
            send(Sci::SCI_MARKERDEFINE, bit, Sci::SC_MARK_EMPTY);
        }
    }
    // A widest image of 20 pixels gives 24; without images the width is 16.
    m_markMarginWidth = std::max(16, widest + 4);
    applyMargins();
}

quint8 LineViewControl::lineMarks(int line) const
{
    return validLine(line) ? static_cast<quint8>(send(Sci::SCI_MARKERGET, firstRowOf(line)) & kMarkMask) : 0;
}

void LineViewControl::setLineMarks(int line, quint8 marks)
{
    if (!validLine(line))
        return;
    const int row = firstRowOf(line);
    // Only bits that differ are sent: adding a marker the row already has would make a second
    // copy, which a single delete does not remove. Going from marks 3 to marks 6 adds marker 2,
    // deletes marker 0 and leaves marker 1 alone.
    const unsigned now = send(Sci::SCI_MARKERGET, row) & kMarkMask;
    for (int bit = 0; bit < kMarkBits; ++bit) {
        const unsigned mask = 1u << bit;
        if ((marks & mask) && !(now & mask))
            send(Sci::SCI_MARKERADD, row, bit);
        else if (!(marks & mask) && (now & mask))
            send(Sci::SCI_MARKERDELETE, row, bit);
    }
}

void LineViewControl::afterLinesChanged()
{
    if (m_lineNumbersShown) {
        // Both ends are measured, since a negative first number can be the longer one: from -100
        // over 50 lines, -100 takes 4 characters and -51 takes 3. The margin is laid out again
        // when the length changes, as from 999 to 1000, and not for each new line.
        const int digits = static_cast<int>(std::max(lineNumberText(0).size(),
                                                     lineNumberText(lineCount() - 1).size()));
        if (digits != m_lineNumberDigits)
            applyMargins();
    }
}

QFont LineViewControl::viewFont() const
{
    // The same family, size, weight and slant as applyStyles gives the text, so widths measured
    // with this font fit the view.
    QFont font = ui::installedFont(m_fontName);
    font.setPointSize(m_fontSize);
    font.setBold(m_fontBold);
    font.setItalic(m_fontItalic);
    return font;
}

QSize LineViewControl::sizeForText(int columns, int lines) const
{
    const QFontMetrics metrics(viewFont());
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const int frame = 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    int margins = m_leftMarginShown ? m_markMarginWidth : 0;
    if (m_lineNumbersShown)
        margins += m_numbers->widthFor(m_lineNumberDigits);
    // Room for the scroll bars and the frame is added whether the bars are shown or not. For 80
    // columns of 8 pixels without margins, a bar of 16 and a frame of 2, the width is 658.
    return QSize(columns * metrics.horizontalAdvance(QLatin1Char('M')) + margins + bar + frame,
                 lines * metrics.lineSpacing() + bar + frame);
}

void LineViewControl::applyMargins()
{
    send(Sci::SCI_SETMARGINWIDTHN, kSymbolMargin, m_leftMarginShown ? m_markMarginWidth : 0);
    // Set before widthFor is called below, which measures with this font.
    m_numbers->setFont(viewFont());
    m_lineNumberDigits = static_cast<int>(std::max(lineNumberText(0).size(),
                                                   lineNumberText(lineCount() - 1).size()));
    m_editor->setLeftWidget(m_numbers, m_lineNumbersShown ? m_numbers->widthFor(m_lineNumberDigits) : 0);
    m_numbers->update();
    // The panes copy their margin widths from the first one, so they are brought into line after
    // each change here.
    syncPanes();
}

// ---------------------------------------------------------------------- appearance

qint32 LineViewControl::color(ColorItem item) const
{
    return item >= 0 && item < ColorItemCount ? m_colors[item] : -1;
}

void LineViewControl::setColor(ColorItem item, qint32 color)
{
    if (item < 0 || item >= ColorItemCount)
        return;
    // Any negative value means that the colour is not set; of others, the 24 colour bits are kept.
    m_colors[item] = color < 0 ? -1 : (color & 0xFFFFFF);
    applyStyles();
}

qint32 LineViewControl::resolvedColor(ColorItem item) const
{
    const qint32 value = m_colors[item];
    // These three have no fallback. Their -1 goes back to the caller, which then shows no
    // highlight, leaves the selected words their own colours or takes the standard selection grey.
    if (value >= 0 || item == HighlightedLineColor || item == SelectionColor || item == SelectionBackColor)
        return value;
    // The fallbacks lead to the window and text colours, which end in fixed values, so the
    // recursion stops. An unset line-number background takes the left margin's colour, and an
    // unset left margin the window's.
    switch (item) {
    case WindowColor:
        return 0xFFFFFF;
    case TextColor:
        return 0x000000;
    case LeftMarginColor:
    case KeywordBackColor:
    case Words2BackColor:
    case Words3BackColor:
    case StringBackColor:
    case CommentBackColor:
        return resolvedColor(WindowColor);
    case LineNumberBackColor:
        return resolvedColor(LeftMarginColor);
    default:
        return resolvedColor(TextColor);
    }
}

void LineViewControl::setFontName(const QString &name)
{
    m_fontName = name;
    applyStyles();
}

void LineViewControl::setFontSize(int points)
{
    // A size of zero or less keeps the size there was.
    if (points > 0)
        m_fontSize = points;
    applyStyles();
}

void LineViewControl::setFontBold(bool bold)
{
    m_fontBold = bold;
    applyStyles();
}

void LineViewControl::setFontItalic(bool italic)
{
    m_fontItalic = italic;
    applyStyles();
}

void LineViewControl::setFontUnderline(bool underline)
{
    m_fontUnderline = underline;
    applyStyles();
}

void LineViewControl::setPlainComments(bool plain)
{
    m_plainComments = plain;
    applyStyles();
}

void LineViewControl::applyStyles()
{
    const QByteArray family = ui::installedFont(m_fontName).family().toUtf8();
    m_editor->SendScintilla(Sci::SCI_STYLESETFONT, static_cast<uintptr_t>(Sci::STYLE_DEFAULT), family.constData());
    send(Sci::SCI_STYLESETSIZE, Sci::STYLE_DEFAULT, m_fontSize);
    send(Sci::SCI_STYLESETBOLD, Sci::STYLE_DEFAULT, m_fontBold);
    send(Sci::SCI_STYLESETITALIC, Sci::STYLE_DEFAULT, m_fontItalic);
    send(Sci::SCI_STYLESETUNDERLINE, Sci::STYLE_DEFAULT, m_fontUnderline);
    send(Sci::SCI_STYLESETFORE, Sci::STYLE_DEFAULT, resolvedColor(TextColor));
    send(Sci::SCI_STYLESETBACK, Sci::STYLE_DEFAULT, resolvedColor(WindowColor));
    // Copies the default style to all the others, so the default has to be complete before this
    // call and the token styles have to come after it.
    send(Sci::SCI_STYLECLEARALL);
    const struct { int style; ColorItem fore; ColorItem back; } tokens[] = {
        {LineViewLexer::Number, NumberColor, WindowColor},
        {LineViewLexer::Operator, OperatorColor, WindowColor},
        {LineViewLexer::Keyword, KeywordColor, KeywordBackColor},
        {LineViewLexer::Word2, Words2Color, Words2BackColor},
        {LineViewLexer::Word3, Words3Color, Words3BackColor},
        {LineViewLexer::String, StringColor, StringBackColor},
        {LineViewLexer::Comment, CommentColor, CommentBackColor},
    };
    for (const auto &t : tokens) {
        send(Sci::SCI_STYLESETFORE, t.style, resolvedColor(t.fore));
        send(Sci::SCI_STYLESETBACK, t.style, resolvedColor(t.back));
    }
    // Comments are italic of their own accord; plain ones follow the font of the view.
    send(Sci::SCI_STYLESETITALIC, LineViewLexer::Comment, m_plainComments ? m_fontItalic : true);
    // Scintilla paints the symbol margin with the background of the line-number style.
    send(Sci::SCI_STYLESETBACK, Sci::STYLE_LINENUMBER, resolvedColor(LeftMarginColor));
    send(Sci::SCI_SETCARETFORE, resolvedColor(TextColor));
    applySelectionColors(m_editor);
    const qint32 highlight = resolvedColor(HighlightedLineColor);
    // The marker stays on its rows and just becomes invisible, so highlightedLine still finds the
    // line.
    if (highlight < 0) {
        send(Sci::SCI_MARKERDEFINE, kHighlightMarker, Sci::SC_MARK_EMPTY);
    } else {
        send(Sci::SCI_MARKERDEFINE, kHighlightMarker, Sci::SC_MARK_BACKGROUND);
        send(Sci::SCI_MARKERSETBACK, kHighlightMarker, highlight);
    }
    // A new font changes the width of the numbers, and applyMargins also hands the new styles on
    // to the panes.
    applyMargins();
}

LineViewControl::SelectionColors LineViewControl::selectionColors() const
{
    constexpr qint32 kStandardSelectionBack = 0xC0C0C0;
    SelectionColors shown;
    shown.text = resolvedColor(SelectionColor);
    const qint32 back = resolvedColor(SelectionBackColor);
    shown.back = back >= 0 ? back : kStandardSelectionBack;
    // The colours the selected text is drawn in: its own, or those of the text and, with
    // colour highlighting, of the words the highlighting colours.
    std::vector<qint32> drawn;
    if (shown.text >= 0) {
        drawn.push_back(shown.text);
    } else {
        drawn.push_back(resolvedColor(TextColor));
        if (m_colorHighlighting) {
            for (ColorItem item : {NumberColor, OperatorColor, KeywordColor, Words2Color, Words3Color, StringColor,
                                   CommentColor})
                drawn.push_back(resolvedColor(item));
        }
    }
    // One colour under the limit is enough for all selected text to be drawn in black or white.
    // The comment green set at first, 0x008000, comes to about 2.8 on the standard grey, below
    // 3.0; black at about 11.5 then wins over white at about 1.8.
    const bool readable = std::all_of(drawn.cbegin(), drawn.cend(),
                                      [&](qint32 text) { return contrast(text, shown.back) >= kReadableContrast; });
    if (!readable)
        shown.text = contrast(0x000000, shown.back) >= contrast(0xFFFFFF, shown.back) ? 0x000000 : 0xFFFFFF;
    return shown;
}

void LineViewControl::applySelectionColors(QsciScintillaBase *view) const
{
    const SelectionColors shown = selectionColors();
    // The first argument tells Scintilla whether to use the colour at all. With 0 the selected
    // words keep their own colours, and the value passed with it does not matter.
    view->SendScintilla(Sci::SCI_SETSELFORE, static_cast<unsigned long>(shown.text >= 0),
                        static_cast<long>(std::max(shown.text, 0)));
    view->SendScintilla(Sci::SCI_SETSELBACK, 1UL, static_cast<long>(shown.back));
}

// ------------------------------------------------------------------------- options

void LineViewControl::setColorHighlighting(bool on)
{
    m_colorHighlighting = on;
    // The highlighting's colours are among the selected text's from now on, or no longer.
    applySelectionColors(m_editor);
    syncPanes();
    restyle();
}

void LineViewControl::setWhiteSpaceShown(bool shown)
{
    m_whiteSpaceShown = shown;
    send(Sci::SCI_SETVIEWWS, shown ? Sci::SCWS_VISIBLEALWAYS : Sci::SCWS_INVISIBLE);
}

void LineViewControl::setSmoothScrolling(bool on)
{
    // Scintilla scrolls by whole lines; the flag is kept for the session's settings.
    m_smoothScrolling = on;
}

void LineViewControl::setVerticalScrollBarShown(bool shown)
{
    m_vScrollBar = shown;
    send(Sci::SCI_SETVSCROLLBAR, shown);
}

void LineViewControl::setHorizontalScrollBarShown(bool shown)
{
    m_hScrollBar = shown;
    send(Sci::SCI_SETHSCROLLBAR, shown);
}

void LineViewControl::setColumnSelection(bool allowed)
{
    m_columnSelection = allowed;
}

void LineViewControl::setDragDrop(bool allowed)
{
    m_dragDrop = allowed;
    m_editor->setAcceptDrops(allowed);
}

void LineViewControl::setUndoLimit(int limit)
{
    // The view records no undo history at all (it only receives); the limit is kept for
    // the session's settings.
    m_undoLimit = limit;
}

void LineViewControl::setLeftMarginShown(bool shown)
{
    m_leftMarginShown = shown;
    applyMargins();
}

// ------------------------------------------------------------------------ language

void LineViewControl::registerLanguage(const QString &name, const LineViewLanguage &language)
{
    m_languages.insert(name, language);
    // A new definition of the language in use takes effect at once; another language is just
    // stored.
    if (name == m_languageName)
        setLanguage(name);
}

bool LineViewControl::setLanguage(const QString &name)
{
    const auto it = m_languages.constFind(name);
    // An unknown name changes nothing: the language and the lexer in use stay.
    if (it == m_languages.constEnd())
        return false;
    m_languageName = name;
    m_lexer = LineViewLexer(*it);
    restyle();
    return true;
}

void LineViewControl::restyle()
{
    // Marks everything unstyled; the view asks again for what it shows.
    send(Sci::SCI_COLOURISE, 0, 0);
    m_editor->viewport()->update();
}

void LineViewControl::styleNeeded(long position)
{
    // Goes back to the start of the line that holds the first unstyled byte, because text added to
    // a half-styled line can change the words already there.
    const long line = send(Sci::SCI_LINEFROMPOSITION, send(Sci::SCI_GETENDSTYLED));
    long start = send(Sci::SCI_POSITIONFROMLINE, line);
    const long end = position;
    if (end <= start)
        return;
    if (!m_colorHighlighting) {
        send(Sci::SCI_STARTSTYLING, start, 0);
        send(Sci::SCI_SETSTYLING, end - start, LineViewLexer::Text);
        return;
    }
    // Only block comments cross line ends: the style of the previous line end tells.
    bool inComment = start > 0 && send(Sci::SCI_GETSTYLEAT, start - 1) == LineViewLexer::Comment;
    std::vector<unsigned char> styles;
    while (start < end) {
        long sliceEnd = end;
        if (end - start > kStyleSlice) {
            // Reaches to the end of the line that holds the byte one slice further on, so a slice
            // may be longer than kStyleSlice. The next one then begins at a line start, where
            // inComment is all that has to be carried over. If no line start is found before the
            // end, the slice takes the rest.
            sliceEnd = send(Sci::SCI_POSITIONFROMLINE, send(Sci::SCI_LINEFROMPOSITION, start + kStyleSlice) + 1);
            if (sliceEnd <= start || sliceEnd > end)
                sliceEnd = end;
        }
        const long length = sliceEnd - start;
        // The whole text, contiguous: received text is appended, so the buffer's gap is
        // already at the end and nothing moves.
        const auto *data = static_cast<const char *>(m_editor->SendScintillaPtrResult(Sci::SCI_GETCHARACTERPOINTER)) + start;
        styles.resize(static_cast<size_t>(length));
        inComment = m_lexer.style(data, length, inComment, styles.data());
        send(Sci::SCI_STARTSTYLING, start, 0);
        m_editor->SendScintilla(Sci::SCI_SETSTYLINGEX, static_cast<uintptr_t>(length),
                                reinterpret_cast<const char *>(styles.data()));
        start = sliceEnd;
    }
}

// The editor reports a changed selection or scroll position from inside its paint. The
// notices reach listeners after that paint, once for all reports before them, so that a
// listener that paints, lays out or converts never does so inside the view's paint.
void LineViewControl::updateUi(int updated)
{
    // The number margin is a widget of its own and does not repaint with the text that moves
    // beside it.
    if (updated & (Sci::SC_UPDATE_V_SCROLL | Sci::SC_UPDATE_CONTENT))
        m_numbers->update();
    if (updated & Sci::SC_UPDATE_SELECTION)
        shareSelection(m_editor);
    const int notices = updated & (Sci::SC_UPDATE_SELECTION | Sci::SC_UPDATE_V_SCROLL);
    if (!notices)
        return;
    // Bits still pending mean that a call is already queued, and it will deliver the new ones as
    // well.
    const bool posted = m_pendingNotices != 0;
    m_pendingNotices |= notices;
    if (!posted)
        QMetaObject::invokeMethod(this, &LineViewControl::deliverNotices, Qt::QueuedConnection);
}

void LineViewControl::deliverNotices()
{
    // Cleared before the signals go out, so that a change made by a listener is queued as a new
    // notice. A listener may also delete the view, which is why the pointer is checked before the
    // second signal.
    const int notices = std::exchange(m_pendingNotices, 0);
    QPointer<LineViewControl> self(this);
    if (notices & Sci::SC_UPDATE_SELECTION)
        emit selectionChanged(this);
    if (self && (notices & Sci::SC_UPDATE_V_SCROLL))
        emit verticalScroll(this);
}

// ------------------------------------------------------------------------ commands

void LineViewControl::showFindDialog()
{
    searchWith(&LineViewPrompts::askFindText);
}

void LineViewControl::showReplaceDialog()
{
    searchWith(&LineViewPrompts::askReplaceText);
}

void LineViewControl::searchWith(bool (LineViewPrompts::*ask)(QWidget *, QByteArray &, bool &))
{
    // The prompt works on copies. When it is called off, the last search text and case rule stay
    // as they were for findNext.
    QByteArray text = m_searchText;
    bool matchCase = m_matchCase;
    if (!(prompts().*ask)(this, text, matchCase))
        return;
    m_searchText = text;
    m_matchCase = matchCase;
    findNext();
}

void LineViewControl::showGoToLineDialog()
{
    // Lines count from 1 here, whatever first number the margin shows. An answer outside 1 to
    // lineCount() leaves the caret where it is.
    int line = selection().startLine + 1;
    if (!prompts().askLineNumber(this, lineCount(), line) || line < 1 || line > lineCount())
        return;
    setCaret(line - 1, 0);
}

bool LineViewControl::findNext()
{
    return find(true);
}

bool LineViewControl::findPrevious()
{
    return find(false);
}

bool LineViewControl::find(bool forward)
{
    if (m_searchText.isEmpty())
        return false;
    long start = 0;
    long end = 0;
    // While no line is split, Scintilla can search its own buffer. Otherwise a match may run
    // across a row break, which a search of the buffer would miss.
    const bool found = m_continued.empty() ? findInText(forward, start, end) : findInLines(forward, start, end);
    if (!found) {
        prompts().showNotFound(this, m_searchText);
        return false;
    }
    // The next search starts from this selection, forward from its end or backward from its start,
    // so repeated calls go from match to match.
    send(Sci::SCI_SETSEL, start, end);
    send(Sci::SCI_SCROLLRANGE, start, end);
    return true;
}

bool LineViewControl::findInText(bool forward, long &start, long &end) const
{
    send(Sci::SCI_SETSEARCHFLAGS, m_matchCase ? Sci::SCFIND_MATCHCASE : 0);
    // A range that starts after its end makes Scintilla search backwards. The result is negative
    // when nothing is found.
    const auto search = [this](long from, long to) {
        send(Sci::SCI_SETTARGETRANGE, from, to);
        return m_editor->SendScintilla(Sci::SCI_SEARCHINTARGET, static_cast<uintptr_t>(m_searchText.size()),
                                       m_searchText.constData());
    };
    const long length = send(Sci::SCI_GETLENGTH);
    long found;
    if (forward) {
        // The second pass covers the whole text, so a sole match that is already selected is found
        // again.
        found = search(send(Sci::SCI_GETSELECTIONEND), length);
        if (found < 0)
            found = search(0, length); // wrap to the top
    } else {
        found = search(send(Sci::SCI_GETSELECTIONSTART), 0);
        if (found < 0)
            found = search(length, 0); // wrap to the bottom
    }
    if (found < 0)
        return false;
    start = send(Sci::SCI_GETTARGETSTART);
    end = send(Sci::SCI_GETTARGETEND);
    return true;
}

bool LineViewControl::findInLines(bool forward, long &start, long &end) const
{
    // The lines as they are, without the row breaks, so that a match may span rows; the
    // case rule is the view's own, which folds ASCII letters only.
    const auto folded = [this](QByteArray bytes) {
        if (!m_matchCase) {
            for (char &c : bytes) {
                if (c >= 'A' && c <= 'Z')
                    c = static_cast<char>(c + ('a' - 'A'));
            }
        }
        return bytes;
    };
    // Both sides are folded as copies. Folding keeps each byte in its place, so an offset found
    // here also holds for the text itself.
    const QByteArray lines = folded(text());
    const QByteArray wanted = folded(m_searchText);
    const auto offsetOf = [this](long position) { return position - rowBreaksBetween(0, position); };
    qsizetype found;
    if (forward) {
        found = lines.indexOf(wanted, offsetOf(send(Sci::SCI_GETSELECTIONEND)));
        if (found < 0)
            found = lines.indexOf(wanted); // wrap to the top
    } else {
        // The match has to end at or before the start of the selection. A negative offset is kept
        // from lastIndexOf, which would count it from the end of the text.
        const qsizetype before = offsetOf(send(Sci::SCI_GETSELECTIONSTART)) - wanted.size();
        found = before < 0 ? -1 : lines.lastIndexOf(wanted, before);
        if (found < 0)
            found = lines.lastIndexOf(wanted); // wrap to the bottom
    }
    if (found < 0)
        return false;
    // Back to positions: a row break stands before the byte at its offset in the lines.
    std::vector<long> breaks;
    breaks.reserve(m_continued.size());
    // The offset of a break in the text without breaks is its position less the i breaks before
    // it.
    for (size_t i = 0; i < m_continued.size(); ++i)
        breaks.push_back(send(Sci::SCI_POSITIONFROMLINE, m_continued[i]) - 1 - static_cast<long>(i));
    const long first = static_cast<long>(found);
    const long last = first + static_cast<long>(wanted.size());
    // A break at the offset of the first byte lies before the match and is counted; one at the end
    // offset is not. With RowLength taken as 4, abcdefgh has its break at offset 4. The match de,
    // offsets 3 to 5, becomes positions 3 to 6, while ef starts at position 5 and cd ends at
    // position 4.
    start = first + (std::upper_bound(breaks.begin(), breaks.end(), first) - breaks.begin());
    end = last + (std::lower_bound(breaks.begin(), breaks.end(), last) - breaks.begin());
    return true;
}

void LineViewControl::selectAll()
{
    send(Sci::SCI_SELECTALL);
}

void LineViewControl::copy()
{
    // An empty selection leaves the clipboard as it is.
    if (selectionSize() == 0)
        return;
    // The clipboard takes ownership of the data object.
    QApplication::clipboard()->setMimeData(
        m_editor->mimeData(selectedText(), send(Sci::SCI_SELECTIONISRECTANGLE) != 0));
}

void LineViewControl::paste()
{
    // The view is read-only: the paste command runs and leaves the text as it is.
    send(Sci::SCI_PASTE);
}

int LineViewControl::print(PrintRange range, bool showDialog)
{
    LineViewPrinter printer;
    if (m_pageLayout)
        printer.setPageLayout(*m_pageLayout);
    if (!prompts().setUpPrinter(this, printer, showDialog))
        return -1;
    long from = 0;
    long to = send(Sci::SCI_GETLENGTH);
    // With nothing selected, a request to print the selection prints the whole text.
    if (range == PrintSelection && selectionSize() > 0) {
        from = send(Sci::SCI_GETSELECTIONSTART);
        to = send(Sci::SCI_GETSELECTIONEND);
    }
    return printer.printPositions(m_editor, from, to);
}

bool LineViewControl::pageSetup()
{
    LineViewPrinter printer;
    if (m_pageLayout)
        printer.setPageLayout(*m_pageLayout);
    if (!prompts().setUpPage(this, printer))
        return false;
    // Kept for later calls of print and pageSetup, which start from this layout.
    m_pageLayout = printer.pageLayout();
    return true;
}

// --------------------------------------------------------------------- split views

void LineViewControl::ensureSplitters()
{
    // The splitters are made with the first extra pane and stay from then on; turning a pane off
    // deletes the pane alone.
    if (m_vSplit)
        return;
    m_vSplit = new QSplitter(Qt::Vertical, this);
    // The horizontal splitter sits inside the vertical one, so one extra pane stands beside the
    // first and the other runs below both.
    m_hSplit = new QSplitter(Qt::Horizontal, m_vSplit);
    // replaceWidget hands back the old layout item, which then belongs to the caller.
    delete layout()->replaceWidget(m_editor, m_vSplit);
    m_hSplit->addWidget(m_editor);
    m_vSplit->addWidget(m_hSplit);
    m_vSplit->setChildrenCollapsible(false);
    m_hSplit->setChildrenCollapsible(false);
}

QsciScintillaBase *LineViewControl::makePane()
{
    // A pane is an editor of the view like the first: it reports focus, keys and mouse
    // buttons to the view's handlers and copies, pastes and selects as the first does.
    auto *pane = new LineViewEditor(this);
    // The pane shows the view's own document: one text, one set of line marks and styling.
    pane->SendScintilla(Sci::SCI_SETDOCPOINTER, 0UL, send(Sci::SCI_GETDOCPOINTER));
    pane->SendScintilla(Sci::SCI_SETREADONLY, 1UL);
    pane->SendScintilla(Sci::SCI_SETMODEVENTMASK, 0UL);
    pane->SendScintilla(Sci::SCI_USEPOPUP, 0UL);
    pane->SendScintilla(Sci::SCI_SETLEXER, static_cast<unsigned long>(Sci::SCLEX_CONTAINER));
    // Scroll width, tracking and layout cache belong to a pane and not to the document, so the
    // constructor's calls for the first pane do not reach this one.
    pane->SendScintilla(Sci::SCI_SETSCROLLWIDTH, 1UL);
    pane->SendScintilla(Sci::SCI_SETSCROLLWIDTHTRACKING, 1UL);
    pane->SendScintilla(Sci::SCI_SETLAYOUTCACHE, static_cast<unsigned long>(Sci::SC_CACHE_PAGE));
    // Styling is part of the shared document, so styleNeeded can work through the first pane
    // whichever pane asks. Of this pane's own updates a new selection is passed on; its scrolling
    // raises no verticalScroll.
    connect(pane, &Sci::SCN_STYLENEEDED, this, [this](int position) { styleNeeded(position); });
    connect(pane, &Sci::SCN_UPDATEUI, this, [this, pane](int updated) {
        if (updated & Sci::SC_UPDATE_SELECTION)
            shareSelection(pane);
    });
    syncPane(pane);
    return pane;
}

void LineViewControl::syncPane(QsciScintillaBase *pane) const
{
    // Styles belong to a pane, not to the document. They are read back from the first pane, so
    // applyStyles has to have set them there before.
    for (int style = 0; style <= Sci::STYLE_MAX; ++style) {
        const auto copy = [&](unsigned get, unsigned set) { pane->SendScintilla(set, style, send(get, style)); };
        copy(Sci::SCI_STYLEGETFORE, Sci::SCI_STYLESETFORE);
        copy(Sci::SCI_STYLEGETBACK, Sci::SCI_STYLESETBACK);
        copy(Sci::SCI_STYLEGETSIZE, Sci::SCI_STYLESETSIZE);
        copy(Sci::SCI_STYLEGETBOLD, Sci::SCI_STYLESETBOLD);
        copy(Sci::SCI_STYLEGETITALIC, Sci::SCI_STYLESETITALIC);
        copy(Sci::SCI_STYLEGETEOLFILLED, Sci::SCI_STYLESETEOLFILLED);
        char font[256] = {};
        m_editor->SendScintilla(Sci::SCI_STYLEGETFONT, static_cast<uintptr_t>(style), font);
        pane->SendScintilla(Sci::SCI_STYLESETFONT, static_cast<uintptr_t>(style), font);
    }
    pane->SendScintilla(Sci::SCI_SETCARETFORE, static_cast<unsigned long>(resolvedColor(TextColor)));
    applySelectionColors(pane);
    // How a marker looks is set for each pane, while the rows that carry it are part of the shared
    // document.
    for (int bit = 0; bit < kMarkBits; ++bit) {
        if (bit < m_markImages.size() && !m_markImages[bit].isNull())
            pane->SendScintilla(Sci::SCI_MARKERDEFINEPIXMAP, bit, QPixmap::fromImage(m_markImages[bit]));
        else
            pane->SendScintilla(Sci::SCI_MARKERDEFINE, bit, static_cast<long>(Sci::SC_MARK_EMPTY));
    }
    const qint32 highlight = resolvedColor(HighlightedLineColor);
    pane->SendScintilla(Sci::SCI_MARKERDEFINE, kHighlightMarker,
                        static_cast<long>(highlight < 0 ? Sci::SC_MARK_EMPTY : Sci::SC_MARK_BACKGROUND));
    if (highlight >= 0)
        pane->SendScintilla(Sci::SCI_MARKERSETBACK, kHighlightMarker, static_cast<long>(highlight));
    // Covers Scintilla's own margins. The line numbers are a separate widget on the first pane and
    // are not copied.
    for (int margin = 0; margin < 5; ++margin) {
        pane->SendScintilla(Sci::SCI_SETMARGINWIDTHN, margin, send(Sci::SCI_GETMARGINWIDTHN, margin));
        pane->SendScintilla(Sci::SCI_SETMARGINMASKN, margin, send(Sci::SCI_GETMARGINMASKN, margin));
        pane->SendScintilla(Sci::SCI_SETMARGINTYPEN, margin, send(Sci::SCI_GETMARGINTYPEN, margin));
    }
    pane->SendScintilla(Sci::SCI_SETHSCROLLBAR, static_cast<unsigned long>(m_hScrollBar));
    pane->SendScintilla(Sci::SCI_SETVSCROLLBAR, static_cast<unsigned long>(m_vScrollBar));
}

void LineViewControl::syncPanes() const
{
    for (QsciScintillaBase *pane : {m_hPane, m_vPane}) {
        if (pane)
            syncPane(pane);
    }
}

void LineViewControl::shareSelection(QsciScintillaBase *from)
{
    // The flag keeps reports caused by the positions set below from starting another round.
    if (m_sharingSelection || (!m_hPane && !m_vPane))
        return;
    const long anchor = from->SendScintilla(Sci::SCI_GETANCHOR);
    const long caret = from->SendScintilla(Sci::SCI_GETCURRENTPOS);
    // A pane reports the selection given to it some time later, in its paint: meanwhile the
    // selection may have moved on (the first pane follows new text), and what the pane
    // reports is no change of its own.
    if (anchor == m_sharedAnchor && caret == m_sharedCaret)
        return;
    m_sharedAnchor = anchor;
    m_sharedCaret = caret;
    m_sharingSelection = true;
    // Anchor and caret are set without scrolling: each pane keeps its own position.
    for (QsciScintillaBase *view : {static_cast<QsciScintillaBase *>(m_editor), m_hPane, m_vPane}) {
        if (!view || view == from)
            continue;
        view->SendScintilla(Sci::SCI_SETCURRENTPOS, caret);
        view->SendScintilla(Sci::SCI_SETANCHOR, anchor);
    }
    m_sharingSelection = false;
}

void LineViewControl::moveSharedSelection(long at, long count)
{
    // As Scintilla moves every view's positions: an insertion moves those after it, a
    // removal those after it back and those within it to its start.
    for (long *position : {&m_sharedAnchor, &m_sharedCaret}) {
        // A negative position marks no place in the text and is left as it is.
        if (*position < 0)
            continue;
        // Inserting 5 bytes at 10 moves 12 to 17 and leaves 10 where it is. Removing 100 bytes
        // from 0 moves 250 to 150, and 40, which lay in the removed part, to 0.
        if (count >= 0) {
            if (*position > at)
                *position += count;
        } else if (*position >= at - count) {
            *position += count;
        } else if (*position > at) {
            *position = at;
        }
    }
}

std::vector<QsciScintillaBase *> LineViewControl::panesAtEnd() const
{
    std::vector<QsciScintillaBase *> panes;
    // A pane stands at the end when the rows on its screen reach the row count: of 100 rows with
    // 30 on screen, a first row of 70 counts and 69 does not. The first pane is not among those
    // looked at.
    const long rows = rowCount();
    for (QsciScintillaBase *pane : {m_hPane, m_vPane}) {
        if (pane
            && pane->SendScintilla(Sci::SCI_GETFIRSTVISIBLELINE) + pane->SendScintilla(Sci::SCI_LINESONSCREEN) >= rows)
            panes.push_back(pane);
    }
    return panes;
}

void LineViewControl::showEnd(QsciScintillaBase *pane)
{
    const long rows = pane->SendScintilla(Sci::SCI_GETLINECOUNT);
    // At least one row is assumed, even for a pane too low to show one. Of 100 rows with 30 on
    // screen, row 70 comes first; a text that fits starts at row 0.
    const long shown = std::max(1L, pane->SendScintilla(Sci::SCI_LINESONSCREEN));
    pane->SendScintilla(Sci::SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(std::max(0L, rows - shown)));
}

void LineViewControl::setCoveredArea(const QRect &area)
{
    if (area == m_covered)
        return;
    m_covered = area;
    keepCoveredAreaClear();
}

void LineViewControl::keepCoveredAreaClear()
{
    // A little room between the text and what covers it.
    constexpr int kGap = 2;
    for (QsciScintillaBase *view : {static_cast<QsciScintillaBase *>(m_editor), m_hPane, m_vPane}) {
        if (!view)
            continue;
        const QWidget *port = view->viewport();
        // The covered area is held in this widget's coordinates, so each viewport is mapped to
        // them before the two are compared.
        const QRect inView(port->mapTo(this, QPoint(0, 0)), port->size());
        // For a viewport from x 0 to 399 and a covered area that starts at 380, the margin is 399
        // + 1 - 380 + 2 = 22. It stays between the usual margin and half the viewport's width, and
        // the upper bound is kept from falling below the lower one, as std::clamp requires.
        long margin = m_plainRightMargin;
        if (!m_covered.isEmpty() && inView.intersects(m_covered))
            margin = std::clamp<long>(inView.right() + 1 - m_covered.left() + kGap, m_plainRightMargin,
                                      std::max<long>(m_plainRightMargin, inView.width() / 2));
        if (view->SendScintilla(Sci::SCI_GETMARGINRIGHT) != margin)
            view->SendScintilla(Sci::SCI_SETMARGINRIGHT, 0UL, margin);
    }
}

void LineViewControl::setEnableHSplitter(bool on)
{
    enableSplitter(Qt::Horizontal, on);
}

void LineViewControl::setEnableVSplitter(bool on)
{
    enableSplitter(Qt::Vertical, on);
}

void LineViewControl::setHSplitterPos(int pixels)
{
    // Kept even while there is no pane to place; enableSplitter applies it when one is made.
    m_hSplitterPos = std::max(0, pixels);
    placeSplitter(Qt::Horizontal);
}

void LineViewControl::setVSplitterPos(int pixels)
{
    m_vSplitterPos = std::max(0, pixels);
    placeSplitter(Qt::Vertical);
}

void LineViewControl::enableSplitter(Qt::Orientation orientation, bool on)
{
    // A reference, so that the member itself is set and cleared below. Asking for the state that
    // already holds does nothing.
    QsciScintillaBase *&pane = orientation == Qt::Horizontal ? m_hPane : m_vPane;
    if (on == (pane != nullptr))
        return;
    if (!on) {
        // The pane leaves the view's members before it goes: the splitter lays out the other
        // panes while it is being destroyed, and their handlers must not reach it.
        delete std::exchange(pane, nullptr);
        keepCoveredAreaClear();
        return;
    }
    ensureSplitters();
    pane = makePane();
    (orientation == Qt::Horizontal ? m_hSplit : m_vSplit)->addWidget(pane);
    placeSplitter(orientation);
    // The new pane opens where the first shows the text: at its end, it follows as well.
    const long first = send(Sci::SCI_GETFIRSTVISIBLELINE);
    if (first + send(Sci::SCI_LINESONSCREEN) >= rowCount())
        showEnd(pane);
    else
        pane->SendScintilla(Sci::SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(first));
    keepCoveredAreaClear();
}

void LineViewControl::placeSplitter(Qt::Orientation orientation)
{
    const bool horizontal = orientation == Qt::Horizontal;
    QSplitter *split = horizontal ? m_hSplit : m_vSplit;
    const int position = horizontal ? m_hSplitterPos : m_vSplitterPos;
    // A position of 0 leaves the division of the space to the splitter.
    if (!(horizontal ? m_hPane : m_vPane) || position <= 0)
        return;
    const int total = horizontal ? width() : height();
    // With 800 pixels, position 300 and a handle of 5, the sizes asked for are 300 and 495. The
    // second is at least 1, even when the position lies past the edge.
    split->setSizes({position, std::max(1, total - position - split->handleWidth())});
}
