#pragma once

#include "platform/terminal/CharacterSetTracker.h"
#include "platform/terminal/EscapeSequenceFilter.h"
#include "platform/terminal/ModelInputGuard.h"
#include "platform/terminal/TerminalBackLog.h"
#include "platform/terminal/TerminalEmulation.h"

#include <QAbstractScrollArea>
#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QString>
#include <QTimer>
#include <vector>
#include <vterm.h>

class QPainter;

// A terminal screen with a back-log: bytes fed in are interpreted by the chosen emulation
// (libvterm is the screen model), lines scrolled off the top go to the back-log, and the
// widget draws the cells itself. Screen rows are numbered 0 .. rows()-1 from the top,
// back-log rows -1 (newest) .. -backLogLines() (oldest).
//
// The view never talks to a connection: what it wants sent (answers to the host's
// queries, key sequences) comes out of sendData(). Typed characters are offered through
// keyPressed() first; a handler that sends the character itself sets the code to 0.
class TerminalViewControl : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit TerminalViewControl(QWidget *parent = nullptr);
    ~TerminalViewControl() override;

    // Bytes as received, interpreted by the emulation. They are taken in on a short timer
    // (or at once when anything is read from the view), whether the view is shown or not;
    // drawing follows while it is visible.
    void feed(const QByteArray &bytes);
    // The bytes sent for a terminal key code (see TerminalKeyTranslator): the keys of the
    // terminal type announced to the host (see TerminalKeyTable), following the host's cursor
    // and keypad modes.
    QByteArray keySequence(int terminalKeyCode);
    // What Return sends: CR, or CR LF while the host has new-line mode set.
    QByteArray returnSequence();
    // Sends the answers to the host that wait for the frame timer now (through sendData),
    // after taking in what was fed, so that a key sent next follows them.
    void flushAnswers();

    TerminalEmulation emulation() const { return m_emulation; }
    void setEmulation(TerminalEmulation emulation);
    // The terminal type name the session announces to the host; its keys are the view's.
    QString terminalType() const { return m_terminalType; }
    void setTerminalType(const QString &name) { m_terminalType = name; }
    bool ignoreEscapeCodes() const { return m_ignoreEscapeCodes; }
    void setIgnoreEscapeCodes(bool ignore);
    int timeOut() const { return m_timeOut; }
    void setTimeOut(int timeOut) { m_timeOut = timeOut; }

    int rows() const { return m_rows; }
    int columns() const { return m_columns; }
    void setRows(int rows) { setScreenSize(rows, m_columns); }
    void setColumns(int columns) { setScreenSize(m_rows, columns); }
    void setScreenSize(int rows, int columns);
    // Whether the host's 132/80-column switch changes the columns; either way it clears
    // the screen and homes the cursor.
    bool hostMayChangeColumns() const { return m_hostMayChangeColumns; }
    void setHostMayChangeColumns(bool may) { m_hostMayChangeColumns = may; }
    int cellWidth() const { return m_cellWidth; }
    int cellHeight() const { return m_cellHeight; }

    // Cursor height in percent of the cell, from its bottom; 0 follows the shape the host
    // asks for (a block unless told otherwise).
    int cursorHeight() const { return m_cursorHeight; }
    void setCursorHeight(int percent);

    int backLogSize() const { return m_backLog.capacity(); }
    void setBackLogSize(int lines);
    int backLogLines() const;

    // One cell of a row with its own rendition (blank outside the row); the reverse screen
    // is the whole view's.
    TerminalCell cell(int row, int column) const;
    bool reverseScreen() const
    {
        sync();
        return m_reverseScreen;
    }
    // The text of a row, padded with blanks to its width; empty for a row that does not exist.
    QString rowText(int row) const;
    // Blanks a row (back-log rows keep their place and width).
    void blankRow(int row);
    // Every screen row followed by CR LF.
    QString screenText() const;
    // Erases the screen and homes the cursor; the back-log stays.
    void clear();

    // Selection from (startColumn, startRow) up to, not including, (endColumn, endRow);
    // columns count from 0. The selected text has the selected cells of each row, each
    // row followed by CR LF.
    void select(int startColumn, int startRow, int endColumn, int endRow);
    void clearSelection();
    bool hasSelection() const { return m_hasSelection; }
    QString selectedText() const;

    // Horizontal scroll position in columns, and bringing a row into view.
    int horizontalScrollPosition() const;
    void setHorizontalScrollPosition(int column);
    void showRow(int row);
    // The top row shown (negative while the back-log is shown).
    int topRow() const;

    QColor foreColor() const { return m_foreColor; }
    QColor backColor() const { return m_backColor; }
    void setForeColor(const QColor &color);
    void setBackColor(const QColor &color);

    QSize sizeHint() const override;

signals:
    void sendData(const QByteArray &bytes);
    // The screen's rows or columns changed.
    void screenSizeChanged(int rows, int columns);
    void keyPressed(int &keyAscii);
    void keyStroke();
    void clicked();
    void focusGained();
    void focusLost();
    void selectionChanged(int firstColumn, int firstRow, int lastColumn, int lastRow);
    void contextMenuRequested(bool &handled);
    void sendSelectionRequested(bool &handled);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool focusNextPrevChild(bool next) override;

private:
    static int onDamage(VTermRect rect, void *user);
    static int onMoveCursor(VTermPos pos, VTermPos oldpos, int visible, void *user);
    static int onTermProp(VTermProp prop, VTermValue *val, void *user);
    static int onPushLine(int cols, const VTermScreenCell *cells, void *user);
    static int onPopLine(int cols, VTermScreenCell *cells, void *user);
    static void onOutput(const char *s, size_t len, void *user);

    void sync() const;
    void processInput();
    const char *takeRunInBulk(const char *run, const char *runEnd);
    void takeWrappedRun(const char *from, const char *runEnd, const char **done, const char **scan, int *tries);
    void write(const char *bytes, size_t len);
    void writeSlice(const char *bytes, size_t len);
    void modelWrite(const char *bytes, size_t len);
    void modelWritePiece(const char *bytes, size_t len);
    void keepCursorOnScreen();
    void obey(CharacterSetTracker::Event event);
    void applyScreenSize(int rows, int columns);
    void finishWrite();
    void flushOutput();
    void noteLinePushed(bool dropped);
    void updateFilter();
    void updateMetrics();
    void updateScrollBars();
    void markDirty(int firstScreenRow, int lastScreenRow);
    void scheduleRepaint();
    void repaintDirty();
    void rowCells(int row, std::vector<TerminalCell> &out) const;
    void drawCells(QPainter &p, int style, int from, int to, int left, int baseLine);
    QColor resolve(const VTermColor &color, bool foreground) const;
    QPoint cellAt(const QPoint &pos) const;
    void emitSelection();

    VTerm *m_vt = nullptr;
    VTermScreen *m_screen = nullptr;
    VTermState *m_state = nullptr;
    TerminalBackLog m_backLog;
    EscapeSequenceFilter m_filter;
    bool m_filtering = false;
    CharacterSetTracker m_tracker;
    ModelInputGuard m_guard;
    QByteArray m_input;          // fed, not yet taken in by the screen model
    qint64 m_pushEvents = 0;     // lines the screen model scrolled off, kept or not
    QByteArray m_converted;
    QByteArray m_output;
    QByteArray *m_capture = nullptr;

    TerminalEmulation m_emulation = TerminalEmulation::VT100;
    QString m_terminalType = QStringLiteral("vt100");
    bool m_ignoreEscapeCodes = false;
    int m_timeOut = 0;
    int m_rows = 25;
    int m_columns = 80;
    int m_cursorHeight = 0;
    bool m_hostMayChangeColumns = false;

    QColor m_foreColor{0xc0, 0xc0, 0xc0};
    QColor m_backColor{0, 0, 0};
    bool m_reverseScreen = false;
    QFont m_fonts[4]; // plain, bold, italic, bold italic
    QRawFont m_rawFonts[4]; // made when first drawn with
    bool m_rawFontsReady[4] = {};
    int m_cellWidth = 8;
    int m_cellHeight = 16;
    int m_ascent = 12;
    int m_underlinePos = 1;  // below the base line
    int m_strikeOutPos = 4;  // above the base line
    int m_lineWidth = 1;

    VTermPos m_cursor{0, 0};
    bool m_cursorVisible = true;
    int m_cursorShape = VTERM_PROP_CURSORSHAPE_BLOCK;

    int m_scrollBack = 0;        // lines of back-log shown above the screen
    qint64 m_pushed = 0;         // lines ever pushed into the back-log (absolute row base)
    bool m_updatingScrollBars = false;
    bool m_scrollBarsStale = true;

    int m_dirtyFirst = -1;       // screen rows waiting to be drawn
    int m_dirtyLast = -1;
    bool m_dirtyAll = true;
    QTimer m_frameTimer;         // takes in the input and draws what changed

    bool m_hasSelection = false;
    qint64 m_selStartRow = 0;    // absolute rows (m_pushed + row)
    qint64 m_selEndRow = 0;
    int m_selStartColumn = 0;
    int m_selEndColumn = 0;
    bool m_selecting = false;
    bool m_dragged = false;
    QPoint m_anchor;             // (column boundary, row) where a mouse selection began

    mutable std::vector<TerminalCell> m_rowCells;
    QList<QChar> m_runChars; // a run of cells being drawn
    QList<int> m_runColumns;
    QList<quint32> m_runGlyphs;
    QList<QPointF> m_runPositions;
    std::vector<VTermScreenCell> m_pushCells;
};
