#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

// The debug log: a plain-text trace of start-up and selected events, switched on by the
// "-debug" command line. While it is off every write returns at once, so callers log
// unconditionally. The file is appended to and never truncated; every line ends with CR LF.
class clsLogger
{
public:
    using Clock = std::function<QDateTime()>;

    clsLogger() = default;
    ~clsLogger();
    clsLogger(const clsLogger &) = delete;
    clsLogger &operator=(const clsLogger &) = delete;

    void dbug(const QString &message);
    void trace(const QString &message);
    void warn(const QString &message);
    void info(const QString &message);
    void error(const QString &message);
    void Post(const QString &level, const QString &message);
    void writeln(const QString &text = QString());
    void EnableLogging();
    void DisableLogging();

    bool isLogging() const { return m_fd >= 0; }

    // zelmor-debug.log in the per-user state folder unless a path was set.
    QString logFilePath() const;
    void setLogFilePath(const QString &path) { m_path = path; }
    // Local time source of the stamps; an empty clock means the system clock.
    void setClock(Clock clock) { m_clock = std::move(clock); }

    // "yyyy-mm-dd hh:nn:ss.000"
    static QString timeStamp(const QDateTime &when);

private:
    void writeBlock(const char *title, const char *label);
    QDateTime now() const;

    int m_fd = -1;
    QString m_path;
    Clock m_clock;
};

extern clsLogger objLogger;
