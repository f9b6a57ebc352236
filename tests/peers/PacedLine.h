#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

namespace peers {

// A serial line at a real line's pace, between a pty that the program opens as its port
// (device()) and a far end (a tty: the end of another pty pair, where a tool or the test
// modem sits). Each way the bytes go at bytesPerSecond (11520 for 115200 baud, 8N1).
//
// Toward the far end the line behaves as a UART with a small buffer and hardware flow
// control does: what the program writes is taken off the pty at once into the line's
// buffer, and while that buffer is full the pty's output is stopped (tcflow), so that the
// program's writes block. A flush of the program's output (tcflush) drops what that buffer
// has not sent yet, as a UART's driver drops its queue. Bytes taken are counted by taken(),
// bytes delivered to the far end by carried(), bytes a flush dropped by flushed(); what lies
// between is the line's own buffer (buffered()).
class PacedLine : public QObject
{
    Q_OBJECT
public:
    explicit PacedLine(QObject *parent = nullptr);
    ~PacedLine() override;

    bool open(const QString &farTty, int bytesPerSecond, QString *error);
    // The path the program opens.
    QString device() const { return m_dir.path() + "/line"; }

    qint64 taken() const { return m_taken; }
    qint64 carried() const { return m_carried; }
    qint64 buffered() const { return m_toFar.size(); }
    qint64 flushed() const { return m_flushed; }
    // Everything delivered to the far end, in order.
    const QByteArray &carriedBytes() const { return m_carriedBytes; }
    // Milliseconds since the far end last got a byte.
    qint64 quietMs() const { return m_sinceCarried.elapsed(); }

private:
    void onLineReadable();
    void onFarReadable();
    void tick();
    void setStopped(bool stopped);

    QTemporaryDir m_dir;
    int m_master = -1;
    int m_slave = -1; // held open so that the program may close and reopen its port
    int m_far = -1;
    std::unique_ptr<QSocketNotifier> m_lineReadable;
    std::unique_ptr<QSocketNotifier> m_farReadable;
    QTimer m_tick;
    QElapsedTimer m_clock;
    QElapsedTimer m_sinceCarried;
    qint64 m_lastTickMs = 0;
    double m_rate = 0;       // bytes per millisecond
    double m_toFarRoom = 0;  // what may go now, each way
    double m_toLineRoom = 0;
    QByteArray m_toFar;
    QByteArray m_toLine;
    QByteArray m_carriedBytes;
    qint64 m_taken = 0;
    qint64 m_carried = 0;
    qint64 m_flushed = 0;
    bool m_stopped = false;
};

} // namespace peers
