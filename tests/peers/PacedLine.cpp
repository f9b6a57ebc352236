#include "tests/peers/PacedLine.h"
#include "tests/peers/SocatPtyPair.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace peers {

namespace {

// The line's buffer toward the far end: output stops above the first, starts below the
// second.
constexpr qsizetype kStopAt = 1024;
constexpr qsizetype kStartBelow = 256;

} // namespace

PacedLine::PacedLine(QObject *parent)
    : QObject(parent)
{
    m_tick.setTimerType(Qt::PreciseTimer);
    m_tick.setInterval(5);
    connect(&m_tick, &QTimer::timeout, this, &PacedLine::tick);
}

PacedLine::~PacedLine()
{
    m_lineReadable.reset();
    m_farReadable.reset();
    for (int fd : {m_master, m_slave, m_far})
        if (fd >= 0)
            ::close(fd);
}

bool PacedLine::open(const QString &farTty, int bytesPerSecond, QString *error)
{
    const auto failed = [error](const QString &why) {
        if (error)
            *error = QStringLiteral("paced line: %1: %2").arg(why, QString::fromLocal8Bit(strerror(errno)));
        return false;
    };
    if (!m_dir.isValid())
        return failed(QStringLiteral("no temporary folder"));
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
        return failed(QStringLiteral("no pty"));
    char name[128];
    if (::ptsname_r(m_master, name, sizeof name) != 0)
        return failed(QStringLiteral("no pty name"));
    m_slave = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_slave < 0)
        return failed(QStringLiteral("cannot open %1").arg(QString::fromLocal8Bit(name)));
    termios t {};
    if (tcgetattr(m_slave, &t) == 0) {
        cfmakeraw(&t);
        tcsetattr(m_slave, TCSANOW, &t);
    }
    if (::symlink(name, QFile::encodeName(device()).constData()) != 0)
        return failed(QStringLiteral("cannot link %1").arg(device()));
    // Packet mode: each read says whether it brings data or news of the program's side, a
    // flush of its output among them.
    int packetMode = 1;
    if (::ioctl(m_master, TIOCPKT, &packetMode) != 0)
        return failed(QStringLiteral("no packet mode"));
    m_far = openRawTty(farTty);
    if (m_far < 0)
        return failed(QStringLiteral("cannot open %1").arg(farTty));
    flushTty(m_far);

    m_rate = double(bytesPerSecond) / 1000.0;
    m_lineReadable = std::make_unique<QSocketNotifier>(m_master, QSocketNotifier::Read);
    connect(m_lineReadable.get(), &QSocketNotifier::activated, this, &PacedLine::onLineReadable);
    m_farReadable = std::make_unique<QSocketNotifier>(m_far, QSocketNotifier::Read);
    connect(m_farReadable.get(), &QSocketNotifier::activated, this, &PacedLine::onFarReadable);
    m_clock.start();
    m_sinceCarried.start();
    m_tick.start();
    return true;
}

void PacedLine::setStopped(bool stopped)
{
    if (stopped == m_stopped)
        return;
    m_stopped = stopped;
    tcflow(m_slave, stopped ? TCOOFF : TCOON);
}

void PacedLine::onLineReadable()
{
    char buffer[65536];
    const ssize_t n = ::read(m_master, buffer, sizeof buffer);
    if (n <= 0)
        return;
    if (buffer[0] != TIOCPKT_DATA) {
        if (buffer[0] & TIOCPKT_FLUSHWRITE) {
            m_flushed += m_toFar.size();
            m_toFar.clear();
            setStopped(false);
        }
        return;
    }
    m_toFar.append(buffer + 1, n - 1);
    m_taken += n - 1;
    if (m_toFar.size() >= kStopAt)
        setStopped(true);
    // A line with room sends at once, as a UART does, not at the next tick.
    tick();
}

void PacedLine::onFarReadable()
{
    char buffer[65536];
    const ssize_t n = ::read(m_far, buffer, sizeof buffer);
    if (n > 0)
        m_toLine.append(buffer, n);
    else if (n == 0 || (errno != EAGAIN && errno != EINTR))
        m_farReadable->setEnabled(false); // the far end is gone
}

void PacedLine::tick()
{
    // What the program did since the last read counts first: a flush drops what it flushed
    // before any of that goes out.
    onLineReadable();
    const qint64 now = m_clock.elapsed();
    const double gained = double(now - m_lastTickMs) * m_rate;
    m_lastTickMs = now;
    // A line idle for a while sends no faster for it: at most a few ticks' worth at once.
    const double most = 50 * m_rate;
    m_toFarRoom = std::min(most, m_toFarRoom + gained);
    m_toLineRoom = std::min(most, m_toLineRoom + gained);

    if (const qsizetype n = std::min<qsizetype>(qsizetype(m_toFarRoom), m_toFar.size()); n > 0) {
        const ssize_t w = ::write(m_far, m_toFar.constData(), size_t(n));
        if (w > 0) {
            m_carriedBytes.append(m_toFar.constData(), w);
            m_toFar.remove(0, w);
            m_carried += w;
            m_toFarRoom -= double(w);
            m_sinceCarried.restart();
        }
    }
    if (m_stopped && m_toFar.size() < kStartBelow)
        setStopped(false);

    if (const qsizetype n = std::min<qsizetype>(qsizetype(m_toLineRoom), m_toLine.size()); n > 0) {
        const ssize_t w = ::write(m_master, m_toLine.constData(), size_t(n));
        if (w > 0) {
            m_toLine.remove(0, w);
            m_toLineRoom -= double(w);
        }
    }
}

} // namespace peers
