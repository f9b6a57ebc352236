#include "platform/terminal/TerminalViewControl.h"

#include "platform/terminal/TerminalKeyTable.h"
#include "platform/terminal/TerminalKeyTranslator.h"


#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr int FrameMs = 10;
constexpr qsizetype MaxPendingInput = 1 << 20;
// The screen model's text handling needs stack in proportion to what one call hands it:
// it is given at most this much at a time.
constexpr size_t ModelSlice = 4096;
// Rows played through at a time when a run is taken in bulk.
constexpr qsizetype BulkRows = 4096;

// How the bytes 0x80..0x9f look: as in the Windows single-byte code page.
const char16_t C1Glyphs[32] = {
    0x20ac, 0xfffd, 0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021, 0x02c6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xfffd, 0x017d, 0xfffd, 0xfffd, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022,
    0x2013, 0x2014, 0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0xfffd, 0x017e, 0x0178,
};

QChar glyph(char32_t ch)
{
    if (ch >= 0x80 && ch <= 0x9f)
        return QChar(C1Glyphs[ch - 0x80]);
    if (ch > 0xffff)
        return QChar(0xfffd);
    return QChar(char16_t(ch));
}

QChar textChar(char32_t ch)
{
    return ch > 0xffff ? QChar(u'?') : QChar(char16_t(ch));
}

} // namespace

TerminalViewControl::TerminalViewControl(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    m_vt = vterm_new(m_rows, m_columns);
    vterm_set_utf8(m_vt, 1);
    vterm_output_set_callback(m_vt, &TerminalViewControl::onOutput, this);
    m_screen = vterm_obtain_screen(m_vt);
    m_state = vterm_obtain_state(m_vt);
    static VTermScreenCallbacks callbacks = [] {
        VTermScreenCallbacks cb{};
        cb.damage = &TerminalViewControl::onDamage;
        cb.movecursor = &TerminalViewControl::onMoveCursor;
        cb.settermprop = &TerminalViewControl::onTermProp;
        cb.sb_pushline = &TerminalViewControl::onPushLine;
        cb.sb_popline = &TerminalViewControl::onPopLine;
        return cb;
    }();
    vterm_screen_set_callbacks(m_screen, &callbacks, this);
    vterm_screen_set_damage_merge(m_screen, VTERM_DAMAGE_SCROLL);
    vterm_screen_enable_altscreen(m_screen, 1);
    vterm_screen_reset(m_screen, 1);
    // The model repeats its last character for REP, and before it has printed one it
    // repeats one of no width for ever: it prints a blank first, which a reset clears (the
    // carriage return tells the view the cursor is back, which the reset does not).
    vterm_input_write(m_vt, " \r", 2);
    vterm_screen_reset(m_screen, 1);
    modelWrite("\x1b" "7", 2); // a restore before any save finds the state after a reset

    m_frameTimer.setSingleShot(true);
    m_frameTimer.setInterval(FrameMs);
    connect(&m_frameTimer, &QTimer::timeout, this, [this] {
        processInput();
        flushOutput();
        if (isVisible())
            repaintDirty();
    });

    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setCursor(Qt::IBeamCursor);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    updateMetrics();
    updateScrollBars();
}

TerminalViewControl::~TerminalViewControl()
{
    vterm_free(m_vt);
}

// ---- feeding -------------------------------------------------------------------------

void TerminalViewControl::feed(const QByteArray &bytes)
{
    m_input += m_filtering ? m_filter.filter(bytes) : bytes;
    if (m_input.size() >= MaxPendingInput) {
        processInput();
        flushOutput();
    } else if (!m_frameTimer.isActive())
        m_frameTimer.start();
}

void TerminalViewControl::sync() const
{
    if (!m_input.isEmpty())
        const_cast<TerminalViewControl *>(this)->processInput();
}

namespace {

bool plainByte(char c)
{
    return (uchar(c) >= 0x20 && uchar(c) < 0x7f) || c == '\r' || c == '\n';
}

// The end of the run of printable ASCII, CRs and LFs at p.
const char *plainRunEnd(const char *p, const char *end)
{
    while (p < end && plainByte(*p))
        ++p;
    return p;
}

} // namespace

// Takes in the pending bytes. A long run of plain text that would scroll straight through
// the screen is taken in bulk when that gives exactly what the screen model would make of
// it: the rows that only pass through go to the back-log directly.
void TerminalViewControl::processInput()
{
    if (m_input.isEmpty())
        return;
    const QByteArray data = std::exchange(m_input, QByteArray());
    const char *p = data.constData();
    const char *end = p + data.size();
    const char *done = p;
    const char *scan = p;
    const qsizetype minRun = qsizetype(2 * m_rows + 2);
    // Tries on one run: a model that does not take it after a few leaves it to the model.
    const char *triedRun = nullptr;
    int tries = 0;
    const char *plainStart = nullptr; // the bytes in [plainStart, plainEnd) are plain
    const char *plainEnd = nullptr;
    const auto plainEndAt = [&](const char *at) {
        if (!plainEnd || at < plainStart || at > plainEnd) {
            plainStart = at;
            plainEnd = plainRunEnd(at, end);
        }
        return plainEnd;
    };
    // Text long enough to wrap through a few screens before the next line end.
    const qsizetype wrapBytes = (minRun + 1) * m_columns;
    while (scan < end) {
        const char *lf = static_cast<const char *>(std::memchr(scan, '\n', size_t(end - scan)));
        const char *stop = lf ? lf : end;
        if (stop - scan >= wrapBytes) {
            const char *from = scan;
            const char *runEnd = nullptr;
            while (stop - from >= wrapBytes && !runEnd) {
                if (plainEndAt(from) - from >= wrapBytes)
                    runEnd = plainEnd;
                else
                    from = plainEnd + 1; // past the byte that is not plain
            }
            if (runEnd) {
                if (runEnd != triedRun) {
                    triedRun = runEnd;
                    tries = 0;
                }
                if (++tries > 4) {
                    scan = runEnd;
                    continue;
                }
                write(done, size_t(from - done));
                done = scan = from;
                takeWrappedRun(from, runEnd, &done, &scan, &tries);
                continue;
            }
        }
        if (!lf)
            break;
        const char *run = lf + 1;
        // A run met again (the rest of one taken in part) ends where it was found to end.
        const char *runEnd = plainEndAt(run);
        qsizetype rowsAtLeast = (runEnd - run) / m_columns;
        for (const char *q = run; rowsAtLeast < minRun;) {
            q = static_cast<const char *>(std::memchr(q, '\n', size_t(runEnd - q)));
            if (!q)
                break;
            ++q;
            ++rowsAtLeast;
        }
        if (runEnd != triedRun) {
            triedRun = runEnd;
            tries = 0;
        }
        if (rowsAtLeast < minRun || ++tries > 4) {
            scan = runEnd > run ? runEnd : run;
            continue;
        }
        // Up to the LF before the run, then the LF alone to see what it did.
        write(done, size_t(lf - done));
        const qint64 before = m_pushEvents;
        write(lf, 1);
        done = run;
        scan = run;
        if (m_pushEvents > before) {
            // Taken (perhaps in part), or not at this line end (a wrap may be pending):
            // the next one.
            const char *taken = takeRunInBulk(run, runEnd);
            if (taken > run) {
                done = scan = taken;
                tries = 0;
            }
            continue;
        }
        // The screen is still filling: a screen further on the cursor is at the bottom.
        for (int i = 0; i < m_rows - 1 && scan < runEnd; ++i) {
            const char *next = static_cast<const char *>(std::memchr(scan, '\n', size_t(runEnd - scan)));
            scan = next ? next + 1 : runEnd;
        }
    }
    write(done, size_t(end - done));
    finishWrite();
}

// At the start of text [from, runEnd) that holds no controls but CR and LF, with what came
// before given to the model: the few characters that wrap the cursor onto the next row go
// to the model in place of an LF, to see whether that scrolled the whole screen; if it did
// the rest is taken in bulk. Otherwise, while the screen is still filling, a screen
// further on the cursor is at the bottom. Moves *done (bytes given to the model) and *scan
// (where to go on) along.
void TerminalViewControl::takeWrappedRun(const char *from, const char *runEnd, const char **done,
                                         const char **scan, int *tries)
{
    VTermPos cursor;
    vterm_state_get_cursorpos(m_state, &cursor);
    // From the last column a wrap may or may not be pending: two characters wrap either way.
    const qsizetype n = std::min<qsizetype>(cursor.col < m_columns - 1 ? m_columns - cursor.col + 1 : 2,
                                            runEnd - from);
    const char *lineEnd = static_cast<const char *>(std::memchr(from, '\n', size_t(n)));
    const char *cr = static_cast<const char *>(std::memchr(from, '\r', size_t(n)));
    if (!lineEnd || (cr && cr < lineEnd))
        lineEnd = cr;
    if (lineEnd || !m_tracker.printsPlainAscii() || !m_tracker.placesTextPlainly()) {
        const char *next = lineEnd ? lineEnd + 1 : from + n;
        write(from, size_t(next - from));
        *done = *scan = next;
        return;
    }
    const qint64 before = m_pushEvents;
    write(from, size_t(n));
    const char *run = from + n;
    *done = *scan = run;
    if (m_pushEvents > before) {
        const char *taken = takeRunInBulk(run, runEnd);
        if (taken > run) {
            *done = *scan = taken;
            *tries = 0;
        }
        return;
    }
    vterm_state_get_cursorpos(m_state, &cursor);
    *scan = run + std::min<qsizetype>(runEnd - run, qsizetype(m_rows - 1 - cursor.row) * m_columns);
}

// Just after an LF or a wrap that scrolled the whole screen up one row (so the scroll region
// is the whole screen and the cursor is on the bottom row), plays the run through on rows of
// its own as the screen model would, and gives the model only what stays on its screen.
// Returns where the bytes taken end (run itself when none are).
const char *TerminalViewControl::takeRunInBulk(const char *run, const char *runEnd)
{
    const int rows = m_rows;
    const int cols = m_columns;
    VTermPos cursor;
    vterm_state_get_cursorpos(m_state, &cursor);
    // Past the last column a wrap may be pending, which the model does not tell.
    if (cols < 2 || cursor.row != rows - 1 || cursor.col >= cols - 1 || !m_tracker.printsPlainAscii()
        || !m_tracker.placesTextPlainly())
        return run;
    VTermValue v;
    for (VTermAttr a : {VTERM_ATTR_BOLD, VTERM_ATTR_UNDERLINE, VTERM_ATTR_ITALIC, VTERM_ATTR_BLINK,
                        VTERM_ATTR_REVERSE, VTERM_ATTR_STRIKE, VTERM_ATTR_FONT}) {
        if (!vterm_state_get_penattr(m_state, a, &v) || v.number != 0)
            return run;
    }
    if (!vterm_state_get_penattr(m_state, VTERM_ATTR_FOREGROUND, &v) || !VTERM_COLOR_IS_DEFAULT_FG(&v.color))
        return run;
    if (!vterm_state_get_penattr(m_state, VTERM_ATTR_BACKGROUND, &v) || !VTERM_COLOR_IS_DEFAULT_BG(&v.color))
        return run;

    // Every LF and every wrap scrolls (the cursor stays on the bottom row); a cell never
    // written holds 0. The bulk ends where no wrap is pending and the last character
    // printed is on the cursor's row, so that the model can be brought to the same state.
    // The cursor's row starts as it stands: blank after an LF, holding what followed the
    // wrap after one.
    std::string grid(size_t(cols), '\0');
    if (vterm_state_get_lineinfo(m_state, cursor.row)->doublewidth)
        return run;
    for (int i = 0; i < cols; ++i) {
        VTermScreenCell cell;
        vterm_screen_get_cell(m_screen, VTermPos{cursor.row, i}, &cell);
        if (cell.attrs.bold || cell.attrs.underline || cell.attrs.italic || cell.attrs.blink || cell.attrs.reverse
            || cell.attrs.strike || !VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) || !VTERM_COLOR_IS_DEFAULT_BG(&cell.bg))
            return run;
        if (!cell.chars[0])
            continue;
        if (cell.chars[0] < 0x20 || cell.chars[0] >= 0x7f || cell.chars[1] || cell.width != 1)
            return run;
        grid[size_t(i)] = char(cell.chars[0]);
    }
    qsizetype row = 0;
    int col = cursor.col;
    bool pending = false;
    int lastCol = -1;
    qsizetype lastRow = -1;
    const char *cut = run;
    qsizetype cutRow = 0;
    int cutCol = col;
    int cutLastCol = -1;
    // Printable bytes are placed a row's worth at a time: the run holds nothing else but
    // CRs and LFs.
    for (const char *q = run; q < runEnd && row < BulkRows;) {
        const char c = *q;
        if (c == '\n') {
            grid.append(size_t(cols), '\0');
            ++row; // the column and a pending wrap stay: the cursor does not move
            ++q;
        } else if (c == '\r') {
            if (col != 0)
                pending = false;
            col = 0;
            ++q;
        } else {
            if (pending) {
                grid.append(size_t(cols), '\0');
                ++row;
                col = 0;
                pending = false;
            }
            // On the last row taken only the character that wrapped onto it.
            const char *limit = q + std::min<qsizetype>(runEnd - q, row < BulkRows ? cols - col : 1);
            const char *e = q;
            while (e < limit && *e != '\r' && *e != '\n')
                ++e;
            const int n = int(e - q);
            std::memcpy(&grid[size_t(row * cols + col)], q, size_t(n));
            lastRow = row;
            lastCol = col + n - 1;
            col += n;
            if (col >= cols) {
                // The last column written: a wrap is pending, and the bulk may end just
                // before that character.
                col = cols - 1;
                pending = true;
                if (n >= 2) {
                    cut = e - 1;
                    cutRow = row;
                    cutCol = cols - 1;
                    cutLastCol = cols - 2;
                }
            }
            q = e;
        }
        if (!pending && lastRow == row) {
            cut = q;
            cutRow = row;
            cutCol = col;
            cutLastCol = lastCol;
        }
    }
    // Worth it only when more rows pass straight to the back-log than are written twice.
    if (cutRow - rows + 1 < rows + 2)
        return run;

    // The screen's rows above the cursor leave as the model pushes them; the rows above the
    // last screenful go to the back-log; the last screenful is written in place.
    static const QByteArray newLines(1000, '\n');
    write(newLines.constData(), size_t(rows - 1));
    const char *cells = grid.data();
    std::string line(size_t(cols), ' ');
    for (qsizetype r = 0; r <= cutRow - rows; ++r) {
        const char *from = cells + r * cols;
        std::replace_copy(from, from + cols, line.begin(), '\0', ' ');
        noteLinePushed(m_backLog.pushPlain(cols, line.data(), cols));
    }
    QByteArray screen;
    for (int r = 0; r < rows; ++r) {
        const char *from = cells + (cutRow - rows + 1 + r) * cols;
        for (int i = 0; i < cols;) {
            if (!from[i]) {
                ++i;
                continue;
            }
            int j = i;
            while (j < cols && from[j])
                ++j;
            screen += "\x1b[" + QByteArray::number(r + 1) + ';' + QByteArray::number(i + 1) + 'H';
            screen.append(from + i, j - i);
            i = j;
        }
    }
    // The last character printed again, where it stands, so that the model remembers it as
    // its last one; then the cursor where the run left it.
    const QByteArray bottom = QByteArray::number(rows) + ';';
    screen += "\x1b[" + bottom + QByteArray::number(cutLastCol + 1) + 'H';
    screen += cells[(cutRow * cols) + cutLastCol];
    screen += "\x1b[" + bottom + QByteArray::number(cutCol + 1) + 'H';
    write(screen.constData(), size_t(screen.size()));
    m_dirtyAll = true;
    return cut;
}

void TerminalViewControl::write(const char *bytes, size_t len)
{
    while (len > ModelSlice) {
        writeSlice(bytes, ModelSlice);
        bytes += ModelSlice;
        len -= ModelSlice;
    }
    writeSlice(bytes, len);
}

void TerminalViewControl::writeSlice(const char *bytes, size_t len)
{
    while (len) {
        const size_t taken = m_tracker.update(bytes, len);
        const CharacterSetTracker::Event event = m_tracker.takeEvent();
        if (event == CharacterSetTracker::Event::GraphicsBlank) {
            modelWrite(bytes, taken - 1);
            modelWrite(" ", 1);
        } else {
            modelWrite(bytes, taken);
        }
        bytes += taken;
        len -= taken;
        if (event != CharacterSetTracker::Event::None)
            obey(event);
    }
}

// What the screen model does not do itself, done where the sequence ends.
void TerminalViewControl::obey(CharacterSetTracker::Event event)
{
    using Event = CharacterSetTracker::Event;
    switch (event) {
    case Event::RestoreCursor: {
        // The model restores position and rendition; the character sets go back here.
        const std::string sets = m_tracker.restoredSets();
        modelWrite(sets.data(), sets.size());
        break;
    }
    case Event::Reset: {
        // The model keeps the screen reversed through a reset, and what a restore without a
        // save gives must be the state after the reset.
        static const char afterReset[] = "\x1b[?5l\x1b" "7";
        modelWrite(afterReset, sizeof afterReset - 1);
        break;
    }
    case Event::ColumnMode: {
        if (m_hostMayChangeColumns)
            applyScreenSize(m_rows, m_tracker.eventParameter() ? 132 : 80);
        static const char clearAndHome[] = "\x1b[r\x1b[2J\x1b[H";
        modelWrite(clearAndHome, sizeof clearAndHome - 1);
        break;
    }
    case Event::RequestParameters:
        // A report (2, or 3 when asked for one report only), no parity, 8 bits, 38400 baud
        // both ways, clock multiplier 1, no option switches.
        m_output += m_tracker.eventParameter() ? "\x1b[3;1;1;128;128;1;0x" : "\x1b[2;1;1;128;128;1;0x";
        break;
    case Event::None:
    case Event::GraphicsBlank:
        break;
    }
}

// Everything the screen model is given passes its guard, in one stream.
void TerminalViewControl::modelWrite(const char *bytes, size_t len)
{
    while (len) {
        const ModelInputGuard::Piece piece = m_guard.take(bytes, len);
        modelWritePiece(piece.data, piece.size);
        bytes += piece.taken;
        len -= piece.taken;
        if (piece.cursorRestored)
            keepCursorOnScreen();
    }
}

// A cursor put back where it was saved on a larger screen is brought onto this one, as the
// model brings it after every other move (it would write outside its rows otherwise).
void TerminalViewControl::keepCursorOnScreen()
{
    VTermPos cursor;
    vterm_state_get_cursorpos(m_state, &cursor);
    if (cursor.row >= m_rows)
        modelWrite("\x1b[B", 3); // one row down, at most to the last
    else if (cursor.col >= m_columns)
        modelWrite("\x1b[C", 3);
}

void TerminalViewControl::modelWritePiece(const char *bytes, size_t len)
{
    if (!len)
        return;
    size_t high = 0;
    for (size_t i = 0; i < len; ++i)
        high += (uchar(bytes[i]) >> 7);
    if (high == 0) {
        vterm_input_write(m_vt, bytes, len);
        return;
    }
    // Bytes are characters of the same code (Latin-1) for the screen model, which reads
    // UTF-8; 0x80..0x9f become private-use characters so they are shown, not obeyed.
    m_converted.resize(qsizetype(len + high * 2));
    char *o = m_converted.data();
    for (size_t i = 0; i < len; ++i) {
        const uchar c = uchar(bytes[i]);
        if (c < 0x80) {
            *o++ = char(c);
        } else if (c < 0xa0) {
            const char32_t u = TerminalCell::C1Base + c;
            *o++ = char(0xe0 | (u >> 12));
            *o++ = char(0x80 | ((u >> 6) & 0x3f));
            *o++ = char(0x80 | (u & 0x3f));
        } else {
            *o++ = char(0xc0 | (c >> 6));
            *o++ = char(0x80 | (c & 0x3f));
        }
    }
    vterm_input_write(m_vt, m_converted.constData(), size_t(o - m_converted.constData()));
}

void TerminalViewControl::finishWrite()
{
    vterm_screen_flush_damage(m_screen);
    scheduleRepaint();
    if (!m_output.isEmpty() && !m_frameTimer.isActive())
        m_frameTimer.start();
}

// Answers to the host go out from the frame timer (or before a key), never from inside a
// read of the view, and after the screen model has finished, so a handler may feed again.
void TerminalViewControl::flushOutput()
{
    if (!m_output.isEmpty())
        emit sendData(std::exchange(m_output, QByteArray()));
}

void TerminalViewControl::onOutput(const char *s, size_t len, void *user)
{
    auto *self = static_cast<TerminalViewControl *>(user);
    if (self->m_capture)
        self->m_capture->append(s, qsizetype(len));
    else
        self->m_output.append(s, qsizetype(len));
}

void TerminalViewControl::flushAnswers()
{
    sync();
    flushOutput();
}

QByteArray TerminalViewControl::returnSequence()
{
    sync();
    QByteArray out;
    m_capture = &out;
    vterm_keyboard_key(m_vt, VTERM_KEY_ENTER, VTERM_MOD_NONE);
    m_capture = nullptr;
    return out;
}

QByteArray TerminalViewControl::keySequence(int terminalKeyCode)
{
    sync();
    flushOutput();
    return TerminalKeyTranslator::translate(
        terminalKeyCode, TerminalKeyTable::forTerminal(m_terminalType, m_emulation),
        [this](VTermKey key, VTermModifier mod) {
            QByteArray out;
            m_capture = &out;
            vterm_keyboard_key(m_vt, key, mod);
            m_capture = nullptr;
            return out;
        });
}

// ---- settings ------------------------------------------------------------------------

void TerminalViewControl::setEmulation(TerminalEmulation emulation)
{
    m_emulation = emulation;
    updateFilter();
}

void TerminalViewControl::setIgnoreEscapeCodes(bool ignore)
{
    m_ignoreEscapeCodes = ignore;
    updateFilter();
}

void TerminalViewControl::updateFilter()
{
    const bool strip = m_ignoreEscapeCodes || m_emulation == TerminalEmulation::None;
    const auto mode = strip ? EscapeSequenceFilter::Mode::StripAll
                            : EscapeSequenceFilter::Mode::PaletteOnly;
    const bool filtering = strip || m_emulation == TerminalEmulation::Linux;
    if (mode != m_filter.mode() || filtering != m_filtering)
        m_input += m_filter.takeHeld();
    m_filter.setMode(mode);
    m_filtering = filtering;
}

void TerminalViewControl::setScreenSize(int rows, int columns)
{
    rows = std::clamp(rows, 1, 1000);
    columns = std::clamp(columns, 1, 1000);
    if (rows == m_rows && columns == m_columns)
        return;
    sync();
    applyScreenSize(rows, columns);
    updateScrollBars();
}

// The scroll bars follow with the next frame: this may run while bytes are taken in for a
// paint.
void TerminalViewControl::applyScreenSize(int rows, int columns)
{
    if (rows == m_rows && columns == m_columns)
        return;
    const bool smaller = rows < m_rows || columns < m_columns;
    m_rows = rows;
    m_columns = columns;
    vterm_set_size(m_vt, rows, columns);
    if (smaller && m_guard.marginsMayBeSet()) {
        // Margins set on the larger screen may lie past this one, where the model would
        // scroll a region upside down: they go, as other terminals drop them at a resize,
        // and the cursor stays where it is.
        VTermPos cursor;
        vterm_state_get_cursorpos(m_state, &cursor);
        const QByteArray margins = "\x1b[r\x1b[s\x1b[" + QByteArray::number(cursor.row + 1) + ';'
                                   + QByteArray::number(cursor.col + 1) + 'H';
        modelWrite(margins.constData(), size_t(margins.size()));
        m_guard.forgetMargins();
    }
    vterm_screen_flush_damage(m_screen);
    m_scrollBack = std::min(m_scrollBack, m_backLog.count());
    m_scrollBarsStale = true;
    updateGeometry();
    m_dirtyAll = true;
    scheduleRepaint();
    emit screenSizeChanged(m_rows, m_columns);
}

void TerminalViewControl::setCursorHeight(int percent)
{
    m_cursorHeight = percent;
    markDirty(m_cursor.row, m_cursor.row);
    scheduleRepaint();
}

void TerminalViewControl::setBackLogSize(int lines)
{
    sync();
    m_backLog.setCapacity(lines);
    m_scrollBack = std::min(m_scrollBack, m_backLog.count());
    m_scrollBarsStale = true;
    updateScrollBars();
    m_dirtyAll = true;
    scheduleRepaint();
}

void TerminalViewControl::setForeColor(const QColor &color)
{
    m_foreColor = color;
    m_dirtyAll = true;
    scheduleRepaint();
}

void TerminalViewControl::setBackColor(const QColor &color)
{
    m_backColor = color;
    m_dirtyAll = true;
    scheduleRepaint();
}

void TerminalViewControl::updateMetrics()
{
    QFont base = font();
    base.setStyleHint(QFont::TypeWriter);
    base.setKerning(false);
    for (int i = 0; i < 4; ++i) {
        m_fonts[i] = base;
        m_fonts[i].setBold(i & 1);
        m_fonts[i].setItalic(i & 2);
    }
    for (bool &ready : m_rawFontsReady)
        ready = false;
    const QFontMetrics fm(m_fonts[0]);
    m_cellWidth = std::max(1, fm.horizontalAdvance(QLatin1Char('M')));
    m_cellHeight = std::max(1, fm.height());
    m_ascent = fm.ascent();
    m_underlinePos = std::max(0, std::min(fm.underlinePos(), m_cellHeight - m_ascent - 1));
    m_strikeOutPos = fm.strikeOutPos();
    m_lineWidth = std::max(1, fm.lineWidth());
    updateGeometry();
    m_scrollBarsStale = true;
    m_dirtyAll = true;
}

QSize TerminalViewControl::sizeHint() const
{
    const int fw = 2 * frameWidth();
    return QSize(m_columns * m_cellWidth + verticalScrollBar()->sizeHint().width() + fw,
                 m_rows * m_cellHeight + fw);
}

// ---- rows and text -------------------------------------------------------------------

void TerminalViewControl::rowCells(int row, std::vector<TerminalCell> &out) const
{
    if (row < 0) {
        m_backLog.cells(-row, out);
        return;
    }
    out.assign(size_t(m_columns), TerminalCell::blank());
    if (row >= m_rows)
        return;
    VTermScreenCell cell;
    for (int c = 0; c < m_columns; ++c) {
        vterm_screen_get_cell(m_screen, VTermPos{row, c}, &cell);
        out[size_t(c)] = TerminalCell::fromScreenCell(cell);
    }
    // The model gives every cell reversed while the whole screen is; a cell keeps its own
    // rendition here and the drawing reverses the screen.
    if (m_reverseScreen) {
        for (TerminalCell &c : out)
            c.flags ^= TerminalCell::Reverse;
    }
}

TerminalCell TerminalViewControl::cell(int row, int column) const
{
    sync();
    rowCells(row, m_rowCells);
    if (column < 0 || column >= int(m_rowCells.size()))
        return TerminalCell::blank();
    return m_rowCells[size_t(column)];
}

int TerminalViewControl::backLogLines() const
{
    sync();
    return m_backLog.count();
}

int TerminalViewControl::topRow() const
{
    sync();
    return -m_scrollBack;
}

QString TerminalViewControl::rowText(int row) const
{
    sync();
    if (row < 0)
        return m_backLog.text(-row);
    if (row >= m_rows)
        return QString();
    rowCells(row, m_rowCells);
    QString s(m_columns, QLatin1Char(' '));
    for (int c = 0; c < m_columns; ++c)
        s[c] = textChar(m_rowCells[size_t(c)].ch);
    return s;
}

void TerminalViewControl::blankRow(int row)
{
    sync();
    if (row < 0) {
        m_backLog.blank(-row);
        m_dirtyAll = true;
        scheduleRepaint();
        return;
    }
    if (row >= m_rows)
        return;
    const QByteArray seq = "\x1b" "7\x1b[" + QByteArray::number(row + 1) + ";1H\x1b[2K\x1b" "8";
    write(seq.constData(), size_t(seq.size()));
    finishWrite();
}

QString TerminalViewControl::screenText() const
{
    QString s;
    for (int r = 0; r < m_rows; ++r)
        s += rowText(r) + QLatin1String("\r\n");
    return s;
}

void TerminalViewControl::clear()
{
    sync();
    static const char seq[] = "\x1b[2J\x1b[H";
    write(seq, sizeof seq - 1);
    finishWrite();
}

// ---- selection -----------------------------------------------------------------------

void TerminalViewControl::select(int startColumn, int startRow, int endColumn, int endRow)
{
    sync();
    if (std::make_pair(endRow, endColumn) < std::make_pair(startRow, startColumn)) {
        std::swap(startRow, endRow);
        std::swap(startColumn, endColumn);
    }
    m_hasSelection = true;
    m_selStartRow = m_pushed + startRow;
    m_selEndRow = m_pushed + endRow;
    m_selStartColumn = std::max(0, startColumn);
    m_selEndColumn = std::max(0, endColumn);
    m_dirtyAll = true;
    scheduleRepaint();
}

void TerminalViewControl::clearSelection()
{
    if (!m_hasSelection)
        return;
    m_hasSelection = false;
    m_dirtyAll = true;
    scheduleRepaint();
}

QString TerminalViewControl::selectedText() const
{
    sync();
    if (!m_hasSelection)
        return QString();
    const int first = int(std::max<qint64>(m_selStartRow - m_pushed, -m_backLog.count()));
    const int last = int(std::min<qint64>(m_selEndRow - m_pushed, m_rows - 1));
    if (first == last && m_selStartColumn >= m_selEndColumn)
        return QString();
    QString s;
    // A selection that ends at the start of a row ends with the row before it.
    const int lastRow = last > first && last == m_selEndRow - m_pushed && m_selEndColumn == 0
        ? last - 1 : last;
    for (int row = first; row <= lastRow; ++row) {
        const QString text = rowText(row);
        const int from = row == m_selStartRow - m_pushed ? m_selStartColumn : 0;
        const int to = row == m_selEndRow - m_pushed ? m_selEndColumn : int(text.size());
        s += text.mid(from, std::max(0, to - from)) + QLatin1String("\r\n");
    }
    return s;
}

// ---- scrolling -----------------------------------------------------------------------

int TerminalViewControl::horizontalScrollPosition() const
{
    return horizontalScrollBar()->value() / m_cellWidth;
}

void TerminalViewControl::setHorizontalScrollPosition(int column)
{
    updateScrollBars();
    horizontalScrollBar()->setValue(column * m_cellWidth);
}

void TerminalViewControl::showRow(int row)
{
    sync();
    const int visibleRows = std::max(1, viewport()->height() / m_cellHeight);
    const int top = -m_scrollBack;
    if (row >= top && row < top + std::min(visibleRows, m_rows))
        return;
    m_scrollBack = std::clamp(-row, 0, m_backLog.count());
    m_scrollBarsStale = true;
    updateScrollBars();
    m_dirtyAll = true;
    scheduleRepaint();
}

void TerminalViewControl::updateScrollBars()
{
    if (!m_scrollBarsStale)
        return;
    m_scrollBarsStale = false;
    m_updatingScrollBars = true;
    QScrollBar *v = verticalScrollBar();
    v->setRange(0, m_backLog.count());
    v->setPageStep(m_rows);
    v->setSingleStep(1);
    v->setValue(m_backLog.count() - m_scrollBack);
    QScrollBar *h = horizontalScrollBar();
    h->setRange(0, std::max(0, m_columns * m_cellWidth - viewport()->width()));
    h->setPageStep(viewport()->width());
    h->setSingleStep(m_cellWidth);
    m_updatingScrollBars = false;
}

void TerminalViewControl::scrollContentsBy(int, int)
{
    if (!m_updatingScrollBars)
        m_scrollBack = std::clamp(m_backLog.count() - verticalScrollBar()->value(), 0,
                                  m_backLog.count());
    m_dirtyAll = true;
    viewport()->update();
}

// ---- screen model callbacks ----------------------------------------------------------

int TerminalViewControl::onDamage(VTermRect rect, void *user)
{
    static_cast<TerminalViewControl *>(user)->markDirty(rect.start_row, rect.end_row - 1);
    return 1;
}

int TerminalViewControl::onMoveCursor(VTermPos pos, VTermPos oldpos, int visible, void *user)
{
    auto *self = static_cast<TerminalViewControl *>(user);
    self->m_cursor = pos;
    self->m_cursorVisible = visible;
    self->markDirty(oldpos.row, oldpos.row);
    self->markDirty(pos.row, pos.row);
    return 1;
}

int TerminalViewControl::onTermProp(VTermProp prop, VTermValue *val, void *user)
{
    auto *self = static_cast<TerminalViewControl *>(user);
    switch (prop) {
    case VTERM_PROP_CURSORVISIBLE:
        self->m_cursorVisible = val->boolean;
        self->markDirty(self->m_cursor.row, self->m_cursor.row);
        break;
    case VTERM_PROP_CURSORSHAPE:
        self->m_cursorShape = val->number;
        self->markDirty(self->m_cursor.row, self->m_cursor.row);
        break;
    case VTERM_PROP_REVERSE:
        self->m_reverseScreen = val->boolean;
        self->m_dirtyAll = true;
        break;
    default:
        break;
    }
    return 1;
}

int TerminalViewControl::onPushLine(int cols, const VTermScreenCell *cells, void *user)
{
    auto *self = static_cast<TerminalViewControl *>(user);
    ++self->m_pushEvents;
    if (self->m_backLog.capacity() == 0)
        return 1;
    if (self->m_reverseScreen) { // the line goes with its own rendition, as rowCells gives it
        self->m_pushCells.assign(cells, cells + cols);
        for (VTermScreenCell &c : self->m_pushCells)
            c.attrs.reverse = !c.attrs.reverse;
        cells = self->m_pushCells.data();
    }
    self->noteLinePushed(self->m_backLog.push(cols, cells));
    return 1;
}

void TerminalViewControl::noteLinePushed(bool dropped)
{
    ++m_pushed;
    // While the user looks at the back-log, what they see stays where it is.
    if (m_scrollBack > 0 && !dropped)
        ++m_scrollBack;
    m_scrollBarsStale = true;
    m_dirtyAll = m_dirtyAll || m_scrollBack > 0;
}

int TerminalViewControl::onPopLine(int cols, VTermScreenCell *cells, void *user)
{
    auto *self = static_cast<TerminalViewControl *>(user);
    if (!self->m_backLog.popNewest(cols, cells))
        return 0;
    --self->m_pushed;
    self->m_scrollBack = std::min(self->m_scrollBack, self->m_backLog.count());
    self->m_scrollBarsStale = true;
    self->m_dirtyAll = true;
    return 1;
}

// ---- drawing -------------------------------------------------------------------------

void TerminalViewControl::markDirty(int firstScreenRow, int lastScreenRow)
{
    if (m_dirtyFirst < 0 || firstScreenRow < m_dirtyFirst)
        m_dirtyFirst = firstScreenRow;
    if (lastScreenRow > m_dirtyLast)
        m_dirtyLast = lastScreenRow;
}

void TerminalViewControl::scheduleRepaint()
{
    if (isVisible() && !m_frameTimer.isActive())
        m_frameTimer.start();
}

void TerminalViewControl::repaintDirty()
{
    updateScrollBars();
    if (m_dirtyAll) {
        viewport()->update();
    } else if (m_dirtyFirst >= 0) {
        const int top = (m_dirtyFirst + m_scrollBack) * m_cellHeight;
        const int bottom = (m_dirtyLast + 1 + m_scrollBack) * m_cellHeight;
        viewport()->update(QRect(0, top, viewport()->width(), bottom - top));
    }
    m_dirtyAll = false;
    m_dirtyFirst = m_dirtyLast = -1;
}

QColor TerminalViewControl::resolve(const VTermColor &color, bool foreground) const
{
    if (VTERM_COLOR_IS_DEFAULT_FG(&color) && foreground)
        return m_reverseScreen ? m_backColor : m_foreColor;
    if (VTERM_COLOR_IS_DEFAULT_BG(&color) && !foreground)
        return m_reverseScreen ? m_foreColor : m_backColor;
    VTermColor c = color;
    if (VTERM_COLOR_IS_INDEXED(&c))
        vterm_screen_convert_color_to_rgb(m_screen, &c);
    return QColor(c.rgb.red, c.rgb.green, c.rgb.blue);
}

void TerminalViewControl::paintEvent(QPaintEvent *event)
{
    sync();
    QPainter p(viewport());
    const QRect area = event->rect();
    p.fillRect(area, m_reverseScreen ? m_foreColor : m_backColor);
    const int x0 = -horizontalScrollBar()->value();
    const int firstVisual = std::max(0, area.top() / m_cellHeight);
    const int lastVisual = std::min(m_rows - 1, area.bottom() / m_cellHeight);
    for (int v = firstVisual; v <= lastVisual; ++v) {
        const int row = v - m_scrollBack;
        rowCells(row, m_rowCells);
        const int n = std::min<int>(int(m_rowCells.size()), m_columns);
        const qint64 abs = m_pushed + row;
        auto selected = [&](int col) {
            if (!m_hasSelection || abs < m_selStartRow || abs > m_selEndRow)
                return false;
            if (abs == m_selStartRow && col < m_selStartColumn)
                return false;
            if (abs == m_selEndRow && col >= m_selEndColumn)
                return false;
            return true;
        };
        const int y = v * m_cellHeight;
        for (int c = 0; c < n;) {
            const TerminalCell &first = m_rowCells[size_t(c)];
            const bool sel = selected(c);
            int e = c + 1;
            while (e < n && m_rowCells[size_t(e)].sameLook(first) && selected(e) == sel)
                ++e;
            QColor fg = resolve(first.fg, true);
            QColor bg = resolve(first.bg, false);
            if (first.flags & TerminalCell::Reverse)
                std::swap(fg, bg);
            if (sel)
                std::swap(fg, bg);
            const QRect cells(x0 + c * m_cellWidth, y, (e - c) * m_cellWidth, m_cellHeight);
            if (bg != (m_reverseScreen ? m_foreColor : m_backColor))
                p.fillRect(cells, bg);
            int end = e;
            while (end > c && m_rowCells[size_t(end - 1)].ch == U' ')
                --end;
            if (end > c) {
                const int style = ((first.flags & TerminalCell::Bold) ? 1 : 0)
                    + ((first.flags & TerminalCell::Italic) ? 2 : 0);
                p.setPen(fg);
                drawCells(p, style, c, end, cells.left(), y + m_ascent);
            }
            // Underline and strike-out span the run's cells exactly.
            if (first.flags & TerminalCell::Underline)
                p.fillRect(QRect(cells.left(), y + m_ascent + m_underlinePos, cells.width(), m_lineWidth), fg);
            if (first.flags & TerminalCell::Strike)
                p.fillRect(QRect(cells.left(), y + m_ascent - m_strikeOutPos, cells.width(), m_lineWidth), fg);
            c = e;
        }
    }

    // The cursor, where the screen shows it.
    const int cv = m_cursor.row + m_scrollBack;
    if (m_cursorVisible && cv >= firstVisual && cv <= lastVisual) {
        const QRect cell(x0 + m_cursor.col * m_cellWidth, cv * m_cellHeight, m_cellWidth,
                         m_cellHeight);
        QRect mark = cell;
        if (m_cursorHeight > 0 && m_cursorHeight < 100) {
            const int h = std::max(1, m_cellHeight * m_cursorHeight / 100);
            mark.setTop(cell.bottom() - h + 1);
        } else if (m_cursorHeight == 0 && m_cursorShape == VTERM_PROP_CURSORSHAPE_UNDERLINE) {
            mark.setTop(cell.bottom() - 1);
        } else if (m_cursorHeight == 0 && m_cursorShape == VTERM_PROP_CURSORSHAPE_BAR_LEFT) {
            mark.setWidth(2);
        }
        if (hasFocus()) {
            p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            p.fillRect(mark, Qt::white);
        } else {
            p.setPen(m_foreColor);
            p.drawRect(cell.adjusted(0, 0, -1, -1));
        }
    }
}

// The characters of cells [from, to) of m_rowCells, each at its own cell: a font's advance
// is seldom exactly the cell width, and a run drawn as one text would drift from its
// columns. The glyphs the font has go as one run placed cell by cell; a character it lacks
// is drawn as text, so that another font may show it.
void TerminalViewControl::drawCells(QPainter &p, int style, int from, int to, int left, int baseLine)
{
    QRawFont &raw = m_rawFonts[style];
    if (!m_rawFontsReady[style]) {
        raw = QRawFont::fromFont(m_fonts[style]);
        m_rawFontsReady[style] = true;
    }
    m_runChars.clear();
    m_runColumns.clear();
    for (int i = from; i < to; ++i) {
        const char32_t ch = m_rowCells[size_t(i)].ch;
        if (ch == U' ')
            continue;
        m_runChars.append(glyph(ch));
        m_runColumns.append(i - from);
    }
    const int n = int(m_runChars.size());
    m_runGlyphs.resize(n);
    int found = n;
    if (!raw.isValid() || !raw.glyphIndexesForChars(m_runChars.constData(), n, m_runGlyphs.data(), &found)
        || found != n)
        m_runGlyphs.fill(0);
    m_runPositions.clear();
    qsizetype kept = 0;
    p.setFont(m_fonts[style]);
    for (int k = 0; k < n; ++k) {
        const int x = left + m_runColumns[k] * m_cellWidth;
        if (m_runGlyphs[k] == 0) {
            p.drawText(x, baseLine, QString(m_runChars[k]));
            continue;
        }
        m_runGlyphs[kept++] = m_runGlyphs[k];
        m_runPositions.append(QPointF(x, baseLine));
    }
    if (!kept)
        return;
    m_runGlyphs.resize(kept);
    QGlyphRun glyphs;
    glyphs.setRawFont(raw);
    glyphs.setGlyphIndexes(m_runGlyphs);
    glyphs.setPositions(m_runPositions);
    p.drawGlyphRun(QPointF(0, 0), glyphs);
}

void TerminalViewControl::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    m_scrollBarsStale = true;
    updateScrollBars();
}

void TerminalViewControl::showEvent(QShowEvent *event)
{
    QAbstractScrollArea::showEvent(event);
    m_dirtyAll = true;
    m_scrollBarsStale = true;
    scheduleRepaint();
}

void TerminalViewControl::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        updateMetrics();
        scheduleRepaint();
    }
}

// ---- keys, mouse, focus --------------------------------------------------------------

bool TerminalViewControl::focusNextPrevChild(bool)
{
    return false; // Tab belongs to the host
}

void TerminalViewControl::keyPressEvent(QKeyEvent *event)
{
    emit keyStroke();
    sync();
    flushOutput();
    if (event->modifiers() & Qt::KeypadModifier) {
        // The keypad follows the host's application keypad mode.
        static const struct { int qt; VTermKey key; } keypad[] = {
            {Qt::Key_0, VTERM_KEY_KP_0}, {Qt::Key_1, VTERM_KEY_KP_1},
            {Qt::Key_2, VTERM_KEY_KP_2}, {Qt::Key_3, VTERM_KEY_KP_3},
            {Qt::Key_4, VTERM_KEY_KP_4}, {Qt::Key_5, VTERM_KEY_KP_5},
            {Qt::Key_6, VTERM_KEY_KP_6}, {Qt::Key_7, VTERM_KEY_KP_7},
            {Qt::Key_8, VTERM_KEY_KP_8}, {Qt::Key_9, VTERM_KEY_KP_9},
            {Qt::Key_Asterisk, VTERM_KEY_KP_MULT}, {Qt::Key_Plus, VTERM_KEY_KP_PLUS},
            {Qt::Key_Comma, VTERM_KEY_KP_COMMA}, {Qt::Key_Minus, VTERM_KEY_KP_MINUS},
            {Qt::Key_Period, VTERM_KEY_KP_PERIOD}, {Qt::Key_Slash, VTERM_KEY_KP_DIVIDE},
            {Qt::Key_Enter, VTERM_KEY_KP_ENTER}, {Qt::Key_Equal, VTERM_KEY_KP_EQUAL},
        };
        for (const auto &k : keypad) {
            if (k.qt == event->key()) {
                QByteArray out;
                m_capture = &out;
                vterm_keyboard_key(m_vt, k.key, VTERM_MOD_NONE);
                m_capture = nullptr;
                // Outside application keypad mode Enter is Return (the model gives LF).
                if (k.key == VTERM_KEY_KP_ENTER && out == "\n")
                    out = returnSequence();
                emit sendData(out);
                return;
            }
        }
    }
    const int code = TerminalKeyTranslator::keyCode(event->key(), event->modifiers());
    if (code) {
        const QByteArray seq = keySequence(code);
        if (!seq.isEmpty())
            emit sendData(seq);
        return;
    }
    const QString text = event->text();
    for (const QChar ch : text) {
        if (ch.unicode() > 0xff)
            continue;
        int k = ch.unicode();
        emit keyPressed(k);
        if (k == '\r')
            emit sendData(returnSequence());
        else if (k != 0)
            emit sendData(QByteArray(1, char(k)));
    }
}

QPoint TerminalViewControl::cellAt(const QPoint &pos) const
{
    const int x = pos.x() + horizontalScrollBar()->value();
    const int column = std::clamp((x + m_cellWidth / 2) / m_cellWidth, 0, m_columns);
    const int visual = std::clamp(pos.y() / m_cellHeight, 0, m_rows - 1);
    return QPoint(column, visual - m_scrollBack);
}

void TerminalViewControl::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        emit clicked();
        m_anchor = cellAt(event->position().toPoint());
        m_selecting = true;
        m_dragged = false;
        clearSelection();
    } else if (event->button() == Qt::MiddleButton) {
        bool handled = false;
        emit sendSelectionRequested(handled);
    }
    event->accept();
}

void TerminalViewControl::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_selecting)
        return;
    // Dragging above or below the rows shown scrolls the back-log along.
    const int y = int(event->position().y());
    const int shownRows = std::min(m_rows, std::max(1, viewport()->height() / m_cellHeight));
    if (y < 0 && m_scrollBack < m_backLog.count())
        ++m_scrollBack;
    else if (y >= shownRows * m_cellHeight && m_scrollBack > 0)
        --m_scrollBack;
    if (y < 0 || y >= shownRows * m_cellHeight) {
        m_scrollBarsStale = true;
        updateScrollBars();
        m_dirtyAll = true;
    }
    const QPoint at = cellAt(event->position().toPoint());
    if (at == m_anchor && !m_dragged)
        return;
    m_dragged = true;
    select(m_anchor.x(), m_anchor.y(), at.x(), at.y());
}

void TerminalViewControl::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_selecting) {
        m_selecting = false;
        if (m_dragged && m_hasSelection)
            emitSelection();
    }
}

void TerminalViewControl::emitSelection()
{
    emit selectionChanged(m_selStartColumn, int(m_selStartRow - m_pushed), m_selEndColumn,
                          int(m_selEndRow - m_pushed));
}

void TerminalViewControl::contextMenuEvent(QContextMenuEvent *event)
{
    bool handled = false;
    emit contextMenuRequested(handled);
    event->accept();
}

void TerminalViewControl::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    markDirty(m_cursor.row, m_cursor.row);
    scheduleRepaint();
    emit focusGained();
}

void TerminalViewControl::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    markDirty(m_cursor.row, m_cursor.row);
    scheduleRepaint();
    emit focusLost();
}
