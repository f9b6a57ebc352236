#pragma once

#include "session/core/SessionCore.h"
#include "session/core/SessionPorts.h"
#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>


// The session log of a session window: switching it on and off, starting a file (its name
// suffixes and header), appending text unchanged or as stamped lines cut at a terminator,
// the rollovers by day and by size, the footer, and opening the file or its folder.
//
// Log files are 8-bit text: each byte handed in is written as it is, lines end with CR LF.
// Every write opens the file for appending, writes and closes it; nothing is buffered. A
// footer is written only for a run started in this window that has not been ended yet.
// A write that fails (a full disk) is said in a box, once, naming the file and the reason;
// logging goes on, and when writing works again a line in the log says how many bytes are
// missing there. The footer's data size counts only what went into the file.
// Every date and millisecond comes from the window's clock.
class SessionLog : public QObject
{
    Q_OBJECT
public:
    SessionLog(SessionCore &core, DisplayPort &display, StatusPort &status);

    // 1 on, 2 toggle, anything else off. On without a file opens the options dialog and
    // answers False. A start that fails leaves logging off. Answers bLogEnabled.
    bool LOG_DATA_TO_FILE(qint32 nState, const QString &sFile = QString());
    // Starts a file from the session's settings; False (after the start-error box) when it
    // cannot. bAppendFileNumber is not read.
    bool LogFileStart(bool bAppendFileNumber = false);
    void LogFileEnd();
    void AppendToLog(const QByteArray &sData, bool forceWriteData = false);
    void AppendBlankLinesToLog(qint32 Lines);
    void ViewLogFile();
    void OpenLogFileFolder();
    void tmrLog_Timer();

    // The span text: days, hours and minutes that are not 0, each with its unit and a
    // trailing blank; empty under one minute.
    static QString FormatLogSpan(const QDateTime &start, const QDateTime &finish);
    static int CountLeadingSpaces(const QString &s);
    static int CountTrailingSpaces(const QString &s);
    // A date-time in the log's pattern notation: yyyy, yy, m/mm, d/dd, h/hh, n/nn, s/ss
    // without regard to case, m/mm after an hour code as minutes, ":" the time separator,
    // every other character copied.
    static QString formatDateTime(const QDateTime &when, const QString &pattern);
    // A whole number with at least three digits ("000").
    static QString threeDigits(qint64 n);
    // The file size figure of the footer: the file's final length, the figure's own digits
    // counted.
    static qint64 footerFileSize(qint64 lengthWithoutFigure);

private:
    bool startFailed(int number, const QString &description, const QString &path);
    // Appends bytes to the log file; answers how many of them went in. A write that fails
    // is said once (the file and the reason) until writing works again; what did not go in
    // is counted, and the next write that works first puts in the gap mark: a line saying
    // how many bytes are missing there.
    qsizetype writeToLog(const QString &path, const QByteArray &bytes);
    QByteArray gapMark() const;
    void writeFailed(const QString &path, const QString &reason);
    QByteArray stamp() const;
    QByteArray stampedBody(const QByteArray &sData, bool forceWriteData);
    QByteArray viewLines();
    bool dayChanged() const;
    void setLogTools(bool on);

    SessionCore &m_core;
    DisplayPort &m_display;
    StatusPort &m_status;
    bool m_runOpen = false;      // a run started here has had no footer yet
    bool m_startBoxOpen = false; // a start-error box is open: no second one meanwhile
    qint64 m_unlogged = 0;       // bytes that did not go into the log since the last write that did
    QString m_failure;           // why writing failed, until a write works again
};
