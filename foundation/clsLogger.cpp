/*
 * Appends stamped lines to a log file for as long as a descriptor is open; m_fd is the only on/off
 * switch, and -1 means off. The level methods go through Post, which builds the line, and on to
 * writeln, which encodes and writes it. EnableLogging opens the file and writes a start block, and
 * DisableLogging, also run by the destructor, writes the end block and closes. Failures are
 * silent: logging stays off or a line is lost.
 */
#include "foundation/clsLogger.h"

#include "foundation/ProgramLocations.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

clsLogger objLogger;

namespace {

// A literal, so that the closing block can still be written while globals are destroyed.
constexpr QLatin1StringView kDashes("-------------------------------------------------------");
static_assert(kDashes.size() == 55);

} // namespace

clsLogger::~clsLogger()
{
    DisableLogging();
}

QString clsLogger::logFilePath() const
{
    // The path is read only when EnableLogging opens the file, so changing it while logging is on
    // has no effect until logging is switched off and on again.
    if (!m_path.isEmpty())
        return m_path;
    const QString folder = ProgramLocations::stateDirectory();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/zelmor-debug.log");
}

QDateTime clsLogger::now() const
{
    // Calling an empty std::function would throw, hence the test.
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

QString clsLogger::timeStamp(const QDateTime &when)
{
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

void clsLogger::dbug(const QString &message) { Post(QStringLiteral("DEBUG"), message); }
void clsLogger::trace(const QString &message) { Post(QStringLiteral("TRACE"), message); }
void clsLogger::warn(const QString &message) { Post(QStringLiteral("WARN"), message); }
void clsLogger::info(const QString &message) { Post(QStringLiteral("INFO"), message); }
void clsLogger::error(const QString &message) { Post(QStringLiteral("ERROR"), message); }

void clsLogger::Post(const QString &level, const QString &message)
{
    // writeln tests this too, but testing here spares the clock call and the string building while
    // logging is off.
    if (m_fd < 0)
        return;
    QString line;
    // 27 is the fixed part: 23 characters of stamp, 2 of " [" and 2 of the closing bracket and
    // tab.
    line.reserve(27 + level.size() + message.size());
    line += timeStamp(now());
    line += QLatin1String(" [");
    line += level;
    line += QLatin1String("]\t");
    line += message;
    writeln(line);
}

void clsLogger::writeln(const QString &text)
{
    if (m_fd < 0)
        return;
    QByteArray bytes = text.toLatin1();
    bytes.append("\r\n", 2);
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    // write may take only part of the bytes, so the loop goes on from where it stopped; an
    // interrupted call is simply repeated.
    while (left > 0) {
        const ssize_t n = ::write(m_fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return; // the line is lost; later lines are still tried
        p += n;
        left -= n;
    }
}

void clsLogger::writeBlock(const char *title, const char *label)
{
    writeln();
    writeln(kDashes);
    writeln(QLatin1String(title));
    writeln(kDashes);
    writeln(QLatin1String(label) + timeStamp(now()));
    writeln(kDashes);
}

void clsLogger::EnableLogging()
{
    // When logging is already on, the file stays open and only another start block is added. After
    // a failed open the block below writes nothing.
    if (m_fd < 0) {
        const QByteArray path = logFilePath().toLocal8Bit();
        if (!path.isEmpty()) {
            // Never through a link, never a device or pipe, owner-only when created.
            const int fd = ::open(path.constData(),
                                  O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                                  0600);
            struct stat st;
            if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
                m_fd = fd;
            else if (fd >= 0)
                ::close(fd);
        }
    }
    writeBlock(" <START DEBUG LOG>", " STARTED   : ");
}

void clsLogger::DisableLogging()
{
    // Makes a second call harmless, so the destructor adds no second end block after an explicit
    // switch-off.
    if (m_fd < 0)
        return;
    // Must come before the close, since writeln needs the descriptor.
    writeBlock(" <END DEBUG LOG>", " ENDED : ");
    ::close(m_fd);
    m_fd = -1;
}
