/*
 * Runs one socat that makes both raw ptys and links them under fixed names in a private folder;
 * start() returns true once both links exist. The free functions work on an end opened by path.
 */
#include "tests/peers/SocatPtyPair.h"

#include <QFile>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace peers {

bool SocatPtyPair::start(QString *error)
{
    if (!m_dir.isValid()) {
        if (error)
            *error = QStringLiteral("no temporary folder for the pty links");
        return false;
    }
    const QStringList args = {
        "-d", "-d",
        QStringLiteral("pty,raw,echo=0,link=%1").arg(endA()),
        QStringLiteral("pty,raw,echo=0,link=%1").arg(endB()),
    };
    if (!m_process.start("socat", args, m_dir.path() + "/socat.log", error))
        return false;
    return m_process.waitForFiles({endA(), endB()}, 5000, error);
}

int openRawTty(const QString &path)
{
    // O_NOCTTY keeps the pty from becoming the controlling terminal; with O_NONBLOCK a read
    // finding nothing returns at once.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return -1;
    termios t {};
    if (tcgetattr(fd, &t) == 0) {
        cfmakeraw(&t);
        tcsetattr(fd, TCSANOW, &t);
    }
    return fd;
}

void flushTty(int fd)
{
    tcflush(fd, TCIOFLUSH);
}

} // namespace peers
