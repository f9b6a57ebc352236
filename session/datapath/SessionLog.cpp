/*
 * Writes a session's log: starts a run on a file, appends received text with or without time
 * stamps, rolls over by date or size, and ends the run with a footer. LOG_DATA_TO_FILE switches
 * logging. AppendToLog carries the data: roll check, stampedBody, then writeToLog, which header,
 * footer and blank lines pass through too. Each write opens the file anew; bytes that fail are
 * counted and marked later. bLogAtLineStart carries line state between pieces, and m_runOpen ties
 * one end to each start. A message box can outlast the window, hence the QPointer tests.
 */
#include "session/datapath/SessionLog.h"

#include "documents/DocumentServices.h"
#include "foundation/OwnerOnlyFiles.h"
#include "foundation/clsFileIO.h"
#include "platform/automation/AutomationError.h"
#include "platform/bars/CommandBar.h"
#include "platform/bars/CommandTool.h"
#include "platform/lineview/LineViewControl.h"
#include "platform/ui/Prompts.h"
#include "session/core/SessionSteps.h"
#include "session/datapath/frmLogOptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

const QByteArray kCrLf = QByteArrayLiteral("\r\n");
const QByteArray kDashes(55, '-');

// Text of the program's own (paths, dates) in the file's 8-bit form: a character up to
// U+00FF is its byte, anything above goes as UTF-8 so that nothing is dropped.
QByteArray toLogBytes(const QString &text)
{
    // One character above U+00FF switches the whole text to UTF-8: "café" is 4 bytes, but in "café
    // €" the "é" takes two bytes as well.
    for (const QChar c : text) {
        if (c.unicode() > 0xFF)
            return text.toUtf8();
    }
    return text.toLatin1();
}

// What an append to a file came to: the bytes that went in and, when not all did, the
// system's error number.
struct Appended {
    qsizetype written = 0;
    int error = 0;
};

// Appends bytes to a file, creating it when missing; the file is closed again at once.
// Straight system calls: a log takes one open, write and close per piece of text.
Appended appendToFile(const QString &path, const QByteArray &bytes)
{
    if (path.isEmpty())
        return {0, ENOENT};
    const int fd = OwnerOnlyFiles::openForAppend(path);
    if (fd < 0)
        return {0, errno};
    Appended done;
    // A write may take only part of the bytes, so it goes on from where the last one stopped. With
    // no bytes at all the file is still opened, and so created, but nothing is written.
    while (done.written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done.written, size_t(bytes.size() - done.written));
        // A signal interrupted the call before anything was written; this is no failure, so the
        // same bytes are tried again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write of 0 bytes sets no error number; it is reported as EIO, because trying again
            // could loop for ever.
            done.error = n < 0 ? errno : EIO;
            break;
        }
        done.written += n;
    }
    ::close(fd);
    return done;
}

QByteArray withoutCrLf(QByteArray text)
{
    text.replace('\r', QByteArray());
    text.replace('\n', QByteArray());
    return text;
}

QList<QByteArray> splitAt(const QByteArray &text, const QByteArray &separator)
{
    // An empty separator matches at every position without moving forward, so the loop below would
    // never end.
    if (separator.isEmpty())
        return {text};
    QList<QByteArray> pieces;
    qsizetype from = 0;
    for (qsizetype at = text.indexOf(separator); at >= 0; at = text.indexOf(separator, from)) {
        pieces.append(text.mid(from, at - from));
        from = at + separator.size();
    }
    // The rest is added even when empty: "a;b;" split at ";" gives "a", "b" and "". stampedBody
    // relies on that last empty piece.
    pieces.append(text.mid(from));
    return pieces;
}

// The run of one letter (any case) starting at i.
qsizetype runLength(const QString &pattern, qsizetype i)
{
    const QChar c = pattern.at(i).toLower();
    qsizetype n = 1;
    while (i + n < pattern.size() && pattern.at(i + n).toLower() == c)
        ++n;
    return n;
}

QString twoOrOne(int value, qsizetype width)
{
    // 5 becomes "05" for a doubled letter and "5" for a single one; 12 is "12" either way.
    return width >= 2 ? QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')) : QString::number(value);
}

} // namespace

SessionLog::SessionLog(SessionCore &core, DisplayPort &display, StatusPort &status)
    : m_core(core)
    , m_display(display)
    , m_status(status)
{
    connect(&m_core.timers().tmrLog, &clsTimer::Timer, this, &SessionLog::tmrLog_Timer);
}

QString SessionLog::threeDigits(qint64 n)
{
    // Three is the least width, not a limit: 7 gives "007" and 1000 gives "1000".
    return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
}

// Fills in a date pattern by runs of letters, ignoring case; other characters are copied.
// "yyyy-mm-dd hh:nn:ss" gives, for example, "2024-03-05 14:07:09". Only y, m, d, h, n and s are
// fields, so a word in the pattern has those letters replaced too.
QString SessionLog::formatDateTime(const QDateTime &when, const QString &pattern)
{
    const QDate date = when.date();
    const QTime time = when.time();
    QString out;
    bool afterHour = false;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern.at(i).toLower();
        qsizetype n = 1;
        switch (c.unicode()) {
        case 'y': {
            n = runLength(pattern, i);
            qsizetype left = n;
            // A run of y is used up in fours, then twos, and a single one left over is copied as a
            // letter: "yyy" in 2024 gives "24y".
            for (; left >= 4; left -= 4)
                out += QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
            for (; left >= 2; left -= 2)
                out += QStringLiteral("%1").arg(date.year() % 100, 2, 10, QLatin1Char('0'));
            if (left)
                out += pattern.at(i + n - 1);
            afterHour = false;
            break;
        }
        case 'm':
        case 'd':
        case 'h':
        case 'n':
        case 's': {
            // At most two letters make one field; a longer run goes on as a new field in the next
            // round.
            n = qMin<qsizetype>(runLength(pattern, i), 2);
            int value = 0;
            // "m" is the month unless the last field was the hour, so "hh:mm" gives minutes.
            // Separators do not reset afterHour; another field does.
            if (c == QLatin1Char('m'))
                value = afterHour ? time.minute() : date.month();
            else if (c == QLatin1Char('d'))
                value = date.day();
            else if (c == QLatin1Char('h'))
                value = time.hour();
            else if (c == QLatin1Char('n'))
                value = time.minute();
            else
                value = time.second();
            out += twoOrOne(value, n);
            afterHour = c == QLatin1Char('h');
            break;
        }
        case ':':
            out += QLatin1Char(':');
            break;
        default:
            out += pattern.at(i);
            break;
        }
        i += n;
    }
    return out;
}

int SessionLog::CountLeadingSpaces(const QString &s)
{
    int n = 0;
    while (n < s.size() && s.at(n) == QLatin1Char(' '))
        ++n;
    // A text of blanks alone counts as 0 here and in CountTrailingSpaces, otherwise the same
    // blanks would be put both before and after the stamp.
    return n == s.size() ? 0 : n;
}

int SessionLog::CountTrailingSpaces(const QString &s)
{
    int n = 0;
    while (n < s.size() && s.at(s.size() - 1 - n) == QLatin1Char(' '))
        ++n;
    return n == s.size() ? 0 : n;
}

QString SessionLog::FormatLogSpan(const QDateTime &start, const QDateTime &finish)
{
    // The absolute value keeps the span positive when the clock was set back during the run.
    const qint64 t = qAbs(finish.toSecsSinceEpoch() - start.toSecsSinceEpoch());
    qint64 m = t / 60;
    qint64 h = m / 60;
    m %= 60;
    const qint64 d = h / 24;
    h %= 24;
    QString text;
    if (d > 0)
        text += QString::number(d) + QStringLiteral(" day(s) ");
    if (h > 0)
        text += QString::number(h) + QStringLiteral(" hour(s) ");
    if (m > 0)
        text += QString::number(m) + QStringLiteral(" minute(s) ");
    // Parts that are zero are left out and seconds are dropped: 93784 seconds give "1 day(s) 2
    // hour(s) 3 minute(s) ", and a run shorter than a minute gives an empty text.
    return text;
}

// Finds the file size that includes the digits of the size itself. For 98 bytes without the
// figure, two digits make 100, but 100 needs three digits, so the loop goes on to 101, where 98 +
// 3 agrees.
qint64 SessionLog::footerFileSize(qint64 lengthWithoutFigure)
{
    const auto digits = [](qint64 n) { return qint64(QString::number(n).size()); };
    qint64 size = lengthWithoutFigure + digits(lengthWithoutFigure);
    while (lengthWithoutFigure + digits(size) != size)
        size = lengthWithoutFigure + digits(size);
    return size;
}

void SessionLog::setLogTools(bool on)
{
    sessionStep(m_core, [&] {
        m_core.widgets().abSession->tool(QStringLiteral("popProperties"), QStringLiteral("log"))->setChecked(on);
    });
    sessionStep(m_core, [&] {
        documentServices().mainMenu.setChecked(QStringLiteral("popSession"), QStringLiteral("log"), on);
    });
}

// Switches the log on (1), over to the other state (2) or off (any other value), and returns
// whether it is on afterwards. A request to switch on without a file name changes nothing here: it
// opens the options window and returns false.
bool SessionLog::LOG_DATA_TO_FILE(qint32 nState, const QString &sFile)
{
    QPointer<QMainWindow> alive(&m_core.window());
    try {
        // Caught by the handler below, so a call without a session ends with the log tools
        // switched off and false returned.
        if (!m_core.session())
            automation::raiseError(automation::Errors::ObjectVariableNotSet);
        clsSession &s = *m_core.session();
        const bool wanted = nState == 1 || (nState == 2 && !s.bLogEnabled);
        if (wanted && sFile.isEmpty()) {
            frmLogOptions::open(m_core, m_status, *this);
            return false;
        }
        if (wanted) {
            // A run still open here is ended before the next one starts.
            if (m_runOpen)
                LogFileEnd();
            s.sLogFile = sFile;
            s.bLogEnabled = true;
            const bool started = LogFileStart(false);
            // A failed start shows a message box, and the window may be closed while it is open;
            // from then on neither the session nor the members may be touched.
            if (!alive)
                return false;
            if (!started) {
                s.bLogEnabled = false;
                m_core.timers().tmrLog.setEnabled(false);
            }
        } else {
            s.bLogEnabled = false;
            LogFileEnd();
        }
        const bool on = s.bLogEnabled;
        setLogTools(on);
        sessionStep(m_core, [&] { m_status.UpdatePictureStatus(); });
        // The timer runs just while logging is on; it rolls the file over at a change of date even
        // when no data comes in.
        m_core.timers().tmrLog.setEnabled(on);
        return on;
    } catch (...) {
        if (!alive)
            return false;
        if (m_core.session())
            m_core.session()->bLogEnabled = false;
        setLogTools(false);
        sessionStep(m_core, [&] { m_status.UpdatePictureStatus(); });
        return false;
    }
}

// Reports a failed start and returns false, so that LogFileStart can return its result directly.
bool SessionLog::startFailed(int number, const QString &description, const QString &path)
{
    // While one box is open, incoming data or the timer can try to start again; those failures
    // stay silent instead of stacking up boxes.
    if (m_startBoxOpen)
        return false;
    QPointer<QMainWindow> alive(&m_core.window());
    m_startBoxOpen = true;
    ui::MessageBoxRequest box;
    box.title = QStringLiteral("Error: ") + QString::number(number);
    box.text = QStringLiteral("Error encountered starting log file: \r\n") + path + QStringLiteral("\r\n\r\n") + description;
    box.style = ui::vbCritical;
    ui::prompts().messageBox(box);
    // This object is taken to go with the window, so the flag is reset only if the window is still
    // there.
    if (alive)
        m_startBoxOpen = false;
    return false;
}

// Prepares a run: takes the stamp format apart, works out the file name, tries the file and writes
// the header. The stamp parts go into the window state, so a changed format takes effect at the
// next start.
bool SessionLog::LogFileStart(bool bAppendFileNumber)
{
    Q_UNUSED(bAppendFileNumber);
    SessionWindowState &st = m_core.stateForWrite();
    st.bLogAtLineStart = true;
    if (!m_core.session())
        return false;
    const clsSession &s = *m_core.session();
    const QString format = s.LOGTimeStampFormat;
    // The blanks around the format go inside the stamp's brackets. " hh:nn:ss.fff " gives one
    // leading and one trailing blank, three decimals and the format "hh:nn:ss".
    st.sLogStampLead = QString(CountLeadingSpaces(format), QLatin1Char(' '));
    st.sLogStampTrail = QString(CountTrailingSpaces(format), QLatin1Char(' '));
    QString stampFormat = format.trimmed();
    st.nLogStampDecimals = 0;
    for (const int decimals : {1, 2, 3}) {
        const QString ending = QLatin1Char('.') + QString(decimals, QLatin1Char('f'));
        // At most one ending fits, because the point must stand right before the first "f".
        // Upper-case "F" is not recognised and stays in the format as plain text.
        if (stampFormat.endsWith(ending, Qt::CaseSensitive)) {
            st.nLogStampDecimals = std::int16_t(decimals);
            stampFormat.chop(ending.size());
            break;
        }
    }
    st.sLogStampFormat = stampFormat;

    const QDateTime now = m_core.clock().now();
    QString path = clsFileIO::toLinuxPath(s.sLogFile);
    // Date and number suffixes apply only when the log rolls over by date or size. With both,
    // "a.log" becomes "a [2024-03-05].log" and then "a [2024-03-05] [001].log".
    if (s.LOGAutoDate || s.LOGAutoSize) {
        // The suffix goes before the file name's last "."; a name without one cannot take it.
        const auto split = [&](QString *base, QString *extension) {
            const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
            const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
            // A dot in a folder name does not count: "/logs.d/session" has no place for a suffix,
            // so the start fails.
            if (dot <= slash)
                return false;
            *base = path.left(dot);
            *extension = path.mid(dot + 1);
            return true;
        };
        QString base, extension;
        if (s.LOGFileAutoDate) {
            if (!split(&base, &extension))
                return startFailed(5, QStringLiteral("Invalid procedure call or argument"), path);
            path = base + QStringLiteral(" [") + formatDateTime(now, QStringLiteral("yyyy-mm-dd")) + QStringLiteral("].")
                   + extension;
        }
        if (s.LOGFileAutoNumber) {
            if (!split(&base, &extension))
                return startFailed(5, QStringLiteral("Invalid procedure call or argument"), path);
            // Takes the lowest number not in use, so each start gets a new file. Without the
            // number, a start with the same name appends to the existing file.
            for (qint64 n = 1;; ++n) {
                const QString candidate = base + QStringLiteral(" [") + threeDigits(n) + QStringLiteral("].") + extension;
                if (!objFileIO.FileExists(candidate)) {
                    path = candidate;
                    break;
                }
            }
        }
    }
    // Set before the file is tried: if a roll fails, AppendToLog goes on with this path and
    // writeToLog counts what is missed, while dayChanged does not ask for another roll until the
    // next day.
    st.dtLogStart = now;
    st.sCurrentLogFile = path;
    st.nLogDataSize = 0;

    QByteArray header;
    if (s.LOGHeader) {
        header = kCrLf + kDashes + kCrLf + " <START LOG>" + kCrLf + kDashes + kCrLf + " STARTED   : "
                 + toLogBytes(formatDateTime(now, QStringLiteral("yyyy-mm-dd hh:nn:ss"))) + kCrLf + " FILE      : "
                 + toLogBytes(path) + kCrLf + kDashes + kCrLf;
    }
    // Opened once on its own so that a file that cannot be opened fails the start; writeToLog
    // alone would only count its text as a gap.
    const int fd = OwnerOnlyFiles::openForAppend(path);
    if (fd < 0) {
        // A missing folder or an empty path is told apart as "Path not found"; every other reason
        // is shown as "Permission denied".
        const QFileInfo info(path);
        if (path.isEmpty() || !info.absoluteDir().exists())
            return startFailed(76, QStringLiteral("Path not found"), path);
        return startFailed(70, QStringLiteral("Permission denied"), path);
    }
    ::close(fd);
    // The header does not count towards nLogDataSize. If writing it fails, the run still starts
    // and the loss is marked later.
    writeToLog(path, header);
    m_runOpen = true;
    return true;
}

void SessionLog::LogFileEnd()
{
    SessionWindowState &st = m_core.stateForWrite();
    st.bLogAtLineStart = false;
    // Only a run started here and not yet ended gets a footer.
    if (!m_runOpen)
        return;
    // Cleared before the footer is considered, so a run without a footer counts as ended too and a
    // second call does nothing.
    m_runOpen = false;
    if (!m_core.session() || !m_core.session()->LOGFooter)
        return;
    const QString &path = st.sCurrentLogFile;
    // A gap still to be marked goes in first, and counts towards the file's size.
    const qint64 before = QFileInfo(path).size() + gapMark().size();
    const QDateTime now = m_core.clock().now();
    const QString pattern = QStringLiteral("yyyy-mm-dd hh:nn:ss");
    QByteArray footer = kCrLf + kDashes + kCrLf + " <END LOG>" + kCrLf + kDashes + kCrLf + " STARTED   : "
                        + toLogBytes(formatDateTime(st.dtLogStart, pattern)) + kCrLf + " ENDED     : "
                        + toLogBytes(formatDateTime(now, pattern)) + kCrLf + " SPAN      : "
                        + toLogBytes(FormatLogSpan(st.dtLogStart, now)) + kCrLf + " FILE      : " + toLogBytes(path)
                        + kCrLf + " DATA SIZE : " + QByteArray::number(st.nLogDataSize) + " bytes" + kCrLf;
    const QByteArray sizeLead = " FILE SIZE : ";
    const QByteArray sizeTail = " bytes" + kCrLf + kDashes + kCrLf;
    // FILE SIZE covers the whole file, including earlier runs in it and this footer; DATA SIZE is
    // this run's data alone. The figure's own digits are the one part still unknown, and
    // footerFileSize adds them.
    const qint64 size = footerFileSize(before + footer.size() + sizeLead.size() + sizeTail.size());
    footer += sizeLead + QByteArray::number(size) + sizeTail;
    writeToLog(path, footer);
}

bool SessionLog::dayChanged() const
{
    const QDateTime &start = m_core.state().dtLogStart;
    // Before the first start the date lies before any real one.
    return !start.isValid() || start.date().daysTo(m_core.clock().now().date()) > 0;
}

// Builds the "[...] " in front of a line. The format " hh:nn:ss.fff " gives, for example, "[
// 14:07:09.070 ] ".
QByteArray SessionLog::stamp() const
{
    const SessionWindowState &st = m_core.state();
    QString text = QStringLiteral("[") + st.sLogStampLead + formatDateTime(m_core.clock().now(), st.sLogStampFormat);
    if (st.nLogStampDecimals >= 1) {
        const double f = m_display.GetMillisecond(st.nLogStampDecimals);
        QString digits = QStringLiteral("0");
        if (f != 0) {
            const QString number = QString::number(f, 'f', st.nLogStampDecimals);
            const qsizetype point = number.indexOf(QLatin1Char('.'));
            // The display's value is used as a fraction below 1, of which the digits after the
            // point are kept: 0.07 with two decimals gives "07". A value of 1 or more gives zeros.
            digits = point < 0 || f >= 1 ? QString() : number.mid(point + 1);
            while (digits.endsWith(QLatin1Char('0')))
                digits.chop(1);
        }
        // Fills up to the set number of decimals so that stamps with the same format keep the same
        // width.
        while (digits.size() < st.nLogStampDecimals)
            digits += QLatin1Char('0');
        text += QLatin1Char('.') + digits;
    }
    text += st.sLogStampTrail + QStringLiteral("] ");
    return toLogBytes(text);
}

// Takes the newest block from the view instead of the raw data, from the recorded start line and
// column to the end, and stamps its lines. The block must therefore be in the view before it is
// logged.
QByteArray SessionLog::viewLines()
{
    SessionWindowState &st = m_core.stateForWrite();
    const LineViewControl &rt = *m_core.widgets().RT;
    // The place the block began, moved up by the old text that left the view meanwhile; a
    // place that left with it is the start of what is left.
    const qint64 left = rt.linesDropped() - st.nOutputLinesDropped;
    int first = st.nOutputStartLine;
    int column = st.nOutputStartColumn;
    // More lines have gone than stood before the start, so the start line itself has left the
    // view.
    if (left > first) {
        first = 0;
        column = 0;
    } else if (left > 0 || rt.firstLineCut() != st.nOutputLineCut) {
        first -= int(left);
        if (first == 0)
            column = int(std::max<qint64>(0, column - (rt.firstLineCut() - (left ? 0 : st.nOutputLineCut))));
    }
    QByteArray out;
    if (rt.lineLength(first) > column) {
        // A block that begins inside a line goes on with it unstamped, unless the log itself
        // stands at a line start.
        if (column == 0 || st.bLogAtLineStart) {
            out += stamp();
            st.bLogAtLineStart = false;
        }
        out += rt.lineText(first, column);
    }
    for (int i = first + 1; i < rt.lineCount(); ++i) {
        // The line break goes before each further line, not after it, so the last line stays open
        // for the next block. Empty lines get a break but no stamp.
        out += kCrLf;
        if (rt.lineLength(i) > 0)
            out += stamp() + rt.lineText(i);
    }
    return out;
}

// Chooses how a piece of received text goes into the log and adds the stamps. A line can arrive in
// several pieces, so bLogAtLineStart remembers whether the next text needs a stamp. With "\n" as
// the terminator, "ab\ncd" and then "ef\n" give two stamped lines, "ab" and "cdef".
QByteArray SessionLog::stampedBody(const QByteArray &sData, bool forceWriteData)
{
    const clsSession &s = *m_core.session();
    SessionWindowState &st = m_core.stateForWrite();
    if (s.LOGRaw || !s.LOGTimeStampLines || s.TimestampEnabled)
        return forceWriteData ? sData + kCrLf : sData;
    if (forceWriteData)
        return stamp() + sData + kCrLf;
    const int code = s.LOGEndOfLineTerminator;
    if (code == 0)
        return viewLines();
    // Each piece is a line of its own here, whatever line breaks it holds.
    if (code == 4)
        return stamp() + (s.LOGStripCRLF ? withoutCrLf(sData) : sData) + kCrLf;

    const QByteArray terminator = code == 1   ? QByteArray("\r")
                                  : code == 2 ? QByteArray("\n")
                                  : code == 3 ? toLogBytes(s.LOGEndOfLineTerminatorChar)
                                              : kCrLf;
    QByteArray out;
    // An empty custom character is found everywhere and cuts nothing: the piece is one line.
    if (!terminator.isEmpty() && !sData.contains(terminator)) {
        // The line goes on beyond this piece; a stamp is due only if the piece begins it.
        if (st.bLogAtLineStart)
            out += stamp();
        out += sData;
        st.bLogAtLineStart = false;
        return out;
    }
    const QByteArray data = code == 3 && s.LOGStripCRLF ? withoutCrLf(sData) : sData;
    // Tells whether the last piece is a finished line; an empty terminator makes the whole text
    // one finished line.
    const bool endsWithTerminator = terminator.isEmpty() || data.endsWith(terminator);
    const QList<QByteArray> pieces = splitAt(data, terminator);
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        // Removes the other half of a line break: split at "\r", "a\r\nb" leaves "\nb", which must
        // not put a second break into the file.
        const QByteArray piece = withoutCrLf(pieces.at(i));
        const bool complete = i + 1 < pieces.size() || endsWithTerminator;
        if (piece.isEmpty()) {
            // The end of a line begun in an earlier piece of text still ends it.
            if (complete && !st.bLogAtLineStart) {
                // A custom terminator is kept as text in front of the line break, so "a;b" split
                // at ";" logs "a;" and then "b". CR and LF terminators are replaced by CRLF.
                if (code == 3)
                    out += terminator;
                out += kCrLf;
                st.bLogAtLineStart = true;
            }
            continue;
        }
        if (st.bLogAtLineStart)
            out += stamp();
        out += piece;
        if (complete) {
            if (code == 3)
                out += terminator;
            out += kCrLf;
        }
        st.bLogAtLineStart = complete;
    }
    return out;
}

// Logs one piece of received text, rolling the file over first if it is due, so that a piece is
// never split between two files.
void SessionLog::AppendToLog(const QByteArray &sData, bool forceWriteData)
{
    if (!m_core.session())
        return;
    QPointer<QMainWindow> alive(&m_core.window());
    const SessionRef session = m_core.session();
    const clsSession &s = *session;
    SessionWindowState &st = m_core.stateForWrite();
    bool clear = false;
    sessionStep(m_core, [&] {
        bool roll = false;
        // The date goes before the size: with LOGAutoDate set, the size is not looked at. The
        // limit is compared with the received data, without stamps or header; at a limit of 1000
        // with 990 counted, 10 more bytes still fit and 11 start a new file.
        if (s.LOGAutoDate)
            roll = dayChanged();
        else if (s.LOGAutoSize && s.LOGMaxFileSize >= 1)
            roll = qint64(st.nLogDataSize) + sData.size() > s.LOGMaxFileSize;
        if (!roll)
            return;
        LogFileEnd();
        LogFileStart(true);
        // Only noted here and done after the write, because stampedBody may still have to read
        // this text from the view.
        clear = s.LOGAutoClear;
    });
    if (!alive)
        return;
    QByteArray out;
    sessionStep(m_core, [&] { out = stampedBody(sData, forceWriteData); });
    // The data size counts what went into the file: bytes lost to a failed write come off
    // the end of the text, the data's own last.
    const qsizetype lost = out.size() - writeToLog(st.sCurrentLogFile, out);
    // If 40 bytes with 30 of data lose 5, the count grows by 25; if they lose 38, it does not grow
    // at all.
    st.nLogDataSize += std::int32_t(sData.size() - std::min<qsizetype>(lost, sData.size()));
    if (clear)
        sessionStep(m_core, [&] { m_display.CLEAR_DATA(); });
}

void SessionLog::AppendBlankLinesToLog(qint32 Lines)
{
    QByteArray lines;
    for (qint32 i = 0; i < Lines; ++i)
        lines += kCrLf;
    // Blank lines do not count as data. With a count of zero or less the text is empty, but the
    // call still writes a gap mark that is due.
    writeToLog(m_core.state().sCurrentLogFile, lines);
}

QByteArray SessionLog::gapMark() const
{
    if (m_unlogged <= 0)
        return {};
    return kCrLf + " <LOG GAP> " + QByteArray::number(m_unlogged) + " bytes could not be written here ("
           + toLogBytes(m_failure) + ")" + kCrLf;
}

// Writes bytes behind any gap mark that is due and returns how many of these bytes went in,
// without the mark. A complete write ends the gap and allows a new message for the next failure.
qsizetype SessionLog::writeToLog(const QString &path, const QByteArray &bytes)
{
    const QByteArray mark = gapMark();
    const Appended done = appendToFile(path, mark + bytes);
    if (done.error == 0) {
        m_unlogged = 0;
        m_failure.clear();
        return bytes.size();
    }
    qsizetype written = 0;
    // Once the whole mark is in the file, the old gap is told and counting starts again. With a
    // mark of 70 and 100 bytes, 90 written means 20 of the text went in and 80 are missing. A mark
    // cut short is written again next time, with all 100 added to its count.
    if (done.written >= mark.size()) {
        m_unlogged = 0;
        written = done.written - mark.size();
    }
    m_unlogged += bytes.size() - written;
    // The first failure's reason is kept until a write succeeds, and it doubles as the sign that
    // the message has been queued.
    if (m_failure.isEmpty()) {
        m_failure = QString::fromLocal8Bit(std::strerror(done.error));
        // Said once, after the write under way, and not again until writing has worked.
        QTimer::singleShot(0, this, [this, path, reason = m_failure] { writeFailed(path, reason); });
    }
    return written;
}

void SessionLog::writeFailed(const QString &path, const QString &reason)
{
    ui::MessageBoxRequest box;
    box.title = QStringLiteral("Session Log");
    box.text = QStringLiteral("Error encountered writing log file: \r\n") + path + QStringLiteral("\r\n\r\n") + reason
               + QStringLiteral("\r\n\r\nLogging goes on: what cannot be written is counted, and the log marks the "
                                "gap once writing works again.");
    box.style = ui::vbExclamation;
    ui::prompts().messageBox(box);
}

void SessionLog::ViewLogFile()
{
    objFileIO.FileLaunch(&m_core.window(), m_core.state().sCurrentLogFile, QString());
}

void SessionLog::OpenLogFileFolder()
{
    objFileIO.FileLaunch(&m_core.window(), objFileIO.ExtractDirectoryPath(m_core.state().sCurrentLogFile), QString());
}

void SessionLog::tmrLog_Timer()
{
    const SessionRef session = m_core.session();
    // AppendToLog makes the same date test when data arrives. Whichever comes first sets a new
    // dtLogStart, so the other finds nothing left to do.
    if (!session || !session->LOGAutoDate || !dayChanged())
        return;
    QPointer<QMainWindow> alive(&m_core.window());
    sessionStep(m_core, [&] { LogFileEnd(); });
    // The view can be cleared before the new file starts, since no piece of text is waiting to be
    // written here.
    if (session->LOGAutoClear)
        sessionStep(m_core, [&] { m_display.CLEAR_DATA(); });
    if (alive)
        sessionStep(m_core, [&] { LogFileStart(true); });
}
