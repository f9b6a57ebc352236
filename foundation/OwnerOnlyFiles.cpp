#include "foundation/OwnerOnlyFiles.h"

#include "platform/files/SaveFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OwnerOnlyFiles {

bool makeFolder(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty() || ::mkdir(name.constData(), 0700) != 0)
        return false;
    // The umask may have taken bits away; the mode is set whole.
    ::chmod(name.constData(), 0700);
    return true;
}

void protectNew(QSaveFile &file)
{
    if (file.isOpen() && !QFileInfo::exists(file.fileName()))
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

bool copyNew(const QString &from, const QString &to)
{
    if (to.isEmpty() || !QFileInfo(from).isFile() || QFileInfo::exists(to))
        return false;
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    SaveFile out(to);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    protectNew(out);
    while (!in.atEnd()) {
        const QByteArray block = in.read(1 << 16);
        if ((block.isEmpty() && in.error() != QFileDevice::NoError) || out.write(block) != block.size()) {
            out.cancelWriting();
            return false;
        }
    }
    return out.commit();
}

int openForAppend(const QString &path, int flags)
{
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty()) {
        errno = ENOENT;
        return -1;
    }
    const int how = O_WRONLY | O_APPEND | O_CLOEXEC | flags;
    // There already (a log takes one open per piece of text, so that try comes first), or
    // made here: a file made or removed between the two tries is tried again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        int fd = ::open(name.constData(), how);
        if (fd >= 0 || errno != ENOENT)
            return fd;
        fd = ::open(name.constData(), how | O_CREAT | O_EXCL, 0600);
        if (fd >= 0) {
            ::fchmod(fd, 0600);
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

} // namespace OwnerOnlyFiles
